#pragma once

#include "core/common/MessageSink.h"

#include <optional>
#include <string>

namespace hvx {

// The language commands of the tray menu: 199 Korean, 200 Japanese, 201 English,
// 202 Chinese (Simplified), 206 Chinese (Traditional).
struct LanguageCommand {
    int command;
    const char* lang;
    unsigned confirmationString;
};

// The entry for `command`, or nothing when it is not a language command.
std::optional<LanguageCommand> FindLanguageCommand(int command);

// Writes LANG for the command, then shows the confirmation (caption string 104) in the
// newly chosen language. The caller then ends the program; the new language applies at
// the next start. Returns false when `command` is not a language command.
bool SwitchLanguage(int command, const std::string& installDir, MessageSink& messages);

} // namespace hvx
