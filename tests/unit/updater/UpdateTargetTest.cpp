/*
 * Checks how UpdateTarget::Check judges a relative name against an install folder, one expected
 * Verdict per name. The test builds a real tree with directory links in a temporary folder. Names
 * that look inside but lead outside through a link are refused as Outside, and a link back into
 * the folder counts as inside. For every case IsSafe must agree with Verdict::Ok, and every
 * refused case must have a non-empty refusal text.
 */
#include "core/updater/UpdateTarget.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace hvx {
namespace {

using Verdict = UpdateTarget::Verdict;

TEST(UpdateTargetTest, RefusesNamesThatLeaveTheInstallFolder) {
    test::TempDir dir;
    const std::string install = dir.Path() + "install/";
    std::filesystem::create_directories(install + "sub");
    std::filesystem::create_directories(dir.Path() + "elsewhere");
    // "escape/x.exe" reads as inside the install folder but leads through this link to a folder
    // beside it, so only a check that resolves links can refuse it.
    std::filesystem::create_directory_symlink(dir.Path() + "elsewhere", install + "escape");
    // A sibling whose name begins with the install folder's name: outside all the same.
    std::filesystem::create_directories(dir.Path() + "install2/deeper");
    // install2 begins with the same characters as install. Both of these links must still come out
    // as Outside, so the check has to compare whole path segments, not a character prefix.
    std::filesystem::create_directory_symlink(dir.Path() + "install2", install + "sibling");
    std::filesystem::create_directory_symlink(dir.Path() + "install2/deeper", install + "deep");
    // The link leads back to the install folder itself, and "self/x.exe" is expected to pass.
    std::filesystem::create_directory_symlink(dir.Path() + "install", install + "self");
    std::filesystem::create_directory_symlink(install + "sub", install + "inner");

    struct Case {
        std::string name;
        Verdict verdict;
    };
    // Most cases are refused by the name alone: empty, a trailing slash, absolute in either
    // separator style, a drive prefix, or a ".." segment. The link cases need the file system, and
    // "new/file.exe" shows that a folder that does not exist yet is no reason to refuse.
    const Case cases[] = {
        {"Halvex5.exe", Verdict::Ok},
        {"sub/file.exe", Verdict::Ok},
        {"new/file.exe", Verdict::Ok}, // inside; its folder just does not exist
        {"inner/file.exe", Verdict::Ok},
        {"a..b.exe", Verdict::Ok},
        {"", Verdict::NotAFile},
        {"sub/", Verdict::NotAFile},
        {"/etc/passwd", Verdict::Absolute},
        {"\\windows\\x.exe", Verdict::Absolute},
        {"C:x.exe", Verdict::Absolute},
        {"../x.exe", Verdict::ParentSegment},
        {"sub/../../x.exe", Verdict::ParentSegment},
        {"..\\x.exe", Verdict::ParentSegment},
        {"sub/..", Verdict::ParentSegment},
        {"escape/x.exe", Verdict::Outside},
        {"sibling/x.exe", Verdict::Outside},
        {"sibling/deeper/x.exe", Verdict::Outside},
        {"deep/x.exe", Verdict::Outside},
        {"self/x.exe", Verdict::Ok}, // a link back into the install folder
        {std::string("a\0b", 3), Verdict::BadCharacter},
    };
    for (const auto& c : cases) {
        const UpdateTarget t = UpdateTarget::Check(install, c.name);
        EXPECT_EQ(t.GetVerdict(), c.verdict) << c.name;
        EXPECT_EQ(t.IsSafe(), c.verdict == Verdict::Ok) << c.name;
        if (c.verdict != Verdict::Ok) {
            EXPECT_FALSE(t.RefusalText(c.name).empty());
        }
    }
    // Path() is the install folder joined to the name as given.
    EXPECT_EQ(UpdateTarget::Check(install, "sub/file.exe").Path(), install + "sub/file.exe");
    // Without its final "/" the folder name and a name beginning "2/" spell the sibling.
    EXPECT_EQ(UpdateTarget::Check(dir.Path() + "install", "2/x.exe").GetVerdict(),
              Verdict::Outside);
    EXPECT_EQ(UpdateTarget::Check(install, "../x").RefusalText("../x"),
              "Update refused: \"../x\" lies outside the install folder.");
}

} // namespace
} // namespace hvx
