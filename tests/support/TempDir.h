#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace hvx::test {

// A fresh folder under the system's temporary folder, removed with everything in it when
// the object goes out of scope. Path() ends in "/" like an install directory.
class TempDir {
public:
    explicit TempDir(const std::string& prefix = "halvex-test") {
        std::random_device rd;
        for (;;) {
            m_path = std::filesystem::temp_directory_path() /
                     (prefix + "-" + std::to_string(rd()) + std::to_string(rd()));
            if (std::filesystem::create_directories(m_path))
                break;
        }
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string Path() const { return m_path.string() + "/"; }
    std::string File(const std::string& name) const { return (m_path / name).string(); }

    // Writes `bytes` to `name` (folders made as needed) and returns the full path.
    std::string Write(const std::string& name, const std::string& bytes) const {
        const auto p = m_path / name;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }

    // Replaces what the file at `path` holds with `bytes`.
    static void WriteFile(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }

    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path m_path;
};

} // namespace hvx::test
