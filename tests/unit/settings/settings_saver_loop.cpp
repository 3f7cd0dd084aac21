// Test helper: opens and closes the settings sheet of the install directory given, with
// two alternating sets of values on the Apache, PHP and MySQL pages, until it is killed.
#include "core/settings/Autostart.h"
#include "core/settings/SettingsSheetModel.h"

#include <cstdio>
#include <string>

namespace {

class NoAutostart : public hvx::Autostart {
public:
    bool SetAutoRun(const std::string&, bool) override { return true; }
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    NoAutostart autostart;
    for (unsigned long i = 0;; ++i) {
        const std::string set = (i % 2) ? "B" : "A";
        hvx::SettingsSheetModel sheet(argv[1], autostart, "Halvex 5");
        // No server runs here: one that takes every new password stands in for it.
        sheet.MySql().SetPasswordApplier(
            [](const std::string&, const std::string&, std::string&) { return true; });
        sheet.Load();
        sheet.Apache().Current()[hvx::ApacheSettingsModel::kServerName] = "server" + set;
        sheet.Apache().Current()[hvx::ApacheSettingsModel::kServerAdmin] = "admin" + set;
        sheet.Php().Value("SMTP") = "smtp" + set;
        sheet.Php().Value("memory_limit") = "mem" + set;
        sheet.MySql().Current().myCnf = "[mysqld]\n# set " + set + "\nport=3306\n";
        sheet.MySql().Current().rootPass = "pass" + set;
        if (!sheet.Save().problems.empty()) {
            std::fprintf(stderr, "save failed\n");
            return 1;
        }
    }
}
