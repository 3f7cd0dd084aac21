/*
 * Covers how language texts are chosen and loaded. It tests the locale-to-language mapping and
 * LoadLangString's rotating buffers, which read the ini LANG key on every call. It also covers the
 * startup loader that picks a module and reports failure through a MessageSink, the module parser
 * and its error messages, and the menu commands that switch language. RecordingMessages keeps each
 * message instead of showing it, so tests can check its caption, text and icon. Tests that use
 * LoadLangString or SwitchLanguage first point SetLangInstallDir at a fresh temporary directory.
 */
#include "core/config/InstallLayout.h"
#include "core/config/ProfileStore.h"
#include "core/lang/LangModule.h"
#include "core/lang/LanguageStartup.h"
#include "core/lang/LanguageSwitch.h"
#include "core/lang/LoadLangString.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace hvx {
namespace {

using test::TempDir;

struct RecordingMessages : MessageSink {
    struct Shown {
        std::string caption, text;
        MessageIcon icon;
    };
    std::vector<Shown> shown;
    void ShowMessage(std::string_view caption, std::string_view text, MessageIcon icon) override {
        shown.push_back({std::string(caption), std::string(text), icon});
    }
};

TEST(LanguageForLocale, ChoosesByLanguageAndCountry) {
    const std::pair<const char*, const char*> cases[] = {
        {"ko_KR.UTF-8", "LANG_KR"}, {"ko", "LANG_KR"},    {"ja_JP.eucJP", "LANG_JP"},
        {"zh_CN.UTF-8", "LANG_CN"}, {"zh_SG", "LANG_CN"}, {"zh_TW.Big5", "LANG_CNT"},
        {"zh_HK", "LANG_CNT"},      {"zh", "LANG_EN"},    {"en_US.UTF-8", "LANG_EN"},
        {"de_DE@euro", "LANG_EN"},  {"C", "LANG_EN"},     {"", "LANG_EN"},
        {"kok_IN", "LANG_EN"},
    };
    // Only the language and country before any dot or @ decide. Chinese is split by country; a
    // bare zh, C, an empty locale and unknown codes such as kok all give English.
    for (const auto& [locale, lang] : cases)
        EXPECT_EQ(LanguageForLocale(locale), lang) << locale;
}

class LangStrings : public ::testing::Test {
protected:
    TempDir m_dir;
    // Each test gets its own directory with no ini, so LoadLangString starts from the built-in
    // table.
    void SetUp() override { SetLangInstallDir(m_dir.Path()); }
    void SetLang(const std::string& lang) {
        ASSERT_TRUE(WriteProfileString("Halvex", "LANG", lang, IniPath(m_dir.Path())));
    }
};

// LoadLangString returns pointers into a ring of eight buffers. Ids 107 to 115 make nine calls:
// the first eight pointers differ and the ninth reuses the first, so 107's pointer now reads 115's
// text. A caller must copy a result before eight more calls.
TEST_F(LangStrings, NinthCallReusesTheFirstBuffer) {
    std::vector<const char*> got;
    for (unsigned id = 107; id <= 115; ++id)
        got.push_back(LoadLangString(id));
    EXPECT_EQ(std::set<const char*>(got.begin(), got.begin() + 8).size(), 8u);
    EXPECT_EQ(got[8], got[0]);
    EXPECT_STREQ(got[0], "Halvex 5 서버 환경설정"); // 107's text overwritten by 115's
    EXPECT_STREQ(got[1], "중지중...");
}

TEST_F(LangStrings, NoIniMeansBuiltInKorean) {
    EXPECT_STREQ(LoadLangString(104), "Halvex 5");
    EXPECT_STREQ(LoadLangString(109), "서버 실행됨");
    EXPECT_STREQ(LoadLangString(139),
                 "Halvex 설치가 잘못 되었습니다\n\n환경 설정 파일을 찾을 수 없습니다.");
    EXPECT_STREQ(LoadLangString(121), ""); // an id the table lacks
}

// The module is not read until LANG names it. From then on both the ini key and the module file
// are read again on each call, so an edit takes effect at once.
TEST_F(LangStrings, LangIsReadAtEveryCall) {
    m_dir.Write("LANG_EN.lng", "string 109 \"Running\"\n");
    EXPECT_STREQ(LoadLangString(109), "서버 실행됨");
    SetLang("LANG_EN");
    EXPECT_STREQ(LoadLangString(109), "Running");
    m_dir.Write("LANG_EN.lng", "string 109 \"Server running\"\n"); // a changed module is re-read
    EXPECT_STREQ(LoadLangString(109), "Server running");
    SetLang("LANG_KR");
    EXPECT_STREQ(LoadLangString(109), "서버 실행됨");
}

// A lower-case name still finds the LANG_KR module file, and that file wins over the built-in
// table.
TEST_F(LangStrings, LowerCaseKoreanNameLoadsTheModuleFile) {
    m_dir.Write("LANG_KR.lng", "string 109 \"from the file\"\n");
    SetLang("lang_kr");
    EXPECT_STREQ(LoadLangString(109), "from the file");
}

// A missing module, a module that fails to parse and a name with a path part all give the built-in
// text.
TEST_F(LangStrings, MissingOrBrokenModuleFallsBackToBuiltIn) {
    SetLang("LANG_JP");
    EXPECT_STREQ(LoadLangString(110), "서버 중지됨");
    m_dir.Write("LANG_JP.lng", "string 110 \"unterminated\n");
    EXPECT_STREQ(LoadLangString(110), "서버 중지됨");
    SetLang("../LANG_JP");
    EXPECT_STREQ(LoadLangString(110), "서버 중지됨");
}

// 300 three-byte characters make 900 bytes. Cutting at 511 would split the 171st character, so the
// text ends at 510 bytes, 170 whole characters.
TEST_F(LangStrings, LongTextCutTo511BytesOnACharacterBoundary) {
    std::string longText;
    for (int i = 0; i < 300; ++i)
        longText += "한"; // 3 bytes each
    m_dir.Write("LANG_EN.lng", "string 104 \"" + longText + "\"\n");
    SetLang("LANG_EN");
    EXPECT_EQ(std::string(LoadLangString(104)), longText.substr(0, 510));
}

// With no ini, LANG is picked from the locale passed in and returned in lang. The module becomes
// ResourceModule, no message is shown and no ini file is created.
TEST(LoadLanguageModule, EmptyLangChosenByLocaleAndNotWritten) {
    TempDir dir;
    dir.Write("LANG_JP.lng", "string 104 \"Halvex 5\"\nstring 109 \"JP\"\n");
    RecordingMessages messages;
    std::string lang;
    ASSERT_TRUE(LoadLanguageModule(dir.Path(), "ja_JP.UTF-8", lang, messages));
    EXPECT_EQ(lang, "LANG_JP");
    EXPECT_EQ(ResourceModule().String(109), "JP");
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_FALSE(std::filesystem::exists(IniPath(dir.Path())));
}

TEST(LoadLanguageModule, LangFromIniWinsOverLocale) {
    TempDir dir;
    dir.Write("LANG_EN.lng", "string 109 \"EN\"\n");
    dir.Write("Halvex5.ini", "[Halvex]\nLANG=LANG_EN\n");
    RecordingMessages messages;
    std::string lang;
    ASSERT_TRUE(LoadLanguageModule(dir.Path(), "ko_KR.UTF-8", lang, messages));
    EXPECT_EQ(lang, "LANG_EN");
}

// Each failing setup returns false and shows one message. It also rewrites LANG in the ini as
// LANG_EN, so the next start reads English.
TEST(LoadLanguageModule, FailureShowsMessageAndResetsToEnglish) {
    struct Case {
        const char* name;
        const char* ini;
        const char* moduleFile;
        const char* moduleText;
    } cases[] = {
        {"missing module", "[Halvex]\nLANG=LANG_CN\n", nullptr, nullptr},
        {"broken module", "[Halvex]\nLANG=LANG_CN\n", "LANG_CN.lng", "dialog 1\n"},
        {"module is a folder", "[Halvex]\nLANG=LANG_CN\n", "LANG_CN.lng/x", ""},
    };
    for (const auto& c : cases) {
        TempDir dir;
        dir.Write("Halvex5.ini", c.ini);
        if (c.moduleFile)
            dir.Write(c.moduleFile, c.moduleText);
        RecordingMessages messages;
        std::string lang;
        EXPECT_FALSE(LoadLanguageModule(dir.Path(), "C", lang, messages)) << c.name;
        ASSERT_EQ(messages.shown.size(), 1u) << c.name;
        EXPECT_EQ(messages.shown[0].text, "Language Load Error");
        EXPECT_EQ(ReadProfileString("Halvex", "LANG", "", IniPath(dir.Path())), "LANG_EN")
            << c.name;
    }
}

// The input opens with a UTF-8 byte order mark and a # comment, both skipped. The string uses
// escaped quote, backslash, newline and tab. Dialog keys are text, so caption and 1004 sit side by
// side and an unknown key gives an empty string. Menus nest popups closed by end.
TEST(LangModuleParse, ReadsStringsDialogsAndMenus) {
    auto m = LangModule::Parse("\xEF\xBB\xBF# c\n"
                               "string 104 \"A \\\"q\\\" \\\\ \\n\\tb\"\n"
                               "dialog 102\n control caption \"Cap\"\n control 1004 \"G\"\nend\n"
                               "menu 139\n popup \"P\"\n  item 130 \"Show\" default\n  separator\n"
                               "  popup \"L\"\n   item 200 \"J\"\n  end\n end\nend\n");
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->String(104), "A \"q\" \\ \n\tb");
    EXPECT_EQ(m->DialogText(102, "caption"), "Cap");
    EXPECT_EQ(m->DialogText(102, "1004"), "G");
    EXPECT_EQ(m->DialogText(102, "9"), "");
    const auto* menu = m->Menu(139);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->size(), 1u);
    const MenuEntry& popup = menu->at(0);
    ASSERT_EQ(popup.children.size(), 3u);
    EXPECT_EQ(popup.children[0].id, 130u);
    EXPECT_TRUE(popup.children[0].isDefault);
    EXPECT_EQ(popup.children[1].kind, MenuEntry::Kind::Separator);
    EXPECT_EQ(popup.children[2].children.at(0).id, 200u);
    EXPECT_EQ(m->Menu(190), nullptr);
}

// Each error is placed by its line number, except an unclosed block: that is found only at the end
// of input and is reported as not closed.
TEST(LangModuleParse, ErrorsNameTheLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"string 104 Halvex\n", "line 1"},
        {"string x \"a\"\n", "line 1"},
        {"\nstring 104 \"open\n", "line 2"},
        {"string 104 \"a\" extra\n", "line 1"},
        {"string 104 \"bad \\q\"\n", "line 1"},
        {"control 1 \"outside\"\n", "line 1"},
        {"dialog 102\n item 1 \"x\"\nend\n", "line 2"},
        {"menu 139\n item 1 \"x\" bold\nend\n", "line 2"},
        {"menu 139\n popup \"p\"\nend\n", "not closed"},
        {"end\n", "line 1"},
    };
    for (const auto& [text, where] : cases) {
        std::string error;
        EXPECT_FALSE(LangModule::Parse(text, &error).has_value()) << text;
        EXPECT_NE(error.find(where), std::string::npos) << text << " -> " << error;
    }
}

// Commands 200, 201, 202 and 206 pick a language. Each one writes LANG, then confirms with the new
// module's string 104 as caption and its string 106, 114, 118 or 120 as text. Command 199 goes
// back to Korean with the built-in texts.
TEST(SwitchLanguage, WritesLangThenConfirmsInTheNewLanguage) {
    TempDir dir;
    SetLangInstallDir(dir.Path());
    dir.Write("Halvex5.ini", "[Halvex]\nLANG=LANG_KR\nPASSWORD=x\n");
    for (const char* lang : {"LANG_JP", "LANG_EN", "LANG_CN", "LANG_CNT"})
        dir.Write(std::string(lang) + ".lng", std::string("string 104 \"cap ") + lang +
                                                  "\"\nstring 106 \"jp\"\nstring 114 \"en\"\n"
                                                  "string 118 \"cn\"\nstring 120 \"cnt\"\n");
    struct {
        int command;
        const char* lang;
        const char* caption;
        const char* text;
    } cases[] = {
        {200, "LANG_JP", "cap LANG_JP", "jp"},
        {201, "LANG_EN", "cap LANG_EN", "en"},
        {202, "LANG_CN", "cap LANG_CN", "cn"},
        {206, "LANG_CNT", "cap LANG_CNT", "cnt"},
        {199, "LANG_KR", "Halvex 5",
         "The Language of program will be changed to Korean.\n\nnow restart."},
        {199, "LANG_KR", "Halvex 5", // switching to the current language still confirms
         "The Language of program will be changed to Korean.\n\nnow restart."},
    };
    for (const auto& c : cases) {
        RecordingMessages messages;
        ASSERT_TRUE(SwitchLanguage(c.command, dir.Path(), messages));
        EXPECT_EQ(ReadProfileString("Halvex", "LANG", "", IniPath(dir.Path())), c.lang);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].caption, c.caption);
        EXPECT_EQ(messages.shown[0].text, c.text);
        EXPECT_EQ(messages.shown[0].icon, MessageIcon::Information);
    }
    RecordingMessages messages;
    // Any other command, here 130, returns false, shows nothing and leaves the ini alone, as its
    // untouched PASSWORD key shows.
    EXPECT_FALSE(SwitchLanguage(130, dir.Path(), messages));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(ReadProfileString("Halvex", "PASSWORD", "", IniPath(dir.Path())), "x");
}

} // namespace
} // namespace hvx
