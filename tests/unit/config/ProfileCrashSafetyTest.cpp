// A writer killed at any moment must leave the INI file whole: the old text or the new.
#include "core/config/ProfileStore.h"

#include "ChildProcess.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <random>

namespace hvx {
namespace {

using namespace std::chrono_literals;

TEST(ProfileCrashSafety, KilledWriterNeverLeavesATornFile) {
    test::TempDir dir;
    const std::string path = dir.File("Halvex5.ini");
    // A large file makes each rewrite take long enough to be interrupted mid-way.
    std::string body = "[S]\nKEY=old\n[Filler]\n";
    for (int i = 0; i < 20000; ++i)
        body +=
            "LINE" + std::to_string(i) + "=some value that takes room " + std::to_string(i) + "\n";
    dir.Write("Halvex5.ini", body);

    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> delayUs(200, 40000);
    for (int round = 0; round < 25; ++round) {
        test::ChildProcess writer({PROFILE_WRITER_LOOP, path}, {});
        ASSERT_TRUE(writer.Started());
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        writer.Kill(SIGKILL);
        ASSERT_TRUE(writer.Wait(5s).has_value());

        const std::string value = ReadProfileString("S", "KEY", "<missing>", path);
        ASSERT_TRUE(value == "old" || value == "new") << "round " << round << ": " << value;
        const std::string text = test::TempDir::Read(path);
        ASSERT_EQ(text.size(), body.size()) << "round " << round;
        ASSERT_EQ(ReadProfileString("Filler", "LINE19999", "", path),
                  "some value that takes room 19999");
    }
}

} // namespace
} // namespace hvx
