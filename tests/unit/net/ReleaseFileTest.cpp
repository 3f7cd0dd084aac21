#include "core/net/ReleaseFile.h"

#include <gtest/gtest.h>

namespace hvx {
namespace {

struct ScanCase {
    const char* text;
    const char* monitor; // what the monitor compares
    const char* updater; // what the updater compares
};

TEST(ReleaseFileTest, ScanFollowsVersionPercentS) {
    const ScanCase cases[] = {
        {"VERSION=200601230", "200601230", "200601230"},
        {"VERSION=200601231\r\nNOTE=x\n", "200601231", "200601231"},
        {"VERSION= \t\n200601232 tail", "200601232", "200601232"},
        // Only the key and a line break: nothing to scan, the whole text counts.
        {"VERSION=\n", "VERSION=\n", ""},
        // Not at the very first character.
        {"\nVERSION=200601230", "\nVERSION=200601230", ""},
        {" VERSION=200601230", " VERSION=200601230", ""},
        {"<html>404 Not Found</html>", "<html>404 Not Found</html>", ""},
        {"version=200601230", "version=200601230", ""},
        {"", "", ""},
        {"VERSION200601230", "VERSION200601230", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MonitorRemoteVersion(c.text), c.monitor) << c.text;
        EXPECT_EQ(UpdaterRemoteVersion(c.text), c.updater) << c.text;
    }
}

TEST(ReleaseFileTest, UpdaterKeepsAtMost51Characters) {
    const std::string run(80, '7');
    EXPECT_EQ(UpdaterRemoteVersion("VERSION=" + run), std::string(51, '7'));
    EXPECT_EQ(MonitorRemoteVersion("VERSION=" + run), run);
}

} // namespace
} // namespace hvx
