/*
 * Maps a menu command to the picture drawn beside it. Seven commands have one, the show-monitor
 * item reuses the program icon, and every other command gets 0.
 */
#include "core/monitor/MonitorCommands.h"

namespace hvx {

int MenuIconForCommand(int command) {
    switch (command) {
    case kCommandHomePage:
        return 176;
    case kCommandMysqlConsole:
        return 178;
    case kCommandAbout:
        return 132;
    case kCommandShowMonitor:
        return kIconProgram;
    case kCommandMakerBoard:
        return 179;
    case kCommandChangeLog:
        return 180;
    case kCommandMakerPhp:
        return 186;
    default:
        return 0;
    }
}

} // namespace hvx
