#pragma once

#include <string>
#include <string_view>

namespace hvx {

// Path formats of the install directory. The first "%s" is the install directory
// (ending in "/") unless a comment names another directory.
namespace fmt {
inline constexpr const char* kIni = "%sHalvex5.ini";
inline constexpr const char* kApacheDir = "%sServer/Apache/";
inline constexpr const char* kApacheConfOnApacheDir = "%sconf/httpd.conf"; // on kApacheDir
inline constexpr const char* kHttpdConf = "%sServer/Apache/conf/httpd.conf";
inline constexpr const char* kModPhpConf = "%sServer/Apache/conf/mod/mod_php.conf";
inline constexpr const char* kModCgiPhpConf = "%sServer/Apache/conf/mod/mod_cgi_php.conf";
inline constexpr const char* kHostsConf = "%sServer/Apache/conf/virtual/hosts.conf";
inline constexpr const char* kApacheConfDir = "%sServer/Apache/conf/";
inline constexpr const char* kOnConfHttpd = "%shttpd.conf";               // on kApacheConfDir
inline constexpr const char* kOnConfModPhp = "%smod/mod_php.conf";        // on kApacheConfDir
inline constexpr const char* kOnConfModCgiPhp = "%smod/mod_cgi_php.conf"; // on kApacheConfDir
inline constexpr const char* kApacheTestTxt = "%sphptemp/apachetest.txt";
inline constexpr const char* kMysqlBinDir = "%sServer/MySQL/bin/";
inline constexpr const char* kMyCnf = "%sServer/MySQL/my.cnf";
inline constexpr const char* kMysqlConsole = "%sServer/MySQL/bin/mysql.exe -uroot -p%s";
inline constexpr const char* kPhpSapiDir = "%sServer/PHP4/sapi/";
inline constexpr const char* kPhpExtensionsDir = "%sServer/PHP4/extensions";
inline constexpr const char* kPhpIni = "%sServer/PHP4/PHP.INI";
inline constexpr const char* kSampleHttpd = "%sServer/Halvex/sample/httpd_sample.conf";
inline constexpr const char* kSampleModCgiPhp = "%sServer/Halvex/sample/mod_cgi_php_sample.conf";
inline constexpr const char* kSampleModPhp = "%sServer/Halvex/sample/mod_php_sample.conf";
inline constexpr const char* kSampleMy = "%sServer/Halvex/sample/my_sample.conf";
inline constexpr const char* kSamplePhp = "%sServer/Halvex/sample/php_sample.conf";
inline constexpr const char* kSampleWebalizer = "%sServer/Halvex/sample/webalizer_sample.conf";
inline constexpr const char* kWebalizerConf = "%sServer/Halvex/webalizer/webalizer.conf";
inline constexpr const char* kHtdocsDir = "%shtdocs/";
inline constexpr const char* kChangeLog = "%sCHANGE.txt";
inline constexpr const char* kChangeLogCn = "%sCHANGE_CN.txt";
inline constexpr const char* kUpdaterCommand = "\"%sHVX_Update.exe\"";
inline constexpr const char* kMonitorCommand = "\"%sHalvex5.exe\"";
} // namespace fmt

// Fills a printf-style path format whose conversions are all "%s" (and "%%"), as into a
// buffer of 260 characters: the result holds at most 259 characters.
std::string FormatPath(std::string_view format, std::string_view a);
std::string FormatPath(std::string_view format, std::string_view a, std::string_view b);

// The install directory of a program whose own file is `programPath`: its folder with a
// final "/". An empty or folder-less path gives "./".
std::string InstallDirFromProgramPath(std::string_view programPath);

// "%sHalvex5.ini" on the install directory.
std::string IniPath(std::string_view installDir);

} // namespace hvx
