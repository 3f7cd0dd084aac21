/*
 * Finds and starts the separate probe program in the install directory, and builds the page texts
 * that report on it. Texts come from the page's language module, or from the built-in module when
 * the text is empty; %1 is filled with the program path and %2 with the start result.
 */
#include "core/settings/PortProbe.h"

#include "core/lang/LangModule.h"
#include "core/system/Processes.h"

#include <filesystem>

namespace hvx {

namespace {

constexpr unsigned kApachePage = 137;

std::string PageText(const LangModule& texts, std::string_view key) {
    std::string text = texts.DialogText(kApachePage, key);
    if (text.empty())
        text = LangModule::BuiltIn().DialogText(kApachePage, key);
    return text;
}

// Each mark is replaced at its first occurrence only, and a mark missing from the text is skipped;
// when a2 is omitted, %2 becomes nothing.
std::string Fill(std::string text, std::string_view a1, std::string_view a2 = {}) {
    for (const auto& [mark, value] : {std::pair{std::string_view("%1"), a1}, {"%2", a2}}) {
        if (const auto at = text.find(mark); at != std::string::npos)
            text.replace(at, mark.size(), value);
    }
    return text;
}

} // namespace

bool IsPortProbeInstalled(const std::string& installDir) {
    const std::string program = installDir + "PortProbe";
    std::error_code ec;
    // Either spelling counts; a file system error reads as not there.
    return std::filesystem::exists(program, ec) || std::filesystem::exists(program + ".exe", ec);
}

PortProbeStart StartPortProbe(Processes& processes, const std::string& installDir,
                              const LangModule& texts) {
    const std::string program = installDir + "PortProbe";
    if (!IsPortProbeInstalled(installDir))
        return {false, Fill(PageText(texts, "probe.missing"), program)};
    const unsigned rc = processes.StartDetached("\"" + program + ".exe\"", true);
    // A nonzero start result goes to the user as %2 of the failure text.
    if (rc != 0)
        return {false, Fill(PageText(texts, "probe.failed"), program, std::to_string(rc))};
    return {true, {}};
}

std::string PortProbeNote(const std::string& installDir, const LangModule& texts) {
    return PageText(texts, IsPortProbeInstalled(installDir) ? "note.1005" : "note.1005.missing");
}

} // namespace hvx
