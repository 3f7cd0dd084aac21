/*
 * Whole-file reading and atomic replacement, with the line splitting and joining that
 * configuration editors use between the two. ReadFileBytes gives the bytes and SplitTextLines
 * turns them into lines. JoinTextLines turns edited lines back into text ending in LF, and
 * ReplaceFileContents hands that text to the current file replacer. Splitting and then joining
 * turns CR LF ends into LF and adds a final line end where one was missing.
 */
#include "core/common/TextFile.h"

#include "core/common/FileReplacer.h"

#include <filesystem>
#include <fstream>

namespace hvx {

namespace fs = std::filesystem;

std::optional<std::string> ReadFileBytes(const std::string& path) {
    std::error_code ec;
    // A directory gives nothing instead of a stream; an error from the check counts as not a
    // directory.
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
        // gcount shrinks the string when the file became shorter after its size was taken.
        bytes.resize(static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad())
        return std::nullopt;
    // A short read leaves eof and fail set; clearing them lets the append below go on reading.
    in.clear();
    // The iterators reach the file buffer directly, which throws on a read error instead
    // of setting the stream's state.
    try {
        bytes.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        return std::nullopt;
    }
    return bytes;
}

bool ReplaceFileContents(const std::string& path, std::string_view bytes) {
    std::string error;
    return ReplaceFileContents(path, bytes, FileReplaceOptions{}, error);
}

bool ReplaceFileContents(const std::string& path, std::string_view bytes, std::string& error) {
    return ReplaceFileContents(path, bytes, FileReplaceOptions{}, error);
}

bool ReplaceFileContents(const std::string& path, std::string_view bytes,
                         const FileReplaceOptions& options, std::string& error) {
    // The change ignores the current contents: the new bytes replace whatever is there, or create
    // the file.
    return CurrentFileReplacer().Update(
        path, [bytes](const std::optional<std::string>&) { return std::string(bytes); }, options,
        error);
}

std::string_view SkipIndent(std::string_view line) {
    const std::size_t start = line.find_first_not_of(" \t");
    // A line of blanks only gives an empty view rather than a view at its end.
    return start == std::string_view::npos ? std::string_view{} : line.substr(start);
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
        // Only a CR that comes before an LF is dropped: "a\r\nb" gives "a" and "b", but a final
        // "b\r" with no LF keeps its CR. "a\n\nb" gives "a", "" and "b", and empty text gives no
        // lines.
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
    // The size is counted first, one LF byte per line, so the output string is allocated only
    // once.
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
