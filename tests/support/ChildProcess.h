#pragma once

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace hvx::test {

// A program run by a test, with its standard error (and, when asked, its standard output)
// in a file. The destructor kills and reaps it, so a failing test leaves no process behind.
class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
                 const std::string& stderrPath = "/dev/null",
                 const std::string& stdoutPath = "/dev/null") {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            env.emplace_back(*e);
        for (const auto& x : extraEnv) {
            const auto name = x.substr(0, x.find('=') + 1);
            std::erase_if(env, [&](const std::string& s) { return s.rfind(name, 0) == 0; });
            env.push_back(x);
        }
        std::vector<char*> args, envp;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (const auto& e : env)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 2, stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        if (stdoutPath == stderrPath && stdoutPath != "/dev/null")
            posix_spawn_file_actions_adddup2(&fa, 2, 1);
        else
            posix_spawn_file_actions_addopen(&fa, 1, stdoutPath.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn(&m_pid, args[0], &fa, nullptr, args.data(), envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&fa);
    }
    ~ChildProcess() {
        if (m_pid > 0 && !m_exited) {
            ::kill(m_pid, SIGKILL);
            int st = 0;
            ::waitpid(m_pid, &st, 0);
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return m_pid; }
    bool Started() const { return m_pid > 0; }

    // Waits up to `timeout` for the process to end; its exit code, or nothing on time-out.
    // A process ended by a signal gives 128 + the signal number.
    std::optional<int> Wait(std::chrono::milliseconds timeout) {
        if (m_exited)
            return m_code;
        const auto end = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            int st = 0;
            const pid_t r = ::waitpid(m_pid, &st, WNOHANG);
            if (r == m_pid) {
                m_exited = true;
                m_code = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
                return m_code;
            }
            if (r < 0 || std::chrono::steady_clock::now() >= end)
                return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    void Kill(int sig = SIGKILL) {
        if (m_pid > 0 && !m_exited)
            ::kill(m_pid, sig);
    }

private:
    pid_t m_pid = -1;
    bool m_exited = false;
    int m_code = -1;
};

} // namespace hvx::test
