#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hvx {

// A command line taken apart by the Windows rules.
struct ParsedCommandLine {
    // Candidates for the program, in the order they are tried: a quoted first word
    // gives one; an unquoted run of words gives the first word, the first two words
    // with the blank between them, and so on (a folder with blanks left unquoted).
    struct Candidate {
        std::string program;
        std::string rest; // the text after the program, not yet split
    };
    std::vector<Candidate> candidates;
};

ParsedCommandLine ParseCommandLine(std::string_view commandLine);

// Splits arguments as the C runtime does: blanks and tabs separate; double quotes group
// (and "" inside quotes gives one quote); 2n backslashes before a quote give n and the
// quote acts, 2n+1 give n and a literal quote; other backslashes are literal.
std::vector<std::string> SplitArguments(std::string_view text);

// Candidate file names for a program name: the name itself, and for "X.exe" also "X".
std::vector<std::string> ExeNameVariants(const std::string& program);

// The file a program path names: the path itself, for "X.exe" also "X", and failing
// both a name in the same folder that differs only in letter case. Empty when none is
// a regular file marked executable (".bat" and ".cmd" files need no mark).
std::string ResolveProgramFile(const std::string& path);

} // namespace hvx
