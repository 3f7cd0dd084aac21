/*
 * Starts a program detached through posix_spawn. It builds a null-terminated argv whose first
 * entry is the program path, asks for a new session, and reports only whether the spawn call
 * itself succeeded.
 */
#include "platform/posix/DetachedProgramStarter.h"

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace hvx {

bool DetachedProgramStarter::Start(const std::string& program,
                                   const std::vector<std::string>& args) {
    // argvStore owns the strings and argv points into them, so it must stay alive until
    // posix_spawn returns.
    std::vector<std::string> argvStore;
    argvStore.push_back(program);
    argvStore.insert(argvStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& arg : argvStore)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawnattr_t attr;
    if (posix_spawnattr_init(&attr) != 0)
        return false;
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    // The path is taken as given, with no PATH search. The child gets this process's environment
    // and no file actions.
    const int rc = posix_spawn(&pid, program.c_str(), nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    return rc == 0;
}

} // namespace hvx
