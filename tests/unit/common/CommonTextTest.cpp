// The text helpers that several layers share: the stable hash behind file names, the
// quoting of a word for /bin/sh, the quotes around a configuration value, the line a failed
// program's reason is in, and the line printer of the command line and the headless monitor.
#include "core/common/Fnv1a64.h"
#include "core/common/LastOutputLine.h"
#include "core/common/PrintLine.h"
#include "core/common/ShellQuote.h"
#include "core/common/StripQuotes.h"

#include "ShellOutput.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

using namespace hvx;

namespace {

// The published FNV-1a test vectors, and a byte above 0x7f taken as unsigned.
static_assert(Fnv1a64("") == 0xcbf29ce484222325ull);
static_assert(Fnv1a64("a") == 0xaf63dc4c8601ec8cull);
static_assert(Fnv1a64("foobar") == 0x85944171f73967e8ull);
static_assert(Fnv1a64("\xff") == 0xaf64724c8602eb6eull);

TEST(Fnv1a64, KnownVectorsAtRunTime) {
    std::string text = "foobar";
    EXPECT_EQ(Fnv1a64(text), 0x85944171f73967e8ull);
    text.push_back('\0'); // an embedded zero byte counts like any other
    EXPECT_NE(Fnv1a64(text), 0x85944171f73967e8ull);
}

TEST(ShellQuote, TheShellReadsEveryWordBackUnchanged) {
    const std::string words[] = {"",           "plain",       "two words",  "it's",
                                 "'",          "''",          "$HOME",      "`id`",
                                 "$(id)",      "back\\slash", "\"double\"", "*",
                                 "-n",         "line\nbreak", "tab\there",  "semi;colon & amp",
                                 "ends in \\", "caf\xc3\xa9"};
    for (const std::string& word : words)
        EXPECT_EQ(test::ShellOutput("printf '%s' " + ShellQuote(word)), word) << ShellQuote(word);
}

TEST(ShellQuote, OneWordInSingleQuotes) {
    EXPECT_EQ(ShellQuote(""), "''");
    EXPECT_EQ(ShellQuote("a b"), "'a b'");
    EXPECT_EQ(ShellQuote("it's"), "'it'\\''s'");
}

TEST(StripQuotes, OnePairOfMatchingMarksGoesAndNothingElse) {
    struct Case {
        std::string_view text;
        QuoteMarks marks;
        std::string_view stripped;
    };
    using enum QuoteMarks;
    const Case cases[] = {
        {"\"/srv/www\"", Double, "/srv/www"},
        {"\"/srv/www\"", DoubleOrSingle, "/srv/www"},
        {"'/srv/www'", DoubleOrSingle, "/srv/www"},
        {"'/srv/www'", Double, "'/srv/www'"}, // single marks are text for Apache
        {"\"\"", DoubleOrSingle, ""},
        {"''", DoubleOrSingle, ""},
        {"\"", DoubleOrSingle, "\""}, // one mark alone is no pair
        {"'", DoubleOrSingle, "'"},
        {"", Double, ""},
        {"plain", DoubleOrSingle, "plain"},
        {"\"mixed'", DoubleOrSingle, "\"mixed'"},
        {"'mixed\"", DoubleOrSingle, "'mixed\""},
        {"\"open", Double, "\"open"},
        {"close\"", Double, "close\""},
        {"\"\"twice\"\"", Double, "\"twice\""}, // one pair only
        {" \"blank outside\" ", DoubleOrSingle, " \"blank outside\" "},
        {"\" blank inside \"", DoubleOrSingle, " blank inside "},
        {"\"a\" and \"b\"", Double, "a\" and \"b"}, // the ends decide, as the readers did
        {"xx", DoubleOrSingle, "xx"},               // same first and last, but no mark
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StripQuotes(c.text, c.marks), c.stripped)
            << "[" << c.text << "] " << (c.marks == Double ? "Double" : "DoubleOrSingle");
    }
}

TEST(LastOutputLine, TheLastLineThatHoldsText) {
    struct Case {
        const char* output;
        const char* line;
    };
    const Case cases[] = {
        {"", ""},
        {" \n\t\r\n", ""},
        {"one", "one"},
        {"one\ntwo\n", "two"},
        {"one\ntwo  \r\n\n", "two"},
        {"first\n\n\n", "first"},
        {"a\n  b c\n  ", "  b c"},
        {"ERROR 1045 (28000): Access denied\r\n", "ERROR 1045 (28000): Access denied"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LastOutputLine(c.output), c.line) << '"' << c.output << '"';
}

TEST(PrintLine, EachLineWholeWithItsEndAndFlushed) {
    test::TempDir dir;
    const std::string path = dir.Path() + "out.txt";
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "w"), std::fclose);
    ASSERT_NE(file, nullptr);
    PrintLine(file.get(), "Apache: Running");
    PrintLine(file.get(), std::string_view("a\0b", 3)); // the whole view, not a C string
    PrintLine(file.get(), "");
    // Read while the stream is still open: each line reached the file when printed.
    std::ifstream in(path, std::ios::binary);
    const std::string back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string expected = "Apache: Running\na";
    expected += '\0';
    expected += "b\n\n";
    EXPECT_EQ(back, expected);
}

} // namespace
