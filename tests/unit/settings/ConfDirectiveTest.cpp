// The Apache line editor: which line a key reads, and what a rewrite changes.
#include "core/settings/ConfDirective.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace hvx {
namespace {

// The read key names the MIME type, so only the line for that exact type matches; the write key
// that follows ends with a blank, which the rewrite cases show is not doubled before the value.
constexpr const char* kAddType = "AddType application/x-httpd-php";
constexpr const char* kAddTypeWrite = "AddType application/x-httpd-php ";

// text is the whole httpd.conf, key the directive looked up, and value the text expected after the
// key and its separator.
struct ReadCase {
    const char* name;
    std::string text;
    const char* key;
    std::string value;
};

// The cases show the rules: the key must be followed by a blank, a tab or the line end;
// indentation is skipped; only one separator is dropped, so "Port  80" gives " 80"; a CR before
// the LF is not part of the value; lines inside a VirtualHost block are not read; a missing key or
// an empty file gives "".
TEST(ConfDirective, ReadsTheFirstUncommentedLineOfItsKey) {
    const ReadCase cases[] = {
        {"commented line ahead", "#Port 8080\nPort 80\n", "Port", "80"},
        {"key alone", "Port\n", "Port", ""},
        {"tab separator", "Port\t81\n", "Port", "81"},
        {"two blanks keep one", "Port  80\n", "Port", " 80"},
        {"indentation", " \t Port 80\n", "Port", "80"},
        {"missing key", "ServerName x\n", "Port", ""},
        {"longer word is no match", "Portable yes\nPort 81", "Port", "81"},
        {"CR LF line ends", "Port 80\r\nX\r\n", "Port", "80"},
        {"quotes and trailing blank kept", "DocumentRoot \"/a b\" \n", "DocumentRoot", "\"/a b\" "},
        {"foreign AddType line skipped",
         "AddType application/x-httpd-php-source .phps\nAddType application/x-httpd-php .php\n",
         kAddType, ".php"},
        {"virtual host value not read",
         "DocumentRoot \"/main\"\n<VirtualHost *:80>\n DocumentRoot \"/vh\"\n</VirtualHost>\n",
         "DocumentRoot", "\"/main\""},
        {"empty file", "", "Port", ""},
    };
    // One folder serves every case, because each Write replaces httpd.conf before it is read.
    test::TempDir dir;
    for (const ReadCase& c : cases) {
        const std::string path = dir.Write("httpd.conf", c.text);
        // error starts as Other, so the check below proves that a successful read sets it to None
        // rather than leaving it as it was.
        FileError error = FileError::Other;
        EXPECT_EQ(GetConfDirective(path, c.key, &error), c.value) << c.name;
        EXPECT_EQ(error, FileError::None) << c.name;
    }
}

// readKey picks the line to replace, and writeKey followed by value is what replaces it.
struct WriteCase {
    const char* name;
    std::string text;
    const char* readKey;
    const char* writeKey;
    std::string value;
    std::string expected;
};

// The expected texts show that the new line is writeKey, one blank and the value in the first
// column, and that other lines stay as they were. A rewrite ends every line with "\n" and adds a
// final one. When the key is missing, the file keeps every byte. Line breaks inside a value become
// blanks, so a value cannot add a directive of its own.
TEST(ConfDirective, RewritesOnlyTheLineItRead) {
    const WriteCase cases[] = {
        {"comment stays", "#Port 8080\nPort 80\n", "Port", "Port", "8080",
         "#Port 8080\nPort 8080\n"},
        {"indented line moves to the first column", "\t  Port 80\nX\n", "Port", "Port", "81",
         "Port 81\nX\n"},
        {"missing key leaves the file as it was", "ServerName x\r\nY", "Port", "Port", "81",
         "ServerName x\r\nY"},
        {"empty value leaves key and blank", "Port 80\n", "Port", "Port", "", "Port \n"},
        {"LF ends and no final line end", "A\nPort 80", "Port", "Port", "81", "A\nPort 81\n"},
        {"CR LF ends become the platform's", "Port 80\r\nX\r\n", "Port", "Port", "81",
         "Port 81\nX\n"},
        {"tab separator read, blank written", "Port\t80\n", "Port", "Port", "81", "Port 81\n"},
        {"virtual host lines untouched",
         "DocumentRoot \"/main\"\n<VirtualHost *:80>\n DocumentRoot \"/vh\"\n</VirtualHost>\n",
         "DocumentRoot", "DocumentRoot", "\"/new\"",
         "DocumentRoot \"/new\"\n<VirtualHost *:80>\n DocumentRoot \"/vh\"\n</VirtualHost>\n"},
        {"foreign AddType line untouched",
         "AddType application/x-httpd-php-source .phps\nAddType application/x-httpd-php .php\n",
         kAddType, kAddTypeWrite, ".php .inc",
         "AddType application/x-httpd-php-source .phps\n"
         "AddType application/x-httpd-php .php .inc\n"},
        {"write key with its blank gets no second one", "AddType application/x-httpd-php .php\n",
         kAddType, kAddTypeWrite, ".php5", "AddType application/x-httpd-php .php5\n"},
        {"pasted line break cannot add a line", "Port 80\n", "Port", "Port",
         "81\nListen 0.0.0.0:22\r\n", "Port 81 Listen 0.0.0.0:22 \n"},
    };
    test::TempDir dir;
    for (const WriteCase& c : cases) {
        const std::string path = dir.Write("httpd.conf", c.text);
        // Here the read key and the write key are passed apart; the three-argument calls below use
        // one key for both.
        EXPECT_EQ(SetConfDirective(path, c.readKey, c.writeKey, c.value), FileError::None)
            << c.name;
        EXPECT_EQ(test::TempDir::Read(path), c.expected) << c.name;
    }
}

TEST(ConfDirective, AFileThatCannotBeReadIsNeverWritten) {
    test::TempDir dir;
    // Neither the file nor its conf folder exists.
    const std::string missing = dir.File("conf/httpd.conf");
    EXPECT_EQ(SetConfDirective(missing, "Port", "81"), FileError::NotFound);
    // A write that fails with NotFound creates neither the file nor its folder.
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_EQ(GetConfDirective(missing, "Port"), "");

    // A folder with a file's name: reading gives "" with NotAFile, and writing is refused with the
    // same error.
    std::filesystem::create_directories(dir.File("folder.conf"));
    FileError error = FileError::None;
    EXPECT_EQ(GetConfDirective(dir.File("folder.conf"), "Port", &error), "");
    EXPECT_EQ(error, FileError::NotAFile);
    EXPECT_EQ(SetConfDirective(dir.File("folder.conf"), "Port", "1"), FileError::NotAFile);
}

} // namespace
} // namespace hvx
