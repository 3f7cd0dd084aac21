#pragma once

#include "core/system/ProcessInfo.h"

#include <string>
#include <vector>

namespace hvx {

// Recognising the processes of one install directory's servers in the process list, by
// their command lines: a server left running by an earlier monitor is taken over, and
// the leftovers of a crashed one are ended, while the servers of every other install
// directory on the machine are never touched.

// Two paths name the same place: compared after resolving links, "." and "..", and
// without trailing slashes.
bool SameLocation(const std::string& a, const std::string& b);

// The Apache program of `apacheDir` ("<install>/Server/Apache/") started with "-k start":
// the stand-in that runs (and watches) that Apache.
bool IsApacheStarter(const ProcessEntry& entry, const std::string& apacheDir);

// An apache2 (or httpd) process of `apacheDir`: started with "-d" on that folder. Syntax
// tests ("-t") are left out: they end by themselves.
bool IsApacheProcess(const ProcessEntry& entry, const std::string& apacheDir);

// The MariaDB server of `defaultsFile` (my.cnf): a server started with
// "--defaults-file=" on it, or a server program of `binDir` ("<install>/Server/MySQL/bin/")
// on its way to become one.
bool IsMysqlServerProcess(const ProcessEntry& entry, const std::string& defaultsFile,
                          const std::string& binDir);

// A process that may be taken for a server of ours: it runs as this user (or, when this
// user is root, as one of `accounts`, the accounts root starts this server to run as, with
// a process of root's as its parent), and its program file is a real server program: one
// of `trust.serverPrograms`, or of `ownPrograms` (the install's own server programs). A
// look-alike of another user, or a command line dressed up as ours, is none.
bool IsTrustedServerProcess(const ProcessEntry& entry, const std::vector<ProcessEntry>& list,
                            const ProcessTrust& trust, const std::vector<std::string>& ownPrograms,
                            const std::vector<std::string>& accounts = {});

// The process id in Apache's pid file, as the PidFile line of `confPath` names it (a
// relative name is on `apacheDir`; the default is logs/httpd.pid); 0 when none is read.
int ReadApachePidFile(const std::string& confPath, const std::string& apacheDir);

} // namespace hvx
