#pragma once

#include "core/net/CHttpClient.h"
#include "core/net/HalvexnetView.h"
#include "core/net/ServiceAddresses.h"

#include <functional>
#include <string>
#include <string_view>

namespace hvx {

// The HALVEXNET dynamic-DNS client: reports account, web-server port and site title to the
// maker's service and shows the reply token.
class CHalvexnetClient {
public:
    using TextSource = std::function<std::string()>;

    static constexpr unsigned kPopupShowMs = 500;
    static constexpr unsigned kPopupStayMs = 3000;
    static constexpr unsigned kPopupHideMs = 500;
    static constexpr unsigned kServiceNameId = 143; // "HALVEXNET DDNS 서비스"

    // `localIp` gives the dotted local address ("0" when unknown), `apachePort` the Port value
    // of httpd.conf exactly as found.
    CHalvexnetClient(CHttpClient& http, ServiceAddresses addresses, std::string installDir,
                     HalvexnetView& view, TextSource localIp, TextSource apachePort);

    // Command 8 and timers 10 and 30: reads the account and, when it is complete, shows the
    // result of an update.
    void UpdateHalvexnet();
    // Sends the update (or answers "IP_IP" itself when nothing changed since the last accepted
    // one) and returns the reply body; empty when the request failed.
    std::string SendHalvexnetUpdate();
    // Sends and shows the reply.
    void ShowHalvexnetResult();
    // Status line text before the first update (string 143).
    void ShowServiceName();

    // The request URL for the current fields, values percent-encoded.
    std::string BuildRequestUrl() const;

    // String id shown for a reply token (whole text, case-sensitive), 0 for none.
    static unsigned ReplyStringId(std::string_view reply);
    // Whether the reply counts as accepted ("UPDATE_COMPLETE", "IP_IP").
    static bool IsAcceptedReply(std::string_view reply);

    // The update in three steps, for callers that send off the user-interface thread:
    // ReadAccount on that thread (false: the account is incomplete, nothing to send), then
    // the exchange MakeExchange returns on any thread (it touches only its own copies and
    // `http`), then ApplyExchange with its outcome on the user-interface thread again.
    struct Exchange {
        std::string reply;
        std::string localIp;
        std::string apachePort;
    };
    bool ReadAccount();
    std::function<Exchange(CHttpClient& http)> MakeExchange() const;
    void ApplyExchange(const Exchange& exchange);

    const std::string& SentUserId() const { return m_strSentUserId; }
    const std::string& SentIp() const { return m_strSentIp; }
    const std::string& SentPort() const { return m_strSentPort; }

private:
    // Shows what the service answered and remembers what it accepted.
    void ApplyReply(const std::string& reply);

    CHttpClient& m_http;
    ServiceAddresses m_addresses;
    std::string m_strInstallDir;
    HalvexnetView& m_view;
    TextSource m_localIp;
    TextSource m_apachePort;

    std::string m_strDdnsUserId;
    std::string m_strDdnsUserPass;
    std::string m_strDdnsTitle;
    std::string m_strLocalIp;
    std::string m_strApachePort;
    std::string m_strSentUserId;
    std::string m_strSentIp;
    std::string m_strSentPort;
};

} // namespace hvx
