#include "core/common/TextFile.h"

#include "TempDir.h"

#include <gtest/gtest.h>

namespace hvx {
namespace {

TEST(TextLines, SplitAsTextModeReader) {
    struct {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\rb\n", {"a\rb"}},
        {"\n", {""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitTextLines(c.text), c.lines) << c.text;
    EXPECT_EQ(JoinTextLines({"a", "", "b"}), "a\n\nb\n");
}

TEST(TextFiles, ReplaceCreatesAndOverwrites) {
    test::TempDir dir;
    const std::string path = dir.File("f.txt");
    ASSERT_TRUE(ReplaceFileContents(path, std::string("one\0two", 7)));
    EXPECT_EQ(*ReadFileBytes(path), std::string("one\0two", 7));
    ASSERT_TRUE(ReplaceFileContents(path, "x"));
    EXPECT_EQ(*ReadFileBytes(path), "x");
    EXPECT_FALSE(ReadFileBytes(dir.File("missing")).has_value());
    EXPECT_FALSE(ReadFileBytes(dir.Path()).has_value());
    EXPECT_FALSE(ReplaceFileContents(dir.File("no/dir/f"), "x"));
}

// A file that opens but fails its read (as /proc files of a process that just ended do)
// is unreadable, not the end of the program: this one cannot be sized and its first byte
// gives EIO.
TEST(TextFiles, AReadErrorIsNoText) {
    EXPECT_FALSE(ReadFileBytes("/proc/self/mem").has_value());
}

} // namespace
} // namespace hvx
