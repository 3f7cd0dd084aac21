#pragma once

#include <string>

namespace hvx {

// This user's home folder for the program's own files: $HOME when it names an existing
// folder of this user (sudo may leave another user's there, and a HOME that does not exist
// yet must not be made by whoever asks first), else the account's home; empty when neither
// is known. The monitor and its command line find each other's files through it, so every
// program of one user has to pick the same folder.
std::string UserHomeFolder();

} // namespace hvx
