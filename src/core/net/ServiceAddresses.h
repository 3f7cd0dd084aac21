#pragma once

#include <array>
#include <string>
#include <string_view>

namespace hvx {

// Every outside address of the system in one place.
//
// The three service addresses (update server, HALVEXNET server, DNIP update server) are base
// addresses such as "http://127.0.0.1:8000" to which the fixed paths are appended. Each has a
// fixed default and can be replaced by an optional key of section "Halvex" of Halvex5.ini
// (UPDATE_URL, HALVEXNET_URL, DNIP_URL), for tests and for people who run their own servers.
class ServiceAddresses {
public:
    static constexpr const char* kDefaultUpdateBase = "http://update.halvex.net";
    static constexpr const char* kDefaultHalvexnetBase = "http://ddns.halvex.net";
    static constexpr const char* kDefaultDnipBase = "http://update.dnip.net";

    static constexpr const char* kUpdateKey = "UPDATE_URL";
    static constexpr const char* kHalvexnetKey = "HALVEXNET_URL";
    static constexpr const char* kDnipKey = "DNIP_URL";

    // Fixed paths on the service hosts.
    static constexpr const char* kVersionPath = "/v5/version.ini";
    static constexpr const char* kUpdateListPath = "/v5/files.ini";
    static constexpr const char* kUpdateFilesPath = "/v5/files/";
    static constexpr const char* kHalvexnetPath = "/act_dnip5.html";
    static constexpr const char* kDnipPath = "/update.cgi";

    // Web pages opened in the browser (fixed; the callers append their fixed paths).
    static constexpr const char* kMakerSite = "http://www.halvex.net";
    static constexpr const char* kPhpResourceSite = "http://www.phpresource.net/";
    static constexpr const char* kChineseSite = "http://www.halvex.cn/";
    static constexpr const char* kPhpProjectSite = "http://www.php.net";
    static constexpr const char* kHalvexnetSignUp = "http://ddns.halvex.net/sign.html";
    static constexpr const char* kDnipSignUp = "http://www.dnip.net/signup.shtml";

    // Outgoing mail hosts of the mail-server presets 1 to 6 (7 is "localhost").
    static constexpr std::array<const char*, 7> kMailHosts = {
        "mail.thrunet.com", "mail.hanaro.com", "mail.bora.net", "mail.shinbiro.com",
        "mail.kornet.net",  "mail.dreamx.net", "localhost"};

    // The defaults.
    ServiceAddresses();
    // The defaults, replaced by those of the three keys that are set in the INI file of
    // `installDir`. A trailing "/" of a value is dropped.
    static ServiceAddresses Load(std::string_view installDir);

    const std::string& UpdateBase() const { return m_strUpdateBase; }
    const std::string& HalvexnetBase() const { return m_strHalvexnetBase; }
    const std::string& DnipBase() const { return m_strDnipBase; }
    void SetUpdateBase(std::string_view base);
    void SetHalvexnetBase(std::string_view base);
    void SetDnipBase(std::string_view base);

    std::string VersionFileUrl() const;
    std::string UpdateListUrl() const;
    // The URL of a listed file: the folder path and the name, each path piece percent-encoded.
    std::string UpdateFileUrl(std::string_view name) const;
    std::string HalvexnetUpdateUrl() const;
    std::string DnipUpdateUrl() const;

private:
    std::string m_strUpdateBase;
    std::string m_strHalvexnetBase;
    std::string m_strDnipBase;
};

} // namespace hvx
