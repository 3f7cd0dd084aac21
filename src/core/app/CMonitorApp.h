#pragma once

#include "core/app/MonitorAppHost.h"

#include <string>

namespace hvx {

// The monitor's start-up and shutdown spine.
class CMonitorApp {
public:
    // Runs the whole start-up, the main window and the shutdown; returns the exit code:
    // -1 when the language module cannot be loaded, else the main window's result
    // (0 for a second instance).
    int Run(MonitorAppHost& host);

    const std::string& InstallDir() const { return m_szInstallDir; }
    const std::string& IniPath() const { return m_szIniPath; }
    const std::string& Version() const { return m_strVersion; }
    const std::string& Lang() const { return m_strLang; }
    bool WasFirstRun() const { return m_bFirstRun; }

private:
    // An INI that group or other users can read (an earlier build wrote 0644) loses those
    // bits; the log says so.
    void RestrictIniToOwner(MonitorAppHost& host) const;

    std::string m_szInstallDir;
    std::string m_szIniPath;
    std::string m_strVersion;
    std::string m_strLang;
    bool m_bFirstRun = false;
};

} // namespace hvx
