// Server/MySQL/bin/mysqladmin and mysql: Debian's clients, pointed at this install's
// server by TCP on the port of my.cnf's [mysqld] section. A password given as "-pSECRET"
// or "--password=SECRET" reaches the client through MYSQL_PWD, not its command line.
#include "AdapterSupport.h"

#include "platform/posix/InstallDir.h"
#include "platform/posix/PosixProcesses.h"

#include <cstdlib>

using namespace hvx::adapter;

int main(int argc, char** argv) {
    AddSystemProgramFolders();
    const std::string self = Basename(hvx::ProgramPath());
    const bool admin = self.rfind("mysqladmin", 0) == 0;
    const std::string cnf = ParentDir(SelfDir()) + "/my.cnf";
    IniSections ini;
    ReadOptionFile(cnf, ini);
    std::string port = ini["mysqld"]["port"];
    if (port.empty())
        port = "3306";
    std::string host = ini["mysqld"]["bind_address"];
    if (host.empty() || host == "0.0.0.0" || host == "*" || host == "::")
        host = "127.0.0.1";
    std::vector<std::string> run{admin ? "mariadb-admin" : "mariadb",
                                 "--no-defaults",
                                 "--protocol=TCP",
                                 "--host=" + host,
                                 "--port=" + port,
                                 "--connect-timeout=10"};
    if (admin)
        run.push_back("--shutdown-timeout=60");
    for (int i = 1; i < argc; ++i)
        run.push_back(argv[i]);
    std::vector<std::string> environment;
    hvx::PosixProcesses::MovePasswordToEnvironment(run, environment);
    for (const auto& e : environment) {
        const auto eq = e.find('=');
        setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
    }
    return Exec(run);
}
