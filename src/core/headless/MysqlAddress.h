#pragma once

#include <string>

namespace hvx {

// Where the install directory's MariaDB answers, from the [mysqld] section of
// "<installDir>Server/MySQL/my.cnf": "<bind-address>:<port>", with 127.0.0.1 for a
// missing or any-address bind and 3306 for a missing port. Empty when my.cnf cannot be
// read.
std::string ReadMysqlAddress(const std::string& installDir);

} // namespace hvx
