// The port MariaDB will listen on, read from my.cnf and the monitor's options.
#include "core/servers/MysqlOptionFile.h"

#include <gtest/gtest.h>

#include <string>

namespace hvx {
namespace {

// Only the [mysqld] and [mariadb] groups count, and the last port among them wins; with none, the
// result is 3306. Bracket blanks, blanks around "=", quotes, CR and a trailing "#" comment are
// stripped, and lines starting with # or ; are skipped. A non-numeric port keeps the earlier one.
// The options string overrides the file as --port=N, --port N, -PN or -P N. skip-networking gives
// 0 unless it is set to 0.
TEST(MysqlOptionFile, PortOfTheServerGroupsAndTheOptions) {
    struct Case {
        const char* name;
        std::string myCnf;
        std::string options;
        int port;
    } cases[] = {
        {"the install's my.cnf", "[client]\nport=3306\n[mysqld]\nport=3307\nbind-address=x\n", "",
         3307},
        {"no port: the server's default", "[mysqld]\ndatadir=/x\n", "", 3306},
        {"empty file", "", "", 3306},
        {"only the client's port", "[client]\nport=4000\n[mysql]\nport=4001\n", "", 3306},
        {"blanks, quotes, CRLF and a comment", "[ mysqld ]\r\n  port = \"3308\" # ours\r\n", "",
         3308},
        {"the last one wins, also from [mariadb]", "[mysqld]\nport=3307\n[mariadb]\nport=3309\n",
         "", 3309},
        {"commented out", "[mysqld]\n#port=1\n;port=2\nport=3307\n", "", 3307},
        {"not a number is not a port", "[mysqld]\nport=3307\nport=abc\n", "", 3307},
        {"--port=", "[mysqld]\nport=3307\n", "--skip-bdb --port=3310", 3310},
        {"--port N", "[mysqld]\nport=3307\n", "--port 3311 --skip-bdb", 3311},
        {"-PN", "", "-P3312", 3312},
        {"-P N", "", "-P 3313", 3313},
        {"skip-networking: no port", "[mysqld]\nport=3307\nskip-networking\n", "", 0},
        {"skip_networking=0", "[mysqld]\nskip_networking=0\n", "", 3306},
        {"--skip-networking", "", "--skip-networking", 0},
    };
    // ReadMysqlPort takes the whole my.cnf text plus the monitor's extra options string.
    for (const Case& c : cases)
        EXPECT_EQ(ReadMysqlPort(c.myCnf, c.options), c.port) << c.name;
}

TEST(MysqlOptionFile, ServerOptionsByEitherSpelling) {
    const std::string myCnf = "[client]\nlog-error=/client.err\n"
                              "[mysqld]\nlog-error=\"/srv/a b/mysqld.err\"\ndatadir = /srv/data\n"
                              "[mysqldump]\nlog_error=/dump.err\n";
    // The name matches with "-" and "_" used interchangeably, both in the query and in the file,
    // and only within server groups: the [client] and [mysqldump] values are ignored.
    EXPECT_EQ(ReadMysqlServerOption(myCnf, "log-error"), "/srv/a b/mysqld.err");
    EXPECT_EQ(ReadMysqlServerOption(myCnf, "log_error"), "/srv/a b/mysqld.err");
    EXPECT_EQ(ReadMysqlServerOption(myCnf, "datadir"), "/srv/data");
    // Appending a [mariadb] group after [mysqld] makes its value the last one seen, so it wins.
    EXPECT_EQ(ReadMysqlServerOption(myCnf + "[mariadb]\nlog_error=last.err\n", "log-error"),
              "last.err");
    // An option that no server group sets yields an empty string.
    EXPECT_EQ(ReadMysqlServerOption(myCnf, "socket"), "");
}

} // namespace
} // namespace hvx
