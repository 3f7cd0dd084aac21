// The single-instance channel's name: one per user and install directory.
#include "core/headless/MonitorChannelName.h"

#include <gtest/gtest.h>

#include <set>

namespace hvx {
namespace {

TEST(MonitorChannelName, OnePerUserAndDirectoryAndShortEnoughForASocket) {
    const std::string a = MonitorChannelName(1000, "/home/ana/Halvex5/");
    EXPECT_EQ(a, MonitorChannelName(1000, "/home/ana/Halvex5")) << "the final slash is no matter";
    EXPECT_EQ(a.rfind("Halvex5-1000-", 0), 0u) << a;
    EXPECT_EQ(a.size(), std::string("Halvex5-1000-").size() + 16) << a;

    std::set<std::string> names;
    for (const char* dir : {"/home/ana/Halvex5/", "/home/ana/Halvex5b/", "/home/ana/halvex5/",
                            "/opt/Halvex5/", "/", "/home/ana/Halvex5/Halvex5/"})
        names.insert(MonitorChannelName(1000, dir));
    names.insert(MonitorChannelName(1001, "/home/ana/Halvex5/"));
    EXPECT_EQ(names.size(), 7u) << "every directory and every user has a channel of its own";

    // The longest directory still gives a name that fits in a socket path with any
    // runtime folder of sensible length.
    const std::string deep(4000, 'x');
    EXPECT_EQ(MonitorChannelName(4294967295u, "/" + deep).size(), 35u);
}

} // namespace
} // namespace hvx
