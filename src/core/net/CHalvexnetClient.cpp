#include "core/net/CHalvexnetClient.h"

#include "core/config/InstallLayout.h"
#include "core/config/ProfileStore.h"
#include "core/lang/LoadLangString.h"
#include "core/net/UrlEncode.h"

#include <utility>

namespace hvx {

namespace {

struct ReplyEntry {
    std::string_view token;
    unsigned stringId;
    bool accepted;
};

constexpr ReplyEntry kReplies[] = {
    {"AUTH_FAIL", 128, false},      {"UPDATE_COMPLETE", 129, true}, {"IP_IP", 130, true},
    {"INTERNET_ERROR", 131, false}, {"INTERNET", 141, false},       {"SERVER_ERROR", 132, false},
};

const ReplyEntry* FindReply(std::string_view reply) {
    for (const auto& entry : kReplies) {
        if (entry.token == reply)
            return &entry;
    }
    return nullptr;
}

constexpr std::size_t kDdnsBuffer = 255;

} // namespace

CHalvexnetClient::CHalvexnetClient(CHttpClient& http, ServiceAddresses addresses,
                                   std::string installDir, HalvexnetView& view, TextSource localIp,
                                   TextSource apachePort)
    : m_http(http), m_addresses(std::move(addresses)), m_strInstallDir(std::move(installDir)),
      m_view(view), m_localIp(std::move(localIp)), m_apachePort(std::move(apachePort)) {}

unsigned CHalvexnetClient::ReplyStringId(std::string_view reply) {
    const ReplyEntry* entry = FindReply(reply);
    return entry != nullptr ? entry->stringId : 0;
}

bool CHalvexnetClient::IsAcceptedReply(std::string_view reply) {
    const ReplyEntry* entry = FindReply(reply);
    return entry != nullptr && entry->accepted;
}

void CHalvexnetClient::UpdateHalvexnet() {
    const std::string ini = IniPath(m_strInstallDir);
    m_strDdnsUserId = ReadProfileString("DDNS", "DDNS_USERID", "", ini, kDdnsBuffer);
    m_strDdnsUserPass = ReadProfileString("DDNS", "DDNS_USERPS", "", ini, kDdnsBuffer);
    m_strDdnsTitle = ReadProfileString("DDNS", "DDNS_TITLE", "", ini, kDdnsBuffer);
    if (m_strDdnsUserId.empty() || m_strDdnsUserPass.empty())
        return;
    ShowHalvexnetResult();
}

std::string CHalvexnetClient::BuildRequestUrl() const {
    std::string url = m_addresses.HalvexnetUpdateUrl();
    url += "?act=update";
    url += "&userid=" + PercentEncode(m_strDdnsUserId);
    url += "&userps=" + PercentEncode(m_strDdnsUserPass);
    url += "&port=" + PercentEncode(m_strApachePort);
    url += "&title=" + PercentEncode(m_strDdnsTitle);
    return url;
}

std::string CHalvexnetClient::SendHalvexnetUpdate() {
    m_strLocalIp = m_localIp ? m_localIp() : std::string("0");
    m_strApachePort = m_apachePort ? m_apachePort() : std::string();
    if (m_strSentUserId == m_strDdnsUserId && m_strSentPort == m_strApachePort &&
        m_strSentIp == m_strLocalIp)
        return "IP_IP";
    const std::string url = BuildRequestUrl();
    const char* body = m_http.Fetch(url.c_str(), false, nullptr, -1);
    return body != nullptr ? std::string(body) : std::string();
}

void CHalvexnetClient::ShowHalvexnetResult() {
    ApplyReply(SendHalvexnetUpdate());
}

void CHalvexnetClient::ApplyReply(const std::string& reply) {
    m_view.SetUpdateAvailable(false);
    const ReplyEntry* entry = FindReply(reply);
    if (entry == nullptr)
        return;
    const std::string text = LoadLangString(entry->stringId);
    m_view.SetHalvexnetStatus(text);
    m_view.PopupHalvexnet(text, kPopupShowMs, kPopupStayMs, kPopupHideMs);
    if (entry->accepted) {
        m_strSentIp = m_strLocalIp;
        m_strSentPort = m_strApachePort;
        m_strSentUserId = m_strDdnsUserId;
    }
}

bool CHalvexnetClient::ReadAccount() {
    const std::string ini = IniPath(m_strInstallDir);
    m_strDdnsUserId = ReadProfileString("DDNS", "DDNS_USERID", "", ini, kDdnsBuffer);
    m_strDdnsUserPass = ReadProfileString("DDNS", "DDNS_USERPS", "", ini, kDdnsBuffer);
    m_strDdnsTitle = ReadProfileString("DDNS", "DDNS_TITLE", "", ini, kDdnsBuffer);
    return !m_strDdnsUserId.empty() && !m_strDdnsUserPass.empty();
}

std::function<CHalvexnetClient::Exchange(CHttpClient&)> CHalvexnetClient::MakeExchange() const {
    // A copy of the client that shows nothing: it only builds the request from the fields
    // as they are now.
    struct Copy {
        ServiceAddresses addresses;
        TextSource localIp;
        TextSource apachePort;
        std::string userId, userPass, title, sentUserId, sentIp, sentPort;
    };
    Copy copy{m_addresses,    m_localIp,       m_apachePort, m_strDdnsUserId, m_strDdnsUserPass,
              m_strDdnsTitle, m_strSentUserId, m_strSentIp,  m_strSentPort};
    return [copy = std::move(copy)](CHttpClient& http) {
        Exchange exchange;
        exchange.localIp = copy.localIp ? copy.localIp() : std::string("0");
        exchange.apachePort = copy.apachePort ? copy.apachePort() : std::string();
        if (copy.sentUserId == copy.userId && copy.sentPort == exchange.apachePort &&
            copy.sentIp == exchange.localIp) {
            exchange.reply = "IP_IP";
            return exchange;
        }
        std::string url = copy.addresses.HalvexnetUpdateUrl();
        url += "?act=update";
        url += "&userid=" + PercentEncode(copy.userId);
        url += "&userps=" + PercentEncode(copy.userPass);
        url += "&port=" + PercentEncode(exchange.apachePort);
        url += "&title=" + PercentEncode(copy.title);
        const char* body = http.Fetch(url.c_str(), false, nullptr, -1);
        exchange.reply = body != nullptr ? std::string(body) : std::string();
        return exchange;
    };
}

void CHalvexnetClient::ApplyExchange(const Exchange& exchange) {
    m_strLocalIp = exchange.localIp;
    m_strApachePort = exchange.apachePort;
    ApplyReply(exchange.reply);
}

void CHalvexnetClient::ShowServiceName() {
    m_view.SetHalvexnetStatus(LoadLangString(kServiceNameId));
}

} // namespace hvx
