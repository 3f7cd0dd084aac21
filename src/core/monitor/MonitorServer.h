#pragma once

#include "core/servers/ServerFailure.h"

#include <string>

namespace hvx {

// The two servers of the status window.
enum class MonitorServer { Apache, Mysql };

// The two DDNS accounts whose status lines the window shows.
enum class MonitorAccount { Halvexnet, Dnip };

// Who asked for a command. The window, the tray and a second start are the user at the
// desktop: failures open a message box there. The command line waits for its own answer:
// failures of the servers it commands go back to it and open no box on the desktop.
enum class CommandOrigin { User, CommandLine };

// The failures recorded for one server, for the command line to repeat.
struct ServerFailureRecord {
    unsigned count = 0; // failures so far
    std::string text;   // the last one's reason, on one line
    ServerFailure last; // the last one, as its kind and details
    // The last one still stands: the server has not run, nor been started again, since.
    bool standing = false;
};

} // namespace hvx
