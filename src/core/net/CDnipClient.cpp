#include "core/net/CDnipClient.h"

#include "core/config/InstallLayout.h"
#include "core/config/ProfileStore.h"
#include "core/lang/LoadLangString.h"
#include "core/net/UrlEncode.h"

#include <algorithm>
#include <utility>

namespace hvx {

namespace {

struct Phrase {
    std::string_view text;
    unsigned stringId;
};

constexpr Phrase kPhrases[] = {
    {"Update was completed successfully", 133},
    {"Your ip already", 134},
    {"Password does not match", 142},
};

constexpr std::size_t kDdnsBuffer = 255;

} // namespace

CDnipClient::CDnipClient(CHttpClient& http, ServiceAddresses addresses, std::string installDir,
                         DnipView& view)
    : m_http(http), m_addresses(std::move(addresses)), m_strInstallDir(std::move(installDir)),
      m_view(view) {}

std::vector<unsigned> CDnipClient::MatchedStringIds(std::string_view reply) {
    std::string joined(reply);
    joined.erase(std::remove(joined.begin(), joined.end(), '\n'), joined.end());
    std::vector<unsigned> ids;
    for (const auto& phrase : kPhrases) {
        if (joined.find(phrase.text) != std::string::npos)
            ids.push_back(phrase.stringId);
    }
    return ids;
}

std::string CDnipClient::BuildRequestUrl() const {
    std::string url = m_addresses.DnipUpdateUrl();
    url += "?step=2";
    url += "&id=" + PercentEncode(m_strDnipUserId);
    url += "&password=" + PercentEncode(m_strDnipUserPass);
    url += "&address=AUTO";
    return url;
}

std::string CDnipClient::SendDnipUpdate() {
    const std::string url = BuildRequestUrl();
    const char* body = m_http.Fetch(url.c_str(), false, nullptr, -1);
    return body != nullptr ? std::string(body) : std::string();
}

void CDnipClient::UpdateDnip() {
    m_view.SetUpdateAvailable(false);
    const std::string ini = IniPath(m_strInstallDir);
    m_strDnipUserId = ReadProfileString("DDNS", "DNIP_USERID", "", ini, kDdnsBuffer);
    m_strDnipUserPass = ReadProfileString("DDNS", "DNIP_USERPS", "", ini, kDdnsBuffer);
    if (m_strDnipUserId.empty() || m_strDnipUserPass.empty())
        return;
    const std::string reply = SendDnipUpdate();
    for (const unsigned id : MatchedStringIds(reply)) {
        const std::string text = LoadLangString(id);
        m_view.SetDnipStatus(text);
        m_view.PopupDnip(text, kPopupShowMs, kPopupStayMs, kPopupHideMs);
    }
}

bool CDnipClient::ReadAccount() {
    m_view.SetUpdateAvailable(false);
    const std::string ini = IniPath(m_strInstallDir);
    m_strDnipUserId = ReadProfileString("DDNS", "DNIP_USERID", "", ini, kDdnsBuffer);
    m_strDnipUserPass = ReadProfileString("DDNS", "DNIP_USERPS", "", ini, kDdnsBuffer);
    return !m_strDnipUserId.empty() && !m_strDnipUserPass.empty();
}

std::function<std::string(CHttpClient&)> CDnipClient::MakeExchange() const {
    return [url = BuildRequestUrl()](CHttpClient& http) {
        const char* body = http.Fetch(url.c_str(), false, nullptr, -1);
        return body != nullptr ? std::string(body) : std::string();
    };
}

void CDnipClient::ApplyReply(const std::string& reply) {
    for (const unsigned id : MatchedStringIds(reply)) {
        const std::string text = LoadLangString(id);
        m_view.SetDnipStatus(text);
        m_view.PopupDnip(text, kPopupShowMs, kPopupStayMs, kPopupHideMs);
    }
}

void CDnipClient::ShowServiceName() {
    m_view.SetDnipStatus(LoadLangString(kServiceNameId));
}

} // namespace hvx
