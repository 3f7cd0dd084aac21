#include "AdapterSupport.h"

#include "platform/posix/InstallDir.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace hvx::adapter {

std::string SelfDir() {
    return ParentDir(ProgramPath());
}

bool IsRoot() {
    return geteuid() == 0;
}

bool IsReadableFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), R_OK) == 0;
}

void AddSystemProgramFolders() {
    const char* current = std::getenv("PATH");
    std::string path = current ? current : "/usr/local/bin:/usr/bin:/bin";
    for (const char* dir : {"/usr/sbin", "/sbin"}) {
        if ((":" + path + ":").find(std::string(":") + dir + ":") == std::string::npos)
            path += std::string(":") + dir;
    }
    setenv("PATH", path.c_str(), 1);
}

int Exec(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    std::cerr << argv[0] << ": cannot run: " << std::strerror(errno) << "\n";
    return 127;
}

namespace {
std::string& NoteLog() {
    static std::string path;
    return path;
}
} // namespace

void SetNoteLog(const std::string& path) {
    NoteLog() = path;
}

void Note(const std::string& who, const std::string& text) {
    std::cerr << who << ": " << text << std::endl;
    if (NoteLog().empty())
        return;
    std::ofstream log(NoteLog(), std::ios::app);
    if (!log)
        return;
    const std::time_t now = std::time(nullptr);
    char stamp[64] = {};
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
    log << "[" << stamp << "] [halvex:" << who << "] " << text << "\n";
}

bool ReadOptionFile(const std::string& path, IniSections& out) {
    std::ifstream in(path);
    if (!in)
        return false;
    std::string section;
    std::string line;
    auto trim = [](std::string s) {
        const auto b = s.find_first_not_of(" \t\r");
        if (b == std::string::npos)
            return std::string();
        const auto e = s.find_last_not_of(" \t\r");
        return s.substr(b, e - b + 1);
    };
    while (std::getline(in, line)) {
        line = trim(line);
        if (line.empty() || line[0] == '#' || line[0] == ';')
            continue;
        if (line[0] == '[') {
            const auto close = line.find(']');
            section =
                trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            std::transform(section.begin(), section.end(), section.begin(), ::tolower);
            continue;
        }
        const auto eq = line.find('=');
        std::string key = trim(line.substr(0, eq));
        std::string value = eq == std::string::npos ? std::string() : trim(line.substr(eq + 1));
        std::transform(key.begin(), key.end(), key.begin(), ::tolower);
        std::replace(key.begin(), key.end(), '-', '_');
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        out[section][key] = value;
    }
    return true;
}

} // namespace hvx::adapter
