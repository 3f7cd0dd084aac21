/*
 * Shows the PHP extension files of the install directory as a sorted checklist, each checked when
 * the PHP.INI text marks it enabled, and writes the checked set back. The constructor builds the
 * list, three buttons and their handlers, then fills the list once. UpdateExtensions collects the
 * checked names and rewrites PHP.INI through the core helper; only on success does it run the
 * restart callback and close the dialog. RunPhpExtensionDialog builds the dialog with the resource
 * language module and runs it modally.
 */
#include "ui/settings/CPHPExtension.h"

#include "core/config/InstallLayout.h"
#include "core/lang/LanguageStartup.h"
#include "core/settings/PhpExtensions.h"
#include "core/settings/SettingsDeps.h"
#include "core/system/Shell.h"
#include "ui/settings/SettingsTexts.h"
#include "ui/toolkit/CHoverButton.h"
#include "ui/toolkit/QtMessageSink.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace hvx {

namespace {
constexpr unsigned kDialog = 188;
}

CPHPExtension::CPHPExtension(SettingsDeps& deps, const LangModule& texts,
                             std::function<void()> restartApache, QWidget* parent)
    : QDialog(parent), m_deps(deps), m_texts(texts), m_restartApache(std::move(restartApache)),
      m_phpIni(FormatPath(fmt::kPhpIni, deps.installDir)) {
    setWindowTitle(DialogText(texts, kDialog, "caption"));
    setObjectName(QStringLiteral("CPHPExtension"));
    auto* outer = new QVBoxLayout(this);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("list1048"));
    m_list->setColumnCount(1);
    m_list->setHeaderLabels({StringText(texts, 117)});
    m_list->header()->setDefaultAlignment(Qt::AlignCenter);
    m_list->setRootIsDecorated(false);
    m_list->setAllColumnsShowFocus(true);
    m_list->setUniformRowHeights(true);
    m_list->setMinimumSize(180, 260);
    m_list->setStyleSheet(QStringLiteral("QTreeView::item { border-bottom: 1px solid #d8d8d8; }"));
    outer->addWidget(m_list, 1);
    auto* buttons = new QHBoxLayout;
    // Each button takes its text from the dialog text under `id` and gets the object name "button"
    // plus that id, for example "button1042" for Help.
    auto button = [&](const char* id) {
        auto* b = new CHoverButton(DialogText(texts, kDialog, id), this);
        b->setObjectName(QStringLiteral("button%1").arg(QLatin1String(id)));
        b->setMinimumSize(60, 24);
        buttons->addWidget(b);
        return b;
    };
    CHoverButton* update = button("1");
    CHoverButton* help = button("1042");
    CHoverButton* cancel = button("2");
    // As the default button, Update runs when Enter is pressed in the dialog.
    update->setDefault(true);
    outer->addLayout(buttons);
    connect(update, &QPushButton::clicked, this, &CPHPExtension::UpdateExtensions);
    connect(help, &QPushButton::clicked, this,
            [this] { m_deps.shell.OpenInBrowser(kExtensionHelpUrl); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
        // The double-clicked row's file name is passed to ExtensionManualUrl to build the page to
        // open.
        if (item)
            m_deps.shell.OpenInBrowser(ExtensionManualUrl(item->text(0).toStdString()));
    });
    FillExtensionList();
}

void CPHPExtension::FillExtensionList() {
    m_list->clear();
    // An unreadable PHP.INI shows every module unchecked; "Update" then tells why.
    std::string ini;
    ReadSettingsFile(m_phpIni, ini);
    for (const std::string& name :
         ListExtensionFiles(FormatPath(fmt::kPhpExtensionsDir, m_deps.installDir))) {
        auto* item = new QTreeWidgetItem(m_list, {QString::fromStdString(name)});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, IsExtensionEnabled(ini, name) ? Qt::Checked : Qt::Unchecked);
        item->setTextAlignment(0, Qt::AlignCenter);
    }
    // Sorted after filling, so the shown order does not depend on the order ListExtensionFiles
    // returns.
    m_list->sortItems(0, Qt::AscendingOrder);
}

void CPHPExtension::UpdateExtensions() {
    // With an empty list PHP.INI is not touched, but the restart and the close below still happen.
    if (m_list->topLevelItemCount() > 0) {
        std::vector<std::string> checked;
        for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = m_list->topLevelItem(i);
            if (item->checkState(0) == Qt::Checked)
                checked.push_back(item->text(0).toStdString());
        }
        std::string reason;
        // On a failed write the message names the file and reason, and the dialog stays open with
        // its checks as they are; Apache is not restarted.
        if (const FileError e = hvx::UpdateExtensions(m_phpIni, checked, &reason);
            e != FileError::None) {
            QtMessageSink(this).ShowMessage(StringText(m_texts, 104).toStdString(),
                                            FileProblem(m_phpIni, e, reason),
                                            MessageIcon::Exclamation);
            return;
        }
    }
    if (m_restartApache)
        m_restartApache();
    accept();
}

void RunPhpExtensionDialog(QWidget* parent, SettingsDeps& deps,
                           std::function<void()> restartApache) {
    // A stack object: exec blocks until accept or reject, and the dialog is destroyed when this
    // function returns.
    CPHPExtension dialog(deps, ResourceModule(), std::move(restartApache), parent);
    dialog.exec();
}

} // namespace hvx
