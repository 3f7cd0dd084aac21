#pragma once

#include <string>
#include <string_view>

namespace hvx {

// The TCP port MariaDB will listen on, from the text of its my.cnf and the options the
// monitor adds to its command line: the last "port" of the server's groups ([mysqld],
// [server], [mariadb]) and then "--port=N", "--port N", "-PN" or "-P N" of the options;
// 3306 when none is given. 0 when the server takes no TCP connections (skip-networking),
// so there is no port to check.
int ReadMysqlPort(std::string_view myCnf, std::string_view options);

// The last value of option `name` in the server's groups of my.cnf ("log-error" and
// "log_error" are one name), quotes removed; empty when it is not set.
std::string ReadMysqlServerOption(std::string_view myCnf, std::string_view name);

} // namespace hvx
