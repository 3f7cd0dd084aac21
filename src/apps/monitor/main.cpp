#include "core/app/CMonitorApp.h"
#include "ui/app/QtMonitorAppHost.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(true);
    hvx::QtMonitorAppHost host;
    hvx::CMonitorApp monitor;
    return monitor.Run(host);
}
