/*
 * Names the hidden partial files that downloads go to, recognises those names again, and sweeps
 * leftover ones out of an install tree. The pattern built here is the one the recognition checks.
 */
#include "core/updater/UpdatePartialFiles.h"

#include <cstdio>
#include <filesystem>
#include <random>

namespace hvx {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kMarker = ".hvxpart-";
constexpr std::size_t kSuffixDigits = 8;

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

} // namespace

std::string PartialPathFor(const std::string& target) {
    // One generator per thread, so threads that make names at the same time never share its state.
    static thread_local std::mt19937_64 random{std::random_device{}()};
    char suffix[32];
    // Masking to 32 bits gives exactly eight lower-case digits: "/opt/a/lib.so" becomes
    // "/opt/a/.lib.so.hvxpart-1a2b3c4d".
    std::snprintf(suffix, sizeof suffix, ".hvxpart-%08llx",
                  static_cast<unsigned long long>(random() & 0xFFFFFFFFull));
    const fs::path path(target);
    return (path.parent_path() / ("." + path.filename().string() + suffix)).string();
}

bool IsPartialFileName(std::string_view name) {
    const std::size_t tail = kMarker.size() + kSuffixDigits;
    // "." + at least one character of the name + the marker and its digits.
    if (name.size() < 2 + tail || name.front() != '.')
        return false;
    const std::string_view end = name.substr(name.size() - tail);
    if (end.substr(0, kMarker.size()) != kMarker)
        return false;
    for (const char c : end.substr(kMarker.size()))
        if (!IsHexDigit(c))
            return false;
    return true;
}

std::size_t RemoveStalePartialFiles(const std::string& installDir) {
    std::size_t removed = 0;
    std::error_code ec;
    fs::recursive_directory_iterator it(installDir, fs::directory_options::skip_permission_denied,
                                        ec);
    // An error while reading the tree ends the sweep, and the count covers what was removed so
    // far.
    for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
        std::error_code entryError;
        // is_regular_file follows links, so the link test keeps links from being removed. An entry
        // whose status cannot be read is passed over.
        if (!it->is_regular_file(entryError) || it->is_symlink(entryError))
            continue;
        if (!IsPartialFileName(it->path().filename().string()))
            continue;
        if (fs::remove(it->path(), entryError))
            ++removed;
    }
    return removed;
}

} // namespace hvx
