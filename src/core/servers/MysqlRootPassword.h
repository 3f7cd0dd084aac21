#pragma once

#include "core/system/Processes.h"

#include <string>
#include <string_view>

namespace hvx {

// Gives the database's root accounts (root@localhost and, when it exists, root@127.0.0.1)
// the password `wanted` on the install's running MariaDB, through the install's own client
// signed in as root with `current`. Both passwords travel in the client's environment and
// standard input, never on a command line. Waits for the client for a bounded time.
// False with the reason in words for the user in `error`; the server's password is then
// unchanged.
bool ApplyMysqlRootPassword(Processes& processes, std::string_view installDir,
                            const std::string& current, const std::string& wanted,
                            std::string& error);

// The longest password the monitor keeps.
inline constexpr std::size_t kMaxMysqlRootPassword = 255;

// The whole change for a user without the settings page: the stored password (Halvex5.ini
// of `installDir`) is the current one; the server takes `wanted` first, then it is stored.
// False with the reason in `error`; nothing is stored then.
bool ChangeMysqlRootPassword(Processes& processes, std::string_view installDir,
                             const std::string& wanted, std::string& error);

// True when the stored root password of `installDir` is still the first-run default.
bool MysqlRootPasswordIsDefault(std::string_view installDir);

// The statements that set `wanted` for root, as the client reads them.
std::string MysqlRootPasswordStatements(const std::string& wanted);

} // namespace hvx
