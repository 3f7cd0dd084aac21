/*
 * Tests the updater's pure text helpers: byte sizes shortened to three significant digits,
 * download progress lines and percentages, splitting the update list into lines, and reading
 * release numbers, file names and SHA256 digest lines from it. Digest lines are also passed
 * through the older entry parser, to show how a reader that does not know digests sees them.
 */
#include "core/updater/ByteSizeFormat.h"
#include "core/updater/ProgressTexts.h"
#include "core/updater/UpdateFileDigest.h"
#include "core/updater/UpdateList.h"

#include <gtest/gtest.h>

#include <climits>

namespace hvx {
namespace {

// Below 1024 the count is printed in bytes. Above that it is divided by 1024 until the value has
// at most three digits before the point, and extra digits are cut off. For 1024000 bytes, 1000 KB
// would need four digits, so it becomes 1024000/1048576 = 0.976 MB, printed as "0.97". UINT64_MAX
// is just under 16 EB (2^64/2^60), which is cut to "15.9".
TEST(ByteSizeFormatTest, ShellShortForm) {
    struct Case {
        std::uint64_t bytes;
        const char* text;
    };
    const Case cases[] = {
        {0, "0 bytes"},
        {1, "1 bytes"},
        {532, "532 bytes"},
        {1023, "1023 bytes"},
        {1024, "1.00 KB"},
        {1340, "1.30 KB"}, // cut, not rounded (1.308...)
        {2047, "1.99 KB"},
        {10239, "9.99 KB"},
        {10240, "10.0 KB"},
        {23506, "22.9 KB"}, // 22.95...
        {102400, "100 KB"},
        {1023999, "999 KB"},
        {1024000, "0.97 MB"}, // 1000 KB would need four digits
        {1048576, "1.00 MB"},
        {2400016, "2.28 MB"},
        {52428800, "50.0 MB"},
        {2400000000ull, "2.23 GB"},
        {1099511627776ull, "1.00 TB"},
        {UINT64_MAX, "15.9 EB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatByteSize(c.bytes), c.text) << c.bytes;
    }
}

// Percent is done × 100 / total, rounded toward zero and clamped to the int range. A zero total
// gives 0 percent and a progress line without the total: 3000 bytes are 3000/1024 = 2.929, which
// is shown as "2.92 KB".
TEST(ProgressTextsTest, KnownAndUnknownTotal) {
    const ProgressTexts half = ProgressTexts::Make(512, 2048);
    EXPECT_EQ(half.progress, "512 bytes ( Total size : 2.00 KB )");
    EXPECT_EQ(half.size, "Filesize : 2.00 KB");
    EXPECT_EQ(half.percent, 25);

    const ProgressTexts unknown = ProgressTexts::Make(3000, 0);
    EXPECT_EQ(unknown.progress, "2.92 KB ( Total size Uknown )");
    EXPECT_EQ(unknown.size, "Filesize : 0 bytes");
    EXPECT_EQ(unknown.percent, 0);

    EXPECT_EQ(ProgressTexts::Make(999, 1000).percent, 99); // cut towards zero
    EXPECT_EQ(ProgressTexts::Make(1000, 1000).percent, 100);
    EXPECT_EQ(ProgressTexts::Make(3000, 1000).percent, 300); // more than announced
    EXPECT_EQ(ProgressTexts::Make(UINT64_MAX, 1).percent, INT_MAX);
}

// The first nine characters are read as the release number with AtoiPrefix rules. One more
// character is then skipped, whatever it is, and the rest is the name exactly as written. For
// "12345678901 n", "123456789" is the number, the '0' is dropped and the name is "1 n".
TEST(UpdateListTest, LineFields) {
    struct Case {
        const char* line;
        int release;
        const char* name;
    };
    const Case cases[] = {
        {"200601231 Halvex5.exe", 200601231, "Halvex5.exe"},
        {"200601231\tsub/dir file.exe ", 200601231, "sub/dir file.exe "}, // unchanged
        {"200601231", 200601231, ""},
        {"200601231 ", 200601231, ""},
        {"000000000 a", 0, "a"},
        {"abcdefghi x", 0, "x"},
        {"  1234567 lead", 1234567, "lead"},
        {"-00000005 neg", -5, "neg"},
        {"12345678901 n", 123456789, "1 n"}, // only nine characters are the number
        {"12x456789 y", 12, "y"},
        {"", 0, ""},
    };
    for (const auto& c : cases) {
        const UpdateListEntry e = UpdateListEntry::Parse(c.line);
        EXPECT_EQ(e.release, c.release) << c.line;
        EXPECT_EQ(e.name, c.name) << c.line;
    }
}

// A digest line needs "SHA256" in upper case and one space, then 64 hexadecimal digits in either
// case, one space, and a decimal size that fits in 64 bits. 19 nines fit, but 20 do not.
// IsDigestLine looks only at the prefix, while Parse checks the whole line. The sha256 field is
// lower case even when the input is not.
TEST(UpdateListTest, DigestLines) {
    const std::string hex(64, 'a');
    struct Case {
        std::string line;
        bool isDigest;
        bool valid;
        std::uint64_t size;
    };
    const Case cases[] = {
        {"SHA256 " + hex + " 1234", true, true, 1234},
        {"SHA256 " + std::string(64, 'A') + " 0", true, true, 0}, // upper case is read too
        {"SHA256 " + hex + " 9999999999999999999", true, true, 9999999999999999999ull},
        {"SHA256 " + hex + " 99999999999999999999", true, false, 0}, // beyond any file
        {"SHA256 " + hex + " ", true, false, 0},
        {"SHA256 " + hex + " 12x", true, false, 0},
        {"SHA256 " + hex.substr(1) + " 12", true, false, 0},
        {"SHA256 " + hex.substr(1) + "g 12", true, false, 0},
        {"SHA256  " + hex + " 12", true, false, 0},
        {"sha256 " + hex + " 12", false, false, 0},
        {"200601231 SHA256 " + hex + " 12", false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(UpdateFileDigest::IsDigestLine(c.line), c.isDigest);
        const auto digest = UpdateFileDigest::Parse(c.line);
        ASSERT_EQ(digest.has_value(), c.valid);
        if (digest) {
            EXPECT_EQ(digest->sha256, hex);
            EXPECT_EQ(digest->size, c.size);
        }
        // A parser that knows nothing of digests reads the line as an older entry.
        if (c.isDigest) {
            // A digest line starts with letters, so the nine-character number reads as 0.
            EXPECT_EQ(UpdateListEntry::Parse(c.line).release, 0);
        }
    }
}

// A CR is removed wherever it appears, not only before LF. A final newline adds no empty line, and
// empty input gives no lines.
TEST(UpdateListTest, LinesInOrderCrDroppedEmptyLinesKept) {
    using V = std::vector<std::string>;
    EXPECT_EQ(SplitUpdateListLines("a\r\nb\n\nc"), (V{"a", "b", "", "c"}));
    EXPECT_EQ(SplitUpdateListLines("a\n"), (V{"a"}));
    EXPECT_EQ(SplitUpdateListLines(""), V{});
    EXPECT_EQ(SplitUpdateListLines("\n"), (V{""}));
    EXPECT_EQ(SplitUpdateListLines("x\ry"), (V{"xy"}));
}

// Like atoi, it skips leading whitespace and a sign and stops at the first non-digit. Unlike atoi,
// it clamps to INT_MAX or INT_MIN instead of overflowing.
TEST(UpdateListTest, AtoiPrefix) {
    EXPECT_EQ(AtoiPrefix("200601230"), 200601230);
    EXPECT_EQ(AtoiPrefix("000000000"), 0);
    EXPECT_EQ(AtoiPrefix(""), 0);
    EXPECT_EQ(AtoiPrefix(" \t+42abc"), 42);
    EXPECT_EQ(AtoiPrefix("99999999999999999999"), INT_MAX);
    EXPECT_EQ(AtoiPrefix("-99999999999999999999"), INT_MIN);
}

} // namespace
} // namespace hvx
