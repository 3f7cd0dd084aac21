// Any bytes as an Apache configuration file or a PHP.INI: the directive line editor and the
// extension rewrite never crash, change only what they should, and read back what they
// wrote.
#include "core/common/TextFile.h"
#include "core/settings/ConfDirective.h"
#include "core/settings/PhpExtensions.h"
#include "core/settings/PhpIniRules.h"
#include "core/settings/PhpIniValue.h"

#include <algorithm>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Layout: key '\x01' value '\x01' file bytes.
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t a = input.find('\x01');
    const std::size_t b = a == std::string::npos ? a : input.find('\x01', a + 1);
    if (b == std::string::npos)
        return 0;
    const std::string key = input.substr(0, a);
    const std::string value = input.substr(a + 1, b - a - 1);
    const std::string text = input.substr(b + 1);
    if (key.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
        return 0; // keys are the program's own constants

    std::vector<std::string> lines = hvx::SplitTextLines(text);
    const std::vector<std::string> before = lines;
    const long at = hvx::FindConfDirective(lines, key);
    const bool set = hvx::SetConfDirectiveInLines(lines, key, key, value);
    if (set != (at >= 0) || lines.size() != before.size())
        std::abort();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (static_cast<long>(i) != at && lines[i] != before[i])
            std::abort(); // only the line that was read may change
    }
    if (set) {
        const std::string& line = lines[static_cast<std::size_t>(at)];
        if (line.find('\n') != std::string::npos || line.find('\r') != std::string::npos)
            std::abort(); // a value never adds a line
        if (line.find('\0') != std::string::npos)
            std::abort(); // nor a NUL byte, which ends the line for Apache
        if (hvx::FindConfDirective(lines, key) != at)
            std::abort();
    }

    // A PHP.INI value as the PHP page writes it: whatever the value holds, the file gains
    // no NUL byte and at most the key's line and its section's header.
    for (const char* phpKey : {"SMTP", "include_path"}) {
        const hvx::PhpSetting& setting = hvx::kPhpSettings[hvx::PhpSettingIndex(phpKey)];
        const std::string written = hvx::PhpIniWrittenValue(setting, value);
        if (written.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
            std::abort();
        std::string php = text;
        hvx::PhpIniValue::Write(php, setting.section, setting.key, written);
        if (std::count(php.begin(), php.end(), '\0') > std::count(text.begin(), text.end(), '\0'))
            std::abort();
        if (std::count(php.begin(), php.end(), '\n') >
            std::count(text.begin(), text.end(), '\n') + 3)
            std::abort();
    }

    // The extension rewrite: the checked file (the value, when it is a plain name) is
    // enabled afterwards, and no other extension line is left.
    std::vector<std::string> checked;
    if (!value.empty() && value.find_first_of("\r\n") == std::string::npos)
        checked.push_back(value);
    const std::string ini = hvx::BuildExtensionIni(text, checked);
    for (const std::string& c : checked) {
        if (!hvx::IsExtensionEnabled(ini, c))
            std::abort();
    }
    // The other lines stay (once read in text mode: a final line's lone CR is a line end
    // the next time).
    const std::string kept = hvx::ReadIniWithoutExtensions(text);
    if (hvx::ReadIniWithoutExtensions(ini) != hvx::ReadIniWithoutExtensions(kept))
        std::abort();
    return 0;
}
