#pragma once

#include "core/headless/MonitorRequestHandler.h"
#include "host/SingleInstanceChannel.h"
#include "host/UnixSignalNotifier.h"

#include <QObject>

#include <functional>
#include <string>
#include <string_view>

namespace hvx {

// What reaches a running monitor from outside its windows, wired to its controller the
// same way with or without windows: requests over the single-instance channel (a second
// start, the command line), SIGTERM, SIGINT and SIGHUP, and the end of the desktop
// session. A signal and the session's end run the shutdown of command 134; so does the
// event loop's end, whatever ended it. Lives while the controller runs.
class MonitorProcessHooks : public QObject {
    Q_OBJECT
public:
    using LineSink = std::function<void(std::string_view line)>;

    MonitorProcessHooks(CMonitorController& controller, CServerControl& apache,
                        CServerControl& mysql, SingleInstanceChannel& channel,
                        std::string installDir, bool headless, LineSink notes,
                        QObject* parent = nullptr);
    ~MonitorProcessHooks() override;

    MonitorRequestHandler& Requests() { return m_requests; }

private:
    void Quit(std::string_view why);

    CMonitorController& m_controller;
    SingleInstanceChannel& m_channel;
    MonitorRequestHandler m_requests;
    UnixSignalNotifier m_signals;
    LineSink m_notes;
};

} // namespace hvx
