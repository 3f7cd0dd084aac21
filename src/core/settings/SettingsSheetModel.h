#pragma once

#include "core/settings/ApacheSettingsModel.h"
#include "core/settings/BasicSettingsModel.h"
#include "core/settings/DdnsSettingsModel.h"
#include "core/settings/MySqlSettingsModel.h"
#include "core/settings/PhpSettingsModel.h"

#include <string>

namespace hvx {

class Autostart;

// The five page models of the settings sheet. Load reads them in page order; Save writes
// them all, whichever way the sheet was closed, in the order MySQL, PHP, Apache, dynamic
// DNS, basic.
class SettingsSheetModel {
public:
    SettingsSheetModel(const std::string& installDir, Autostart& autostart,
                       const std::string& autostartName);

    SettingsReport Load();
    SettingsReport Save();

    BasicSettingsModel& Basic() { return m_basic; }
    DdnsSettingsModel& Ddns() { return m_ddns; }
    ApacheSettingsModel& Apache() { return m_apache; }
    PhpSettingsModel& Php() { return m_php; }
    MySqlSettingsModel& MySql() { return m_mysql; }

private:
    BasicSettingsModel m_basic;
    DdnsSettingsModel m_ddns;
    ApacheSettingsModel m_apache;
    PhpSettingsModel m_php;
    MySqlSettingsModel m_mysql;
};

} // namespace hvx
