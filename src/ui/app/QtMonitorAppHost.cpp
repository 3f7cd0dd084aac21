/*
 * Forwards the monitor's start-up calls to Qt: message boxes go to the held message sink, and
 * program path and locale go to the platform helpers. Single-instance checks and commands for a
 * running instance go through the local channel. RunMainWindow builds the placeholder window,
 * routes received commands into it and runs the event loop until it ends.
 */
#include "ui/app/QtMonitorAppHost.h"

#include "core/lang/LoadLangString.h"
#include "platform/posix/InstallDir.h"
#include "platform/posix/SystemLocale.h"
#include "ui/app/MonitorPlaceholderWindow.h"

#include <QApplication>

#include <cstdio>

namespace hvx {

// The channel adds the user id to this name, so each user gets a lock and socket of their own.
QtMonitorAppHost::QtMonitorAppHost() : m_channel(QStringLiteral("Halvex5")) {}

QtMonitorAppHost::~QtMonitorAppHost() = default;

void QtMonitorAppHost::ShowMessage(std::string_view caption, std::string_view text,
                                   MessageIcon icon) {
    m_messages.ShowMessage(caption, text, icon);
}

std::string QtMonitorAppHost::ProgramPath() {
    return hvx::ProgramPath();
}

std::string QtMonitorAppHost::SystemLocale() {
    return hvx::SystemLocale();
}

// The flat menu look is a Qt style applied per menu; there is no global hook to install.
void QtMonitorAppHost::InstallMenuHook() {}

void QtMonitorAppHost::RemoveMenuHook() {}

bool QtMonitorAppHost::AcquireSingleInstance() {
    return m_channel.Acquire();
}

void QtMonitorAppHost::SendCommandToRunningInstance(int command) {
    m_channel.SendCommand(command);
}

int QtMonitorAppHost::RunMainWindow() {
    m_window = std::make_unique<MonitorPlaceholderWindow>(LangInstallDir(), m_messages);
    // From here on, message boxes are parented to the window.
    m_messages.SetOwner(m_window.get());
    // The settings commands are turned on only when all three services were supplied; with any one
    // missing they stay off.
    if (m_processes && m_shell && m_autostart)
        m_window->EnableSettings(*m_processes, *m_shell, *m_autostart);
    // With the window as the connection's context, the connection ends when the window is
    // destroyed.
    QObject::connect(&m_channel, &SingleInstanceChannel::commandReceived, m_window.get(),
                     [this](int command) {
                         // Headless runs have no one to look: say what arrived.
                         if (QtMessageSink::IsHeadless())
                             std::fprintf(stderr, "command %d received\n", command);
                         m_window->OnCommand(command);
                     });
    m_window->show();
    const int code = QApplication::exec();
    // The owner is cleared before the window is destroyed, so the sink never holds a pointer to a
    // deleted window.
    m_messages.SetOwner(nullptr);
    m_window.reset();
    return code;
}

} // namespace hvx
