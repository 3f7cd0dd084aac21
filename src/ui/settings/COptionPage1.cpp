/*
 * Builds the basic page: four check boxes and a masked password edit inside one group, bound to
 * BasicSettingsModel's current values. ShowValues copies the model into the controls and
 * TakeValues copies them back; COptionMain decides when each runs.
 */
#include "ui/settings/COptionPage1.h"

#include "core/settings/BasicSettingsModel.h"
#include "ui/settings/SettingsTexts.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace hvx {

namespace {
constexpr unsigned kDialog = 135;
}

COptionPage1::COptionPage1(BasicSettingsModel& model, const LangModule& texts, QWidget* parent)
    : SettingsPage(parent), m_model(model), m_caption(DialogText(texts, kDialog, "caption")) {
    auto* outer = new QVBoxLayout(this);
    auto* group = new QGroupBox(DialogText(texts, kDialog, "group.basic"), this);
    auto* box = new QVBoxLayout(group);
    // Caption key and object name both come from the id, so "1006" gives the object name
    // "check1006".
    auto check = [&](const char* id) {
        auto* c = new QCheckBox(DialogText(texts, kDialog, id), group);
        c->setObjectName(QStringLiteral("check%1").arg(QLatin1String(id)));
        box->addWidget(c);
        return c;
    };
    m_autoStartApache = check("1006");
    m_autoStartMysql = check("1008");
    m_autoTray = check("1013");
    m_autoStartHalvex = check("1007");
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(DialogText(texts, kDialog, "label.1011"), group));
    m_password = new QLineEdit(group);
    m_password->setObjectName(QStringLiteral("edit1011"));
    // Password echo only masks the display; TakeValues still reads the plain text.
    m_password->setEchoMode(QLineEdit::Password);
    row->addWidget(m_password, 1);
    box->addSpacing(8);
    box->addLayout(row);
    outer->addWidget(group);
    outer->addStretch(1);
}

void COptionPage1::ShowValues() {
    const auto& v = m_model.Current();
    m_autoStartApache->setChecked(v.autoStartApache);
    m_autoStartMysql->setChecked(v.autoStartMysql);
    m_autoTray->setChecked(v.autoTray);
    m_autoStartHalvex->setChecked(v.autoStartHalvex);
    m_password->setText(QString::fromStdString(v.password));
}

// Every field is overwritten without checks, including an empty password when the edit is empty.
void COptionPage1::TakeValues() {
    auto& v = m_model.Current();
    v.autoStartApache = m_autoStartApache->isChecked();
    v.autoStartMysql = m_autoStartMysql->isChecked();
    v.autoTray = m_autoTray->isChecked();
    v.autoStartHalvex = m_autoStartHalvex->isChecked();
    v.password = m_password->text().toStdString();
}

} // namespace hvx
