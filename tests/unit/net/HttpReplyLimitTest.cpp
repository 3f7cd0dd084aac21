// The monitor's HTTP client takes no reply beyond its limit: reading stops there, the request
// fails with a readable reason and the previous response stays valid.
#include "core/net/CHttpClient.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace hvx {
namespace {

// Delivers one scripted body in chunks of `chunk` bytes, `total` bytes in all (or until the
// sink stops it), and may report that the announced length was already too large.
class SizedTransport : public HttpTransport {
public:
    std::size_t total = 0;
    std::size_t chunk = 64 * 1024;
    char fill = 'a';
    bool announceTooLarge = false;
    std::size_t delivered = 0;
    std::vector<HttpRequest> requests;

    HttpOutcome Perform(const HttpRequest& request, const DataSink& sink) override {
        requests.push_back(request);
        HttpOutcome outcome;
        outcome.opened = true;
        outcome.status = 200;
        if (announceTooLarge) {
            outcome.error = 63;
            outcome.errorText = "Maximum file size exceeded";
            outcome.tooLarge = true;
            return outcome;
        }
        delivered = 0;
        const std::string piece(chunk, fill);
        while (delivered < total) {
            const std::size_t n = std::min(chunk, total - delivered);
            delivered += n;
            if (!sink(std::string_view(piece).substr(0, n)))
                break;
        }
        return outcome;
    }
};

TEST(HttpReplyLimit, AReplyOfExactlyTheLimitIsTaken) {
    SizedTransport transport;
    transport.total = CHttpClient::kMaxReplyBytes;
    CHttpClient http(transport);
    const char* body = http.Fetch("http://x/");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(std::strlen(body), CHttpClient::kMaxReplyBytes);
    ASSERT_EQ(transport.requests.size(), 1u);
    EXPECT_EQ(transport.requests[0].maxBodyBytes, CHttpClient::kMaxReplyBytes);
}

TEST(HttpReplyLimit, ALongerOrEndlessReplyFailsAndKeepsThePreviousResponse) {
    struct Case {
        const char* what;
        std::size_t total;
        char fill;
        bool announce;
    };
    const Case cases[] = {
        {"one byte over", CHttpClient::kMaxReplyBytes + 1, 'b', false},
        {"a body that does not end", std::size_t(1) << 40, 'b', false},
        // Bytes after a zero byte are dropped from the text but still count.
        {"zero bytes without end", std::size_t(1) << 40, '\0', false},
        {"a length announced above the limit", 0, 'b', true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SizedTransport transport;
        CHttpClient http(transport);
        transport.total = 5;
        const char* previous = http.Fetch("http://x/first");
        ASSERT_NE(previous, nullptr);
        ASSERT_STREQ(previous, "aaaaa");

        transport.total = c.total;
        transport.fill = c.fill;
        transport.announceTooLarge = c.announce;
        EXPECT_EQ(http.Fetch("http://x/hostile"), nullptr);
        EXPECT_EQ(http.LastError(), CHttpClient::kReplyTooLarge);
        EXPECT_EQ(http.LastErrorText(),
                  "the reply is larger than 1 MB (1048576 bytes); it was not used");
        // Reading stopped within one chunk of the limit.
        EXPECT_LE(transport.delivered, CHttpClient::kMaxReplyBytes + transport.chunk);
        EXPECT_STREQ(previous, "aaaaa");
    }
}

} // namespace
} // namespace hvx
