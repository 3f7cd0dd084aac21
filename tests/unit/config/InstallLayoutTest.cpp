/*
 * Checks how the install directory is derived from the program's path, and how the format strings
 * in fmt expand against it, including the printf-style %% escape and the 259-character cut.
 */
#include "core/config/InstallLayout.h"

#include <gtest/gtest.h>

namespace hvx {
namespace {

TEST(InstallLayout, InstallDirIsTheProgramFolderWithSlash) {
    EXPECT_EQ(InstallDirFromProgramPath("/opt/Web/Halvex5"), "/opt/Web/");
    EXPECT_EQ(InstallDirFromProgramPath("/Halvex5"), "/");
    EXPECT_EQ(InstallDirFromProgramPath("/opt/My Web/한글/Halvex5"), "/opt/My Web/한글/");
    // A bare name has no folder part, so the current directory is used.
    EXPECT_EQ(InstallDirFromProgramPath("Halvex5"), "./");
}

TEST(InstallLayout, FormatsBuildSlashPaths) {
    struct {
        const char* format;
        const char* expected;
    } cases[] = {
        {fmt::kIni, "/w/Halvex5.ini"},
        {fmt::kHttpdConf, "/w/Server/Apache/conf/httpd.conf"},
        {fmt::kModCgiPhpConf, "/w/Server/Apache/conf/mod/mod_cgi_php.conf"},
        {fmt::kHostsConf, "/w/Server/Apache/conf/virtual/hosts.conf"},
        {fmt::kMyCnf, "/w/Server/MySQL/my.cnf"},
        {fmt::kPhpIni, "/w/Server/PHP4/PHP.INI"},
        {fmt::kWebalizerConf, "/w/Server/Halvex/webalizer/webalizer.conf"},
        {fmt::kUpdaterCommand, "\"/w/HVX_Update.exe\""},
        {fmt::kMonitorCommand, "\"/w/Halvex5.exe\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatPath(c.format, "/w/"), c.expected);
    EXPECT_EQ(FormatPath(fmt::kMysqlConsole, "/w/", "pw"),
              "/w/Server/MySQL/bin/mysql.exe -uroot -ppw");
    // Formats chain: the conf directory expanded first becomes the directory for the httpd.conf
    // format.
    EXPECT_EQ(FormatPath(fmt::kOnConfHttpd, FormatPath(fmt::kApacheConfDir, "/w/")),
              "/w/Server/Apache/conf/httpd.conf");
    EXPECT_EQ(FormatPath("100%% %s", "x"), "100% x");
}

TEST(InstallLayout, PathsAreCutAt259Characters) {
    // The directory is 302 characters, so the ini path is cut to its first 259 and ends inside the
    // directory name.
    const std::string longDir = "/" + std::string(300, 'd') + "/";
    EXPECT_EQ(FormatPath(fmt::kIni, longDir).size(), 259u);
    EXPECT_EQ(FormatPath(fmt::kIni, longDir), longDir.substr(0, 259));
}

} // namespace
} // namespace hvx
