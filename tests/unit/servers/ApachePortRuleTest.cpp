/*
 * Fixes how ReadApachePort takes the port from httpd.conf text and how ApachePidFilePath resolves
 * the PidFile directive against the Apache folder. Both read a stream line by line and let the
 * last matching line win. When nothing matches, they fall back to the given start value or to
 * logs/httpd.pid under that folder.
 */
#include "core/servers/ApachePortRule.h"
#include "core/servers/ApachePidFile.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace hvx;

namespace {

TEST(ApachePortRule, PortLinesOfHttpdConf) {
    struct Case {
        const char* name;
        std::string text;
        int expected;
    };
    // Lines starting with # and lines without the exact, case-sensitive word Port leave the value
    // alone. Any other line containing Port sets it: "Port" plus an optional blank or sign gives
    // that number. A line where Port is not followed by a number that fits, or does not start the
    // line, gives 0. So "Port 80" then "MaxPortCount 3" ends at 0, and so does an indented line.
    const Case cases[] = {
        {"plain", "Port 8080\n", 8080},
        {"no Port line keeps the start value", "Listen 80\nServerName x\n", 80},
        {"commented line after", "Port 8080\n#Port 81\n", 8080},
        {"commented line before", "#Port 81\nPort 8080\n", 8080},
        {"the last line decides", "Port 8080\nPort 9090\n", 9090},
        {"another word containing Port", "Port 80\nMaxPortCount 3\n", 0},
        {"indented", "  Port 8080\n", 0},
        {"tab after the word", "Port\t81\n", 81},
        {"no blank", "Port8080\n", 8080},
        {"text after the number", "Port 8080 # web\n", 8080},
        {"signed", "Port +81\n", 81},
        {"negative", "Port -5\n", -5},
        {"garbage", "Port eighty\n", 0},
        {"word alone", "Port\n", 0},
        {"too large for a number", "Port 99999999999\n", 0},
        {"lower case is another word", "port 8080\n", 80},
        {"CR LF line ends", "Port 8080\r\n", 8080},
        {"no final line end", "Port 7070", 7070},
        {"HALVEX_PORT is no Port", "Listen ${HALVEX_PORT}\n", 80},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.text);
        // 80 is the start value, returned unchanged when no line names a Port.
        EXPECT_EQ(ReadApachePort(in, 80), c.expected) << c.name;
    }
}

TEST(ApachePortRule, LongLinesAreReadInPiecesOf299) {
    // A 299-character comment, then its continuation holding the word: the second piece
    // does not begin with "#", so it counts.
    std::string text = "#" + std::string(298, 'x') + "Port 1\n";
    std::istringstream in(text);
    EXPECT_EQ(ReadApachePort(in, 80), 1);
    // Here the line is "#", 200 x's and "Port 1", 207 characters in all. That is under 299, so it
    // is read in one piece that begins with "#", is skipped whole, and the start value 80 stays.
    std::string shortComment = "#" + std::string(200, 'x') + "Port 1\n";
    std::istringstream in2(shortComment);
    EXPECT_EQ(ReadApachePort(in2, 80), 80);
}

} // namespace

TEST(ApachePidFile, PidFileDirectiveOfHttpdConf) {
    struct Case {
        const char* conf;
        const char* expected;
    };
    // Unlike Port, PidFile may be indented, and its value may be quoted or end in CR. A relative
    // value is joined to the base folder, while an absolute one is kept. "PidFileX" is another
    // directive, and a bare "PidFile" with no value keeps the default logs/httpd.pid.
    const Case cases[] = {
        {"Listen 80\n", "/i/Server/Apache/logs/httpd.pid"},
        {"PidFile logs/apache.pid\n", "/i/Server/Apache/logs/apache.pid"},
        {"  PidFile \"/run/x.pid\"\r\n", "/run/x.pid"},
        {"PidFile a.pid\nPidFile b.pid\n", "/i/Server/Apache/b.pid"}, // the last one wins
        {"PidFileX other.pid\n", "/i/Server/Apache/logs/httpd.pid"},  // another directive
        {"PidFile\n", "/i/Server/Apache/logs/httpd.pid"},             // no value
    };
    for (const Case& c : cases) {
        std::istringstream conf(c.conf);
        // "/i/Server/Apache" is only the base folder; each expected path is that folder joined
        // with the relative value, or the absolute value itself.
        EXPECT_EQ(ApachePidFilePath(conf, "/i/Server/Apache"), c.expected) << c.conf;
    }
}
