// Any bytes as an INI file, then a write of one key: no crash, no sanitizer report, and
// the value written reads back unchanged.
#include "core/config/ProfileStore.h"

#include "core/common/TextFile.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace {

std::string TempPath() {
    static const std::string path = (std::filesystem::temp_directory_path() /
                                     ("profile-fuzz-" + std::to_string(::getpid()) + ".ini"))
                                        .string();
    return path;
}

// The file lives for one input only: the run ends by exit() after its time, and nothing of
// it may stay behind in the temporary folder.
class RemovedAtEnd {
public:
    explicit RemovedAtEnd(std::string path) : m_path(std::move(path)) {}
    ~RemovedAtEnd() {
        std::error_code ec;
        std::filesystem::remove(m_path, ec);
    }
    RemovedAtEnd(const RemovedAtEnd&) = delete;
    RemovedAtEnd& operator=(const RemovedAtEnd&) = delete;

private:
    std::string m_path;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Layout: section '\x01' key '\x01' value '\x01' file bytes.
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::size_t a = input.find('\x01');
    std::size_t b = a == std::string::npos ? a : input.find('\x01', a + 1);
    std::size_t c = b == std::string::npos ? b : input.find('\x01', b + 1);
    if (c == std::string::npos)
        return 0;
    const std::string section = input.substr(0, a);
    const std::string key = input.substr(a + 1, b - a - 1);
    const std::string value = input.substr(b + 1, c - b - 1);
    const std::string file = input.substr(c + 1);

    const std::string path = TempPath();
    const RemovedAtEnd removed(path);
    if (!hvx::ReplaceFileContents(path, file))
        std::abort();
    (void)hvx::ReadProfileString(section, key, "", path);
    (void)hvx::ReadProfileString(section, key, "", path, 3);
    if (hvx::WriteProfileString(section, key, value, path)) {
        const std::string back =
            hvx::ReadProfileString(section, key, "<none>", path, value.size() + 2);
        if (back != value)
            std::abort();
    }
    return 0;
}
