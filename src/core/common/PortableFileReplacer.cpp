/*
 * Replaces a file by writing the changed text to a hidden, randomly named temporary file beside it
 * and renaming that over the target. No locking or flushing to the disk happens here. Update
 * refuses non-regular targets, and existing files it cannot read, before it calls change.
 */
#include "core/common/PortableFileReplacer.h"

#include "core/common/TextFile.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>

namespace hvx {

namespace fs = std::filesystem;

namespace {

// A fresh name beside the target; "x" mode below refuses to reuse an existing file.
std::string TempNameFor(const fs::path& target) {
    // One generator per thread, seeded once from random_device, so threads draw their names
    // independently.
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string name = ".";
    name += target.filename().string();
    name += '.';
    // Sixteen hex digits, taken 4 bits at a time from one 64-bit draw, between ".<filename>." and
    // ".tmp".
    for (std::uint64_t v = rng(), i = 0; i < 16; ++i, v >>= 4)
        name += kHex[v & 0xF];
    name += ".tmp";
    return (target.parent_path() / name).string();
}

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f)
            std::fclose(f);
    }
};

} // namespace

bool PortableFileReplacer::Update(const std::string& path, const Change& change,
                                  const FileReplaceOptions& options, std::string& error) {
    const fs::path target(path);
    // A path ending in '/' has an empty filename and is rejected.
    if (target.filename().empty()) {
        error = path + ": not a file name";
        return false;
    }
    std::error_code ec;
    const auto oldStatus = fs::status(target, ec);
    const bool existed = !ec && fs::exists(oldStatus);
    if (existed && !fs::is_regular_file(oldStatus)) {
        error = path + ": not a regular file";
        return false;
    }
    std::optional<std::string> current = ReadFileBytes(path);
    if (existed && !current) {
        error = path + ": cannot be read"; // never overwrite a file we could not read
        return false;
    }
    const std::string bytes = change(current);

    std::string temp;
    std::unique_ptr<std::FILE, FileCloser> file;
    // Up to 8 names are tried; "x" makes fopen fail instead of opening a file that already exists.
    for (int attempt = 0; attempt < 8 && !file; ++attempt) {
        temp = TempNameFor(target);
        file.reset(std::fopen(temp.c_str(), "wbx"));
    }
    if (!file) {
        error = path + ": cannot create a temporary file beside it";
        return false;
    }
    ec.clear();
    // Permissions go on the temporary file before any byte is written: the existing target's bits,
    // or newFileMode for a new file, or else the default.
    if (existed)
        fs::permissions(temp, oldStatus.permissions(), fs::perm_options::replace, ec);
    else if (options.newFileMode >= 0)
        fs::permissions(temp, static_cast<fs::perms>(options.newFileMode),
                        fs::perm_options::replace, ec);
    bool ok = !ec;
    ok = ok && std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
    // Flush and close run even after a failed write, so the handle is always released; their
    // results still count toward ok.
    ok = (std::fflush(file.get()) == 0) && ok;
    ok = (std::fclose(file.release()) == 0) && ok;
    if (ok) {
        // rename replaces an existing target; until this point the target is untouched.
        fs::rename(temp, target, ec);
        ok = !ec;
    }
    if (!ok) {
        error = path + ": cannot be replaced";
        // Each failure after the temporary file exists removes that file, and the target keeps its
        // old content.
        fs::remove(temp, ec);
    }
    return ok;
}

} // namespace hvx
