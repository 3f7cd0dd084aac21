/*
 * Builds the PHP page in two columns of grouped rows. The key lists below place one line edit per
 * PhpSetting, with a chooser button where the setting has one, followed by two preset combos and
 * three action buttons. m_edits is indexed like kPhpSettings, so ShowValues and TakeValues pair
 * edits with model values by index. Choosing a preset takes the page into the model, lets the
 * model apply the preset, and shows the result again.
 */
#include "ui/settings/COptionPage4.h"

#include "core/config/InstallLayout.h"
#include "core/settings/PhpSettingsModel.h"
#include "core/settings/SettingsCommands.h"
#include "core/settings/SettingsDeps.h"
#include "core/settings/SettingsLinks.h"
#include "core/system/Shell.h"
#include "ui/settings/CPHPExtension.h"
#include "ui/settings/SettingsTexts.h"
#include "ui/toolkit/CFlatComboBox.h"
#include "ui/toolkit/CHoverButton.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace hvx {

namespace {

constexpr unsigned kDialog = 138;

// Which group each setting stands in, in the order shown there.
constexpr const char* kData[] = {"register_globals", "default_mimetype", "default_charset"};
constexpr const char* kPaths[] = {"include_path",      "doc_root",          "user_dir",
                                  "extension_dir",     "session.save_path", "upload_tmp_dir",
                                  "auto_prepend_file", "auto_append_file"};
constexpr const char* kLimits[] = {"file_uploads",       "upload_max_filesize", "post_max_size",
                                   "max_execution_time", "max_input_time",      "memory_limit"};

} // namespace

COptionPage4::COptionPage4(PhpSettingsModel& model, const LangModule& texts, SettingsDeps& deps,
                           QWidget* parent)
    : SettingsPage(parent), m_model(model), m_deps(deps),
      m_caption(DialogText(texts, kDialog, "caption")) {
    auto* outer = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    outer->addLayout(columns);

    // Looks the key up in kPhpSettings and appends a row after the grid's current rows. The edit
    // is stored at the setting's index, and a chooser button is added when chooserId is nonzero.
    // The row used is returned so a caller can place something beneath it.
    auto addRow = [&](QGridLayout* grid, QWidget* owner, const char* key) {
        const std::size_t i = PhpSettingIndex(key);
        const PhpSetting& s = kPhpSettings[i];
        const int row = grid->rowCount();
        grid->addWidget(new QLabel(QString::fromLatin1(s.key), owner), row, 0);
        auto* e = new QLineEdit(owner);
        e->setObjectName(QStringLiteral("edit%1").arg(s.editId));
        m_edits[i] = e;
        grid->addWidget(e, row, 1);
        if (s.chooserId != 0) {
            auto* b = new CHoverButton(
                DialogText(texts, kDialog, std::to_string(s.chooserId).c_str()), owner);
            b->setObjectName(QStringLiteral("button%1").arg(s.chooserId));
            b->setFixedWidth(60);
            grid->addWidget(b, row, 2);
            // i is captured by value, so each button opens the chooser for its own setting.
            connect(b, &QPushButton::clicked, this, [this, i] { Choose(i); });
        }
        return row;
    };
    auto group = [&](QVBoxLayout* column, const char* key) {
        auto* g = new QGroupBox(DialogText(texts, kDialog, key), this);
        auto* grid = new QGridLayout(g);
        grid->setColumnStretch(1, 1);
        column->addWidget(g);
        return std::pair{g, grid};
    };
    // Id 1000 is the SMTP preset and gets kSmtpPresetEntries items; any other id gets
    // kLimitPresetEntries. Item keys run "item.1001.0", "item.1001.1", and so on.
    auto preset = [&](QWidget* owner, int id) {
        auto* combo = new CFlatComboBox(owner);
        combo->setObjectName(QStringLiteral("combo%1").arg(id));
        const std::size_t entries = id == 1000 ? kSmtpPresetEntries : kLimitPresetEntries;
        for (std::size_t n = 0; n < entries; ++n)
            combo->addItem(DialogText(
                texts, kDialog, ("item." + std::to_string(id) + "." + std::to_string(n)).c_str()));
        return combo;
    };

    auto [data, dataGrid] = group(left, "group.data");
    for (const char* k : kData)
        addRow(dataGrid, data, k);
    auto [paths, pathsGrid] = group(left, "group.paths");
    for (const char* k : kPaths)
        addRow(pathsGrid, paths, k);
    left->addStretch(1);

    auto [limits, limitsGrid] = group(right, "group.limits");
    for (const char* k : kLimits)
        addRow(limitsGrid, limits, k);
    // The preset row goes after the six limit rows, found from the grid's row count.
    const int presetRow = limitsGrid->rowCount();
    limitsGrid->addWidget(new QLabel(DialogText(texts, kDialog, "label.1001"), limits), presetRow,
                          0);
    m_limitPreset = preset(limits, 1001);
    limitsGrid->addWidget(m_limitPreset, presetRow, 1);
    auto [mail, mailGrid] = group(right, "group.mail");
    const int smtpRow = addRow(mailGrid, mail, "SMTP");
    m_smtpPreset = preset(mail, 1000);
    // The SMTP preset goes directly under the SMTP edit. The following addRow lands after it
    // because rowCount has grown.
    mailGrid->addWidget(m_smtpPreset, smtpRow + 1, 1);
    addRow(mailGrid, mail, "sendmail_from");
    right->addStretch(1);
    AlignLabelColumns({dataGrid, pathsGrid});
    AlignLabelColumns({limitsGrid, mailGrid});

    auto* buttons = new QHBoxLayout;
    for (const char* id : {"1003", "1004", "1005"}) {
        auto* b = new CHoverButton(DialogText(texts, kDialog, id), this);
        b->setObjectName(QStringLiteral("button%1").arg(QLatin1String(id)));
        b->setMinimumSize(150, 24);
        buttons->addWidget(b);
        // The id is copied into a string so the lambda compares a value it owns.
        const std::string which = id;
        connect(b, &QPushButton::clicked, this, [this, which] {
            if (which == "1003") {
                m_deps.shell.OpenDocument(m_model.PhpIniPath());
            } else if (which == "1004") {
                m_deps.shell.OpenInBrowser(kPhpIniCommentaryUrl);
            } else {
                // The callback restarts Apache only when runCommand is set.
                RunPhpExtensionDialog(window(), m_deps, [this] {
                    if (m_deps.runCommand)
                        m_deps.runCommand(kCommandRestartApache);
                });
            }
        });
    }
    buttons->addStretch(1);
    outer->addLayout(buttons);

    // activated fires on every user choice, even when the same entry is picked again, so a preset
    // can be reapplied.
    connect(m_smtpPreset, qOverload<int>(&QComboBox::activated), this,
            [this](int entry) { ApplyPreset(false, entry); });
    connect(m_limitPreset, qOverload<int>(&QComboBox::activated), this,
            [this](int entry) { ApplyPreset(true, entry); });
}

void COptionPage4::ShowValues() {
    for (std::size_t i = 0; i < kPhpSettingCount; ++i) {
        m_edits[i]->setText(QString::fromStdString(m_model.Current()[i]));
        m_edits[i]->setCursorPosition(0); // long paths show their beginning
    }
}

void COptionPage4::TakeValues() {
    for (std::size_t i = 0; i < kPhpSettingCount; ++i)
        m_model.Current()[i] = m_edits[i]->text().toStdString();
}

void COptionPage4::ApplyPreset(bool limits, int entry) {
    // Taking the page first keeps the user's unsaved edits, because ShowValues below rewrites
    // every edit from the model.
    TakeValues();
    if (limits)
        m_model.ApplyLimitPreset(entry);
    else
        m_model.ApplySmtpPreset(entry);
    ShowValues();
}

void COptionPage4::Choose(std::size_t index) {
    const PhpSetting& s = kPhpSettings[index];
    const QString title = QString::fromLatin1(s.key);
    QString chosen;
    // Folder settings pick a directory. The rest pick a file, starting in the htdocs folder and
    // with no overwrite prompt.
    if (s.folder) {
        chosen = QFileDialog::getExistingDirectory(this, title + QStringLiteral(" Directory"),
                                                   QString(), QFileDialog::ShowDirsOnly);
    } else {
        chosen = QFileDialog::getSaveFileName(
            this, title, QString::fromStdString(FormatPath(fmt::kHtdocsDir, m_deps.installDir)),
            QStringLiteral("All Files (*)"), nullptr, QFileDialog::DontConfirmOverwrite);
    }
    // An empty quoted choice leaves the edit unchanged.
    const QString value = QuotedChoice(chosen);
    if (!value.isEmpty())
        m_edits[index]->setText(value);
}

} // namespace hvx
