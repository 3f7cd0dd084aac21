// The reason MariaDB gives in its error log for a start that failed.
#include "core/servers/MysqlStartLog.h"

#include <gtest/gtest.h>

#include <string>

namespace hvx {
namespace {

TEST(MysqlStartLog, TheCauseNotTheClosingAbort) {
    struct Case {
        const char* name;
        std::string log;
        std::string reason;
    } cases[] = {
        {"port taken",
         "2026-12-13  5:20:01 0 [Note] Starting MariaDB\n"
         "2026-12-13  5:20:01 0 [ERROR] Can't start server: Bind on TCP/IP port. Got error: 98: "
         "Address already in use\n"
         "2026-12-13  5:20:01 0 [ERROR] Do you already have another server running on port: "
         "3306 ?\n"
         "2026-12-13  5:20:01 0 [ERROR] Aborting\n",
         "Can't start server: Bind on TCP/IP port. Got error: 98: Address already in use"},
        {"unknown option, CRLF",
         "2026-12-13  5:20:01 0 [ERROR] mariadbd: unknown option '--no-such'\r\n"
         "2026-12-13  5:20:01 0 [ERROR] Aborting\r\n",
         "mariadbd: unknown option '--no-such'"},
        {"the stand-in refused",
         "[2026-12-13 05:20:01] [halvex:mysqld] --standalone is not needed here: dropped\n"
         "[2026-12-13 05:20:01] [halvex:mysqld] not started: port 3306 is in use by another "
         "program\n",
         "not started: port 3306 is in use by another program"},
        {"an error wins over a note",
         "[x] [halvex:mysqld] --standalone is not needed here: dropped\n"
         "2026 0 [ERROR] InnoDB: cannot open ibdata1\n",
         "InnoDB: cannot open ibdata1"},
        {"only notes of a good start", "2026 0 [Note] ready for connections.\n", ""},
        {"only the abort", "2026 0 [ERROR] Aborting\n", ""},
        {"nothing", "", ""},
        {"no line end", "0 [ERROR] Fatal error: Can't open and lock privilege tables",
         "Fatal error: Can't open and lock privilege tables"},
    };
    // MysqlStartFailureLine takes the log text as one string, so a missing final line end must
    // still yield the last line.
    for (const Case& c : cases)
        EXPECT_EQ(MysqlStartFailureLine(c.log), c.reason) << c.name;
    // The error text here is 1000 x's; the reason is cut to exactly 300 bytes.
    EXPECT_EQ(MysqlStartFailureLine("0 [ERROR] " + std::string(1000, 'x')).size(), 300u)
        << "a long line is cut";
}

} // namespace
} // namespace hvx
