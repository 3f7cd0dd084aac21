// The language modules shipped in the install directory: each must carry every text the
// program's own resources carry, and the menus must send the same commands.
#include "core/lang/LangModule.h"

#include <gtest/gtest.h>

#include <set>

namespace hvx {
namespace {

// Gathers the ids of command items at every depth of a menu tree and skips separators and popups
// themselves. The result is a set, so order and repeats do not matter when two menus are compared.
std::set<unsigned> CommandIds(const std::vector<MenuEntry>& entries) {
    std::set<unsigned> ids;
    for (const auto& e : entries) {
        if (e.kind == MenuEntry::Kind::Item)
            ids.insert(e.id);
        auto inner = CommandIds(e.children);
        ids.insert(inner.begin(), inner.end());
    }
    return ids;
}

TEST(BuiltInLanguage, HoldsTheProgramsKoreanTexts) {
    const LangModule& kr = LangModule::BuiltIn();
    const std::pair<unsigned, const char*> texts[] = {
        {104, "Halvex 5"},
        {107, "실행중..."},
        {110, "서버 중지됨"},
        {113, "다시 실행"},
        {115, "Halvex 5 서버 환경설정"},
        {117, "PHP 확장모듈"},
        {119, "Apache 환경설정 검사\n\n설정에 문제가 없습니다"},
        {120, "The Language of program will be changed to Chinese (Traditional).\n\nnow restart."},
        {128, "HALVEXNET 인증실패"},
        {131, "에러 : 인터넷 에러 입니다."},
        {140, "업데이트 버전이 발견\n지금 업데이트를 실행 하시겠습니까?"},
        {141, "ERROR : 인터넷이 연결중이지 않습니다."},
        {147, "DNIPNET DDNS 서비스"},
        {150, "MySQL 실행시 문제가 발생했습니다."},
    };
    for (const auto& [id, text] : texts)
        EXPECT_EQ(kr.String(id), text) << id;
    EXPECT_EQ(kr.DialogText(102, "7"), "숨기기");
    EXPECT_EQ(kr.DialogText(188, "caption"), "PHP Extension");
    const auto* tray = kr.Menu(139);
    ASSERT_NE(tray, nullptr);
    const MenuEntry& popup = tray->at(0);
    EXPECT_EQ(popup.text, "Halvex Menu");
    ASSERT_EQ(popup.children.size(), 17u);
    EXPECT_EQ(popup.children[0].id, 130u);
    EXPECT_TRUE(popup.children[0].isDefault);
    EXPECT_EQ(popup.children[13].text, "프로그램 종료");
    EXPECT_EQ(CommandIds(popup.children[16].children), (std::set<unsigned>{200, 201, 202, 206}));
    EXPECT_EQ(CommandIds(*kr.Menu(190)), (std::set<unsigned>{169, 140, 145, 144}));
}

class ShippedModule : public ::testing::TestWithParam<const char*> {};

TEST_P(ShippedModule, CarriesEveryTextAndCommand) {
    std::string error;
    // HALVEX_BUNDLE_SRC comes from the build. Each shipped module is loaded from it, and a parse
    // failure ends the case with its message.
    const auto m =
        LangModule::Load(std::string(HALVEX_BUNDLE_SRC) + "/lang/" + GetParam() + ".lng", &error);
    ASSERT_TRUE(m.has_value()) << error;
    const LangModule& kr = LangModule::BuiltIn();
    // The built-in module is the reference: each of its string ids and dialog control texts must
    // be present and non-empty in the loaded module.
    for (const auto& [id, text] : kr.Strings()) {
        EXPECT_TRUE(m->HasString(id)) << "string " << id;
        EXPECT_FALSE(m->String(id).empty()) << "string " << id;
    }
    for (const auto& [dialog, controls] : kr.Dialogs())
        for (const auto& [key, text] : controls)
            EXPECT_FALSE(m->DialogText(dialog, key).empty()) << "dialog " << dialog << " " << key;
    for (const auto& [menu, entries] : kr.Menus()) {
        ASSERT_NE(m->Menu(menu), nullptr) << "menu " << menu;
        auto expected = CommandIds(entries);
        if (menu == 139 && std::string(GetParam()) != "LANG_KR")
            expected.insert(199); // other languages offer the way back to Korean
        // Menus are compared by command ids only, so a translation may reorder entries or change
        // their texts.
        EXPECT_EQ(CommandIds(*m->Menu(menu)), expected) << "menu " << menu;
    }
    EXPECT_EQ(m->String(104), "Halvex 5"); // the second start finds the window by it
    if (std::string(GetParam()) != "LANG_KR") {
        // Compared only for non-Korean modules, since the Korean file may hold the same text as
        // the built-in table.
        EXPECT_NE(m->String(109), kr.String(109)) << "not translated";
    }
}

INSTANTIATE_TEST_SUITE_P(Bundle, ShippedModule,
                         ::testing::Values("LANG_KR", "LANG_JP", "LANG_EN", "LANG_CN", "LANG_CNT"));

} // namespace
} // namespace hvx
