// The yardstick: a Qt dialog with nothing behind it, started like the monitor.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Bare Dialog"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("Status : Stopped"), &dialog));
    layout->addWidget(new QPushButton(QStringLiteral("Start"), &dialog));
    dialog.resize(417, 296);
    dialog.show();
    return QApplication::exec();
}
