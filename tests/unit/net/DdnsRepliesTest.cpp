#include "core/net/CDnipClient.h"
#include "core/net/CHalvexnetClient.h"

#include <gtest/gtest.h>

namespace hvx {
namespace {

TEST(HalvexnetRepliesTest, WholeTokenCaseSensitive) {
    struct Case {
        const char* reply;
        unsigned id;
        bool accepted;
    };
    const Case cases[] = {
        {"AUTH_FAIL", 128, false},
        {"UPDATE_COMPLETE", 129, true},
        {"IP_IP", 130, true},
        {"INTERNET_ERROR", 131, false},
        {"INTERNET", 141, false},
        {"SERVER_ERROR", 132, false},
        {"UPDATE_COMPLETE\n", 0, false},
        {"update_complete", 0, false},
        {" IP_IP", 0, false},
        {"", 0, false},
        {"INTERNET_", 0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CHalvexnetClient::ReplyStringId(c.reply), c.id) << c.reply;
        EXPECT_EQ(CHalvexnetClient::IsAcceptedReply(c.reply), c.accepted) << c.reply;
    }
}

TEST(DnipRepliesTest, PhrasesAfterLineFeedsAreRemoved) {
    struct Case {
        const char* reply;
        std::vector<unsigned> ids;
    };
    const Case cases[] = {
        {"<p>Update was completed successfully</p>", {133}},
        {"Your ip already registered", {134}},
        {"Error: Password does not match.", {142}},
        // A page wrapped after the blank: removing the line feed joins the phrase again.
        {"Update was \ncompleted successfully", {133}},
        {"Update\n was completed\n\n successfully", {133}},
        // Only line feeds go: without the blank the words run together, and a carriage
        // return left between them breaks the phrase.
        {"Update was\ncompleted successfully", {}},
        {"Update was \r\ncompleted successfully", {}},
        {"update was completed successfully", {}},
        {"Password does not match / Your ip already", {134, 142}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CDnipClient::MatchedStringIds(c.reply), c.ids) << c.reply;
}

} // namespace
} // namespace hvx
