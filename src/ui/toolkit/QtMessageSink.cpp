/*
 * Shows the program's messages and yes/no questions. The UTF-8 caption and text become QStrings. A
 * headless platform prints them to standard error. Otherwise a modal CThemedMessageBox over
 * m_owner is shown and awaited.
 */
#include "ui/toolkit/QtMessageSink.h"

#include "ui/toolkit/CThemedMessageBox.h"

#include <QGuiApplication>

#include <cstdio>

namespace hvx {

// Only the offscreen and minimal platform names count as headless.
bool QtMessageSink::IsHeadless() {
    const QString p = QGuiApplication::platformName();
    return p == QLatin1String("offscreen") || p == QLatin1String("minimal");
}

void QtMessageSink::ShowMessage(std::string_view caption, std::string_view text, MessageIcon icon) {
    // The explicit length is needed because a string_view need not end in a null character.
    const QString qCaption = QString::fromUtf8(caption.data(), qsizetype(caption.size()));
    const QString qText = QString::fromUtf8(text.data(), qsizetype(text.size()));
    if (IsHeadless()) {
        std::fprintf(stderr, "[%s] %s\n", qCaption.toLocal8Bit().constData(),
                     qText.toLocal8Bit().constData());
        std::fflush(stderr);
        return;
    }
    QMessageBox::Icon qIcon = QMessageBox::NoIcon;
    // Exclamation maps to Warning and Stop to Critical. None keeps NoIcon.
    switch (icon) {
    case MessageIcon::Information:
        qIcon = QMessageBox::Information;
        break;
    case MessageIcon::Exclamation:
        qIcon = QMessageBox::Warning;
        break;
    case MessageIcon::Stop:
        qIcon = QMessageBox::Critical;
        break;
    case MessageIcon::None:
        break;
    }
    // exec blocks until the box is closed.
    CThemedMessageBox box(qIcon, qCaption, qText, QMessageBox::Ok, m_owner);
    box.exec();
}

bool QtMessageSink::AskYesNo(std::string_view caption, std::string_view text) {
    const QString qCaption = QString::fromUtf8(caption.data(), qsizetype(caption.size()));
    const QString qText = QString::fromUtf8(text.data(), qsizetype(text.size()));
    if (IsHeadless()) {
        std::fprintf(stderr, "[%s] %s (answered No: no screen to ask on)\n",
                     qCaption.toLocal8Bit().constData(), qText.toLocal8Bit().constData());
        std::fflush(stderr);
        return false;
    }
    CThemedMessageBox box(QMessageBox::Question, qCaption, qText,
                          QMessageBox::Yes | QMessageBox::No, m_owner);
    // With Yes as the default, Enter answers Yes. Any result other than Yes, such as No or Escape,
    // returns false.
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

} // namespace hvx
