#pragma once

#include <string>
#include <vector>

namespace hvx {

// A launched process as the server objects keep it. All zero means "no process".
struct ProcessInfo {
    int processId = 0;
    int threadId = 0;

    bool operator==(const ProcessInfo&) const = default;
};

// One entry of the system's process list.
struct ProcessEntry {
    int processId = 0;
    std::string exeName; // executable file name without its folder
    int parentId = 0;    // 0 when unknown
    // The command line as the process was started (argv[0] first); empty when it cannot
    // be read.
    std::vector<std::string> arguments{};
    int ownerId = -1;         // the real user id it runs as; -1 when unknown
    std::string exePath = {}; // the program file it runs, in full; empty when it cannot be
                              // read (another user's process, for an ordinary user)
};

// An account that root starts a server to run as ("mysql" for MariaDB, or the install
// directory's owner: kInstallOwnerAccount).
struct ServiceAccount {
    std::string name;
    int userId = -1;
};

// Which running processes may be taken for servers of ours: those of this user, or (when
// this user is root) of the unprivileged account root starts that server to run as, whose
// program is a real server program. Default: nobody's.
struct ProcessTrust {
    int userId = -1;
    std::vector<ServiceAccount> serviceAccounts{}; // when root: the accounts that exist
    // The system's server programs (apache2, mariadbd...), in full.
    std::vector<std::string> serverPrograms{};
};

} // namespace hvx
