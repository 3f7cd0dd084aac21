#pragma once

#include <string>
#include <string_view>

namespace hvx {

// Messages of the monitor that the language modules' string table does not carry, in the
// five languages. "%1", "%2" stand for the arguments.
enum class MonitorText {
    NoTray,               // no tray host: the window stays reachable
    ServerDidNotStop,     // %1 server name: the service-mode switch gave up
    ServiceChangeFailed,  // %1 server name, %2 error code
    StopFailed,           // %1 server name, %2 error code
    PortOwner,            // %1 port, %2 "nginx (pid 812)"
    OpenerMissing,        // %1 address or file
    OpenFailed,           // %1 address or file, %2 error code
    TerminalMissing,      // %1 program to run in it
    ProgramMissing,       // %1 program path
    FileMissing,          // %1 file path
    UpdaterMissing,       // %1 updater command line
    PortNotNumber,        // %1 the Port value of httpd.conf
    ConsoleFileFailed,    // %1 file path
    PortNeedsRights,      // %1 port: below 1024, only for the administrator
    ServerProgramMissing, // the server's program is not in the install directory
    ErrorCode,            // %1 error code
    ViewerMissing,        // %1 file path: neither the opener nor a text editor
    RestartApacheNow,     // %1 the port Apache listens on: changed settings wait for a restart
    PortInUse,            // %1 port: held by a program that cannot be seen
    AccountNotSetUp,      // %1 "HALVEXNET" or "DNIP": no user ID or password stored
    NoServiceManager,     // no user service manager: service mode cannot be used
};

// The text for `lang` ("LANG_KR", ... ; anything else English) with its arguments.
std::string MonitorMessage(std::string_view lang, MonitorText text, std::string_view a1 = {},
                           std::string_view a2 = {});

} // namespace hvx
