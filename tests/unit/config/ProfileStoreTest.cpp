/*
 * Checks the profile (INI) functions against tables of inputs and against the file system. Each
 * read row writes its text into a temporary folder and calls ReadProfileString with "DEF" as the
 * default and a buffer size. Each write row starts from a given text or from no file, calls
 * WriteProfileString, compares the file's bytes and then reads the value back. Further tests cover
 * the Y flag rule, refused writes that must leave the file byte for byte as before, unwritable
 * places, kept permissions, and that a rewrite leaves nothing beside the profile.
 */
#include "core/config/ProfileStore.h"

#include "SkipReason.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace hvx {
namespace {

using test::TempDir;

// One row of the read table. The buffer is the size passed to ReadProfileString, and as the Cut
// rows show, the result holds at most buffer minus one bytes.
struct ReadCase {
    const char* name;
    std::optional<std::string> file; // nothing: no file
    const char* section;
    const char* key;
    std::size_t buffer;
    std::string expected;
};

class ProfileRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ProfileRead, FollowsTheProfileRules) {
    const ReadCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.File("Halvex5.ini");
    // With no file written, the read must fall back to the default, as MissingFileGivesDefault
    // expects.
    if (c.file)
        dir.Write("Halvex5.ini", *c.file);
    EXPECT_EQ(ReadProfileString(c.section, c.key, "DEF", path, c.buffer), c.expected);
}

// 150 bytes fit whole in a 255 buffer, which allows 254, but a 100 buffer cuts them to 99.
const std::string k150(150, 'x');

// DefaultIsCutToo shows that the default obeys the same cut: buffer 3 keeps 2 bytes of DEF. In
// CutNeverSplitsUtf8 the 2 allowed bytes would end inside a multi-byte UTF-8 sequence, so only a
// is returned. The lambda turns each row's name into its test name.
INSTANTIATE_TEST_SUITE_P(
    Table, ProfileRead,
    ::testing::Values(
        ReadCase{"SectionAndKeyIgnoreCase", "[halvex]\nlang=LANG_JP\n", "Halvex", "LANG", 100,
                 "LANG_JP"},
        ReadCase{"BlanksAndTabsTrimmed", "[A]\n  K \t= \t v x \t\n", "A", "K", 100, "v x"},
        ReadCase{"OnePairOfDoubleQuotesRemoved", "[A]\nK=\"  q \"\n", "A", "K", 100, "  q "},
        ReadCase{"OnePairOfSingleQuotesRemoved", "[A]\nK='v'\n", "A", "K", 100, "v"},
        ReadCase{"OnlyOnePairRemoved", "[A]\nK=\"\"v\"\"\n", "A", "K", 100, "\"v\""},
        ReadCase{"UnbalancedQuoteKept", "[A]\nK=\"v\n", "A", "K", 100, "\"v"},
        ReadCase{"FirstKeyWins", "[A]\nK=1\nK=2\n", "A", "K", 100, "1"},
        ReadCase{"FirstMatchAcrossRepeatedSection", "[A]\nX=1\n[B]\nK=b\n[a]\nK=2\n", "A", "K", 100,
                 "2"},
        ReadCase{"KeyOfOtherSectionNotSeen", "[B]\nK=b\n[A]\nX=1\n", "A", "K", 100, "DEF"},
        ReadCase{"MissingFileGivesDefault", std::nullopt, "A", "K", 100, "DEF"},
        ReadCase{"MissingSectionGivesDefault", "[B]\nK=1\n", "A", "K", 100, "DEF"},
        ReadCase{"EmptyValueIsNotDefault", "[MYSQL]\nMYSQL_ROOT_PASS=\n", "MYSQL",
                 "MYSQL_ROOT_PASS", 100, ""},
        ReadCase{"CrLfLinesRead", "[A]\r\nK=v\r\n", "A", "K", 100, "v"},
        ReadCase{"CommentLineIsNoKey", "[A]\n;K=x\n#K=y\n", "A", "K", 100, "DEF"},
        ReadCase{"ValueMayHoldEquals", "[A]\nK=a=b\n", "A", "K", 100, "a=b"},
        ReadCase{"CutTo99", "[A]\nK=" + k150 + "\n", "A", "K", 100, std::string(99, 'x')},
        ReadCase{"CutTo254", "[A]\nK=" + k150 + "\n", "A", "K", 255, k150},
        ReadCase{"DefaultIsCutToo", "", "A", "K", 3, "DE"},
        ReadCase{"CutNeverSplitsUtf8", "[A]\nK=a\xED\x95\x9C\n", "A", "K", 3, "a"},
        ReadCase{"GarbageAroundIsIgnored", "\x01\x02\xff[[[\n=x\n[A]\n\x7fjunk\nK=v\n", "A", "K",
                 100, "v"}),
    [](const auto& info) { return std::string(info.param.name); });

// A flag is on only when its value starts with an upper-case Y with nothing before it. Yes and YN
// count; y, yes and " Y" do not.
TEST(ProfileFlag, OnlyUpperCaseYIsOn) {
    struct {
        const char* value;
        bool on;
    } cases[] = {{"Y", true},    {"Yes", true}, {"YN", true}, {"y", false},
                 {"yes", false}, {"", false},   {"N", false}, {" Y", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsProfileFlagOn(c.value), c.on) << '"' << c.value << '"';
}

// AUTO_TRAY exists with a lower-case y, so the default true is ignored and the flag reads off. The
// two missing keys return their default as given.
TEST(ProfileFlag, DefaultAppliesOnlyWhenKeyMissing) {
    TempDir dir;
    const std::string path = dir.Write("p.ini", "[Halvex]\nAUTO_TRAY=y\n");
    EXPECT_FALSE(ReadProfileFlag("Halvex", "AUTO_TRAY", true, path));
    EXPECT_TRUE(ReadProfileFlag("Halvex", "AUTO_START_APACHE", true, path));
    EXPECT_FALSE(ReadProfileFlag("Halvex", "AUTO_START_HALVEX", false, path));
}

// One row of the write table. The after field is the exact file text expected.
struct WriteCase {
    const char* name;
    const char* before; // nullptr: no file
    const char* section;
    const char* key;
    const char* value;
    const char* after;
};

class ProfileWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(ProfileWrite, ChangesOnlyItsLine) {
    const WriteCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.File("Halvex5.ini");
    if (c.before)
        dir.Write("Halvex5.ini", c.before);
    ASSERT_TRUE(WriteProfileString(c.section, c.key, c.value, path));
    EXPECT_EQ(TempDir::Read(path), c.after);
    // The read back uses buffer 1000 so nothing is cut. It also checks the quoting rule: a value
    // with edge blanks is written inside quotes, and a value that is already quoted gets one more
    // pair, so trimming and the single quote-pair removal on read give back the value as written.
    EXPECT_EQ(ReadProfileString(c.section, c.key, "DEF", path, 1000), c.value);
}

// A new key goes after the last line of its section, before the blank line that separates
// sections. A missing section goes at the end. A missing final line end is added, and new lines
// take the file's CRLF ending.
INSTANTIATE_TEST_SUITE_P(
    Table, ProfileWrite,
    ::testing::Values(
        WriteCase{"MissingFileCreated", nullptr, "A", "K", "v", "[A]\nK=v\n"},
        WriteCase{"InPlaceKeepingOtherLines", "; head\n[A]\n; c\nK=old\nX=1\n", "A", "K", "new",
                  "; head\n[A]\n; c\nK=new\nX=1\n"},
        WriteCase{"InPlaceCaseInsensitive", "[a]\nk = old\n", "A", "K", "new", "[a]\nK=new\n"},
        WriteCase{"AppendedAfterLastLineOfSection", "[A]\nX=1\n\n[B]\nY=2\n", "A", "K", "v",
                  "[A]\nX=1\nK=v\n\n[B]\nY=2\n"},
        WriteCase{"MissingSectionAppended", "[A]\nX=1\n", "B", "K", "v", "[A]\nX=1\n[B]\nK=v\n"},
        WriteCase{"NoFinalLineEnd", "[A]\nX=1", "A", "K", "v", "[A]\nX=1\nK=v\n"},
        WriteCase{"CrLfFileStaysCrLf", "[A]\r\nX=1\r\n", "A", "K", "v", "[A]\r\nX=1\r\nK=v\r\n"},
        WriteCase{"FirstOfDuplicateKeysReplaced", "[A]\nK=1\nK=2\n", "A", "K", "v",
                  "[A]\nK=v\nK=2\n"},
        WriteCase{"BinaryJunkKeptByteForByte", "\xff\xfe\x01junk\n[A]\nK=1\n\x80\x81\n", "A", "K",
                  "2", "\xff\xfe\x01junk\n[A]\nK=2\n\x80\x81\n"},
        WriteCase{"EdgeBlanksQuotedToSurvive", "[A]\n", "A", "K", "  x ", "[A]\nK=\"  x \"\n"},
        WriteCase{"QuotedValueQuotedAgain", "[A]\n", "A", "K", "\"q\"", "[A]\nK=\"\"q\"\"\n"},
        WriteCase{"EmptyValue", "[A]\nK=1\n", "A", "K", "", "[A]\nK=\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Refused cases are line breaks or NUL in the value, an empty section or key, = in the key, and ]
// in the section. Each returns false, and the final read shows the file untouched.
TEST(ProfileWriteRefusal, LineBreaksAndBadNamesLeaveFileAlone) {
    TempDir dir;
    const std::string path = dir.Write("p.ini", "[A]\nK=1\n");
    EXPECT_FALSE(WriteProfileString("A", "K", "a\nB=evil", path));
    EXPECT_FALSE(WriteProfileString("A", "K", std::string("a\0b", 3), path));
    EXPECT_FALSE(WriteProfileString("A", "", "v", path));
    EXPECT_FALSE(WriteProfileString("", "K", "v", path));
    EXPECT_FALSE(WriteProfileString("A", "K=X", "v", path));
    EXPECT_FALSE(WriteProfileString("A]", "K", "v", path));
    EXPECT_EQ(TempDir::Read(path), "[A]\nK=1\n");
}

// A missing parent folder and a path that is itself a folder both fail by return value.
TEST(ProfileWriteRefusal, UnwritablePlacesFailWithoutDamage) {
    TempDir dir;
    EXPECT_FALSE(WriteProfileString("A", "K", "v", dir.File("no/such/folder/p.ini")));
    std::filesystem::create_directory(dir.File("folder.ini"));
    EXPECT_FALSE(WriteProfileString("A", "K", "v", dir.File("folder.ini")));
}

// As root this skips; tests/integration/permissions runs it as an unprivileged user.
TEST(ProfileWriteRefusal, ReadOnlyFolderRefusesTheWriteWithoutDamage) {
    if (::geteuid() == 0)
        GTEST_SKIP() << test::kSkipAsRoot << "permissions do not bind root";
    TempDir dir;
    const std::string path = dir.Write("ro/p.ini", "[A]\nK=1\n");
    ::chmod(dir.File("ro").c_str(), 0555);
    // Only the folder loses its write rights; the file keeps its own mode, yet the write is
    // expected to fail.
    EXPECT_FALSE(WriteProfileString("A", "K", "2", path));
    ::chmod(dir.File("ro").c_str(), 0755);
    EXPECT_EQ(TempDir::Read(path), "[A]\nK=1\n");
}

TEST(ProfileWriteFile, PermissionsKeptAndNoTempLeft) {
    TempDir dir;
    const std::string path = dir.Write("p.ini", "[A]\nK=1\n");
    ::chmod(path.c_str(), 0640);
    ASSERT_TRUE(WriteProfileString("A", "K", "2", path));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file type, so the
    // 0640 set before the write must survive it.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    int files = 0;
    // Counting entries shows the folder holds only p.ini after the write, with no temporary file
    // left behind.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path()))
        ++files;
    EXPECT_EQ(files, 1);
}

// Fifty writes alternate between two sections in one file, which the first write creates. The
// reads use other letter cases, so they check both that later writes kept earlier keys and that
// names match regardless of case.
TEST(ProfileWriteFile, ManyKeysKeepEachOther) {
    TempDir dir;
    const std::string path = dir.File("p.ini");
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(WriteProfileString(i % 2 ? "Odd" : "Even", "K" + std::to_string(i),
                                       std::to_string(i * i), path));
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(ReadProfileString(i % 2 ? "odd" : "EVEN", "k" + std::to_string(i), "", path),
                  std::to_string(i * i));
}

} // namespace
} // namespace hvx
