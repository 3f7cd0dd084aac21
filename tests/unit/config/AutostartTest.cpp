#include "platform/posix/XdgAutostart.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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

// Started by the packaged launcher, the entry runs the launcher (what the menu entry runs),
// not the program inside one install directory, and keeps an install directory it was
// given; anything else runs the program itself.
TEST(Autostart, EntryRunsTheLauncherThatStartedTheProgram) {
    test::TempDir dir;
    const std::string launcher = dir.Write("halvex5", "#!/bin/sh\n");
    std::filesystem::permissions(launcher, std::filesystem::perms::owner_all);
    ::unsetenv("HALVEX_INSTALL_DIR");
    ::unsetenv("HALVEX_LAUNCHER");
    EXPECT_EQ(XdgAutostart::StartCommand("/i/Halvex5"), std::vector<std::string>{"/i/Halvex5"});

    ::setenv("HALVEX_LAUNCHER", launcher.c_str(), 1);
    EXPECT_EQ(XdgAutostart::StartCommand("/i/Halvex5"), std::vector<std::string>{launcher});
    ::setenv("HALVEX_INSTALL_DIR", "/srv/my web", 1);
    EXPECT_EQ(XdgAutostart::StartCommand("/i/Halvex5"),
              (std::vector<std::string>{"env", "HALVEX_INSTALL_DIR=/srv/my web", launcher}));
    ::setenv("XDG_CONFIG_HOME", dir.Path().c_str(), 1);
    ASSERT_TRUE(
        XdgAutostart::SetAutoRun("Halvex 5", true, XdgAutostart::StartCommand("/i/Halvex5")));
    EXPECT_NE(test::TempDir::Read(XdgAutostart::EntryPath("Halvex 5"))
                  .find("\nExec=\"env\" \"HALVEX_INSTALL_DIR=/srv/my web\" \"" + launcher + "\"\n"),
              std::string::npos);

    // A launcher that is not there (the package was removed) is not named.
    ::setenv("HALVEX_LAUNCHER", (dir.Path() + "gone").c_str(), 1);
    EXPECT_EQ(XdgAutostart::StartCommand("/i/Halvex5"), std::vector<std::string>{"/i/Halvex5"});
    ::unsetenv("HALVEX_LAUNCHER");
    ::unsetenv("HALVEX_INSTALL_DIR");
    ::unsetenv("XDG_CONFIG_HOME");
}

} // namespace
} // namespace hvx
