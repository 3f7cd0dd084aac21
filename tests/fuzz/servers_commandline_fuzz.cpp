// Command lines and httpd.conf text from the user's files (option strings, passwords,
// install paths, Port lines): the parsers must take anything without failing, and keep
// their promises about what they return.
#include "core/servers/ApachePortRule.h"
#include "core/system/CommandLine.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    const auto parsed = hvx::ParseCommandLine(text);
    std::size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t'))
        ++start;
    for (const auto& c : parsed.candidates) {
        // An unquoted reading is the line itself, cut in two.
        if (text[start] != '"' && c.program + c.rest != text.substr(start))
            std::abort();
        // A quoted program ends at its closing quote.
        if (text[start] == '"' && c.program.find('"') != std::string::npos)
            std::abort();
    }
    if (start < text.size() && parsed.candidates.empty())
        std::abort();

    for (const auto& arg : hvx::SplitArguments(text)) {
        // A blank inside an argument only comes from quotes.
        if ((arg.find(' ') != std::string::npos || arg.find('\t') != std::string::npos) &&
            text.find('"') == std::string::npos)
            std::abort();
    }

    std::istringstream in(text);
    const int port = hvx::ReadApachePort(in, 80);
    if (text.find("Port") == std::string::npos && port != 80)
        std::abort();
    (void)hvx::ExeNameVariants(text);
    return 0;
}
