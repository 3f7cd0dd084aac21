#pragma once

#include <QWidget>

#include <string>

class QLabel;

namespace hvx {

class MessageSink;

// The main window until the monitor window takes its place: a plain window captioned
// with string 104 that shows itself on command 130 and offers the language commands in
// its context menu. It does not show server state.
class MonitorPlaceholderWindow : public QWidget {
    Q_OBJECT
public:
    MonitorPlaceholderWindow(std::string installDir, MessageSink& messages,
                             QWidget* parent = nullptr);

    // Runs a command id as the monitor window would; unknown ids are ignored.
    void OnCommand(int command);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::string m_installDir;
    MessageSink& m_messages;
};

} // namespace hvx
