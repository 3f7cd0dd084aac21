// Any bytes as an httpd.conf, a Firefox profiles.ini or a host name: the HTTPS port reader,
// the include check and adder, the profile list and the local-name rule never crash, and
// what they make holds (the port is a port, the include is found, a name the rule accepts
// lands in https.conf unchanged and nothing else does).
#include "core/https/FirefoxProfiles.h"
#include "core/https/HttpsConfig.h"
#include "core/https/LocalNames.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    const int port = hvx::ReadHttpsPort(text);
    if (port < -1 || port > 65535)
        std::abort();
    const std::string added = hvx::WithHttpsInclude(text, "/i/Server/Apache/conf/https.conf");
    if (added.compare(0, text.size(), text) != 0 || !hvx::MentionsHttpsConfig(added))
        std::abort();
    if (port >= 0 && hvx::ReadHttpsPort(added) != port)
        std::abort(); // the user's own port line stays the one read

    for (const hvx::FirefoxProfile& profile : hvx::ParseFirefoxProfiles(text, "/home/u/ff")) {
        if (profile.folder.empty() || profile.name.empty())
            std::abort();
    }

    // The first line as a host name.
    const std::string name = text.substr(0, text.find('\n'));
    hvx::HttpsServerConfig config;
    config.sessionCacheFile = "/i/logs/ssl_scache";
    config.sites = {{name, "/i/htdocs", "/i/ssl/c.pem", "/i/ssl/c.key"}};
    const std::string conf = hvx::BuildHttpsConfig(config);
    const bool served = conf.find("\n<VirtualHost") != std::string::npos;
    // Whatever the name, it cannot add a line of its own.
    for (std::size_t at = conf.find('\n'); at != std::string::npos; at = conf.find('\n', at + 1)) {
        if (conf.compare(at + 1, 6, "Listen") == 0 && !served)
            std::abort();
    }
    if (served != hvx::IsLocalHostName(name))
        std::abort();
    if (served &&
        conf.find("ServerName " + hvx::NormalLocalHostName(name) + "\n") == std::string::npos)
        std::abort();
    return 0;
}
