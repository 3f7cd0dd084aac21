#pragma once

#include "core/common/MessageSink.h"
#include "core/monitor/MonitorTexts.h"

#include <string>
#include <string_view>

namespace hvx {

// The install directory as the monitor's parts read it: its Halvex5.ini, the language
// the messages are written in, Apache's Port line, and the message boxes in that language.
class MonitorInstall {
public:
    // `programLang`: the LANG chosen at start-up ("LANG_KR", ...); empty: the INI's.
    MonitorInstall(std::string installDir, std::string programLang);

    const std::string& Dir() const { return m_dir; } // ends with "/"
    const std::string& IniPath() const { return m_iniPath; }

    // The INI's LANG now (messages follow it); the language the program started in.
    std::string Lang() const;
    std::string ProgramLang() const;
    bool IsChinese() const;

    // The message `text` in the current language, with its arguments.
    std::string Text(MonitorText text, std::string_view a1 = {}, std::string_view a2 = {}) const;
    // The same in a message box captioned with the program's name.
    void Say(MessageSink& sink, MonitorText text, MessageIcon icon, std::string_view a1 = {},
             std::string_view a2 = {}) const;

    // The Port value of httpd.conf without blanks around it (ReadApachePort).
    std::string ApachePort() const;
    // Port value of "<installDir>Server/Apache/conf/httpd.conf": the rest of the first line
    // starting (after blanks and tabs) with "Port", less the one character after the
    // name; empty when there is none or the file cannot be read.
    static std::string ReadApachePort(const std::string& installDir);

    // MySQL's root password and start options as stored; `defaultPassword` when none is.
    std::string MysqlRootPassword(std::string_view defaultPassword) const;
    std::string MysqlOptions() const;

private:
    std::string m_dir;
    std::string m_iniPath;
    std::string m_programLang;
};

} // namespace hvx
