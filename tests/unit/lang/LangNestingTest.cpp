// Popups nested without end in a language module (one can arrive through the updater) are
// refused at the line that goes too deep, instead of building a menu tree whose destruction
// recurses once per level.
#include "TempDir.h"
#include "core/lang/LangModule.h"

#include <gtest/gtest.h>

namespace hvx {
namespace {

// A menu whose popups are nested `depth` levels deep, with an item in the innermost one.
std::string NestedMenu(std::size_t depth) {
    std::string text = "string 104 \"Halvex 5\"\nmenu 139\n";
    for (std::size_t i = 0; i < depth; ++i)
        text += "popup \"level\"\n";
    text += "item 130 \"Show\"\n";
    for (std::size_t i = 0; i < depth; ++i)
        text += "end\n";
    text += "end\n";
    return text;
}

TEST(LangNesting, PopupsUpToTheLimitAreTakenOneMoreIsRefusedNamingTheLine) {
    const std::size_t limit = LangModule::kMaxPopupNesting;
    std::string error;
    const auto deepest = LangModule::Parse(NestedMenu(limit), &error);
    ASSERT_TRUE(deepest) << error;
    const std::vector<MenuEntry>* level = deepest->Menu(139);
    for (std::size_t i = 0; i < limit; ++i) {
        ASSERT_TRUE(level != nullptr && level->size() == 1u);
        ASSERT_EQ(level->front().kind, MenuEntry::Kind::Popup);
        level = &level->front().children;
    }
    ASSERT_EQ(level->size(), 1u);
    EXPECT_EQ(level->front().id, 130u);

    // Lines 1 and 2 are the string and the menu; popup number `limit + 1` is on line
    // limit + 3.
    EXPECT_FALSE(LangModule::Parse(NestedMenu(limit + 1), &error));
    EXPECT_EQ(error, "line " + std::to_string(limit + 3) + ": popups nested deeper than " +
                         std::to_string(limit) + " levels");
}

TEST(LangNesting, HalfAMillionNestedPopupsInAFileAreRefused) {
    test::TempDir dir;
    const std::string text = NestedMenu(500000);
    ASSERT_GT(text.size(), 7'000'000u);
    const std::string path = dir.Write("LANG_EN.lng", text);
    std::string error;
    EXPECT_FALSE(LangModule::Load(path, &error));
    EXPECT_EQ(error, "line " + std::to_string(LangModule::kMaxPopupNesting + 3) +
                         ": popups nested deeper than " +
                         std::to_string(LangModule::kMaxPopupNesting) + " levels");
}

} // namespace
} // namespace hvx
