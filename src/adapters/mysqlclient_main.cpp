// Server/MySQL/bin/mysqladmin and mysql: Debian's clients, pointed at this install's
// server by TCP on the port of my.cnf's [mysqld] section.
#include "AdapterSupport.h"

#include "platform/posix/InstallDir.h"

using namespace hvx::adapter;

int main(int argc, char** argv) {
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
    return Exec(run);
}
