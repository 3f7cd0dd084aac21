// The external access check without Port Probe, and when it cannot start: the reason and
// the page's note in each of the five languages, never a promise that Halvex ends.
#include "core/settings/PortProbe.h"
#include "core/lang/LangModule.h"

#include "../net/RecordingProcesses.h"
#include "TempDir.h"

#include <gtest/gtest.h>

namespace hvx {
namespace {

class FailingStart : public test::RecordingProcesses {
public:
    unsigned StartDetached(const std::string& commandLine, bool show) override {
        test::RecordingProcesses::StartDetached(commandLine, show);
        return 2;
    }
};

TEST(PortProbe, MissingOrFailingPortProbeIsToldInTheLanguageOfThePage) {
    struct Case {
        const char* lang;
        std::string missing;  // a piece of the reason when Port Probe is missing
        std::string failed;   // ... when it cannot be started
        std::string keepsOn;  // Halvex keeps running
        std::string endsNote; // the note's promise that Halvex ends, only when installed
    } cases[] = {
        {"LANG_KR", "설치되어 있지 않습니다", "실행할 수 없습니다 (오류 2)", "계속 실행됩니다",
         "Halvex 을 종료 합니다"},
        {"LANG_JP", "インストールされていません", "起動できません (エラー 2)", "動作を続けます",
         "Halvex を終了します"},
        {"LANG_EN", "which is not installed", "cannot be started (error 2)", "keeps running",
         "Halvex ends"},
        {"LANG_CN", "尚未安装", "无法启动", "将继续运行", "Halvex 将退出"},
        {"LANG_CNT", "尚未安裝", "無法啟動", "將繼續執行", "Halvex 將結束"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        std::string error;
        const auto texts =
            LangModule::Load(std::string(HALVEX_BUNDLE_SRC) + "/lang/" + c.lang + ".lng", &error);
        ASSERT_TRUE(texts) << error;
        test::TempDir dir;
        const std::string program = dir.Path() + "PortProbe";

        FailingStart processes;
        const PortProbeStart missing = StartPortProbe(processes, dir.Path(), *texts);
        EXPECT_FALSE(missing.started);
        EXPECT_NE(missing.problem.find(c.missing), std::string::npos) << missing.problem;
        EXPECT_NE(missing.problem.find(program), std::string::npos) << missing.problem;
        EXPECT_NE(missing.problem.find(c.keepsOn), std::string::npos) << missing.problem;
        EXPECT_TRUE(processes.started.empty());
        const std::string note = PortProbeNote(dir.Path(), *texts);
        EXPECT_EQ(note.find(c.endsNote), std::string::npos) << note;
        EXPECT_NE(note.find(c.keepsOn), std::string::npos) << note;

        dir.Write("PortProbe", "");
        const PortProbeStart failed = StartPortProbe(processes, dir.Path(), *texts);
        EXPECT_FALSE(failed.started);
        EXPECT_NE(failed.problem.find(c.failed), std::string::npos) << failed.problem;
        EXPECT_NE(failed.problem.find(program), std::string::npos) << failed.problem;
        EXPECT_EQ(processes.started, std::vector<std::string>{"\"" + program + ".exe\""});
        EXPECT_NE(PortProbeNote(dir.Path(), *texts).find(c.endsNote), std::string::npos);

        test::RecordingProcesses starting;
        EXPECT_TRUE(StartPortProbe(starting, dir.Path(), *texts).started);
    }
}

// The settings' own messages (unreadable files, unsaved settings, the syntax test's time
// limit, Port Probe) exist in every language, each in its own words.
TEST(SettingsMessages, EveryLanguageHasItsOwnText) {
    const std::pair<unsigned, const char*> keys[] = {
        {135, "report.unread"}, {135, "report.unsaved"}, {137, "test.timeout"},
        {137, "probe.missing"}, {137, "probe.failed"},   {137, "note.1005.missing"}};
    const auto english = LangModule::Load(std::string(HALVEX_BUNDLE_SRC) + "/lang/LANG_EN.lng");
    ASSERT_TRUE(english);
    for (const char* lang : {"LANG_KR", "LANG_JP", "LANG_CN", "LANG_CNT"}) {
        const auto texts =
            LangModule::Load(std::string(HALVEX_BUNDLE_SRC) + "/lang/" + lang + ".lng");
        ASSERT_TRUE(texts) << lang;
        for (const auto& [dialog, key] : keys) {
            const std::string text = texts->DialogText(dialog, key);
            EXPECT_FALSE(text.empty()) << lang << " " << key;
            EXPECT_NE(text, english->DialogText(dialog, key)) << lang << " " << key;
        }
    }
    for (const auto& [dialog, key] : keys) {
        EXPECT_FALSE(english->DialogText(dialog, key).empty()) << key;
        EXPECT_EQ(LangModule::BuiltIn().DialogText(dialog, key),
                  LangModule::Load(std::string(HALVEX_BUNDLE_SRC) + "/lang/LANG_KR.lng")
                      ->DialogText(dialog, key))
            << "the built-in texts are the Korean module's: " << key;
    }
}

} // namespace
} // namespace hvx
