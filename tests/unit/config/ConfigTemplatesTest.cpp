/*
 * Tests template expansion and configuration generation on real files in a temporary directory.
 * TemplateDirText turns an install directory into the text that replaces the [[DIR]] marker.
 * ExpandTemplate rewrites a template line by line into a target, and its table of cases fixes the
 * rules for marker case, line ends, NUL bytes and very long lines. GenerateConfigFiles is run on
 * sample templates under an install path with spaces and non-ASCII characters. It returns the
 * targets it could not write, optionally with reasons, and it still seeds the ini file.
 */
#include "core/config/ConfigTemplates.h"

#include "core/config/InstallLayout.h"
#include "core/config/ProfileStore.h"

#include "TempDir.h"

#include <gtest/gtest.h>

namespace hvx {
namespace {

using test::TempDir;

// Backslashes become slashes and one trailing separator is dropped, so a marker followed by /x
// gives a single slash.
TEST(TemplateDirText, SlashesAndNoFinalSlash) {
    EXPECT_EQ(TemplateDirText("/opt/Web/"), "/opt/Web");
    EXPECT_EQ(TemplateDirText("C:\\Web\\"), "C:/Web");
    EXPECT_EQ(TemplateDirText("/opt/Program Files/Web/"), "/opt/Program Files/Web");
}

struct ExpandCase {
    const char* name;
    std::string templ;
    std::string expected; // with the install directory "<D>/" given as "/i d/"
};

class Expand : public ::testing::TestWithParam<ExpandCase> {};

TEST_P(Expand, ReplacesMarkerLineByLine) {
    const auto& c = GetParam();
    TempDir dir;
    const std::string t = dir.Write("t.conf", c.templ);
    const std::string target = dir.File("out/target.conf");
    // The install directory is passed with its final slash, yet the expected texts hold "/i d":
    // the marker is replaced by TemplateDirText's form.
    ASSERT_TRUE(ExpandTemplate(t, target, "/i d/"));
    EXPECT_EQ(TempDir::Read(target), c.expected);
}

// The explicit lengths 12 and 9 keep the NUL bytes inside the strings: a, NUL, the 7-byte marker
// or the 4-byte directory, NUL, b and the line end. The 200000-byte line checks that a long line
// is handled whole before the marker is replaced.
INSTANTIATE_TEST_SUITE_P(
    Table, Expand,
    ::testing::Values(
        ExpandCase{"TwoMarkersOnALine", "A [[DIR]]/x [[DIR]]/y\n", "A /i d/x /i d/y\n"},
        ExpandCase{"LowerCaseMarkerUntouched", "[[dir]] [[Dir]]\n", "[[dir]] [[Dir]]\n"},
        ExpandCase{"SpacesKeptNoQuoting", "DocumentRoot \"[[DIR]]/htdocs\"\n",
                   "DocumentRoot \"/i d/htdocs\"\n"},
        ExpandCase{"NoFinalLineEndGetsOne", "a\nb", "a\nb\n"},
        ExpandCase{"CrLfBecomesPlatformLineEnd", "a\r\n[[DIR]]\r\n", "a\n/i d\n"},
        ExpandCase{"EmptyTemplate", "", ""},
        ExpandCase{"NulBytesPassThrough", std::string("a\0[[DIR]]\0b\n", 12),
                   std::string("a\0/i d\0b\n", 9)},
        ExpandCase{"MarkerSplitAcrossLinesNotJoined", "[[DI\nR]]\n", "[[DI\nR]]\n"},
        ExpandCase{"VeryLongLine", std::string(200000, 'z') + "[[DIR]]\n",
                   std::string(200000, 'z') + "/i d\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A missing template and a directory in the target's place both return false. The first case also
// shows that a hand-edited target is left untouched when the template cannot be opened.
TEST(Expand, FailuresLeaveTargetAlone) {
    TempDir dir;
    const std::string target = dir.Write("target.conf", "edited by hand\n");
    EXPECT_FALSE(ExpandTemplate(dir.File("missing.conf"), target, "/w/"));
    EXPECT_EQ(TempDir::Read(target), "edited by hand\n");
    const std::string t = dir.Write("t.conf", "x\n");
    std::filesystem::create_directories(dir.File("isdir.conf"));
    EXPECT_FALSE(ExpandTemplate(t, dir.File("isdir.conf"), "/w/"));
}

// An install directory with spaces and non-ASCII characters, as users pick them.
class GenerateConfig : public ::testing::Test {
protected:
    TempDir m_dir{"halvex gen 한글"};
    // This is the temp path with its final slash, the form GenerateConfigFiles takes; it depends
    // on m_dir being declared, and so initialised, first.
    std::string m_install = m_dir.Path();

    // Each sample holds its own name followed by the marker, so a target's content shows which
    // sample it came from and that the marker was expanded.
    void WriteSamples() {
        const char* names[] = {"httpd_sample.conf",   "mod_cgi_php_sample.conf",
                               "mod_php_sample.conf", "my_sample.conf",
                               "php_sample.conf",     "webalizer_sample.conf"};
        for (const char* n : names)
            m_dir.Write(std::string("Server/Halvex/sample/") + n, std::string(n) + " [[DIR]]\n");
    }
};

TEST_F(GenerateConfig, WritesSixTargetsThenSeedsIniInOrder) {
    WriteSamples();
    // An httpd.conf that already exists is overwritten, not kept.
    m_dir.Write("Server/Apache/conf/httpd.conf", "old httpd\n");
    const auto failed = GenerateConfigFiles(m_install, "200601230", "LANG_JP");
    EXPECT_TRUE(failed.empty());
    // The expected marker text is the install path without its final slash.
    const std::string dirText = m_install.substr(0, m_install.size() - 1);
    const std::pair<const char*, const char*> expected[] = {
        {fmt::kHttpdConf, "httpd_sample.conf"},    {fmt::kModCgiPhpConf, "mod_cgi_php_sample.conf"},
        {fmt::kModPhpConf, "mod_php_sample.conf"}, {fmt::kMyCnf, "my_sample.conf"},
        {fmt::kPhpIni, "php_sample.conf"},         {fmt::kWebalizerConf, "webalizer_sample.conf"},
    };
    for (const auto& [format, sample] : expected)
        EXPECT_EQ(TempDir::Read(FormatPath(format, m_install)),
                  std::string(sample) + " " + dirText + "\n");
    // The ini is seeded after the six targets with the version and language passed in; the rest of
    // its content is fixed.
    EXPECT_EQ(TempDir::Read(IniPath(m_install)),
              "[Halvex]\nPASSWORD=tamborel\nVERSION=200601230\nLANG=LANG_JP\n"
              "[MYSQL]\nMYSQL_ROOT_PASS=tamborel\n"
              "MYSQL_OPTION_STR=--language=korean --skip-innodb --skip-bdb\n");
}

TEST_F(GenerateConfig, MissingTemplateSkipsOnlyThatFile) {
    WriteSamples();
    // Removing one sample fails just that target; the other targets, and the ini with the language
    // passed, are still written.
    std::filesystem::remove(m_dir.File("Server/Halvex/sample/mod_php_sample.conf"));
    const auto failed = GenerateConfigFiles(m_install, "200601230", "LANG_KR");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0], FormatPath(fmt::kModPhpConf, m_install));
    EXPECT_FALSE(std::filesystem::exists(FormatPath(fmt::kModPhpConf, m_install)));
    EXPECT_TRUE(std::filesystem::exists(FormatPath(fmt::kWebalizerConf, m_install)));
    EXPECT_EQ(ReadProfileString("Halvex", "LANG", "", IniPath(m_install)), "LANG_KR");
}

TEST_F(GenerateConfig, ReasonsNameTargetsThatCouldNotBeWrittenNotMissingSamples) {
    WriteSamples();
    std::filesystem::remove(m_dir.File("Server/Halvex/sample/mod_php_sample.conf"));
    // A folder where httpd.conf belongs: its sample is there, the file cannot be written.
    std::filesystem::create_directories(FormatPath(fmt::kHttpdConf, m_install) + "/x");
    std::vector<std::string> reasons;
    // Passing a reasons vector asks for messages. Two targets fail but only the unwritable one
    // gets a reason, so a missing sample counts as failed without one.
    const auto failed = GenerateConfigFiles(m_install, "200601230", "LANG_EN", &reasons);
    EXPECT_EQ(failed.size(), 2u);
    ASSERT_EQ(reasons.size(), 1u);
    EXPECT_NE(reasons[0].find(FormatPath(fmt::kHttpdConf, m_install)), std::string::npos)
        << reasons[0];
    // The reason must be longer than the path plus two characters, so some text follows the name
    // beyond a separator.
    EXPECT_GT(reasons[0].size(), FormatPath(fmt::kHttpdConf, m_install).size() + 2)
        << "the reason follows the file's name: " << reasons[0];
}

} // namespace
} // namespace hvx
