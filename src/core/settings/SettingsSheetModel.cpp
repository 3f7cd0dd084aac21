/*
 * Owns the five page models and runs Load or Save over each of them. Their reports are merged into
 * one through Append, which drops lines already present, so a problem found by several pages is
 * listed once.
 */
#include "core/settings/SettingsSheetModel.h"

namespace hvx {

SettingsSheetModel::SettingsSheetModel(const std::string& installDir, Autostart& autostart,
                                       const std::string& autostartName)
    : m_basic(installDir, autostart, autostartName), m_ddns(installDir), m_apache(installDir),
      m_php(installDir), m_mysql(installDir) {}

SettingsReport SettingsSheetModel::Load() {
    SettingsReport report;
    // Each pointer is cast to the base so the braced list has one element type.
    for (SettingsPageModel* page :
         {static_cast<SettingsPageModel*>(&m_basic), static_cast<SettingsPageModel*>(&m_ddns),
          static_cast<SettingsPageModel*>(&m_apache), static_cast<SettingsPageModel*>(&m_php),
          static_cast<SettingsPageModel*>(&m_mysql)})
        report.Append(page->Load());
    return report;
}

SettingsReport SettingsSheetModel::Save() {
    SettingsReport report;
    // Every page is saved even after an earlier one reported a problem; the reports only collect.
    for (SettingsPageModel* page :
         {static_cast<SettingsPageModel*>(&m_mysql), static_cast<SettingsPageModel*>(&m_php),
          static_cast<SettingsPageModel*>(&m_apache), static_cast<SettingsPageModel*>(&m_ddns),
          static_cast<SettingsPageModel*>(&m_basic)})
        report.Append(page->Save());
    return report;
}

} // namespace hvx
