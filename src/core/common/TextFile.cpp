#include "core/common/TextFile.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

namespace hvx {

namespace fs = std::filesystem;

std::optional<std::string> ReadFileBytes(const std::string& path) {
    std::error_code ec;
    if (fs::is_directory(path, ec))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    // One read of the whole size, then whatever a growing file added meanwhile.
    std::string bytes;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size > 0) {
        bytes.resize(static_cast<std::size_t>(size));
        in.read(bytes.data(), size);
        bytes.resize(static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad())
        return std::nullopt;
    in.clear();
    bytes.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return bytes;
}

namespace {

// A fresh name beside the target; "x" mode below refuses to reuse an existing file.
std::string TempNameFor(const fs::path& target) {
    static std::mt19937_64 rng{std::random_device{}()};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string name = ".";
    name += target.filename().string();
    name += '.';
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

bool ReplaceFileContents(const std::string& path, std::string_view bytes) {
    const fs::path target(path);
    if (target.filename().empty())
        return false;
    std::error_code ec;
    const auto oldStatus = fs::status(target, ec);
    const bool existed = !ec && fs::exists(oldStatus);
    if (existed && !fs::is_regular_file(oldStatus))
        return false;

    std::string temp;
    std::unique_ptr<std::FILE, FileCloser> file;
    for (int attempt = 0; attempt < 8 && !file; ++attempt) {
        temp = TempNameFor(target);
        file.reset(std::fopen(temp.c_str(), "wbx"));
    }
    if (!file)
        return false;

    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
    ok = (std::fflush(file.get()) == 0) && ok;
    ok = (std::fclose(file.release()) == 0) && ok;
    if (ok && existed) {
        fs::permissions(temp, oldStatus.permissions(), fs::perm_options::replace, ec);
        ok = !ec;
    }
    if (ok) {
        fs::rename(temp, target, ec);
        ok = !ec;
    }
    if (!ok)
        fs::remove(temp, ec);
    return ok;
}

std::vector<std::string> SplitTextLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        const bool last = end == std::string_view::npos;
        if (last)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!last && !line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.emplace_back(line);
        start = end + 1;
    }
    return lines;
}

std::string JoinTextLines(const std::vector<std::string>& lines) {
    std::string out;
    std::size_t size = 0;
    for (const auto& l : lines)
        size += l.size() + 1;
    out.reserve(size);
    for (const auto& l : lines) {
        out += l;
        out += '\n';
    }
    return out;
}

} // namespace hvx
