#pragma once

#include "core/common/PathParts.h"

#include <map>
#include <string>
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

} // namespace hvx::adapter
