#pragma once

#include <cstdint>
#include <string>

namespace hvx {

class Clock;
class Processes;

// Apache's syntax test on the saved configuration: runs the install directory's
// "Server/Apache/Apache.exe -t" directly, its output going to "phptemp/apachetest.txt"
// (the folder is made when missing), and waits for it without blocking: the caller polls
// (from a timer, so the window stays responsive) until a verdict or the time limit.
class ApacheSyntaxTest {
public:
    enum class State { Idle, Running, Passed, Failed, TimedOut, NotStarted };

    static constexpr std::uint64_t kLimitMs = 20000;

    ApacheSyntaxTest(Processes& processes, const Clock& clock, std::string installDir,
                     std::uint64_t limitMs = kLimitMs);

    // Starts Apache; Running, or NotStarted with the reason in Problem().
    State Start();
    // Running while Apache runs and the limit is not reached; then the verdict: Passed when
    // a line of the result file holds "Syntax OK", else Failed (open the result file).
    State Poll();

    State Current() const { return m_state; }
    const std::string& ResultPath() const { return m_resultPath; }
    const std::string& Problem() const { return m_problem; }

private:
    Processes& m_processes;
    const Clock& m_clock;
    std::string m_installDir;
    std::string m_resultPath;
    std::uint64_t m_limitMs;
    std::uint64_t m_startMs = 0;
    int m_pid = 0;
    State m_state = State::Idle;
    std::string m_problem;
};

} // namespace hvx
