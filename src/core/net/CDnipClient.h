#pragma once

#include "core/net/CHttpClient.h"
#include "core/net/DnipView.h"
#include "core/net/ServiceAddresses.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace hvx {

// The DNIP dynamic-DNS client: sends the DNIP account with the address AUTO and looks for
// the provider's three phrases in its reply page. Nothing is remembered between updates.
class CDnipClient {
public:
    static constexpr unsigned kPopupShowMs = 500;
    static constexpr unsigned kPopupStayMs = 3000;
    static constexpr unsigned kPopupHideMs = 500;
    static constexpr unsigned kServiceNameId = 147; // "DNIPNET DDNS 서비스"

    CDnipClient(CHttpClient& http, ServiceAddresses addresses, std::string installDir,
                DnipView& view);

    // Command 9 and timers 10 and 30.
    void UpdateDnip();
    // Builds and sends the request; the reply text, empty when the request failed.
    std::string SendDnipUpdate();
    // Status line text before the first update (string 147).
    void ShowServiceName();

    // The update in three steps, for callers that send off the user-interface thread:
    // ReadAccount on that thread (clears the update-available state; false: the account
    // is incomplete, nothing to send), then the request MakeExchange returns on any thread
    // (it touches only its own copy of the URL and `http`), then ApplyReply with the reply
    // on the user-interface thread again.
    bool ReadAccount();
    std::function<std::string(CHttpClient& http)> MakeExchange() const;
    void ApplyReply(const std::string& reply);

    // The request URL for the current account, values percent-encoded.
    std::string BuildRequestUrl() const;

    // String ids of the phrases found in a reply, in table order, after every line feed has
    // been removed from it (case-sensitive plain substrings).
    static std::vector<unsigned> MatchedStringIds(std::string_view reply);

private:
    CHttpClient& m_http;
    ServiceAddresses m_addresses;
    std::string m_strInstallDir;
    DnipView& m_view;
    std::string m_strDnipUserId;
    std::string m_strDnipUserPass;
};

} // namespace hvx
