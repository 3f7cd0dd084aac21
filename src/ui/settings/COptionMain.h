#pragma once

#include <QDialog>

#include <vector>

class QTabWidget;

namespace hvx {

class CHoverButton;
class LangModule;
class SettingsPage;
class SettingsSheetModel;
struct SettingsDeps;

// The settings sheet: five pages in tabs and one OK button. Leaving a page, or OK, takes
// what the page's controls show into its model; the close box and Escape take nothing from
// the page in front. The models are written by the caller after the sheet closes, however
// it was closed (RunSettingsSheet).
class COptionMain : public QDialog {
    Q_OBJECT
public:
    COptionMain(SettingsSheetModel& model, const LangModule& texts, SettingsDeps& deps,
                QWidget* parent = nullptr);

    void SetCurrentPage(int index);
    SettingsPage* Page(int index) const { return m_pages.at(static_cast<std::size_t>(index)); }
    QTabWidget* Tabs() const { return m_tabs; }
    // The external access check asked the monitor to end after the sheet closes.
    bool QuitRequested() const { return m_quitRequested; }

private:
    void OnOk();
    void OnPageChanged(int index);

    QTabWidget* m_tabs;
    CHoverButton* m_ok;
    std::vector<SettingsPage*> m_pages;
    int m_front = 0;
    bool m_quitRequested = false;
};

// Opens the sheet for the monitor's commands 4 and 132: reads every page, runs the sheet
// modally with page `startPage` in front, then writes every page and tells the user what
// could not be read or written. Returns when the sheet has closed and the files are written.
void RunSettingsSheet(QWidget* parent, SettingsDeps& deps, int startPage = 0);

} // namespace hvx
