#include "platform/posix/XdgAutostart.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace hvx {
namespace {

TEST(Autostart, EntryWrittenWithQuotedExecAndRemoved) {
    test::TempDir dir;
    ::setenv("XDG_CONFIG_HOME", dir.Path().c_str(), 1);
    const std::string entry = XdgAutostart::EntryPath("Halvex 5");
    EXPECT_EQ(entry, dir.Path() + "autostart/Halvex 5.desktop");

    ASSERT_TRUE(XdgAutostart::SetAutoRun("Halvex 5", true, "/opt/My Web/50%/Halvex5"));
    const std::string text = test::TempDir::Read(entry);
    EXPECT_NE(text.find("[Desktop Entry]\n"), std::string::npos);
    EXPECT_NE(text.find("\nExec=\"/opt/My Web/50%%/Halvex5\"\n"), std::string::npos) << text;

    ASSERT_TRUE(XdgAutostart::SetAutoRun("Halvex 5", false, ""));
    EXPECT_FALSE(std::filesystem::exists(entry));
    EXPECT_TRUE(XdgAutostart::SetAutoRun("Halvex 5", false, "")); // already gone
    ::unsetenv("XDG_CONFIG_HOME");
}

} // namespace
} // namespace hvx
