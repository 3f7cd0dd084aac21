#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace hvx::test {

// What `command`, run by /bin/sh to its end, printed on standard output (every byte).
inline std::string ShellOutput(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::string out;
    if (!pipe)
        return out;
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe.get())) > 0;)
        out.append(chunk, n);
    return out;
}

} // namespace hvx::test
