// PHP.INI through the PHP page: the profile rules, the quoting of path settings and the
// two preset lists.
#include "core/settings/PhpIniRules.h"
#include "core/settings/PhpIniValue.h"
#include "core/settings/PhpSettingsModel.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace hvx {
namespace {

// The index from PhpSettingIndex is used unchecked, so key must be one of the kPhpSettings
// entries.
const PhpSetting& Setting(const char* key) {
    return kPhpSettings[PhpSettingIndex(key)];
}

// Path settings are always written in quotes, even when empty, unless the value is already quoted.
// Other values are quoted only when they hold ';', '=', a line break or blanks at either end. A
// line break inside quotes becomes a blank, so "1\nextension=evil.so" stays one value. An empty
// value that is not a path stays empty.
TEST(PhpIniRules, WrittenValueQuotesPathsAndWhatPhpWouldMisread) {
    struct Case {
        const char* key;
        std::string value;
        std::string written;
    } cases[] = {
        {"include_path", ".:/usr/share/php", "\".:/usr/share/php\""},
        {"include_path", "", "\"\""},
        {"doc_root", "\"C:/already quoted\"", "\"C:/already quoted\""},
        {"session.save_path", "/tmp", "\"/tmp\""},
        {"default_charset", "UTF-8", "UTF-8"},
        {"memory_limit", "128M", "128M"},
        {"register_globals", "", ""},
        {"sendmail_from", "me@example.com; rm", "\"me@example.com; rm\""},
        {"SMTP", "a=b", "\"a=b\""},
        {"default_mimetype", "text/html", "text/html"},
        {"memory_limit", "1\nextension=evil.so", "\"1 extension=evil.so\""},
        {"SMTP", " padded ", "\" padded \""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PhpIniWrittenValue(Setting(c.key), c.value), c.written)
            << c.key << " " << c.value;
}

// Preset 3 sets both time limits to "0" and the upload size to 1024M. Preset 4 then sets every
// limit it covers, file_uploads included. Entry 0 of either list leaves the values as they were.
TEST(PhpIniRules, PresetsSetTheirValuesAndEntryZeroNothing) {
    test::TempDir dir;
    // The model's files sit under the root given to its constructor, with PHP.INI at
    // Server/PHP4/PHP.INI.
    dir.Write("Server/PHP4/PHP.INI", "[PHP]\n");
    PhpSettingsModel model(dir.Path());
    model.Load();
    model.ApplyLimitPreset(3);
    EXPECT_EQ(model.Value("max_execution_time"), "0");
    EXPECT_EQ(model.Value("max_input_time"), "0");
    EXPECT_EQ(model.Value("upload_max_filesize"), "1024M");
    model.ApplyLimitPreset(4);
    EXPECT_EQ(model.Value("file_uploads"), "Off");
    EXPECT_EQ(model.Value("upload_max_filesize"), "20M");
    EXPECT_EQ(model.Value("post_max_size"), "21M");
    EXPECT_EQ(model.Value("max_execution_time"), "30");
    EXPECT_EQ(model.Value("max_input_time"), "60");
    EXPECT_EQ(model.Value("memory_limit"), "8M");
    model.ApplyLimitPreset(0);
    EXPECT_EQ(model.Value("file_uploads"), "Off");

    // SMTP preset 7 is "localhost"; for preset 2 the test only needs some non-empty host that
    // entry 0 then keeps.
    model.ApplySmtpPreset(7);
    EXPECT_EQ(model.Value("SMTP"), "localhost");
    model.ApplySmtpPreset(2);
    const std::string chosen = model.Value("SMTP");
    EXPECT_FALSE(chosen.empty());
    model.ApplySmtpPreset(0);
    EXPECT_EQ(model.Value("SMTP"), chosen);
}

// Each case: PHP.INI before, what the page shows for one key, a value typed (or none),
// and PHP.INI after the sheet closes.
TEST(PhpIniRules, ProfileRulesOnRealFiles) {
    // shown is what Value returns after Load, and afterContains a piece the saved file must hold.
    // The piece is checked as a substring because other lines may be rewritten too.
    struct Case {
        const char* name;
        std::string before;
        const char* key;
        std::string shown;
        const char* typed; // null: left as shown
        std::string afterContains;
    } cases[] = {
        {"blanks and quotes around a path", "[PHP]\ninclude_path  =  \"/usr/share/php\"  \n",
         "include_path", "/usr/share/php", nullptr, "\ninclude_path=\"/usr/share/php\"\n"},
        {"missing key typed on the page is added", "[PHP]\nX=1\n", "doc_root", "", "/srv",
         "[PHP]\nX=1\ndoc_root=\"/srv\"\n"},
        {"commented line neither read nor changed", "[PHP]\n;memory_limit = 1G\n", "memory_limit",
         "", "64M", ";memory_limit = 1G\n"},
        {"quoted plain value loses its quotes", "[PHP]\ndefault_charset = \"UTF-8\"\n",
         "default_charset", "UTF-8", nullptr, "\ndefault_charset=UTF-8\n"},
        {"case of the key does not matter", "[PHP]\nMEMORY_LIMIT = 8M\n", "memory_limit", "8M",
         "16M", "\nmemory_limit=16M\n"},
        {"long value read whole", "[PHP]\ninclude_path = \"" + std::string(300, 'p') + "\"\n",
         "include_path", std::string(300, 'p'), nullptr,
         "include_path=\"" + std::string(300, 'p') + "\"\n"},
        {"key of another section is not this one", "[Other]\nSMTP = x\n[mail function]\n", "SMTP",
         "", "mail.example", "[Other]\nSMTP = x\n[mail function]\nSMTP=mail.example\n"},
    };
    // Each case gets its own folder, so one case's save cannot reach the next one's file.
    for (const Case& c : cases) {
        test::TempDir dir;
        const std::string ini = dir.Write("Server/PHP4/PHP.INI", c.before);
        PhpSettingsModel model(dir.Path());
        // Load and Save return a report whose Empty() means that no problem was found.
        EXPECT_TRUE(model.Load().Empty()) << c.name;
        EXPECT_EQ(model.Value(c.key), c.shown) << c.name;
        // Value returns a reference, so assigning to it stands for typing on the page.
        if (c.typed)
            model.Value(c.key) = c.typed;
        EXPECT_TRUE(model.Save().Empty()) << c.name;
        const std::string after = test::TempDir::Read(ini);
        EXPECT_NE(after.find(c.afterContains), std::string::npos) << c.name << ":\n" << after;
        // A key missing from the file and left empty is not added: an empty value would
        // replace PHP's own default.
        EXPECT_EQ(after.find("session.save_path="), std::string::npos) << c.name;
    }
}

// Keys missing from PHP.INI are added in the page's own order, each at the end of its
// section, and a missing section after the last one: two keys written in swapped order
// would show in the file.
TEST(PhpIniRules, MissingKeysAreAddedInThePagesOrder) {
    // Only [PHP] exists, so every key goes in as a new line. A value is given to each setting, and
    // keys left empty would not be added.
    test::TempDir dir;
    const std::string ini = dir.Write("Server/PHP4/PHP.INI", "[PHP]\n");
    PhpSettingsModel model(dir.Path());
    ASSERT_TRUE(model.Load().Empty());
    // The "v_" prefix makes each line's value its own key, so a line in the wrong place shows at
    // once in the expected text.
    for (const PhpSetting& s : kPhpSettings)
        model.Value(s.key) = std::string("v_") + s.key;
    EXPECT_TRUE(model.Save().Empty());
    EXPECT_EQ(test::TempDir::Read(ini), "[PHP]\n"
                                        "register_globals=v_register_globals\n"
                                        "auto_prepend_file=\"v_auto_prepend_file\"\n"
                                        "auto_append_file=\"v_auto_append_file\"\n"
                                        "default_mimetype=v_default_mimetype\n"
                                        "default_charset=v_default_charset\n"
                                        "include_path=\"v_include_path\"\n"
                                        "doc_root=\"v_doc_root\"\n"
                                        "user_dir=\"v_user_dir\"\n"
                                        "extension_dir=\"v_extension_dir\"\n"
                                        "file_uploads=v_file_uploads\n"
                                        "upload_tmp_dir=\"v_upload_tmp_dir\"\n"
                                        "upload_max_filesize=v_upload_max_filesize\n"
                                        "post_max_size=v_post_max_size\n"
                                        "max_input_time=v_max_input_time\n"
                                        "memory_limit=v_memory_limit\n"
                                        "max_execution_time=v_max_execution_time\n"
                                        "[mail function]\n"
                                        "sendmail_from=v_sendmail_from\n"
                                        "SMTP=v_SMTP\n"
                                        "[Session]\n"
                                        "session.save_path=\"v_session.save_path\"\n");
}

// The value as PHP's own reader ends it, and the tail (blanks and comment) a write keeps.
TEST(PhpIniRules, AValueEndsWherePhpEndsIt) {
    // afterEquals is the text after '=', value what PHP reads from it, and v.end the offset where
    // the kept tail begins.
    struct Case {
        std::string afterEquals;
        // Cases: an unquoted value ends at ';' or at the line end, and its outer blanks go to the
        // tail. A quoted value ends at its closing quote, so a ';' inside belongs to it.
        // Backslash-escaped quotes stay in the value as written.
        std::string value;
        std::string tail;
    } cases[] = {
        {" 30     ; Maximum execution time", "30", "     ; Maximum execution time"},
        {" 128M;no blank", "128M", ";no blank"},
        {" \"C:/a;b\" ; quoted ; stays", "C:/a;b", " ; quoted ; stays"},
        {" 'x;y'", "x;y", ""},
        {" \"say \\\"hi\\\"\" ;c", "say \\\"hi\\\"", " ;c"},
        {"  plain value  ", "plain value", "  "},
        {" ; only a comment", "", " ; only a comment"},
        {"", "", ""},
        // A quote that does not close, or that text follows: read as an unquoted value.
        {" \"open ; c", "\"open", " ; c"},
        {" \"a\"b ; c", "\"a\"b", " ; c"},
    };
    for (const Case& c : cases) {
        const PhpIniValue v = PhpIniValue::Parse(c.afterEquals);
        EXPECT_EQ(v.value, c.value) << c.afterEquals;
        EXPECT_EQ(c.afterEquals.substr(v.end), c.tail) << c.afterEquals;
    }
}

// Lines with a comment after their value, as PHP's own sample files have them.
TEST(PhpIniRules, CommentsAfterValuesAreNotPartOfThemAndStayAsTheyWere) {
    // The file uses CR LF line ends and puts a comment after each value.
    const std::string before = "[PHP]\r\n"
                               "max_execution_time = 30     ; Maximum execution time\r\n"
                               "memory_limit = 128M ; Maximum amount of memory\r\n"
                               "include_path = \".:/usr/share/php\" ; UNIX paths\r\n"
                               "default_charset = \"UTF-8\";charset\r\n"
                               "[mail function]\r\n"
                               "SMTP = localhost ; for Win32 only\r\n";
    struct Case {
        const char* name;
        const char* key;
        std::string shown;
        const char* typed;     // null: nothing typed
        // Where a typed value rewrites the line, lineAfter begins with the previous line's CR LF,
        // so it must match at the start of a line. The blanks around '=' are dropped, but the
        // comment tail stays.
        std::string lineAfter; // with its line end
    } cases[] = {
        {"unchanged number", "max_execution_time", "30", nullptr,
         "max_execution_time = 30     ; Maximum execution time\r\n"},
        {"typed number", "max_execution_time", "30", "60",
         "\r\nmax_execution_time=60     ; Maximum execution time\r\n"},
        {"typed limit", "memory_limit", "128M", "256M",
         "\r\nmemory_limit=256M ; Maximum amount of memory\r\n"},
        {"typed path", "include_path", ".:/usr/share/php", "/srv/lib",
         "\r\ninclude_path=\"/srv/lib\" ; UNIX paths\r\n"},
        {"quoted plain value", "default_charset", "UTF-8", nullptr,
         "default_charset = \"UTF-8\";charset\r\n"},
        {"typed value PHP would cut", "SMTP", "localhost", "a;b",
         "\r\nSMTP=\"a;b\" ; for Win32 only\r\n"},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        const std::string ini = dir.Write("Server/PHP4/PHP.INI", before);
        PhpSettingsModel model(dir.Path());
        EXPECT_TRUE(model.Load().Empty()) << c.name;
        EXPECT_EQ(model.Value(c.key), c.shown) << c.name;
        if (c.typed)
            model.Value(c.key) = c.typed;
        EXPECT_TRUE(model.Save().Empty()) << c.name;
        const std::string after = test::TempDir::Read(ini);
        EXPECT_NE(after.find(c.lineAfter), std::string::npos) << c.name << ":\n" << after;
        // With nothing typed, Save leaves every byte of the file as it was, the quotes around
        // UTF-8 included.
        if (!c.typed) {
            EXPECT_EQ(after, before) << c.name;
        }
        // Read back, the page shows what was typed (or read).
        PhpSettingsModel again(dir.Path());
        again.Load();
        EXPECT_EQ(again.Value(c.key), c.typed ? c.typed : c.shown) << c.name;
    }
}

// Both keys already exist, so emptying them writes them: the path setting as an empty quoted value
// and memory_limit with nothing after '='.
TEST(PhpIniRules, EmptyValuesAreWrittenOnlyOverKeysThatExist) {
    test::TempDir dir;
    const std::string ini =
        dir.Write("Server/PHP4/PHP.INI", "[PHP]\ndoc_root = /srv\nmemory_limit = 8M\n");
    PhpSettingsModel model(dir.Path());
    model.Load();
    model.Value("doc_root") = "";
    model.Value("memory_limit") = "";
    model.Save();
    EXPECT_EQ(test::TempDir::Read(ini), "[PHP]\ndoc_root=\"\"\nmemory_limit=\n");
}

// Without PHP.INI, Load reports exactly one problem, and Save after a change still creates no
// file.
TEST(PhpIniRules, AMissingPhpIniIsNeitherCreatedNorWritten) {
    test::TempDir dir;
    PhpSettingsModel model(dir.Path());
    const SettingsReport loaded = model.Load();
    ASSERT_EQ(loaded.problems.size(), 1u);
    EXPECT_NE(loaded.problems[0].find("PHP.INI: not found"), std::string::npos);
    model.Value("memory_limit") = "64M";
    model.Save();
    EXPECT_FALSE(std::filesystem::exists(dir.File("Server/PHP4/PHP.INI")));
}

} // namespace
} // namespace hvx
