/*
 * Builds the Apache page and runs its actions. Nine line edits, indexed like ApacheSettingsModel's
 * directives, are copied to and from the model by ShowValues and TakeValues. The syntax test first
 * takes and saves the page, then starts an ApacheSyntaxTest that a 100 ms timer polls until the
 * test leaves Running. The external access check takes the page, starts the port probe and, once
 * that has started, emits quitRequested so the sheet can close and the application can end.
 */
#include "ui/settings/COptionPage3.h"

#include "core/config/InstallLayout.h"
#include "core/settings/ApacheSettingsModel.h"
#include "core/settings/ApacheSyntaxTest.h"
#include "core/settings/PortProbe.h"
#include "core/settings/SettingsDeps.h"
#include "core/system/Processes.h"
#include "core/system/Shell.h"
#include "ui/settings/SettingsTexts.h"
#include "ui/toolkit/CHoverButton.h"
#include "ui/toolkit/QtMessageSink.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace hvx {

namespace {

constexpr unsigned kDialog = 137;

// Joins lines with single newlines and no trailing one, so {"a","b"} gives "a\nb". An empty list
// gives an empty string.
std::string JoinProblems(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines)
        text += (text.empty() ? "" : "\n") + l;
    return text;
}

} // namespace

COptionPage3::COptionPage3(ApacheSettingsModel& model, const LangModule& texts, SettingsDeps& deps,
                           QWidget* parent)
    : SettingsPage(parent), m_model(model), m_texts(texts), m_deps(deps),
      m_caption(DialogText(texts, kDialog, "caption")) {
    auto* outer = new QVBoxLayout(this);
    // Each edit is stored at its directive's index in m_edits, so ShowValues and TakeValues can
    // walk the array in model order. The object name comes from the directive's editId.
    auto edit = [&](std::size_t index, QWidget* owner) {
        auto* e = new QLineEdit(owner);
        e->setObjectName(
            QStringLiteral("edit%1").arg(ApacheSettingsModel::kDirectives[index].editId));
        m_edits[index] = e;
        return e;
    };
    // Label keys are "label." plus the number, so 1020 gives "label.1020".
    auto label = [&](int id, QWidget* owner) {
        return new QLabel(DialogText(texts, kDialog, ("label." + std::to_string(id)).c_str()),
                          owner);
    };
    auto button = [&](const char* id, QWidget* owner) {
        auto* b = new CHoverButton(DialogText(texts, kDialog, id), owner);
        b->setObjectName(QStringLiteral("button%1").arg(QLatin1String(id)));
        b->setMinimumWidth(60);
        return b;
    };
    // Each group is added to the page layout at once, so groups appear in the order they are made.
    // Column 1 stretches to take the spare width.
    auto group = [&](const char* key) {
        auto* g = new QGroupBox(DialogText(texts, kDialog, key), this);
        auto* grid = new QGridLayout(g);
        grid->setColumnStretch(1, 1);
        outer->addWidget(g);
        return std::pair{g, grid};
    };
    using M = ApacheSettingsModel;

    auto [basic, basicGrid] = group("group.basic");
    basicGrid->addWidget(label(1020, basic), 0, 0);
    basicGrid->addWidget(edit(M::kPort, basic), 0, 1);
    m_edits[M::kPort]->setMaximumWidth(80);
    basicGrid->addWidget(label(1021, basic), 1, 0);
    basicGrid->addWidget(edit(M::kServerAdmin, basic), 1, 1);
    basicGrid->addWidget(label(1022, basic), 2, 0);
    basicGrid->addWidget(edit(M::kServerName, basic), 2, 1);

    auto [dirs, dirsGrid] = group("group.directory");
    dirsGrid->addWidget(label(1028, dirs), 0, 0);
    dirsGrid->addWidget(edit(M::kDocumentRoot, dirs), 0, 1);
    CHoverButton* chooseRoot = button("1012", dirs);
    dirsGrid->addWidget(chooseRoot, 0, 2);
    dirsGrid->addWidget(label(1023, dirs), 1, 0);
    // DirectoryIndex spans columns 1 and 2 because its row has no chooser button.
    dirsGrid->addWidget(edit(M::kDirectoryIndex, dirs), 1, 1, 1, 2);

    auto [cgi, cgiGrid] = group("group.cgi");
    cgiGrid->addWidget(label(1024, cgi), 0, 0);
    cgiGrid->addWidget(edit(M::kScriptAlias, cgi), 0, 1);
    cgiGrid->addWidget(label(1025, cgi), 1, 0);
    cgiGrid->addWidget(edit(M::kCgiAddType, cgi), 1, 1);

    auto [mod, modGrid] = group("group.module");
    modGrid->addWidget(label(1026, mod), 0, 0);
    modGrid->addWidget(edit(M::kLoadModule, mod), 0, 1);
    CHoverButton* chooseModule = button("1011", mod);
    modGrid->addWidget(chooseModule, 0, 2);
    modGrid->addWidget(label(1027, mod), 1, 0);
    // AddType spans into the button column for the same reason.
    modGrid->addWidget(edit(M::kModAddType, mod), 1, 1, 1, 2);

    AlignLabelColumns({basicGrid, dirsGrid, cgiGrid, modGrid});

    auto* bottom = new QHBoxLayout;
    auto* buttons = new QVBoxLayout;
    CHoverButton* confDir = button("1003", this);
    m_testButton = button("1004", this);
    CHoverButton* probe = button("1005", this);
    for (CHoverButton* b : {confDir, m_testButton, probe}) {
        b->setMinimumSize(150, 24);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    bottom->addLayout(buttons);
    // The probe note is computed once, when the page is built.
    auto* note = new QLabel(QString::fromStdString(PortProbeNote(deps.installDir, texts)), this);
    note->setObjectName(QStringLiteral("note1005"));
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    bottom->addWidget(note, 1);
    outer->addLayout(bottom);
    outer->addStretch(1);

    // The timer is parented to the page and only started by RunSyntaxTest. It polls every 100 ms
    // so the sheet stays responsive while Apache runs.
    m_pollTimer = new QTimer(this);
    m_pollTimer->setInterval(100);
    connect(m_pollTimer, &QTimer::timeout, this, &COptionPage3::PollSyntaxTest);
    connect(chooseRoot, &QPushButton::clicked, this, &COptionPage3::ChooseDocumentRoot);
    connect(chooseModule, &QPushButton::clicked, this, &COptionPage3::ChooseModule);
    connect(confDir, &QPushButton::clicked, this,
            [this] { m_deps.shell.OpenInBrowser(m_model.ConfDir()); });
    connect(m_testButton, &QPushButton::clicked, this, &COptionPage3::RunSyntaxTest);
    connect(probe, &QPushButton::clicked, this, &COptionPage3::CheckExternalAccess);
}

COptionPage3::~COptionPage3() = default;

void COptionPage3::ShowValues() {
    // Relies on the constructor having filled every slot of m_edits; the edit at slot i holds the
    // model's value i.
    for (std::size_t i = 0; i < m_edits.size(); ++i) {
        m_edits[i]->setText(QString::fromStdString(m_model.Current()[i]));
        m_edits[i]->setCursorPosition(0); // long paths show their beginning
    }
}

// All nine edits are written back to the model without validation.
void COptionPage3::TakeValues() {
    for (std::size_t i = 0; i < m_edits.size(); ++i)
        m_model.Current()[i] = m_edits[i]->text().toStdString();
}

void COptionPage3::ChooseDocumentRoot() {
    const QString dir = QFileDialog::getExistingDirectory(
        this, QStringLiteral("DocumentRoot Directory"), QString(), QFileDialog::ShowDirsOnly);
    // When the quoted result is empty, the field is left as it was.
    const QString value = QuotedChoice(dir);
    if (!value.isEmpty())
        m_edits[ApacheSettingsModel::kDocumentRoot]->setText(value);
}

void COptionPage3::ChooseModule() {
    const QString start = QString::fromStdString(FormatPath(fmt::kPhpSapiDir, m_deps.installDir));
    // The save dialog is used to pick a file path without an overwrite prompt. It starts in the
    // PHP SAPI folder under the install directory.
    const QString file =
        QFileDialog::getSaveFileName(this, QStringLiteral("php4_module ( php4apache.so )"), start,
                                     QStringLiteral("php4apache.so (php4apache.so);;All Files (*)"),
                                     nullptr, QFileDialog::DontConfirmOverwrite);
    const QString value = QuotedChoice(file);
    if (!value.isEmpty())
        m_edits[ApacheSettingsModel::kLoadModule]->setText(value);
}

bool COptionPage3::SyntaxTestRunning() const {
    // False when no test has been made yet. m_test is kept after the test finishes, so its state
    // can also be a final one.
    return m_test && m_test->Current() == ApacheSyntaxTest::State::Running;
}

void COptionPage3::RunSyntaxTest() {
    // A click while a test runs does nothing; the button is also disabled during that time.
    if (SyntaxTestRunning())
        return;
    QtMessageSink messages(window());
    const std::string caption = StringText(m_texts, 104).toStdString();
    // The test reads the files on disk, so the page is taken and saved first. A save problem stops
    // here; notes alone do not.
    TakeValues();
    const SettingsReport saved = m_model.Save();
    if (!saved.problems.empty()) {
        messages.ShowMessage(caption, JoinProblems(saved.problems), MessageIcon::Exclamation);
        return;
    }
    // A new test object replaces the previous one.
    m_test = std::make_unique<ApacheSyntaxTest>(m_deps.processes, m_deps.clock, m_deps.installDir);
    if (m_test->Start() != ApacheSyntaxTest::State::Running) {
        messages.ShowMessage(caption, m_test->Problem(), MessageIcon::Exclamation);
        return;
    }
    // The button stays disabled until PollSyntaxTest sees a final state.
    m_testButton->setEnabled(false);
    m_pollTimer->start();
}

void COptionPage3::PollSyntaxTest() {
    if (!m_test)
        return;
    const ApacheSyntaxTest::State state = m_test->Poll();
    // Still running: try again on the next tick.
    if (state == ApacheSyntaxTest::State::Running)
        return;
    // Polling stops before any modal message appears, so no further ticks reach the finished test
    // while the message is open.
    m_pollTimer->stop();
    m_testButton->setEnabled(true);
    QtMessageSink messages(window());
    const std::string caption = StringText(m_texts, 104).toStdString();
    switch (state) {
    case ApacheSyntaxTest::State::Passed:
        messages.ShowMessage(caption, StringText(m_texts, 119).toStdString(), MessageIcon::None);
        break;
    case ApacheSyntaxTest::State::TimedOut:
        messages.ShowMessage(caption,
                             DialogText(m_texts, kDialog, "test.timeout")
                                     .arg(ApacheSyntaxTest::kLimitMs / 1000)
                                     .toStdString() +
                                 "\n\n" + m_test->ResultPath(),
                             MessageIcon::Exclamation);
        break;
    // Every other final state opens the test's result file for the user to read.
    default:
        m_deps.shell.OpenDocument(m_test->ResultPath());
        break;
    }
}

void COptionPage3::CheckExternalAccess() {
    // The edits go into the model only. Saving follows in RunSettingsSheet once the sheet has
    // closed.
    TakeValues();
    const PortProbeStart probe = StartPortProbe(m_deps.processes, m_deps.installDir, m_texts);
    if (!probe.started) {
        QtMessageSink(window()).ShowMessage(StringText(m_texts, 104).toStdString(), probe.problem,
                                            MessageIcon::Exclamation);
        return;
    }
    // Emitted only after the probe's program has started. COptionMain then takes the front page,
    // marks the quit and accepts.
    emit quitRequested();
}

} // namespace hvx
