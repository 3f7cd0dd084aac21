// Test helper for the INI file's safety under concurrency, kills and other users, with the
// program's own file replacer (locks, permissions, flush) installed:
//
//   ini_writer keys FILE PREFIX COUNT   writes keys PREFIX0 .. PREFIX<COUNT-1> of section S,
//                                       one write each; exit 1 at the first failure
//   ini_writer loop FILE                rewrites S/KEY ("old", "new", ...) until killed
//   ini_writer spy FOLDER NAME MS       for MS milliseconds, tries to open NAME and every
//                                       temporary file of it in FOLDER for reading; prints
//                                       "opened: <successes> seen: <files found>"
#include "core/config/ProfileStore.h"
#include "platform/posix/PosixFileReplacer.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

int Keys(const std::string& file, const std::string& prefix, int count) {
    for (int i = 0; i < count; ++i) {
        std::string error;
        if (!hvx::WriteProfileString("S", prefix + std::to_string(i), "value", file, error)) {
            std::fprintf(stderr, "write %d failed: %s\n", i, error.c_str());
            return 1;
        }
    }
    return 0;
}

int Loop(const std::string& file) {
    for (unsigned long i = 0;; ++i) {
        std::string error;
        if (!hvx::WriteProfileString("S", "KEY", (i % 2) ? "new" : "old", file, error)) {
            std::fprintf(stderr, "write failed: %s\n", error.c_str());
            return 1;
        }
    }
}

int Spy(const std::string& folder, const std::string& name, long ms) {
    namespace fs = std::filesystem;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    long opened = 0, seen = 0;
    while (std::chrono::steady_clock::now() < end) {
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), last; !ec && it != last; it.increment(ec)) {
            const std::string entry = it->path().filename().string();
            if (entry != name && !hvx::PosixFileReplacer::IsTemporaryNameOf(entry, name))
                continue;
            ++seen;
            const int fd = ::open(it->path().c_str(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0) {
                ++opened;
                ::close(fd);
            }
        }
    }
    std::printf("opened: %ld seen: %ld\n", opened, seen);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    static hvx::PosixFileReplacer replacer;
    hvx::SetFileReplacer(&replacer);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "keys" && argc == 5)
        return Keys(argv[2], argv[3], std::atoi(argv[4]));
    if (mode == "loop" && argc == 3)
        return Loop(argv[2]);
    if (mode == "spy" && argc == 5)
        return Spy(argv[2], argv[3], std::atol(argv[4]));
    std::fprintf(stderr, "usage: ini_writer keys FILE PREFIX COUNT | loop FILE | "
                         "spy FOLDER NAME MS\n");
    return 2;
}
