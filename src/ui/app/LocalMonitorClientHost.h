#pragma once

#include "core/headless/MonitorClient.h"

#include <QLocalSocket>
#include <QString>

#include <functional>
#include <memory>

namespace hvx {

// The command line's world: the running monitor over its local socket, the terminal,
// the steady clock. Starting a monitor in the background is the program's to say.
class LocalMonitorClientHost : public MonitorClientHost {
public:
    using Launcher = std::function<bool(std::string& logPath, std::string& error)>;

    LocalMonitorClientHost(QString socketPath, Launcher launcher);
    ~LocalMonitorClientHost() override;

    bool Connect(unsigned timeoutMs) override;
    std::optional<std::string> Request(std::string_view line, unsigned timeoutMs) override;
    LineWait ReadLine(unsigned timeoutMs, std::string& line) override;
    bool LaunchHeadless(std::string& logPath, std::string& error) override;
    std::uint64_t NowMs() override;
    void Sleep(unsigned ms) override;
    void Print(std::string_view line) override;
    void PrintError(std::string_view line) override;

private:
    QString m_socketPath;
    Launcher m_launcher;
    std::unique_ptr<QLocalSocket> m_socket;
};

} // namespace hvx
