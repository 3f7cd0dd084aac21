/*
 * Builds the dynamic-DNS page. It has an auto-update check with a digits-only interval edit, then
 * two account groups with an id, a password and a sign-up button, the first with an extra title
 * row. Sign-up buttons open a fixed address through Shell. ShowValues and TakeValues copy all
 * seven fields between the controls and DdnsSettingsModel, except that the interval is taken back
 * only after the user has edited it.
 */
#include "ui/settings/COptionPage2.h"

#include "core/settings/DdnsSettingsModel.h"
#include "core/settings/SettingsLinks.h"
#include "core/system/Shell.h"
#include "ui/settings/SettingsTexts.h"
#include "ui/toolkit/CHoverButton.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace hvx {

namespace {
constexpr unsigned kDialog = 136;

// Names the edit "edit" plus its id, so "1011" gives "edit1011", and masks the text when password
// is set.
QLineEdit* Edit(QWidget* parent, const char* id, bool password = false) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QStringLiteral("edit%1").arg(QLatin1String(id)));
    if (password)
        e->setEchoMode(QLineEdit::Password);
    return e;
}
} // namespace

COptionPage2::COptionPage2(DdnsSettingsModel& model, const LangModule& texts, Shell& shell,
                           QWidget* parent)
    : SettingsPage(parent), m_model(model), m_caption(DialogText(texts, kDialog, "caption")) {
    auto* outer = new QVBoxLayout(this);

    auto* dnip = new QGroupBox(DialogText(texts, kDialog, "group.dnip"), this);
    auto* dnipBox = new QVBoxLayout(dnip);
    m_autoUpdate = new QCheckBox(DialogText(texts, kDialog, "1010"), dnip);
    m_autoUpdate->setObjectName(QStringLiteral("check1010"));
    dnipBox->addWidget(m_autoUpdate);
    auto* interval = new QHBoxLayout;
    interval->addWidget(new QLabel(DialogText(texts, kDialog, "label.1011.before"), dnip));
    m_autoTime = Edit(dnip, "1011");
    // The validator accepts empty or digits-only text, and the length limit caps the interval at
    // nine digits.
    m_autoTime->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_autoTime));
    m_autoTime->setMaxLength(9);
    m_autoTime->setFixedWidth(60);
    interval->addWidget(m_autoTime);
    interval->addWidget(new QLabel(DialogText(texts, kDialog, "label.1011.after"), dnip));
    interval->addStretch(1);
    dnipBox->addLayout(interval);
    outer->addWidget(dnip);

    auto* heading = new QLabel(DialogText(texts, kDialog, "heading.accounts"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    outer->addWidget(heading);

    // Lays out one account as a grid: the id label and edit in row 0, and the password in row 1
    // with the sign-up button in column 2. Label keys are "label." plus the edit id. The grid is
    // returned so the caller can add rows below.
    auto account = [&](const char* group, const char* idEdit, const char* pwEdit,
                       const char* signUp, const char* url, QLineEdit** id, QLineEdit** pw) {
        auto* g = new QGroupBox(DialogText(texts, kDialog, group), this);
        auto* grid = new QGridLayout(g);
        grid->addWidget(
            new QLabel(DialogText(texts, kDialog, (std::string("label.") + idEdit).c_str()), g), 0,
            0);
        *id = Edit(g, idEdit);
        grid->addWidget(*id, 0, 1);
        grid->addWidget(
            new QLabel(DialogText(texts, kDialog, (std::string("label.") + pwEdit).c_str()), g), 1,
            0);
        *pw = Edit(g, pwEdit, true);
        grid->addWidget(*pw, 1, 1);
        auto* button = new CHoverButton(DialogText(texts, kDialog, signUp), g);
        button->setObjectName(QStringLiteral("button%1").arg(QLatin1String(signUp)));
        button->setMinimumWidth(100);
        grid->addWidget(button, 1, 2);
        // The address is copied into a string the lambda owns. shell is captured by reference and
        // must outlive the page.
        const std::string address = url;
        connect(button, &QPushButton::clicked, this,
                [&shell, address] { shell.OpenInBrowser(address); });
        grid->setColumnStretch(1, 1);
        outer->addWidget(g);
        return grid;
    };
    QGridLayout* halvexnet = account("group.halvexnet", "1012", "1013", "1003", kHalvexnetSignUpUrl,
                                     &m_userId, &m_userPass);
    // The title row sits in row 2 and spans columns 1 and 2, under both the password edit and the
    // button.
    halvexnet->addWidget(new QLabel(DialogText(texts, kDialog, "label.1016")), 2, 0);
    m_title = Edit(this, "1016");
    halvexnet->addWidget(m_title, 2, 1, 1, 2);
    QGridLayout* dnipnet = account("group.dnipnet", "1017", "1018", "1004", kDnipSignUpUrl,
                                   &m_dnipUserId, &m_dnipUserPass);
    AlignLabelColumns({halvexnet, dnipnet});
    outer->addStretch(1);
}

void COptionPage2::ShowValues() {
    const auto& v = m_model.Current();
    m_autoUpdate->setChecked(v.autoUpdate);
    // setText clears the edit's modified flag, so after ShowValues the model's interval survives
    // TakeValues until the user types.
    m_autoTime->setText(QString::fromStdString(v.autoTime));
    m_userId->setText(QString::fromStdString(v.userId));
    m_userPass->setText(QString::fromStdString(v.userPass));
    m_title->setText(QString::fromStdString(v.title));
    m_dnipUserId->setText(QString::fromStdString(v.dnipUserId));
    m_dnipUserPass->setText(QString::fromStdString(v.dnipUserPass));
}

void COptionPage2::TakeValues() {
    auto& v = m_model.Current();
    v.autoUpdate = m_autoUpdate->isChecked();
    const std::string time = m_autoTime->text().toStdString();
    // A value read from the file stays as it was until the user edits the field.
    if (m_autoTime->isModified())
        v.autoTime = DdnsSettingsModel::DigitsOnly(time);
    // Account fields are copied as typed, empty ones included.
    v.userId = m_userId->text().toStdString();
    v.userPass = m_userPass->text().toStdString();
    v.title = m_title->text().toStdString();
    v.dnipUserId = m_dnipUserId->text().toStdString();
    v.dnipUserPass = m_dnipUserPass->text().toStdString();
}

} // namespace hvx
