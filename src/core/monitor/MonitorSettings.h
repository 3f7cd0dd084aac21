#pragma once

#include <string>

namespace hvx {

// The monitor's settings of Halvex5.ini, as the start-up reads them.
struct MonitorSettings {
    bool autoTray = false;        // hide to the tray after the start-up
    bool autoStartApache = false; // the start-up timer starts Apache
    bool autoStartMysql = false;  // ... and MySQL
    bool ddnsAutoUpdate = false;  // the DDNS accounts are updated on a timer
    std::string ddnsAutoTime;     // every this many minutes
    std::string localVersion;     // the installed release ("Ver:" label, version check)

    // Reads them from `iniPath`, with the program's defaults for what is missing.
    static MonitorSettings Load(const std::string& iniPath);
};

} // namespace hvx
