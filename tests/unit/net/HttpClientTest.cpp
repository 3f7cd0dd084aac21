/*
 * Tests CHttpClient over a ScriptedTransport: each case queues answers, calls Fetch, then checks
 * the returned text, LastError and the requests the transport recorded. Fetch returns a pointer to
 * text the client keeps, joined from the delivered chunks up to the first zero byte. It returns
 * nullptr when there is no URL or the transport did not open, and a failed fetch leaves the
 * pointer from an earlier success unchanged.
 */
#include "ScriptedTransport.h"
#include "core/net/CHttpClient.h"

#include <gtest/gtest.h>

#include <string>

namespace hvx {
namespace {

using test::ScriptedTransport;

TEST(CHttpClientTest, JoinsChunksAndCutsAtTheFirstZeroByte) {
    struct Case {
        std::vector<std::string> chunks;
        std::string expected;
    };
    // Two of these plus "tail" give a 16386-byte body, so joining is checked far beyond the size
    // of any single chunk.
    const std::string big(8191, 'a');
    const Case cases[] = {
        {{"hello"}, "hello"},
        {{big, big, "tail"}, big + big + "tail"},
        {{std::string("ab\0cd", 5)}, "ab"},
        // Nothing after the zero byte survives, later chunks included.
        {{std::string("ab\0cd", 5), "ef"}, "ab"},
        {{"ab", std::string("\0", 1), "cd"}, "ab"},
        {{}, ""},
    };
    for (const auto& c : cases) {
        ScriptedTransport transport;
        // Each case opens with error 0 and hands over its chunks in order; an empty chunk list
        // still counts as opened, so Fetch returns an empty string rather than nullptr.
        transport.Push({true, 0, c.chunks});
        CHttpClient client(transport);
        const char* body = client.Fetch("http://h/x");
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(std::string(body), c.expected);
    }
}

TEST(CHttpClientTest, GetSendsTheAgentAndNoBody) {
    ScriptedTransport transport;
    transport.PushBody("ok");
    CHttpClient client(transport);
    // The third argument is the post data; on a GET it is passed but ignored, so no body goes out.
    ASSERT_NE(client.Fetch("http://h/x", false, "ignored", -1), nullptr);
    ASSERT_EQ(transport.requests.size(), 1u);
    EXPECT_EQ(transport.requests[0].userAgent, "Halvex 5 Agent");
    EXPECT_FALSE(transport.requests[0].post);
    EXPECT_TRUE(transport.requests[0].body.empty());
    EXPECT_FALSE(transport.requests[0].failOnHttpError);
}

TEST(CHttpClientTest, PostSendsTheDataWithItsLength) {
    ScriptedTransport transport;
    transport.PushBody("a");
    transport.PushBody("b");
    CHttpClient client(transport);
    // A length of -1 sends the whole data; the next call's length of 3 sends only its first three
    // bytes, "a=1".
    ASSERT_NE(client.Fetch("http://h/x", true, "a=1&b=2", -1), nullptr);
    ASSERT_NE(client.Fetch("https://h:8443/x", true, "a=1&b=2", 3), nullptr);
    EXPECT_TRUE(transport.requests[0].post);
    EXPECT_EQ(transport.requests[0].body, "a=1&b=2");
    EXPECT_EQ(transport.requests[0].contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(transport.requests[1].body, "a=1");
    // The URL goes to the transport as given: its scheme, not its port, decides on TLS.
    EXPECT_EQ(transport.requests[1].url, "https://h:8443/x");
}

TEST(CHttpClientTest, FailedRequestKeepsThePreviousResponse) {
    ScriptedTransport transport;
    transport.PushBody("first");
    // PushFailure answers with opened false, so the second Fetch returns nullptr and LastError
    // carries the queued code 6 unchanged.
    transport.PushFailure(6);
    CHttpClient client(transport);
    const char* first = client.Fetch("http://h/1");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(client.Fetch("http://unknown/2"), nullptr);
    EXPECT_EQ(client.LastError(), 6u);
    // Still owned by the client and unchanged.
    EXPECT_STREQ(first, "first");
}

TEST(CHttpClientTest, NoUrlSetsAllOnesError) {
    ScriptedTransport transport;
    CHttpClient client(transport);
    // A null URL fails before the transport is called, with the all-ones error and no recorded
    // request.
    EXPECT_EQ(client.Fetch(nullptr), nullptr);
    EXPECT_EQ(client.LastError(), 0xFFFFFFFFu);
    EXPECT_TRUE(transport.requests.empty());
}

TEST(CHttpClientTest, ReadFailingPartWayReturnsWhatArrived) {
    ScriptedTransport transport;
    // Opened, but with error 18 and one chunk: the part already read is still returned, so a
    // non-null result does not by itself mean LastError is 0.
    transport.Push({true, 18, {"part"}});
    CHttpClient client(transport);
    const char* body = client.Fetch("http://h/x");
    ASSERT_NE(body, nullptr);
    EXPECT_STREQ(body, "part");
    EXPECT_EQ(client.LastError(), 18u);
}

} // namespace
} // namespace hvx
