/*
 * Runs CHttpClient over the real libcurl transport against a local fake server and checks what
 * Fetch hands back in each case: long bodies and bodies with no length, text cut at a zero byte,
 * error pages returned as bodies, empty replies, redirects and a POST. It also checks failures and
 * time-outs, and what LastError records for them. The fixture declares the transport before the
 * client, so the transport is built first and the client can be built from it.
 */
#include "FakeServer.h"
#include "core/net/CHttpClient.h"
#include "platform/posix/CurlHttpTransport.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <chrono>

namespace hvx {
namespace {

class HttpClientServerTest : public ::testing::Test {
protected:
    // An ASSERT in SetUp stops each test at once if the fake server never came up, instead of
    // letting it fail later on a refused connection.
    void SetUp() override { ASSERT_TRUE(server.Ready()); }
    test::FakeServer server;
    CurlHttpTransport transport;
    CHttpClient client{transport};
};

TEST_F(HttpClientServerTest, LongBodyComesBackWholeWithTheAgent) {
    const char* body = client.Fetch(server.Url("/__bytes?n=100000").c_str());
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(std::string(body), std::string(100000, 'x'));
    // The server keeps a record of every request, and RequestsWith picks them by substring;
    // finding exactly one record shows a single GET went out and that it carried the agent name.
    const auto requests = server.RequestsWith("\"path\": \"/__bytes\"");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].find("\"agent\": \"Halvex 5 Agent\""), std::string::npos);
    EXPECT_NE(requests[0].find("\"method\": \"GET\""), std::string::npos);
}

TEST_F(HttpClientServerTest, BodyWithoutLengthIsReadToTheEnd) {
    const char* body = client.Fetch(server.Url("/__nolength?n=20000").c_str());
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(std::string(body), std::string(20000, 'y'));
}

// Fetch returns a C string, so anything after a zero byte in the reply is invisible to the
// comparison.
TEST_F(HttpClientServerTest, ZeroByteEndsTheText) {
    const char* body = client.Fetch(server.Url("/__nul").c_str());
    ASSERT_NE(body, nullptr);
    EXPECT_STREQ(body, "before");
}

TEST_F(HttpClientServerTest, ErrorStatusComesBackAsBody) {
    const char* body = client.Fetch(server.Url("/missing.ini").c_str());
    ASSERT_NE(body, nullptr);
    EXPECT_STREQ(body, "<html><body>404 Not Found</body></html>");
    const char* other = client.Fetch(server.Url("/__status/500?body=broken").c_str());
    ASSERT_NE(other, nullptr);
    EXPECT_STREQ(other, "broken");
}

TEST_F(HttpClientServerTest, EmptyBodyIsAnEmptyText) {
    server.Serve("empty.txt", "");
    const char* body = client.Fetch(server.Url("/empty.txt").c_str());
    ASSERT_NE(body, nullptr);
    EXPECT_STREQ(body, "");
}

// A failed Fetch returns null and sets LastError to the libcurl code. The pointer from the earlier
// good fetch still reads "first", both after a refused port and after an unknown host.
TEST_F(HttpClientServerTest, UnreachablePortFailsAndKeepsThePreviousResponse) {
    server.Serve("a.txt", "first");
    const char* first = client.Fetch(server.Url("/a.txt").c_str());
    ASSERT_NE(first, nullptr);
    const std::string dead = "http://127.0.0.1:" + std::to_string(test::DeadPort()) + "/x";
    EXPECT_EQ(client.Fetch(dead.c_str()), nullptr);
    EXPECT_EQ(client.LastError(), static_cast<std::uint32_t>(CURLE_COULDNT_CONNECT));
    EXPECT_STREQ(first, "first");
    EXPECT_EQ(client.Fetch("http://no-such-host.invalid/x"), nullptr);
    EXPECT_STREQ(first, "first");
}

TEST_F(HttpClientServerTest, TwoCallsInARowEachGiveTheirBody) {
    server.Serve("one.txt", "one");
    server.Serve("two.txt", "two");
    // The first body is copied into a std::string before the second Fetch, so the check on it does
    // not depend on the first returned pointer after a later call.
    const std::string a = client.Fetch(server.Url("/one.txt").c_str());
    const char* b = client.Fetch(server.Url("/two.txt").c_str());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a, "one");
    EXPECT_STREQ(b, "two");
    // Each fetch goes to the server: nothing is served from a cache.
    const char* again = client.Fetch(server.Url("/one.txt").c_str());
    ASSERT_NE(again, nullptr);
    EXPECT_STREQ(again, "one");
    EXPECT_EQ(server.RequestsWith("\"path\": \"/one.txt\"").size(), 2u);
}

TEST_F(HttpClientServerTest, RedirectIsFollowed) {
    server.Serve("target.txt", "arrived");
    const char* body = client.Fetch(server.Url("/__redirect?to=/target.txt").c_str());
    ASSERT_NE(body, nullptr);
    EXPECT_STREQ(body, "arrived");
}

TEST_F(HttpClientServerTest, PostOnAnyPortOfAPlainUrlIsPlainHttp) {
    // The extra arguments make this a POST with the given form body; the server answers with that
    // body after "POSTED:".
    const char* body = client.Fetch(server.Url("/form").c_str(), true, "a=1&b=two", -1);
    ASSERT_NE(body, nullptr);
    EXPECT_STREQ(body, "POSTED:a=1&b=two");
    const auto posts = server.RequestsWith("\"method\": \"POST\"");
    ASSERT_EQ(posts.size(), 1u);
}

TEST_F(HttpClientServerTest, StalledServerIsCutOffByTheTimeout) {
    server.Serve("slow.bin", std::string(100000, 's'));
    // The transport is built with 1000 and 1000 in place of its defaults, so a slowly served file
    // is cut off well within the 5 s bound checked below.
    CurlHttpTransport quick(1000, 1000);
    CHttpClient impatient(quick);
    const auto start = std::chrono::steady_clock::now();
    const char* body = impatient.Fetch(server.Url("/__slow/slow.bin?rate=100").c_str());
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(5));
    // What arrived before the time-out is kept, and the time-out is on record.
    ASSERT_NE(body, nullptr);
    EXPECT_LT(std::string(body).size(), 100000u);
    EXPECT_EQ(impatient.LastError(), static_cast<std::uint32_t>(CURLE_OPERATION_TIMEDOUT));
}

} // namespace
} // namespace hvx
