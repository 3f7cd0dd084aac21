#pragma once

#include <istream>
#include <string>

namespace hvx {

// Where Apache writes its main process id, by the last "PidFile" directive of its
// configuration (quotes removed; a relative path is under `apacheDir`), else
// "<apacheDir>/logs/httpd.pid". Both the monitor and the Apache stand-in read it.
std::string ApachePidFilePath(std::istream& conf, std::string apacheDir);

} // namespace hvx
