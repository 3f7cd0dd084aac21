/*
 * Finds where Apache writes its process id. The path starts as logs/httpd.pid under the Apache
 * folder, and every PidFile line of the configuration replaces it, so the last such directive
 * wins.
 */
#include "core/servers/ApachePidFile.h"

#include "core/common/StripQuotes.h"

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
        v = std::string(StripQuotes(v, QuoteMarks::Double));
        if (!v.empty())
            path = v[0] == '/' ? v : apacheDir + v;
    }
    return path;
}

} // namespace hvx
