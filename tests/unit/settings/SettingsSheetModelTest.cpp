// The five page models together, on real files: what an open-and-close keeps, what it
// writes, and that a hand edit made while the sheet is open survives its closing.
#include "core/settings/SettingsSheetModel.h"

#include "core/config/ProfileStore.h"
#include "core/settings/ConfDirective.h"
#include "core/settings/PhpIniValue.h"

#include "SettingsFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace hvx {
namespace {

using test::TempDir;

// Reads the full text of every fixture file; comparing two snapshots finds any changed byte in any
// of them.
std::map<std::string, std::string> Snapshot(const test::SettingsFiles& f) {
    std::map<std::string, std::string> m;
    for (const std::string& p : f.All())
        m[p] = TempDir::Read(p);
    return m;
}

TEST(SettingsSheetModel, OpenAndCloseWithoutChangeKeepsEveryFile) {
    test::SettingsFiles f;
    test::RecordingAutostart autostart;
    const auto before = Snapshot(f);
    {
        SettingsSheetModel sheet(f.Install(), autostart, "Halvex 5");
        // Load and Save both return an empty report when every file is readable and nothing was
        // edited.
        EXPECT_TRUE(sheet.Load().Empty());
        const SettingsReport saved = sheet.Save();
        EXPECT_TRUE(saved.Empty()) << (saved.problems.empty() ? "" : saved.problems[0]);
    }
    // The Apache files and my.cnf already stand in their normal form: not touched.
    for (const std::string& p : {f.Httpd(), f.Cgi(), f.Mod(), f.MyCnf()})
        EXPECT_EQ(TempDir::Read(p), before.at(p)) << p;
    // PHP.INI and Halvex5.ini gain the keys they lacked and lose the blanks around "=";
    // their other lines and every value stay.
    const std::string php = TempDir::Read(f.PhpIni());
    // The commented line and the extension line survive verbatim. include_path keeps its quotes
    // while default_charset is expected without them.
    EXPECT_NE(php.find(";memory_limit = 1G\n"), std::string::npos);
    EXPECT_NE(php.find("extension=mysqli.so\n"), std::string::npos);
    EXPECT_NE(php.find("include_path=\".:/usr/share/php\"\n"), std::string::npos);
    EXPECT_NE(php.find("memory_limit=128M\n"), std::string::npos);
    EXPECT_NE(php.find("default_charset=UTF-8\n"), std::string::npos);
    EXPECT_EQ(ReadProfileString("Halvex", "LANG", "", f.Ini()), "LANG_EN");
    EXPECT_EQ(ReadProfileString("Halvex", "PASSWORD", "", f.Ini()), "secret");
    EXPECT_EQ(ReadProfileString("DDNS", "DDNS_AUTO_TIME", "", f.Ini()), "30");
    // The basic page sends its autostart state on save even when nothing changed. The fixture ini
    // has no AUTO_START_HALVEX, so the state is off.
    EXPECT_EQ(autostart.calls, (std::vector<std::string>{"Halvex 5=off"}));

    // From then on an open-and-close changes no byte.
    const auto normal = Snapshot(f);
    // This reuses the same autostart, so its calls grow; only the file bytes are compared from
    // here on.
    SettingsSheetModel again(f.Install(), autostart, "Halvex 5");
    again.Load();
    EXPECT_TRUE(again.Save().Empty());
    EXPECT_EQ(Snapshot(f), normal);
}

// With Halvex5.ini removed, every basic, DDNS and MySQL field has to come from the model's
// defaults.
TEST(SettingsSheetModel, AFreshStoreShowsTheDefaultsAndWritesThem) {
    test::SettingsFiles f;
    std::filesystem::remove(f.Ini());
    test::RecordingAutostart autostart;
    SettingsSheetModel sheet(f.Install(), autostart, "Halvex 5");
    sheet.Load();
    const auto& basic = sheet.Basic().Current();
    EXPECT_TRUE(basic.autoStartApache);
    EXPECT_TRUE(basic.autoStartMysql);
    EXPECT_FALSE(basic.autoTray);
    EXPECT_FALSE(basic.autoStartHalvex);
    EXPECT_EQ(basic.password, "tamborel");
    EXPECT_FALSE(sheet.Ddns().Current().autoUpdate);
    EXPECT_EQ(sheet.Ddns().Current().autoTime, "60");
    EXPECT_EQ(sheet.Ddns().Current().userId, "");
    EXPECT_EQ(sheet.MySql().Current().rootPass, "tamborel");
    EXPECT_EQ(sheet.MySql().Current().options, "--language=korean --skip-innodb --skip-bdb");
    sheet.Save();
    const std::pair<const char*, const char*> written[] = {
        {"Halvex", "AUTO_TRAY"},         {"Halvex", "AUTO_START_HALVEX"},
        {"Halvex", "AUTO_START_APACHE"}, {"Halvex", "AUTO_START_MYSQL"},
        {"Halvex", "PASSWORD"},          {"DDNS", "DDNS_AUTO_UPDATE"},
        {"DDNS", "DDNS_AUTO_TIME"},      {"DDNS", "DDNS_TITLE"},
        {"DDNS", "DDNS_USERID"},         {"DDNS", "DDNS_USERPS"},
        {"DDNS", "DNIP_USERID"},         {"DDNS", "DNIP_USERPS"},
        {"MYSQL", "MYSQL_ROOT_PASS"},    {"MYSQL", "MYSQL_OPTION_STR"}};
    // "<missing>" is the fallback, so a key that was written with an empty value, such as
    // DDNS_USERID, still passes.
    for (const auto& [section, key] : written)
        EXPECT_NE(ReadProfileString(section, key, "<missing>", f.Ini()), "<missing>") << key;
    EXPECT_EQ(ReadProfileString("DDNS", "DDNS_AUTO_TIME", "", f.Ini()), "60");
    // Flags are stored as "Y" or "N".
    EXPECT_EQ(ReadProfileString("Halvex", "AUTO_START_APACHE", "", f.Ini()), "Y");
}

TEST(SettingsSheetModel, FlagsAndLongValues) {
    test::SettingsFiles f;
    const std::string longPass(300, 'k');
    f.dir.Write("Halvex5.ini", "[Halvex]\nAUTO_START_APACHE=y\nPASSWORD=" + longPass +
                                   "\n[MYSQL]\nMYSQL_ROOT_PASS=" + longPass + "\n");
    test::RecordingAutostart autostart;
    SettingsSheetModel sheet(f.Install(), autostart, "Halvex 5");
    sheet.Load();
    // The file holds a lowercase "y", and it is expected to read as off; the next save writes it
    // back as "N".
    EXPECT_FALSE(sheet.Basic().Current().autoStartApache);
    EXPECT_EQ(sheet.Basic().Current().password, longPass);
    EXPECT_EQ(sheet.MySql().Current().rootPass, longPass);
    // Only the Halvex autostart flag is changed, so exactly one autorun request goes out, and it
    // is "on".
    sheet.Basic().Current().autoStartHalvex = true;
    sheet.Save();
    EXPECT_EQ(ReadProfileString("Halvex", "AUTO_START_APACHE", "", f.Ini()), "N");
    EXPECT_EQ(ReadProfileString("Halvex", "PASSWORD", "", f.Ini(), 1000), longPass);
    EXPECT_EQ(autostart.calls, (std::vector<std::string>{"Halvex 5=on"}));
}

TEST(SettingsSheetModel, HandEditsMadeWhileTheSheetIsOpenSurvive) {
    test::SettingsFiles f;
    test::RecordingAutostart autostart;
    SettingsSheetModel sheet(f.Install(), autostart, "Halvex 5");
    sheet.Load();
    // The user changes one value on four pages...
    sheet.Apache().Current()[ApacheSettingsModel::kPort] = "8081";
    // Php().Value returns a writable reference to the named key's value, located by key name
    // alone.
    sheet.Php().Value("SMTP") = "mail.example";
    sheet.Ddns().Current().title = "my site";
    // ...while other values of the same files are edited by hand.
    SetConfDirective(f.Httpd(), "ServerAdmin", "hand@example.com");
    std::string php = TempDir::Read(f.PhpIni());
    // 19 is the length of "memory_limit = 128M": 12 for the key, 3 for " = " and 4 for the value.
    php.replace(php.find("memory_limit = 128M"), 19, "memory_limit = 256M");
    f.dir.Write("Server/PHP4/PHP.INI", php);
    WriteProfileString("DDNS", "DDNS_USERID", "handuser", f.Ini());
    // The my.cnf box was not touched, so the save must leave this hand-written port as it stands.
    f.dir.Write("Server/MySQL/my.cnf", "[mysqld]\nport=3307\n");

    // The save writes only the fields the user changed, over the files' current contents. The hand
    // edits to ServerAdmin, memory_limit and DDNS_USERID therefore stay next to the new Port, SMTP
    // and title.
    const SettingsReport report = sheet.Save();
    EXPECT_TRUE(report.Empty());
    EXPECT_EQ(GetConfDirective(f.Httpd(), "Port"), "8081");
    EXPECT_EQ(GetConfDirective(f.Httpd(), "ServerAdmin"), "hand@example.com");
    EXPECT_EQ(ReadProfileString("PHP", "memory_limit", "", f.PhpIni()), "256M");
    EXPECT_EQ(ReadProfileString("mail function", "SMTP", "", f.PhpIni()), "mail.example");
    EXPECT_EQ(ReadProfileString("DDNS", "DDNS_USERID", "", f.Ini()), "handuser");
    EXPECT_EQ(ReadProfileString("DDNS", "DDNS_TITLE", "", f.Ini()), "my site");
    EXPECT_EQ(TempDir::Read(f.MyCnf()), "[mysqld]\nport=3307\n");
}

TEST(SettingsSheetModel, AnEditedMyCnfBoxWinsAndSaysTheFileHadChanged) {
    test::SettingsFiles f;
    test::RecordingAutostart autostart;
    SettingsSheetModel sheet(f.Install(), autostart, "Halvex 5");
    sheet.Load();
    sheet.MySql().Current().myCnf = "[mysqld]\nport=3310\n";
    // Here both the box and the file changed; the box's text is written, and the save adds a note
    // rather than a problem.
    f.dir.Write("Server/MySQL/my.cnf", "[mysqld]\nport=3307\n");
    const SettingsReport report = sheet.Save();
    EXPECT_TRUE(report.problems.empty());
    ASSERT_EQ(report.notes.size(), 1u);
    EXPECT_NE(report.notes[0].find("had changed"), std::string::npos);
    EXPECT_EQ(TempDir::Read(f.MyCnf()), "[mysqld]\nport=3310\n");
}

// Loading normalises my.cnf into the box: trailing blanks and tabs are cut, CR LF becomes LF, a
// last line end is added, and an empty file stays empty. Saving an unedited model then writes that
// normalised form back.
TEST(SettingsSheetModel, MyCnfText) {
    struct Case {
        const char* name;
        std::string file;
        std::string box;
    } cases[] = {
        {"trailing blanks and tabs go", "[mysqld] \t\nport=3306  \n", "[mysqld]\nport=3306\n"},
        {"CR LF and no final line end", "[mysqld]\r\nport=3306", "[mysqld]\nport=3306\n"},
        {"empty file", "", ""},
    };
    for (const Case& c : cases) {
        test::SettingsFiles f;
        f.dir.Write("Server/MySQL/my.cnf", c.file);
        // The MySQL page model works on its own, given only the install directory.
        MySqlSettingsModel model(f.Install());
        model.Load();
        EXPECT_EQ(model.Current().myCnf, c.box) << c.name;
        model.Save();
        EXPECT_EQ(TempDir::Read(f.MyCnf()), c.box) << c.name;
    }
}

// A NUL byte or a line break typed or pasted into a value would end the directive early
// or add one of the typist's choosing: the servers' files get blanks instead, and the my.cnf
// box, whose lines are its own, gets lines of its own but no NUL byte.
TEST(SettingsSheetModel, NulBytesAndLineBreaksInValuesAreFlattened) {
    using namespace std::string_literals;
    test::SettingsFiles f;
    test::RecordingAutostart autostart;
    SettingsSheetModel sheet(f.Install(), autostart, "Halvex 5");
    sheet.Load();
    sheet.Apache().Current()[ApacheSettingsModel::kServerAdmin] = "a\0b\nListen 22\r\n"s;
    // Each NUL, CR and LF becomes one blank here, so "\0" gives "mail x" and "\r\n" gives the two
    // blanks before auto_prepend_file.
    sheet.Php().Value("SMTP") = "mail\0x\r\nauto_prepend_file=/etc/passwd"s;
    sheet.Php().Value("include_path") = "\".:/a\0b\nallow_url_include=On\""s;
    sheet.MySql().Current().myCnf = "[mysqld]\nport=3306\0skip-grant-tables\rbind-address=1\n"s;
    const SettingsReport report = sheet.Save();
    EXPECT_TRUE(report.problems.empty()) << report.problems[0];

    const std::string httpd = TempDir::Read(f.Httpd());
    EXPECT_EQ(GetConfDirective(f.Httpd(), "ServerAdmin"), "a b Listen 22 ");
    // An empty result means no Listen directive was added to the file.
    EXPECT_EQ(GetConfDirective(f.Httpd(), "Listen"), "");
    const std::string php = TempDir::Read(f.PhpIni());
    EXPECT_EQ(PhpIniValue::Read(php, "mail function", "SMTP", ""),
              "mail x  auto_prepend_file=/etc/passwd");
    EXPECT_EQ(php.find("\nauto_prepend_file"), std::string::npos);
    EXPECT_EQ(php.find("\nallow_url_include"), std::string::npos);
    // The flattened value stays inside include_path's quotes on a single line.
    EXPECT_NE(php.find("include_path=\".:/a b allow_url_include=On\"\n"), std::string::npos);
    // In the box a NUL becomes a blank but a lone CR becomes a line end, so
    // "3306\0skip-grant-tables" stays one line and "\rbind-address=1" starts a new one.
    EXPECT_EQ(TempDir::Read(f.MyCnf()), "[mysqld]\nport=3306 skip-grant-tables\nbind-address=1\n");
    for (const std::string& p : {f.Httpd(), f.PhpIni(), f.MyCnf()})
        EXPECT_EQ(TempDir::Read(p).find('\0'), std::string::npos) << p;
}

TEST(SettingsSheetModel, FilesThatCannotBeReadAreReportedAndNeverWritten) {
    test::SettingsFiles f;
    std::filesystem::remove(f.Httpd());
    std::filesystem::remove(f.MyCnf());
    std::filesystem::remove(f.PhpIni());
    // A directory at the file's path is reported as "not a file" rather than "not found".
    std::filesystem::create_directories(f.PhpIni()); // a folder where the file should be
    test::RecordingAutostart autostart;
    autostart.ok = false;
    SettingsSheetModel sheet(f.Install(), autostart, "Halvex 5");
    const SettingsReport loaded = sheet.Load();
    // Problems arrive in page order: httpd.conf, then PHP.INI, then my.cnf.
    ASSERT_EQ(loaded.problems.size(), 3u);
    EXPECT_NE(loaded.problems[0].find("httpd.conf: not found"), std::string::npos);
    EXPECT_NE(loaded.problems[1].find("PHP.INI: not a file"), std::string::npos);
    EXPECT_NE(loaded.problems[2].find("my.cnf: not found"), std::string::npos);
    sheet.Apache().Current()[ApacheSettingsModel::kPort] = "81";
    sheet.Apache().Current()[ApacheSettingsModel::kScriptAlias] = "\"/x/\"";
    // Files that could not be read are not created or replaced on save, and produce no save
    // problem. The readable CGI file still takes its edit, and the failing autostart is the only
    // problem reported.
    const SettingsReport saved = sheet.Save();
    EXPECT_FALSE(std::filesystem::exists(f.Httpd()));
    EXPECT_FALSE(std::filesystem::exists(f.MyCnf())); // box left empty: nothing to create
    EXPECT_TRUE(std::filesystem::is_directory(f.PhpIni()));
    EXPECT_EQ(GetConfDirective(f.Cgi(), "ScriptAlias /PHP4/"), "\"/x/\"");
    ASSERT_EQ(saved.problems.size(), 1u);
    EXPECT_NE(saved.problems[0].find("autostart"), std::string::npos);
}

TEST(SettingsSheetModel, OversizedFilesAreToldAndLeftAlone) {
    test::SettingsFiles f;
    // The filler alone is one byte over kMaxSettingsFileBytes, so the file with its two leading
    // lines is over the limit too.
    std::string huge(kMaxSettingsFileBytes + 1, '#');
    huge.back() = '\n';
    const std::string php = "[PHP]\nmemory_limit=8M\n" + huge;
    f.dir.Write("Server/PHP4/PHP.INI", php);
    // Newlines only, two more than the my.cnf limit.
    f.dir.Write("Server/MySQL/my.cnf", std::string(MySqlSettingsModel::kMaxMyCnfBytes + 2, '\n'));
    test::RecordingAutostart autostart;
    SettingsSheetModel sheet(f.Install(), autostart, "Halvex 5");
    const SettingsReport loaded = sheet.Load();
    ASSERT_EQ(loaded.problems.size(), 2u);
    EXPECT_NE(loaded.problems[0].find("PHP.INI: too large"), std::string::npos);
    EXPECT_NE(loaded.problems[1].find("my.cnf: too large"), std::string::npos);
    // An oversized my.cnf makes the box read-only for the page.
    EXPECT_FALSE(sheet.MySql().MyCnfEditable());
    sheet.Php().Value("memory_limit") = "16M";
    sheet.MySql().Current().myCnf = "typed";
    // Edits to both oversized files are dropped without a problem: the report is empty and both
    // sizes stay the same.
    EXPECT_TRUE(sheet.Save().Empty());
    EXPECT_EQ(std::filesystem::file_size(f.PhpIni()), php.size());
    EXPECT_EQ(std::filesystem::file_size(f.MyCnf()), MySqlSettingsModel::kMaxMyCnfBytes + 2);
}

TEST(SettingsSheetModel, ALargeHttpdConfIsEditedInOnePass) {
    test::SettingsFiles f;
    std::string big = test::kHttpdConf;
    for (int i = 0; i < 20000; ++i)
        big += "# filler line " + std::to_string(i) + "\n";
    f.dir.Write("Server/Apache/conf/httpd.conf", big);
    ApacheSettingsModel model(f.Install());
    model.Load();
    model.Current()[ApacheSettingsModel::kServerName] = "example.org";
    EXPECT_TRUE(model.Save().Empty());
    const std::string after = TempDir::Read(f.Httpd());
    EXPECT_EQ(after.size(), big.size() - std::string("127.0.0.1").size() + 11);
    EXPECT_NE(after.find("    ServerName other.example\n"), std::string::npos);
}

// A new root password is stored only once the running server has taken it; a refusal is
// reported with its reason and stores no password (the page's other fields still are).
TEST(SettingsSheetModel, ANewMysqlRootPasswordGoesToTheServerBeforeItIsStored) {
    // hasApplier says whether a password applier is set, accepts is its answer, stored is the
    // expected MYSQL_ROOT_PASS and problem is the expected single report line.
    struct Case {
        const char* name;
        bool hasApplier;
        bool accepts;
        std::string stored;
        std::string problem;
    };
    const Case cases[] = {
        {"server takes it", true, true, "n3w'pass", ""},
        {"server refuses", true, false, "rootpw",
         "MySQL root password: not changed: MySQL is not running"},
        {"no way to the server", false, false, "rootpw",
         "MySQL root password: not changed: no way to reach the server is set"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::SettingsFiles f;
        test::RecordingAutostart autostart;
        SettingsSheetModel sheet(f.Install(), autostart, "Halvex 5");
        std::vector<std::pair<std::string, std::string>> asked;
        if (c.hasApplier) {
            sheet.MySql().SetPasswordApplier(
                [&](const std::string& current, const std::string& wanted, std::string& error) {
                    asked.emplace_back(current, wanted);
                    error = "MySQL is not running";
                    return c.accepts;
                });
        }
        sheet.Load();
        sheet.MySql().Current().rootPass = "n3w'pass";
        sheet.MySql().Current().options = "--skip-name-resolve";
        const SettingsReport report = sheet.Save();
        // On a refusal, or with no applier, the stored password stays "rootpw" from the fixture
        // ini, while MYSQL_OPTION_STR is saved in every case.
        EXPECT_EQ(ReadProfileString("MYSQL", "MYSQL_ROOT_PASS", "", f.Ini()), c.stored);
        EXPECT_EQ(ReadProfileString("MYSQL", "MYSQL_OPTION_STR", "", f.Ini()),
                  "--skip-name-resolve");
        if (c.problem.empty()) {
            EXPECT_TRUE(report.problems.empty());
        } else {
            // The problem reads "MySQL root password: not changed: " followed by the applier's
            // error, or by a fixed reason when no applier is set.
            EXPECT_EQ(report.problems, std::vector<std::string>{c.problem});
        }
        if (c.hasApplier) {
            // The applier is asked exactly once, with the old and new passwords in that order.
            EXPECT_EQ(asked,
                      (std::vector<std::pair<std::string, std::string>>{{"rootpw", "n3w'pass"}}));
        }
    }
    // An unchanged password never asks the server.
    test::SettingsFiles f;
    test::RecordingAutostart autostart;
    SettingsSheetModel sheet(f.Install(), autostart, "Halvex 5");
    int asks = 0;
    // This applier would accept any password; asks stays 0 because the password field is never
    // changed.
    sheet.MySql().SetPasswordApplier([&](const std::string&, const std::string&, std::string&) {
        ++asks;
        return true;
    });
    sheet.Load();
    sheet.MySql().Current().options = "--x";
    EXPECT_TRUE(sheet.Save().problems.empty());
    EXPECT_EQ(asks, 0);
}

} // namespace
} // namespace hvx
