#pragma once

#include "core/system/Processes.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace hvx {

// Processes on POSIX: posix_spawn in a session of its own (no terminal, out of reach of
// signals sent to our process group), stdin from /dev/null and, when hidden, output
// discarded. Children of ours are reaped as soon as they are seen to have ended.
class PosixProcesses : public Processes {
public:
    PosixProcesses() = default;
    ~PosixProcesses() override;
    PosixProcesses(const PosixProcesses&) = delete;
    PosixProcesses& operator=(const PosixProcesses&) = delete;

    unsigned CreateProcess(const std::string& commandLine, const LaunchOptions& options,
                           ProcessInfo* info) override;
    unsigned StartDetached(const std::string& commandLine, bool show) override;
    ChildExit RunToEnd(const std::vector<std::string>& argv, unsigned timeoutMs) override;
    bool IsProcessAlive(int processId) override;
    bool ListProcesses(std::vector<ProcessEntry>& out) override;
    void Sleep(unsigned ms) override;
    std::optional<ChildExit> TakeChildExit(int processId) override;
    bool EndProcess(int processId, bool force) override;
    ProcessTrust ServerTrust() override;
    int PathOwnerId(const std::string& path) override;

    // Starts argv[0] (a path, or a name looked up in PATH); 0 and the pid, or an error code.
    unsigned SpawnArgv(const std::vector<std::string>& argv, const LaunchOptions& options,
                       int* processId);
    // Waits up to `ms` for a child of ours to end; its exit code, or -1 when it still runs
    // (or is no child of ours).
    int WaitChild(int processId, unsigned ms);
    // Reaps every child of ours that has ended.
    void ReapChildren();

    // The program and arguments a command line stands for; error code 0 when found.
    struct Resolved {
        unsigned error = 0;
        std::vector<std::string> argv;
    };
    static Resolved Resolve(const std::string& commandLine);
    // The file a program name runs: a path as it stands (".exe" rule applied), a bare name
    // looked up in PATH. Empty when there is none.
    static std::string FindProgram(const std::string& program);

    // A MySQL client (mysql, mysqladmin, mariadb...) never gets its password on the
    // command line, where every user of the machine can read it: "-pSECRET" and
    // "--password=SECRET" move into MYSQL_PWD of its environment (a bare "-p", which
    // asks at the terminal, stays). True when something moved.
    static bool MovePasswordToEnvironment(std::vector<std::string>& argv,
                                          std::vector<std::string>& environment);

private:
    void NoteEnd(int processId, int status);

    std::set<int> m_children;
    // Children launched with keepOutput: the file their output goes to, until they end.
    std::map<int, int> m_outputFiles;
    std::map<int, ChildExit> m_ended;
};

} // namespace hvx
