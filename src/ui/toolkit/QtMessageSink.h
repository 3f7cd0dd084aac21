#pragma once

#include "core/common/MessageSink.h"

class QWidget;

namespace hvx {

// Message boxes of the program. Where nobody can see or answer a box (the offscreen and
// minimal platforms of headless runs), the message goes to standard error instead, so the
// program never waits for a click that cannot come.
class QtMessageSink : public MessageSink {
public:
    explicit QtMessageSink(QWidget* owner = nullptr) : m_owner(owner) {}
    void SetOwner(QWidget* owner) { m_owner = owner; }
    void ShowMessage(std::string_view caption, std::string_view text, MessageIcon icon) override;
    // A question with Yes and No; true for Yes. Without a screen to show it on: No.
    bool AskYesNo(std::string_view caption, std::string_view text);

    static bool IsHeadless();

private:
    QWidget* m_owner;
};

} // namespace hvx
