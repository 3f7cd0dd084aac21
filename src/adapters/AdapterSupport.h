#pragma once

#include "core/common/PathParts.h"

#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace hvx::adapter {

using hvx::Basename;
using hvx::ParentDir;

// The folder of the running program, without a final slash.
std::string SelfDir();
bool IsRoot();
bool IsReadableFile(const std::string& path);

// Debian keeps apache2 and mariadbd in /usr/sbin, which a normal user's PATH lacks: adds
// /usr/sbin and /sbin to PATH (this process and what it starts) where they are missing.
void AddSystemProgramFolders();

// Replaces this process with the program; prints why and returns 127 when it cannot.
int Exec(const std::vector<std::string>& argv);

// Prints "<who>: <text>" on stderr and, once SetNoteLog has named one, appends it with
// the time to that log file too (the monitor runs these programs with their output
// discarded, so the server's own log is where the user finds why it did not start).
void Note(const std::string& who, const std::string& text);
void SetNoteLog(const std::string& path);

// A my.cnf-style file: section -> key -> value (keys lower-case, '-' as '_', the last
// value wins, quotes removed).
using IniSections = std::map<std::string, std::map<std::string, std::string>>;
bool ReadOptionFile(const std::string& path, IniSections& out);

// A user account of this machine, for servers that root starts and that must not run as
// root.
struct Account {
    std::string name;
    std::string group; // the name of its main group
    uid_t uid = 0;
    gid_t gid = 0;
};
std::optional<Account> AccountByName(const std::string& name);
std::optional<Account> AccountById(uid_t uid);
// The owner of `path` when that is an account other than root.
std::optional<Account> NonRootOwner(const std::string& path);

// Makes `path` a folder that only `uid` may enter (owner `uid`:`gid`, mode 0700),
// creating it when missing, without following a symbolic link. A folder that exists and
// belongs to another user is taken over (root only) when `takeOver`, else refused: a
// folder in a shared place such as /tmp may have been made first by someone else. False
// with the reason in `error` when it cannot be had.
bool EnsurePrivateFolder(const std::string& path, uid_t uid, gid_t gid, bool takeOver,
                         std::string& error);

// Gives everything below `path` (itself included; links are not followed) that does not
// belong to `uid`:`gid` yet to it. Returns how many entries changed, -1 on an error (the
// reason in `error`).
long GiveTree(const std::string& path, uid_t uid, gid_t gid, std::string& error);

// The first folder on the way to `path` (the folders above it and `path` itself) that
// `account` cannot pass; empty when it can reach `path`.
std::string FolderClosedTo(const std::string& path, const Account& account);

} // namespace hvx::adapter
