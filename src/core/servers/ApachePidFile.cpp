#include "core/servers/ApachePidFile.h"

namespace hvx {

std::string ApachePidFilePath(std::istream& conf, std::string apacheDir) {
    if (!apacheDir.empty() && apacheDir.back() != '/')
        apacheDir += '/';
    std::string path = apacheDir + "logs/httpd.pid";
    std::string line;
    while (std::getline(conf, line)) {
        const auto b = line.find_first_not_of(" \t");
        if (b == std::string::npos || line.compare(b, 7, "PidFile") != 0)
            continue;
        std::string v = line.substr(b + 7);
        // The name must end at a blank: "PidFileX" is another directive.
        const auto vb = v.find_first_not_of(" \t");
        if (vb == std::string::npos || vb == 0)
            continue;
        v = v.substr(vb);
        while (!v.empty() && (v.back() == '\r' || v.back() == ' ' || v.back() == '\t'))
            v.pop_back();
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
            v = v.substr(1, v.size() - 2);
        if (!v.empty())
            path = v[0] == '/' ? v : apacheDir + v;
    }
    return path;
}

} // namespace hvx
