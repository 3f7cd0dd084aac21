#pragma once

#include <QDialog>

#include <functional>

class QTreeWidget;

namespace hvx {

class LangModule;
struct SettingsDeps;

// The PHP extension dialog (template 188): the extension files of the install directory
// with a check mark for each one PHP.INI loads. "Update" rewrites the extension lines and
// has the monitor restart Apache; "Help" and a double click open the PHP manual.
class CPHPExtension : public QDialog {
    Q_OBJECT
public:
    CPHPExtension(SettingsDeps& deps, const LangModule& texts, std::function<void()> restartApache,
                  QWidget* parent = nullptr);

    // Button 1.
    void UpdateExtensions();

private:
    void FillExtensionList();

    SettingsDeps& m_deps;
    const LangModule& m_texts;
    std::function<void()> m_restartApache;
    std::string m_phpIni;
    QTreeWidget* m_list;
};

// Runs the extension dialog modally. `restartApache` is what "Update" asks of the monitor
// (its command 3).
void RunPhpExtensionDialog(QWidget* parent, SettingsDeps& deps,
                           std::function<void()> restartApache);

} // namespace hvx
