/*
 * Tests the command-line helpers. ParseCommandLine lists every place where the program name may
 * end. SplitArguments splits an argument string by its quote and backslash rules.
 * ResolveProgramFile maps a Windows-style program path onto an existing, executable file here,
 * ignoring letter case and a .exe suffix that is not on disk.
 */
#include "core/system/CommandLine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace hvx;

namespace {

TEST(CommandLine, ProgramCandidates) {
    struct Case {
        const char* line;
        std::vector<std::pair<std::string, std::string>> candidates;
    };
    // An unquoted line yields one candidate per blank-separated prefix, shortest first, because a
    // path like "/a b/c.exe" may itself hold blanks. A quoted first word gives exactly one
    // candidate, and an unclosed quote takes the rest of the line. Leading blanks are skipped, and
    // an empty or all-blank line gives none.
    const Case cases[] = {
        {"prog -a", {{"prog", " -a"}, {"prog -a", ""}}},
        {"\"/a b/prog.exe\" --x \"y z\"", {{"/a b/prog.exe", " --x \"y z\""}}},
        {"/a b/c.exe -k start",
         {{"/a", " b/c.exe -k start"},
          {"/a b/c.exe", " -k start"},
          {"/a b/c.exe -k", " start"},
          {"/a b/c.exe -k start", ""}}},
        {"  lead", {{"lead", ""}}},
        {"p \"q r\"", {{"p", " \"q r\""}}},
        {"\"unclosed", {{"unclosed", ""}}},
        {"", {}},
        {"   ", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto parsed = ParseCommandLine(c.line);
        ASSERT_EQ(parsed.candidates.size(), c.candidates.size());
        for (std::size_t i = 0; i < c.candidates.size(); ++i) {
            EXPECT_EQ(parsed.candidates[i].program, c.candidates[i].first);
            EXPECT_EQ(parsed.candidates[i].rest, c.candidates[i].second);
        }
    }
}

TEST(CommandLine, ArgumentsSplitAsTheCRuntimeDoes) {
    struct Case {
        const char* text;
        std::vector<std::string> args;
    };
    // Only blanks, tabs, quotes and backslashes matter; ; $( ` and | stay plain text. A doubled
    // quote inside quotes is a literal quote. Two backslashes before a quote become one backslash,
    // and the quote still toggles quoting. One backslash before a quote gives a literal quote, and
    // a backslash elsewhere is kept.
    const Case cases[] = {
        {" a  b\tc ", {"a", "b", "c"}},
        {"\"a b\" c", {"a b", "c"}},
        {"a\"b c\"d", {"ab cd"}},
        {"\"\"", {""}},
        {"\"a\"\"b\"", {"a\"b"}},
        {"a\\\\\"b c\"", {"a\\b c"}},
        {"a\\\"b", {"a\"b"}},
        {"a\\b", {"a\\b"}},
        {"-pse;cret $(rm) `x` | y", {"-pse;cret", "$(rm)", "`x`", "|", "y"}},
        {"--x=\"q; r\"", {"--x=q; r"}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitArguments(c.text), c.args) << c.text;
}

TEST(CommandLine, ExeRuleAndLetterCase) {
    namespace fs = std::filesystem;
    // The folder name holds blanks so that paths with spaces are exercised.
    const fs::path dir = fs::temp_directory_path() / "halvex cmdline exe";
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "Apache") << "x";
    std::ofstream(dir / "tool.exe") << "x";
    std::ofstream(dir / "data") << "x";
    std::ofstream(dir / "run.bat") << "x";
    // Only Apache and tool.exe get the executable bits. data and run.bat keep their creation
    // permissions, yet the test expects run.bat to resolve by its .bat name while data does not.
    for (const char* f : {"Apache", "tool.exe"})
        fs::permissions(dir / f, fs::perms::owner_all);
    const std::string d = dir.string() + "/";
    // With no Apache.exe on disk, the .exe is dropped to find Apache. The name is matched against
    // the real entry regardless of case, so apache.exe and APACHE both give Apache with its
    // on-disk spelling.
    EXPECT_EQ(ResolveProgramFile(d + "Apache.exe"), d + "Apache");
    EXPECT_EQ(ResolveProgramFile(d + "apache.exe"), d + "Apache");
    EXPECT_EQ(ResolveProgramFile(d + "APACHE"), d + "Apache");
    EXPECT_EQ(ResolveProgramFile(d + "tool.exe"), d + "tool.exe");
    EXPECT_EQ(ResolveProgramFile(d + "missing.exe"), "");
    EXPECT_EQ(ResolveProgramFile(d + "no folder/x.exe"), "");
    // d ends in "/", so it names the folder itself, which must not count as a program.
    EXPECT_EQ(ResolveProgramFile(d), "") << "a folder is no program";
    EXPECT_EQ(ResolveProgramFile(""), "");
    EXPECT_EQ(ResolveProgramFile(d + "data"), "") << "not marked executable";
    EXPECT_EQ(ResolveProgramFile(d + "RUN.BAT"), d + "run.bat");
    fs::remove_all(dir);
}

} // namespace
