/*
 * Runs the two DDNS clients against the local fake HTTP server. The fixture writes a Halvex5.ini
 * whose service URLs point at that server. Each test scripts the replies for a path, runs a client
 * and then checks two things: the requests the server logged, and what the recording view was
 * given (status text, popups, the update flag). The Halvexnet client posts the account, port and
 * title to /act_dnip5.html and sends again only when the port or local address has changed. The
 * Dnip client calls /update.cgi and reacts to phrases in the returned page.
 */
#include "FakeServer.h"
#include "RecordingViews.h"
#include "core/config/ProfileStore.h"
#include "core/lang/LoadLangString.h"
#include "core/net/CDnipClient.h"
#include "core/net/CHalvexnetClient.h"
#include "platform/posix/CurlHttpTransport.h"

#include <gtest/gtest.h>

namespace hvx {
namespace {

// A temporary install directory whose Halvex5.ini points the services at the local server.
class DdnsServerTest : public ::testing::Test {
protected:
    // Ready() is false when the server never wrote its port file, and every later URL would then
    // be useless. HALVEXNET_URL is the bare base, while DNIP_URL has a trailing slash. Language
    // strings are looked up in the same temporary directory.
    void SetUp() override {
        ASSERT_TRUE(server.Ready());
        ini = dir.Path() + "Halvex5.ini";
        ASSERT_TRUE(WriteProfileString("Halvex", "HALVEXNET_URL", server.Base(), ini));
        ASSERT_TRUE(WriteProfileString("Halvex", "DNIP_URL", server.Base() + "/", ini));
        SetLangInstallDir(dir.Path());
    }
    // Writes the DDNS keys that the Halvexnet client reads. The Dnip client uses its own pair,
    // written by SetDnipAccount.
    void SetAccount(const char* id, const char* pass, const char* title) {
        ASSERT_TRUE(WriteProfileString("DDNS", "DDNS_USERID", id, ini));
        ASSERT_TRUE(WriteProfileString("DDNS", "DDNS_USERPS", pass, ini));
        ASSERT_TRUE(WriteProfileString("DDNS", "DDNS_TITLE", title, ini));
    }
    void SetDnipAccount(const char* id, const char* pass) {
        ASSERT_TRUE(WriteProfileString("DDNS", "DNIP_USERID", id, ini));
        ASSERT_TRUE(WriteProfileString("DDNS", "DNIP_USERPS", pass, ini));
    }
    // The lambdas capture `this`, so each update reads the current localIp and port; tests change
    // these fields between updates to force a new request. ServiceAddresses::Load reads the ini at
    // the moment of this call, so URL edits must come before it.
    CHalvexnetClient MakeHalvexnet() {
        return CHalvexnetClient(
            http, ServiceAddresses::Load(dir.Path()), dir.Path(), view, [this] { return localIp; },
            [this] { return port; });
    }
    // Matches the server's log line layout exactly, including the space after the colon.
    std::vector<std::string> HalvexnetRequests() const {
        return server.RequestsWith("\"path\": \"/act_dnip5.html\"");
    }

    // Members are built in declaration order, so the server is started before SetUp runs. The
    // transport also exists before `http` takes it.
    test::FakeServer server;
    test::TempDir dir;
    std::string ini;
    CurlHttpTransport transport;
    CHttpClient http{transport};
    test::RecordingMonitorView view;
    // Fixed values reported to the client through the lambdas in MakeHalvexnet.
    std::string localIp = "192.168.0.10";
    std::string port = "8080";
};

// Reserved characters are percent-encoded: "&" becomes %26, a space becomes %20, and each UTF-8
// byte of the Korean title is escaped on its own.
TEST_F(DdnsServerTest, HalvexnetSendsSixPiecesInOrderEncoded) {
    SetAccount("kim", "p&ss word", "내 사이트 & more");
    // The leading space is kept as it is and sent as %20, giving "%208080".
    port = " 8080"; // exactly as found after "Port"
    server.SetScript(R"({"/act_dnip5.html": ["UPDATE_COMPLETE"]})");
    auto client = MakeHalvexnet();
    client.UpdateHalvexnet();
    const auto requests = HalvexnetRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].find("\"query\": \"act=update&userid=kim&userps=p%26ss%20word"
                               "&port=%208080&title=%EB%82%B4%20%EC%82%AC%EC%9D%B4%ED%8A%B8"
                               "%20%26%20more\""),
              std::string::npos)
        << requests[0];
    // The logged request carries the client's identification string.
    EXPECT_NE(requests[0].find("Halvex 5 Agent"), std::string::npos);
    EXPECT_EQ(view.halvexnetStatus, "HALVEXNET 업데이트 완료");
    ASSERT_EQ(view.halvexnetPopups.size(), 1u);
    EXPECT_EQ(view.halvexnetPopups[0].text, "HALVEXNET 업데이트 완료");
    // Popup timing: 500 ms to appear, 3000 ms shown, 500 ms to disappear.
    EXPECT_EQ(view.halvexnetPopups[0].showMs, 500u);
    EXPECT_EQ(view.halvexnetPopups[0].stayMs, 3000u);
    EXPECT_EQ(view.halvexnetPopups[0].hideMs, 500u);
}

// Each reply is compared as a whole token. A trailing newline or an HTML page matches nothing, so
// nothing is shown. Only the two success tokens make the client remember the user id.
TEST_F(DdnsServerTest, HalvexnetEachReplyToken) {
    struct Case {
        const char* reply;
        const char* shown; // nullptr: nothing shown
        bool remembered;
    };
    const Case cases[] = {
        {"AUTH_FAIL", "HALVEXNET 인증실패", false},
        {"UPDATE_COMPLETE", "HALVEXNET 업데이트 완료", true},
        {"IP_IP", "HALVEXNET 정보일치", true},
        {"INTERNET_ERROR", "에러 : 인터넷 에러 입니다.", false},
        {"INTERNET", "ERROR : 인터넷이 연결중이지 않습니다.", false},
        {"SERVER_ERROR", "에러 : 업데이트 서버 에러", false},
        {"UPDATE_COMPLETE\n", nullptr, false},
        {"<html>busy</html>", nullptr, false},
    };
    SetAccount("kim", "secret", "site");
    for (const auto& c : cases) {
        // The reply goes into the JSON list verbatim, so the newline case is written as the escape
        // \n. For example, AUTH_FAIL gives {"/act_dnip5.html": ["AUTH_FAIL"]}.
        server.SetScript(
            std::string(R"({"/act_dnip5.html": [)") + "\"" +
            (std::string(c.reply) == "UPDATE_COMPLETE\n" ? "UPDATE_COMPLETE\\n" : c.reply) +
            "\"]}");
        // A fresh view per case, so the untouched "(unset)" status and an empty popup list can be
        // detected.
        view = test::RecordingMonitorView();
        view.updateAvailable = true;
        auto client = MakeHalvexnet();
        client.UpdateHalvexnet();
        // Whatever the reply, an answered request clears the update flag.
        EXPECT_FALSE(view.updateAvailable) << c.reply;
        if (c.shown != nullptr) {
            EXPECT_EQ(view.halvexnetStatus, c.shown) << c.reply;
            ASSERT_EQ(view.halvexnetPopups.size(), 1u) << c.reply;
            EXPECT_EQ(view.halvexnetPopups[0].text, c.shown);
        } else {
            // "(unset)" is the recording view's initial status: the client never set one.
            EXPECT_EQ(view.halvexnetStatus, "(unset)") << c.reply;
            EXPECT_TRUE(view.halvexnetPopups.empty()) << c.reply;
        }
        // Each case builds a new client, so a remembered id cannot carry over from an earlier
        // case.
        EXPECT_EQ(client.SentUserId(), c.remembered ? "kim" : "") << c.reply;
    }
}

// The first update is accepted and the second, unchanged one sends nothing. The second still
// produces a status and a popup, so there are two popups. The scripted AUTH_FAIL is kept for the
// request at the port change.
TEST_F(DdnsServerTest, HalvexnetSecondUpdateWithoutChangeSendsNothing) {
    SetAccount("kim", "secret", "site");
    server.SetScript(R"({"/act_dnip5.html": ["UPDATE_COMPLETE", "AUTH_FAIL"]})");
    auto client = MakeHalvexnet();
    client.UpdateHalvexnet();
    client.UpdateHalvexnet();
    EXPECT_EQ(HalvexnetRequests().size(), 1u);
    EXPECT_EQ(view.halvexnetStatus, "HALVEXNET 정보일치");
    ASSERT_EQ(view.halvexnetPopups.size(), 2u);

    // The Port line changed: a new request with the new port.
    port = "9090";
    // The port differs from the accepted 8080, so a request is sent and receives AUTH_FAIL.
    client.UpdateHalvexnet();
    const auto requests = HalvexnetRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NE(requests[1].find("&port=9090&"), std::string::npos) << requests[1];
    EXPECT_EQ(view.halvexnetStatus, "HALVEXNET 인증실패");
    // Refused: the accepted values stay those of the first update.
    EXPECT_EQ(client.SentPort(), "8080");

    // A new local address sends again too.
    localIp = "10.0.0.5";
    port = "8080";
    client.UpdateHalvexnet();
    EXPECT_EQ(HalvexnetRequests().size(), 3u);
}

// An empty id or an empty password each skip the request. The server log keeps growing across both
// iterations, so empty() covers both.
TEST_F(DdnsServerTest, HalvexnetEmptyAccountIsSkipped) {
    server.SetScript(R"({"/act_dnip5.html": ["UPDATE_COMPLETE"]})");
    for (auto [id, pass] : {std::pair{"", "secret"}, std::pair{"kim", ""}}) {
        SetAccount(id, pass, "site");
        view.updateAvailable = true;
        auto client = MakeHalvexnet();
        client.UpdateHalvexnet();
        EXPECT_TRUE(HalvexnetRequests().empty());
        EXPECT_EQ(view.halvexnetStatus, "(unset)");
        EXPECT_TRUE(view.updateAvailable); // untouched without an account
    }
}

// The URL is rewritten after SetUp but before MakeHalvexnet loads the addresses, so the client
// sees the dead port. The failed connection leaves the service name from ShowServiceName in place
// and shows no popup.
TEST_F(DdnsServerTest, HalvexnetUnreachableServerShowsNothing) {
    SetAccount("kim", "secret", "site");
    ASSERT_TRUE(WriteProfileString("Halvex", "HALVEXNET_URL",
                                   "http://127.0.0.1:" + std::to_string(test::DeadPort()), ini));
    auto client = MakeHalvexnet();
    client.ShowServiceName();
    client.UpdateHalvexnet();
    EXPECT_EQ(view.halvexnetStatus, "HALVEXNET DDNS 서비스");
    EXPECT_TRUE(view.halvexnetPopups.empty());
}

TEST_F(DdnsServerTest, DnipRequestAndEachPhrase) {
    SetDnipAccount("lee", "pa ss&1");
    struct Case {
        const char* page; // JSON-escaped
        std::vector<std::string> shown;
    };
    // Phrases are matched by case ("your ip already" fails) and across a plain newline, but not
    // across "\r\n". A page with two phrases gives two popups in order.
    const Case cases[] = {
        {"<p>Update was completed successfully</p>", {"DNIPNET 업데이트 완료"}},
        {"Your ip already set", {"DNIPNET 정보일치"}},
        {"Password does not match", {"DNIPNET 인증실패"}},
        {"<p>Update was \\ncompleted successfully</p>", {"DNIPNET 업데이트 완료"}},
        {"Update was \\r\\ncompleted successfully", {}},
        {"your ip already", {}},
        {"Your ip already / Password does not match", {"DNIPNET 정보일치", "DNIPNET 인증실패"}},
    };
    // Each case sends exactly one request, whatever the page says.
    int expectedRequests = 0;
    for (const auto& c : cases) {
        // The page is spliced raw into the JSON, so the cases carry their escapes already.
        server.SetScript(std::string(R"({"/update.cgi": [")") + c.page + "\"]}");
        view = test::RecordingMonitorView();
        view.updateAvailable = true;
        CDnipClient client(http, ServiceAddresses::Load(dir.Path()), dir.Path(), view);
        client.UpdateDnip();
        ++expectedRequests;
        EXPECT_FALSE(view.updateAvailable);
        std::vector<std::string> popups;
        for (const auto& p : view.dnipPopups) {
            popups.push_back(p.text);
            EXPECT_EQ(p.stayMs, 3000u);
        }
        EXPECT_EQ(popups, c.shown) << c.page;
        // The status is the last popup's text, or stays unset when nothing matched.
        EXPECT_EQ(view.dnipStatus, c.shown.empty() ? "(unset)" : c.shown.back()) << c.page;
    }
    const auto requests = server.RequestsWith("\"path\": \"/update.cgi\"");
    ASSERT_EQ(requests.size(), static_cast<std::size_t>(expectedRequests));
    // In the first request, "pa ss&1" is encoded as pa%20ss%261; step=2 and address=AUTO are fixed
    // parts of the query.
    EXPECT_NE(requests[0].find("\"query\": \"step=2&id=lee&password=pa%20ss%261&address=AUTO\""),
              std::string::npos)
        << requests[0];
}

// An empty password sends no request but still clears the update flag, whereas Halvexnet leaves
// the flag untouched without an account.
TEST_F(DdnsServerTest, DnipEmptyAccountSendsNothingButClearsTheUpdateFlag) {
    server.SetScript(R"({"/update.cgi": ["Your ip already"]})");
    SetDnipAccount("lee", "");
    view.updateAvailable = true;
    CDnipClient client(http, ServiceAddresses::Load(dir.Path()), dir.Path(), view);
    client.ShowServiceName();
    client.UpdateDnip();
    EXPECT_FALSE(view.updateAvailable);
    // This matches any line mentioning the path, which is wider than the path filter used above.
    EXPECT_TRUE(server.RequestsWith("/update.cgi").empty());
    EXPECT_EQ(view.dnipStatus, "DNIPNET DDNS 서비스");
}

} // namespace
} // namespace hvx
