// Server/MySQL/bin/mysqladmin and mysql: Debian's clients, pointed at this install's
// server by TCP on the port of my.cnf's [mysqld] section. A password given as "-pSECRET"
// or "--password=SECRET" reaches the client through MYSQL_PWD, not its command line.
// The clients load authentication plugins only from this program's own folder, which holds
// none: a server (or a program posing as this install's server on its port) that asks for
// the password in clear text ("mysql_clear_password", "dialog"), or encrypted with a key of
// its own choosing, gets a refusal instead of the password.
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
                                 "--connect-timeout=10",
                                 "--plugin-dir=" + SelfDir()};
    if (admin)
        run.push_back("--shutdown-timeout=60");
    for (int i = 1; i < argc; ++i)
        run.push_back(argv[i]);
    // Plugins named in the environment would be loaded from anywhere, before any server
    // asked for them.
    unsetenv("LIBMYSQL_PLUGINS");
    unsetenv("MARIADB_PLUGIN_DIR");
    std::vector<std::string> environment;
    hvx::PosixProcesses::MovePasswordToEnvironment(run, environment);
    for (const auto& e : environment) {
        const auto eq = e.find('=');
        setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
    }
    return Exec(run);
}
