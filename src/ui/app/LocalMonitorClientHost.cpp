/*
 * Implements MonitorClientHost over a QLocalSocket with blocking waits. Connect opens a fresh
 * socket, Request writes one line and waits for one reply line, and ReadLine waits for further
 * lines. When a wait in Request fails, the socket is dropped, so Connect has to be called again.
 * Output goes to stdout or stderr and is flushed after every line, time comes from the steady
 * clock, and starting a background monitor is left to the Launcher given.
 */
#include "ui/app/LocalMonitorClientHost.h"

#include <QElapsedTimer>

#include <chrono>
#include <cstdio>
#include <thread>

namespace hvx {

LocalMonitorClientHost::LocalMonitorClientHost(QString socketPath, Launcher launcher)
    : m_socketPath(std::move(socketPath)), m_launcher(std::move(launcher)) {}

LocalMonitorClientHost::~LocalMonitorClientHost() {
    if (m_socket)
        m_socket->abort();
}

bool LocalMonitorClientHost::Connect(unsigned timeoutMs) {
    // Replaces any earlier socket. On timeout no socket is kept, so Request then returns nullopt.
    m_socket = std::make_unique<QLocalSocket>();
    m_socket->connectToServer(m_socketPath);
    if (m_socket->waitForConnected(int(timeoutMs)))
        return true;
    m_socket.reset();
    return false;
}

std::optional<std::string> LocalMonitorClientHost::Request(std::string_view line,
                                                           unsigned timeoutMs) {
    if (!m_socket || m_socket->state() != QLocalSocket::ConnectedState)
        return std::nullopt;
    QElapsedTimer waited;
    waited.start();
    // A reply that comes after its time would be read as the answer to the next
    // request: a connection that missed its time is dropped, and the caller connects anew.
    auto giveUp = [this]() -> std::optional<std::string> {
        m_socket->abort();
        m_socket.reset();
        return std::nullopt;
    };
    // Requests end with a newline, matching the line-at-a-time replies read below.
    m_socket->write(QByteArray(line.data(), qsizetype(line.size())) + "\n");
    if (!m_socket->waitForBytesWritten(int(timeoutMs)))
        return giveUp();
    while (!m_socket->canReadLine()) {
        // One budget covers both waits: with 2000 ms allowed and 300 ms spent writing, the read
        // waits at most 1700 ms.
        const qint64 left = qint64(timeoutMs) - waited.elapsed();
        if (left <= 0 || !m_socket->waitForReadyRead(int(left)))
            return giveUp();
    }
    const QByteArray reply = m_socket->readLine();
    // trimmed drops the newline and any surrounding whitespace.
    return reply.trimmed().toStdString();
}

MonitorClientHost::LineWait LocalMonitorClientHost::ReadLine(unsigned timeoutMs,
                                                             std::string& line) {
    if (!m_socket)
        return LineWait::Closed;
    QElapsedTimer waited;
    waited.start();
    // A line already buffered is still returned after the peer has closed.
    while (!m_socket->canReadLine()) {
        if (m_socket->state() != QLocalSocket::ConnectedState)
            return LineWait::Closed;
        const qint64 left = qint64(timeoutMs) - waited.elapsed();
        if (left <= 0)
            return LineWait::Timeout;
        // A failed wait while the socket is still connected loops again, and the time check above
        // then ends it as Timeout.
        if (!m_socket->waitForReadyRead(int(left)) &&
            m_socket->state() != QLocalSocket::ConnectedState && !m_socket->canReadLine())
            return LineWait::Closed;
    }
    line = m_socket->readLine().trimmed().toStdString();
    return LineWait::Line;
}

bool LocalMonitorClientHost::LaunchHeadless(std::string& logPath, std::string& error) {
    if (!m_launcher) {
        error = "no way to start it here";
        return false;
    }
    return m_launcher(logPath, error);
}

// Milliseconds of the steady clock: only differences between readings mean anything, since the
// epoch is arbitrary.
std::uint64_t LocalMonitorClientHost::NowMs() {
    using namespace std::chrono;
    return std::uint64_t(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void LocalMonitorClientHost::Sleep(unsigned ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void LocalMonitorClientHost::Print(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void LocalMonitorClientHost::PrintError(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

} // namespace hvx
