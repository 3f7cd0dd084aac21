/*
 * Turns a command line into candidate program paths and split arguments, then finds the file a
 * candidate names, with no shared state. ParseCommandLine yields each possible program with its
 * rest of the line left unsplit. SplitArguments splits that rest. ResolveProgramFile checks one
 * candidate against the file system: first the exact names from ExeNameVariants, then names in the
 * same folder that differ only in letter case.
 */
#include "core/system/CommandLine.h"

#include "core/common/AsciiCase.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace hvx {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

ParsedCommandLine ParseCommandLine(std::string_view line) {
    ParsedCommandLine parsed;
    std::size_t i = 0;
    while (i < line.size() && IsBlank(line[i]))
        ++i;
    if (i >= line.size())
        return parsed;
    // A quoted program ends at the next quote, so "\"a b\" -x" gives program "a b" and rest " -x".
    // With no closing quote, the whole remainder is the program and the rest is empty.
    if (line[i] == '"') {
        const std::size_t close = line.find('"', i + 1);
        const std::size_t end = close == std::string_view::npos ? line.size() : close;
        std::string program(line.substr(i + 1, end - i - 1));
        std::string rest(close == std::string_view::npos ? std::string_view{}
                                                         : line.substr(close + 1));
        parsed.candidates.push_back({std::move(program), std::move(rest)});
        return parsed;
    }
    // Unquoted: every end of a word is a possible end of the program's path.
    std::size_t pos = i;
    while (pos < line.size()) {
        std::size_t end = pos;
        while (end < line.size() && !IsBlank(line[end]))
            ++end;
        // Each word end adds one candidate, and the rest keeps its leading blank. For "a b c": pos
        // 0 ends at 1, giving ("a", " b c"); pos 2 ends at 3, giving ("a b", " c"); pos 4 ends at
        // 5, giving ("a b c", "").
        parsed.candidates.push_back(
            {std::string(line.substr(i, end - i)), std::string(line.substr(end))});
        pos = end;
        while (pos < line.size() && IsBlank(line[pos]))
            ++pos;
        if (pos < line.size() && line[pos] == '"')
            break; // a quoted word is an argument, never part of the program
    }
    return parsed;
}

std::vector<std::string> SplitArguments(std::string_view text) {
    std::vector<std::string> args;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (true) {
        while (i < n && IsBlank(text[i]))
            ++i;
        if (i >= n)
            break;
        std::string arg;
        bool inQuotes = false;
        while (i < n) {
            const char c = text[i];
            // A run of backslashes is counted as a whole. Three backslashes before a quote give
            // one backslash and a literal quote, and i moves past the quote. Two give one
            // backslash and leave the quote to toggle quoting on the next pass.
            if (c == '\\') {
                std::size_t count = 0;
                while (i < n && text[i] == '\\') {
                    ++count;
                    ++i;
                }
                if (i < n && text[i] == '"') {
                    arg.append(count / 2, '\\');
                    if (count % 2 == 1) {
                        arg += '"';
                        ++i;
                    }
                } else {
                    arg.append(count, '\\');
                }
                continue;
            }
            if (c == '"') {
                // Inside quotes, two quotes in a row give one literal quote and quoting stays on.
                // Anywhere else, a quote only toggles quoting and adds nothing.
                if (inQuotes && i + 1 < n && text[i + 1] == '"') {
                    arg += '"';
                    i += 2;
                    continue;
                }
                inQuotes = !inQuotes;
                ++i;
                continue;
            }
            if (!inQuotes && IsBlank(c))
                break;
            arg += c;
            ++i;
        }
        // An argument made only of quotes, such as "", is still pushed, as an empty string.
        args.push_back(std::move(arg));
    }
    return args;
}

std::vector<std::string> ExeNameVariants(const std::string& program) {
    std::vector<std::string> out{program};
    // The size must be over 4, so a name that is just ".exe" yields no empty variant.
    if (program.size() > 4) {
        if (EqualsNoCase(std::string_view(program).substr(program.size() - 4), ".exe"))
            out.push_back(program.substr(0, program.size() - 4));
    }
    return out;
}

std::string ResolveProgramFile(const std::string& path) {
    namespace fs = std::filesystem;
    if (path.empty())
        return {};
    std::error_code ec;
    // A program is a regular file marked executable; batch files run through the shell
    // and need no mark. This keeps a stray data file named like the first words of an
    // unquoted path from being taken for the program.
    auto runnable = [&ec](const fs::path& p) {
        if (!fs::is_regular_file(p, ec))
            return false;
        const std::string ext = p.extension().string();
        if (EqualsNoCase(ext, ".bat") || EqualsNoCase(ext, ".cmd"))
            return true;
        const auto perms = fs::status(p, ec).permissions();
        return (perms & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec)) !=
               fs::perms::none;
    };
    // Exact names are tried first; the folder scan below runs only when neither variant is
    // runnable as spelled.
    const auto variants = ExeNameVariants(path);
    for (const auto& v : variants) {
        if (runnable(v))
            return v;
    }
    // Letter case: the platform this command-line form comes from ignores it.
    const fs::path p(path);
    fs::path folder = p.parent_path();
    // A bare name is looked for in the current directory. The returned path keeps the empty
    // parent, so the result is just the file name as found on disk.
    if (folder.empty())
        folder = ".";
    if (!fs::is_directory(folder, ec))
        return {};
    auto lower = [](std::string s) { return ToLowerAscii(std::move(s)); };
    for (const auto& v : variants) {
        const std::string want = lower(fs::path(v).filename().string());
        // The loop stops as soon as ec reports an error, whether from reading the folder or from a
        // runnable check, since both write the same ec.
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            if (lower(it->path().filename().string()) == want && runnable(it->path()))
                return (p.parent_path() / it->path().filename()).string();
        }
    }
    return {};
}

} // namespace hvx
