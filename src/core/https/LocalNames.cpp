/*
 * Decides which host names count as local: a 127.x.y.z or ::1 loopback address, or a well-formed
 * DNS name that is localhost or lies below localhost or test. It also gives such names in lower
 * case. IsLocalHostName tries the address form first and applies the DNS rules only when that
 * fails.
 */
#include "core/https/LocalNames.h"

#include "core/common/AsciiCase.h"

namespace hvx {

namespace {

bool IsDnsLabel(std::string_view label) {
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
        return false;
    for (char c : label) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && !(c >= '0' && c <= '9') && c != '-')
            return false;
    }
    return true;
}

bool IsDnsName(std::string_view name) {
    if (name.empty() || name.size() > 253)
        return false;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = name.find('.', start);
        // For the last label npos is passed as the length, which substr reads as the rest of the
        // string. An empty label, from a leading, trailing or doubled dot, fails IsDnsLabel.
        if (!IsDnsLabel(name.substr(start, dot == std::string_view::npos ? dot : dot - start)))
            return false;
        if (dot == std::string_view::npos)
            return true;
        start = dot + 1;
    }
}

bool EndsWithNoCase(std::string_view name, std::string_view suffix) {
    // The strict > needs at least one character before the suffix, so ".test" alone does not
    // match, while "a.test" (6 > 5) does.
    return name.size() > suffix.size() &&
           EqualsNoCase(name.substr(name.size() - suffix.size()), suffix);
}

} // namespace

bool IsLoopbackAddress(std::string_view name) {
    if (name == "::1")
        return true;
    int parts = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = name.find('.', start);
        const std::string_view part =
            name.substr(start, dot == std::string_view::npos ? dot : dot - start);
        if (part.empty() || part.size() > 3 || (part.size() > 1 && part[0] == '0'))
            return false;
        int value = 0;
        for (char c : part) {
            if (c < '0' || c > '9')
                return false;
            value = value * 10 + (c - '0');
        }
        if (value > 255 || (parts == 0 && value != 127))
            return false;
        ++parts;
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    // "127.1" stops after two parts and fails here, and "127.0.0.1.5" reads five parts and fails
    // too.
    return parts == 4;
}

bool IsLocalHostName(std::string_view name) {
    if (IsLoopbackAddress(name))
        return true;
    if (!IsDnsName(name))
        return false;
    // The suffix test ignores case, so "App.TEST" is accepted, and callers lower-case it with
    // NormalLocalHostName before storing it.
    return EqualsNoCase(name, "localhost") || EndsWithNoCase(name, ".localhost") ||
           EndsWithNoCase(name, ".test");
}

std::string NormalLocalHostName(std::string_view name) {
    return ToLowerAscii(std::string(name));
}

} // namespace hvx
