// Gallery sheets of the settings sheet's pages and the PHP extension dialog, in Korean and
// English, filled from a real install directory.
#include "SettingsSheets.h"

#include "core/common/Clock.h"
#include "core/lang/LangModule.h"
#include "core/settings/Autostart.h"
#include "core/settings/SettingsDeps.h"
#include "core/settings/SettingsSheetModel.h"
#include "core/system/Processes.h"
#include "core/system/Shell.h"
#include "ui/settings/COptionMain.h"
#include "ui/settings/CPHPExtension.h"

#include <QApplication>
#include <QDir>
#include <QTabWidget>

#include <cstdio>
#include <optional>

namespace hvx {

namespace {

// The sheets are only looked at: nothing is started, opened or registered.
class InertProcesses : public Processes {
public:
    // Returns 2 without starting anything.
    unsigned CreateProcess(const std::string&, const LaunchOptions&, ProcessInfo*) override {
        return 2;
    }
    unsigned StartDetached(const std::string&, bool) override { return 2; }
    // No process ever reads as alive, and the process list comes back empty with success.
    bool IsProcessAlive(int) override { return false; }
    bool ListProcesses(std::vector<ProcessEntry>&) override { return true; }
    void Sleep(unsigned) override {}
};
class InertShell : public Shell {
public:
    unsigned OpenInBrowser(const std::string&) override { return 0; }
    unsigned OpenDocument(const std::string&) override { return 0; }
    unsigned RunInTerminal(const std::string&, const std::vector<std::string>&) override {
        return 0;
    }
    unsigned ShowServices(const std::vector<std::string>&, std::string&) override { return 0; }
};
class InertAutostart : public Autostart {
public:
    bool SetAutoRun(const std::string&, bool) override { return true; }
};
// Always reports 0 ms.
class ZeroClock : public Clock {
public:
    std::uint64_t NowMs() const override { return 0; }
};

// Shows the widget and processes pending events, so layout and paint are done before the grab.
QImage Grab(QWidget& w) {
    w.show();
    QApplication::processEvents();
    return w.grab().toImage();
}

} // namespace

int RenderSettingsSheets(const QString& outDir, const std::string& installDir) {
    InertProcesses processes;
    InertShell shell;
    InertAutostart autostart;
    ZeroClock clock;
    // The trailing {} value-initializes the last member.
    SettingsDeps deps{installDir, processes, shell, autostart, clock, {}};
    // installDir must end in "/", because file names are appended to it directly.
    const std::optional<LangModule> english = LangModule::Load(installDir + "LANG_EN.lng");
    if (!english) {
        std::fprintf(stderr, "gallery: %sLANG_EN.lng cannot be loaded\n", installDir.c_str());
        return -1;
    }
    // Korean uses the built-in texts, English the module loaded from the install directory.
    const std::pair<const char*, const LangModule*> languages[] = {{"ko", &LangModule::BuiltIn()},
                                                                   {"en", &*english}};
    const char* pages[] = {"basic", "ddns", "apache", "php", "mysql"};
    int written = 0;
    for (const auto& [lang, texts] : languages) {
        // A fresh model per language, loaded from the same install directory, so both languages
        // show the same settings.
        SettingsSheetModel model(installDir, autostart, "Halvex 5");
        model.Load();
        COptionMain sheet(model, *texts, deps);
        // Five pages, matching pages[]. The page number comes first in the name: the third page in
        // English is written as settings_3_apache_en.png.
        for (int i = 0; i < 5; ++i) {
            sheet.Tabs()->setCurrentIndex(i);
            const QImage img = Grab(sheet);
            const QString name = QStringLiteral("settings_%1_%2_%3.png")
                                     .arg(i + 1)
                                     .arg(QLatin1String(pages[i]), QLatin1String(lang));
            // Any failed save ends the run with -1, even after other files were written.
            if (!img.save(QDir(outDir).filePath(name)))
                return -1;
            ++written;
        }
        sheet.hide();
        CPHPExtension dialog(deps, *texts, [] {});
        if (!Grab(dialog).save(QDir(outDir).filePath(
                QStringLiteral("php_extensions_%1.png").arg(QLatin1String(lang)))))
            return -1;
        ++written;
    }
    // Twelve on success: five pages and the dialog, for each of the two languages.
    return written;
}

} // namespace hvx
