/*
 * Runs Apache's syntax test as a child process without blocking. Start launches it with its output
 * sent to a result file. Poll, called repeatedly, reports Running until the test ends or exceeds
 * the time limit, then Passed or Failed from the file's text. m_problem holds the reason when
 * Start could not launch it.
 */
#include "core/settings/ApacheSyntaxTest.h"

#include "core/common/Clock.h"
#include "core/common/TextFile.h"
#include "core/config/InstallLayout.h"
#include "core/system/Processes.h"

#include <filesystem>

namespace hvx {

ApacheSyntaxTest::ApacheSyntaxTest(Processes& processes, const Clock& clock, std::string installDir,
                                   std::uint64_t limitMs)
    : m_processes(processes), m_clock(clock), m_installDir(std::move(installDir)),
      m_resultPath(FormatPath(fmt::kApacheTestTxt, m_installDir)), m_limitMs(limitMs) {}

ApacheSyntaxTest::State ApacheSyntaxTest::Start() {
    m_problem.clear();
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(m_resultPath).parent_path();
    // The output file's folder must exist before the launch can redirect output into it.
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        m_problem = folder.string() + ": " + ec.message();
        return m_state = State::NotStarted;
    }
    // Full paths, no shell: blanks in the install directory need only the quotes.
    const std::string apache = FormatPath(fmt::kApacheDir, m_installDir) + "Apache.exe";
    LaunchOptions options;
    options.hidden = true;
    options.outputPath = m_resultPath;
    options.workingDir = FormatPath(fmt::kApacheDir, m_installDir);
    ProcessInfo info;
    const unsigned err = m_processes.CreateProcess("\"" + apache + "\" -t", options, &info);
    if (err != 0) {
        m_problem = apache + ": cannot be started (error " + std::to_string(err) + ")";
        return m_state = State::NotStarted;
    }
    m_pid = info.processId;
    // The start time comes from the injected clock, the same one Poll compares against
    // `m_limitMs`.
    m_startMs = m_clock.NowMs();
    return m_state = State::Running;
}

ApacheSyntaxTest::State ApacheSyntaxTest::Poll() {
    if (m_state != State::Running)
        return m_state;
    if (m_processes.IsProcessAlive(m_pid)) {
        if (m_clock.NowMs() - m_startMs >= m_limitMs) {
            // A test that hangs is ended, so that it holds no port or file afterwards.
            m_processes.EndProcess(m_pid, true);
            m_state = State::TimedOut;
        }
        return m_state;
    }
    // A test that has ended is judged only by its output: Passed needs a line containing Syntax
    // OK, and a missing or unreadable result file leaves Failed.
    m_state = State::Failed;
    if (const auto text = ReadFileBytes(m_resultPath)) {
        for (const std::string& line : SplitTextLines(*text)) {
            if (line.find("Syntax OK") != std::string::npos) {
                m_state = State::Passed;
                break;
            }
        }
    }
    return m_state;
}

} // namespace hvx
