/*
 * Builds the MySQL settings page from two groups: a grid with the root password field, its note
 * and an options line, and below it a fixed-width, unwrapped editor for my.cnf that takes the
 * remaining height. ShowValues copies the model's current values into the three controls, and
 * TakeValues copies them back. The my.cnf text is written back only when the user edited it, so an
 * untouched editor leaves the model's text as it was.
 */
#include "ui/settings/COptionPage5.h"

#include "core/settings/MySqlSettingsModel.h"
#include "ui/settings/SettingsTexts.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace hvx {

namespace {
// Dialog id under which every text of this page, caption included, is looked up.
constexpr unsigned kDialog = 196;
}

COptionPage5::COptionPage5(MySqlSettingsModel& model, const LangModule& texts, QWidget* parent)
    : SettingsPage(parent), m_model(model), m_caption(DialogText(texts, kDialog, "caption")) {
    auto* outer = new QVBoxLayout(this);
    auto* mysql = new QGroupBox(DialogText(texts, kDialog, "group.mysql"), this);
    auto* grid = new QGridLayout(mysql);
    grid->addWidget(new QLabel(DialogText(texts, kDialog, "label.1009"), mysql), 0, 0);
    m_rootPass = new QLineEdit(mysql);
    m_rootPass->setObjectName(QStringLiteral("edit1009"));
    m_rootPass->setEchoMode(QLineEdit::Password);
    m_rootPass->setMinimumWidth(140);
    grid->addWidget(m_rootPass, 0, 1);
    grid->addWidget(new QLabel(DialogText(texts, kDialog, "note.1009"), mysql), 0, 2);
    grid->setColumnStretch(2, 1);
    // The options label (row 1) and its field (row 2) each span all three columns, so the field
    // gets the full width of the group.
    grid->addWidget(new QLabel(DialogText(texts, kDialog, "label.1010"), mysql), 1, 0, 1, 3);
    m_options = new QLineEdit(mysql);
    m_options->setObjectName(QStringLiteral("edit1010"));
    grid->addWidget(m_options, 2, 0, 1, 3);
    outer->addWidget(mysql);

    auto* cnf = new QGroupBox(DialogText(texts, kDialog, "group.1044"), this);
    auto* cnfBox = new QVBoxLayout(cnf);
    m_myCnf = new QPlainTextEdit(cnf);
    m_myCnf->setObjectName(QStringLiteral("edit1044"));
    m_myCnf->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_myCnf->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_myCnf->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    cnfBox->addWidget(m_myCnf);
    // Stretch 1 gives the my.cnf group all spare height of the page.
    outer->addWidget(cnf, 1);
}

void COptionPage5::ShowValues() {
    const auto& v = m_model.Current();
    m_rootPass->setText(QString::fromStdString(v.rootPass));
    m_options->setText(QString::fromStdString(v.options));
    m_myCnf->setPlainText(QString::fromStdString(v.myCnf));
    // When the model reports my.cnf as not editable, the editor still shows the text but is
    // disabled.
    m_myCnf->setEnabled(m_model.MyCnfEditable());
}

void COptionPage5::TakeValues() {
    auto& v = m_model.Current();
    v.rootPass = m_rootPass->text().toStdString();
    v.options = m_options->text().toStdString();
    // setPlainText in ShowValues starts the document unmodified, so only a user edit sets this
    // flag.
    if (m_myCnf->document()->isModified())
        v.myCnf = m_myCnf->toPlainText().toStdString();
}

} // namespace hvx
