#pragma once

#include "core/headless/MonitorClient.h"

#include <functional>
#include <string>

namespace hvx {

// The command line's world over plain sockets: the running monitor on its local (Unix
// stream) socket, the terminal, the steady clock. No toolkit library is loaded, so a
// --status costs a process start and one round trip. Starting a monitor in the background
// is the program's to say.
class PosixMonitorClientHost : public MonitorClientHost {
public:
    using Launcher = std::function<bool(std::string& logPath, std::string& error)>;

    PosixMonitorClientHost(std::string socketPath, Launcher launcher);
    ~PosixMonitorClientHost() override;
    PosixMonitorClientHost(const PosixMonitorClientHost&) = delete;
    PosixMonitorClientHost& operator=(const PosixMonitorClientHost&) = delete;

    bool Connect(unsigned timeoutMs) override;
    std::optional<std::string> Request(std::string_view line, unsigned timeoutMs) override;
    // The next line the monitor pushes (--watch).
    LineWait ReadLine(unsigned timeoutMs, std::string& line) override;
    bool LaunchHeadless(std::string& logPath, std::string& error) override;
    std::uint64_t NowMs() override;
    void Sleep(unsigned ms) override;
    void Print(std::string_view line) override;
    void PrintError(std::string_view line) override;

private:
    void Close();
    // Waits for `events` on the socket until `deadlineMs` (NowMs); false on time-out.
    bool WaitFor(short events, std::uint64_t deadlineMs);

    std::string m_socketPath;
    Launcher m_launcher;
    int m_fd = -1;
    std::string m_received; // bytes after the last reply line, kept for the next request
};

} // namespace hvx
