/*
 * Keeps the replacer in use in one atomic pointer. While it is null, CurrentFileReplacer hands out
 * a function-local static portable replacer, made on first use.
 */
#include "core/common/FileReplacer.h"

#include "core/common/PortableFileReplacer.h"

#include <atomic>

namespace hvx {

namespace {

std::atomic<FileReplacer*> g_replacer{nullptr};

FileReplacer& Portable() {
    static PortableFileReplacer portable;
    return portable;
}

} // namespace

FileReplacer& CurrentFileReplacer() {
    FileReplacer* replacer = g_replacer.load();
    return replacer != nullptr ? *replacer : Portable();
}

FileReplacer* SetFileReplacer(FileReplacer* replacer) {
    return g_replacer.exchange(replacer);
}

} // namespace hvx
