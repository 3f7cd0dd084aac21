#pragma once

#include "core/headless/MonitorStatus.h"
#include "core/monitor/CMonitorController.h"
#include "core/servers/CServerControl.h"

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hvx {

// The running monitor's side of the single-instance channel, the same with or without
// windows. A request is one line:
//   "<command id>"      the command, as if its button or menu item had been used: "ok"
//   "cli <command id>"  the same for the command line: failures of the servers it
//                       commands open no box; the status carries them back instead
//   "hold <server>"     "apache" or "mysql": cancels its pending auto-start: "ok"
//   "update"            starts the updater and ends the monitor: "ok", or "error REASON"
//   "status"            the servers' states, addresses and failures: a MonitorStatus line
//   "watch"             "ok", then the line of each server's state ("apache: Running on
//                       http://127.0.0.1:8080/"), then one such line on each change, for as
//                       long as the connection stays open
// Anything else is answered "error unknown request".
class MonitorRequestHandler {
public:
    struct Reply {
        std::string line; // written back first
        // Runs after the reply went out, from the event loop and never inside the
        // channel's own handlers (it may open a dialog).
        std::function<void()> then;
        // Lines written right after `line`.
        std::vector<std::string> follow{};
        // The connection is kept to be told each change of a server's state (StateLine).
        bool watch = false;
    };

    MonitorRequestHandler(CMonitorController& controller, CServerControl& apache,
                          CServerControl& mysql, std::string installDir, int pid, bool headless);

    Reply Answer(std::string_view request);

    // Where the status finds the messages the monitor has shown (count, last text); the
    // headless view keeps them, a window shows them in boxes of its own.
    using MessageSource = std::function<std::pair<unsigned, std::string>()>;
    void SetMessageSource(MessageSource source) { m_messages = std::move(source); }

    // The states as the servers' poller last saw them, with their addresses.
    MonitorStatus Status() const;
    ServerStatus StatusOf(MonitorServer server, int state) const;
    // The line of the headless monitor and of "watch" for one server's state.
    std::string StateLine(MonitorServer server, int state) const;

private:
    CMonitorController& m_controller;
    CServerControl& m_apache;
    CServerControl& m_mysql;
    std::string m_installDir;
    int m_pid;
    bool m_headless;
    MessageSource m_messages;
};

} // namespace hvx
