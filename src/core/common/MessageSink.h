#pragma once

#include <string_view>

namespace hvx {

enum class MessageIcon { None, Information, Exclamation, Stop };

// Where a message box goes: a real one in the program, a recording fake in tests.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void ShowMessage(std::string_view caption, std::string_view text, MessageIcon icon) = 0;
};

} // namespace hvx
