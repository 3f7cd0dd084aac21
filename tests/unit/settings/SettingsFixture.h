/*
 * Builds a temporary install directory holding the Apache, PHP and MySQL files the settings pages
 * edit plus Halvex5.ini, each seeded from the constants below. SettingsFiles writes every file in
 * its constructor, and its accessors return full paths through TempDir::File, so tests read and
 * edit exactly the files the page models open. All lists those paths in a fixed order for
 * whole-directory snapshots. RecordingAutostart captures each autorun request as text and returns
 * a chosen result, so tests can check what was asked and force a failure.
 */
#pragma once

// A small install directory with the five files the settings pages edit.

#include "TempDir.h"

#include "core/settings/Autostart.h"

#include <string>
#include <vector>

namespace hvx::test {

// The commented "#Port 8080" sits before the live "Port 80", and the VirtualHost block has its own
// ServerName, so tests can check that edits reach the top-level directive and leave the block's
// copy alone.
inline const std::string kHttpdConf = "# Halvex test\n"
                                      "#Port 8080\n"
                                      "Port 80\n"
                                      "ServerName 127.0.0.1\n"
                                      "ServerAdmin webmaster@localhost\n"
                                      "DocumentRoot \"/srv/htdocs\"\n"
                                      "DirectoryIndex index.html index.php\n"
                                      "<VirtualHost *:80>\n"
                                      "    ServerName other.example\n"
                                      "    DocumentRoot \"/srv/other\"\n"
                                      "</VirtualHost>\n";
inline const std::string kCgiConf = "ScriptAlias /PHP4/ \"/srv/php/cgi-bin/\"\n"
                                    "AddType application/x-httpd-php-source .phps\n"
                                    "AddType application/x-httpd-php .php .php4\n";
inline const std::string kModConf = "LoadModule php4_module \"/srv/php/sapi/php4apache.so\"\n"
                                    "AddType application/x-httpd-php .php\n";
// The commented ";memory_limit = 1G" and the blanks around "=" let the open-and-close test show
// that comment lines stay while spacing is normalised.
inline const std::string kPhpIni = "[PHP]\n"
                                   "register_globals = Off\n"
                                   "include_path = \".:/usr/share/php\"\n"
                                   ";memory_limit = 1G\n"
                                   "memory_limit = 128M\n"
                                   "default_charset = \"UTF-8\"\n"
                                   "extension=mysqli.so\n"
                                   "[mail function]\n"
                                   "SMTP = localhost\n"
                                   "[Session]\n"
                                   "session.save_path = \"/tmp\"\n";
inline const std::string kMyCnf = "[mysqld]\nport=3306\n";
// Only LANG, PASSWORD, MYSQL_ROOT_PASS and DDNS_AUTO_TIME are present, so a first save has to add
// every other key the pages store.
inline const std::string kHalvexIni = "[Halvex]\nLANG=LANG_EN\nPASSWORD=secret\n"
                                      "[MYSQL]\nMYSQL_ROOT_PASS=rootpw\n"
                                      "[DDNS]\nDDNS_AUTO_TIME=30\n";

// Records what the basic page asked of the login entry.
class RecordingAutostart : public Autostart {
public:
    // Each call is stored as the value name followed by "=on" or "=off", for example "Halvex
    // 5=off".
    bool SetAutoRun(const std::string& valueName, bool on) override {
        calls.push_back(valueName + (on ? "=on" : "=off"));
        return ok;
    }
    std::vector<std::string> calls;
    // Set to false to make the page's autostart step fail and show up in the save report.
    bool ok = true;
};

struct SettingsFiles {
    TempDir dir;
    std::string Install() const { return dir.Path(); }
    std::string Httpd() const { return dir.File("Server/Apache/conf/httpd.conf"); }
    std::string Cgi() const { return dir.File("Server/Apache/conf/mod/mod_cgi_php.conf"); }
    std::string Mod() const { return dir.File("Server/Apache/conf/mod/mod_php.conf"); }
    std::string PhpIni() const { return dir.File("Server/PHP4/PHP.INI"); }
    std::string MyCnf() const { return dir.File("Server/MySQL/my.cnf"); }
    std::string Ini() const { return dir.File("Halvex5.ini"); }

    SettingsFiles() {
        dir.Write("Server/Apache/conf/httpd.conf", kHttpdConf);
        dir.Write("Server/Apache/conf/mod/mod_cgi_php.conf", kCgiConf);
        dir.Write("Server/Apache/conf/mod/mod_php.conf", kModConf);
        dir.Write("Server/PHP4/PHP.INI", kPhpIni);
        dir.Write("Server/MySQL/my.cnf", kMyCnf);
        dir.Write("Halvex5.ini", kHalvexIni);
    }
    // Snapshot keys its map by these paths, so the order matters only for readability.
    std::vector<std::string> All() const {
        return {Httpd(), Cgi(), Mod(), PhpIni(), MyCnf(), Ini()};
    }
};

} // namespace hvx::test
