// Many reads and writes on one profile text split and indexed once: the result must be the
// very bytes that applying the writes one after the other gives.
#include "core/config/ProfileText.h"
#include "TempDir.h"
#include "core/config/ProfileReadScope.h"
#include "core/config/ProfileStore.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace hvx {
namespace {

// One write in a batch, applied both to a ProfileText and to a plain string through
// ApplyProfileWrite.
struct Edit {
    const char* section;
    const char* key;
    const char* value;
};

// The expected text is checked against both paths, so each row also fixes the bytes of the
// one-by-one writes.
struct BatchCase {
    const char* name;
    std::string text;
    std::vector<Edit> edits;
    std::string expected;
};

class ProfileTextBatch : public ::testing::TestWithParam<BatchCase> {};

TEST_P(ProfileTextBatch, OneRebuildGivesTheBytesOfSeparateWrites) {
    const BatchCase& c = GetParam();
    // The ProfileText takes the text once, while the sequential string gets each write applied to
    // it in turn.
    ProfileText parsed(c.text);
    std::string sequential = c.text;
    for (const Edit& e : c.edits) {
        ASSERT_TRUE(parsed.Write(e.section, e.key, e.value));
        ASSERT_TRUE(ApplyProfileWrite(sequential, e.section, e.key, e.value));
    }
    EXPECT_EQ(parsed.Text(), c.expected);
    EXPECT_EQ(sequential, c.expected);
    // Changed compares the text rather than counting writes: NothingChanges writes the value
    // already there and expects false.
    EXPECT_EQ(parsed.Changed(), c.expected != c.text);
}

// A replaced line is rebuilt as key=value, dropping blanks and a trailing "; note". New keys
// follow the last non-blank line of their section in write order, and new sections go at the end
// in order of first write. Keys match regardless of case, so writing n and then N leaves one line,
// N=y. The first section of a name, even [ php ], takes the new keys.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileTextBatch,
    ::testing::Values(
        BatchCase{"ReplacesInPlaceKeepingOtherLines",
                  "; top\n[PHP]\na = 1 ; note\n\nb=2\n[Mail]\nc=3\n",
                  {{"php", "B", "20"}, {"PHP", "a", "10"}},
                  "; top\n[PHP]\na=10\n\nB=20\n[Mail]\nc=3\n"},
        BatchCase{"NewKeysFollowTheLastLineOfTheirSectionInOrder",
                  "[PHP]\na=1\n\n\n[Mail]\nc=3\n",
                  {{"PHP", "x", "1"}, {"Mail", "y", "2"}, {"PHP", "z", "3"}},
                  "[PHP]\na=1\nx=1\nz=3\n\n\n[Mail]\nc=3\ny=2\n"},
        BatchCase{"NewSectionsGoAtTheEndAfterKeysAddedToTheLastSection",
                  "[PHP]\na=1",
                  {{"New", "n", "1"}, {"PHP", "b", "2"}, {"Other", "o", "3"}, {"New", "m", "4"}},
                  "[PHP]\na=1\nb=2\n[New]\nn=1\nm=4\n[Other]\no=3\n"},
        BatchCase{"WindowsLineEndsAreKept",
                  "[PHP]\r\na=1\r\n",
                  {{"PHP", "a", "2"}, {"PHP", "b", "3"}, {"S", "k", "v"}},
                  "[PHP]\r\na=2\r\nb=3\r\n[S]\r\nk=v\r\n"},
        BatchCase{"FirstMatchAcrossSectionsOfOneName",
                  "[ php ]\na=1\n[Other]\nb=1\n[PHP]\nb=2\nc=3\n",
                  {{"PHP", "b", "9"}, {"PHP", "c", "8"}, {"PHP", "d", "7"}},
                  "[ php ]\na=1\nd=7\n[Other]\nb=1\n[PHP]\nb=9\nc=8\n"},
        BatchCase{"SameKeyTwiceAndUnchangedValues",
                  "[PHP]\na=1\n",
                  {{"PHP", "a", "1"}, {"PHP", "n", "x"}, {"PHP", "N", "y"}, {"PHP", "a", "1"}},
                  "[PHP]\na=1\nN=y\n"},
        BatchCase{"EmptyText",
                  "",
                  {{"S", "k", " padded "}, {"S", "q", "\"quoted\""}},
                  "[S]\nk=\" padded \"\nq=\"\"quoted\"\"\n"},
        BatchCase{"NothingChanges", "[PHP]\na=1\n", {{"PHP", "a", "1"}}, "[PHP]\na=1\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Reads use the same index as writes, so an earlier write is seen. With the fourth argument true,
// the quotes of "x" are written as given rather than doubled: RawValue returns them, and Read
// strips the one pair.
TEST(ProfileText, ReadsSeeEarlierWrites) {
    ProfileText parsed("[PHP]\na=1\n");
    EXPECT_EQ(parsed.Read("PHP", "a", "def"), "1");
    EXPECT_EQ(parsed.Read("PHP", "b", "def"), "def");
    ASSERT_TRUE(parsed.Write("PHP", "a", "2"));
    ASSERT_TRUE(parsed.Write("New", "b", "\"x\"", true));
    EXPECT_EQ(parsed.Read("php", "A", "def"), "2");
    EXPECT_EQ(parsed.Read("new", "b", "def"), "x");
    EXPECT_EQ(parsed.RawValue("New", "b").value_or("none"), "\"x\"");
}

// Each refused write returns false and leaves both Changed and the text as they were.
TEST(ProfileText, InvalidWritesChangeNothing) {
    ProfileText parsed("[PHP]\na=1\n");
    EXPECT_FALSE(parsed.Write("", "a", "1"));
    EXPECT_FALSE(parsed.Write("PHP", "a=b", "1"));
    EXPECT_FALSE(parsed.Write("PHP", "[a", "1"));
    EXPECT_FALSE(parsed.Write("P]HP", "a", "1"));
    EXPECT_FALSE(parsed.Write("PHP", "a", "1\n[x]"));
    EXPECT_FALSE(parsed.Changed());
    EXPECT_EQ(parsed.Text(), "[PHP]\na=1\n");
}

// Random files and random series of writes: one rebuild equals the writes applied one by one.
TEST(ProfileText, RandomSeriesMatchSeparateWrites) {
    // The pool holds a spaced duplicate section, an unclosed [bad, a key-less =v, junk and
    // comments, so the parser meets malformed input.
    const std::vector<std::string> pool{"[PHP]", "[ php ]", "[Mail]",      "[Other]", "",
                                        "   ",   "; note",  "a=1",         "A = 2",   "b=\"x\"",
                                        "c=",    "junk",    "d = 4 ; why", "[bad",    "=v"};
    const std::vector<const char*> sections{"PHP", "mail", "Other", "New", "Fresh"};
    const std::vector<const char*> keys{"a", "B", "c", "d", "e", "f"};
    const std::vector<const char*> values{"1", "2", " pad ", "x;y", "", "\"q\""};
    // A fixed seed repeats the same 3000 rounds, and a failure prints the starting text.
    std::mt19937 random(20261213);
    for (int round = 0; round < 3000; ++round) {
        // About one round in three uses CRLF line ends.
        const std::string eol = random() % 3 == 0 ? "\r\n" : "\n";
        std::string text;
        const int lines = static_cast<int>(random() % 12);
        for (int i = 0; i < lines; ++i) {
            text += pool[random() % pool.size()];
            // The last line gets a line end only half the time, so texts without a final line end
            // occur.
            if (i + 1 < lines || random() % 2 == 0)
                text += eol;
        }
        ProfileText parsed(text);
        std::string sequential = text;
        const int edits = static_cast<int>(random() % 8);
        for (int i = 0; i < edits; ++i) {
            const char* s = sections[random() % sections.size()];
            const char* k = keys[random() % keys.size()];
            const char* v = values[random() % values.size()];
            const bool raw = random() % 2 == 0;
            ASSERT_TRUE(parsed.Write(s, k, v, raw));
            ASSERT_TRUE(ApplyProfileWrite(sequential, s, k, v, raw));
            // After each write, ProfileText's read must equal a fresh parse of the sequential
            // string.
            ASSERT_EQ(parsed.Read(s, k, "?"), ReadProfileStringFromText(sequential, s, k, "?"));
        }
        ASSERT_EQ(parsed.Text(), sequential) << "round " << round << " text:\n" << text;
    }
}

// Within a scope the file is read once: a change behind the reader's back is not seen, a
// write through the profile functions is, and other files and other threads read afresh.
TEST(ProfileReadScope, ReadsShareOneReadOfTheFileUntilAWrite) {
    test::TempDir dir("halvex-scope");
    const std::string ini = dir.File("Halvex5.ini");
    const std::string other = dir.File("other.ini");
    std::ofstream(ini) << "[Halvex]\nLANG=LANG_EN\nAUTO_TRAY=Y\n";
    std::ofstream(other) << "[S]\nk=1\n";
    {
        // The scope keeps one read of ini for this thread. Later reads of that path on this thread
        // use it until a profile write.
        const ProfileReadScope scope(ini);
        EXPECT_EQ(ReadProfileString("Halvex", "LANG", "", ini), "LANG_EN");
        std::ofstream(ini) << "[Halvex]\nLANG=LANG_KR\nAUTO_TRAY=N\n"; // behind its back
        std::ofstream(other) << "[S]\nk=2\n";
        EXPECT_EQ(ReadProfileString("Halvex", "LANG", "", ini), "LANG_EN") << "read again";
        EXPECT_TRUE(ReadProfileFlag("Halvex", "AUTO_TRAY", false, ini));
        EXPECT_EQ(ReadProfileString("S", "k", "", other), "2") << "another file is not kept";
        std::string elsewhere;
        std::thread([&] { elsewhere = ReadProfileString("Halvex", "LANG", "", ini); }).join();
        EXPECT_EQ(elsewhere, "LANG_KR") << "another thread reads the file";

        // The file now holds the LANG_KR text written behind the scope, so LANG reading LANG_KR
        // afterwards shows that the write refreshed the kept read.
        ASSERT_TRUE(WriteProfileString("Halvex", "VERSION", "200601230", ini));
        EXPECT_EQ(ReadProfileString("Halvex", "VERSION", "", ini), "200601230");
        EXPECT_EQ(ReadProfileString("Halvex", "LANG", "", ini), "LANG_KR");
        // Buffer 5 keeps 4 bytes of LANG_KR.
        EXPECT_EQ(ReadProfileString("Halvex", "LANG", "", ini, 5), "LANG") << "buffer cut";
    }
    std::ofstream(ini) << "[Halvex]\nLANG=LANG_CN\n";
    EXPECT_EQ(ReadProfileString("Halvex", "LANG", "", ini), "LANG_CN") << "after the scope";
}

} // namespace
} // namespace hvx
