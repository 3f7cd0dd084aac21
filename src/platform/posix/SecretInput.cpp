/*
 * Reads one line from standard input. When input is a terminal, it turns echo off only for the
 * read and restores it when the NoEcho object leaves scope.
 */
#include "platform/posix/SecretInput.h"

#include <cstdio>
#include <iostream>
#include <termios.h>
#include <unistd.h>

namespace hvx {

namespace {

// Echo off at the terminal while it lives, back on when it goes.
class NoEcho {
public:
    NoEcho() {
        // When input is not a terminal or its settings cannot be read, nothing changes and the
        // destructor restores nothing.
        if (::tcgetattr(STDIN_FILENO, &m_saved) != 0)
            return;
        termios quiet = m_saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // TCSAFLUSH discards input not yet read, so keys typed before the prompt are not taken as
        // the secret.
        m_active = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
    ~NoEcho() {
        if (m_active)
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &m_saved);
    }
    NoEcho(const NoEcho&) = delete;
    NoEcho& operator=(const NoEcho&) = delete;

private:
    termios m_saved{};
    bool m_active = false;
};

} // namespace

bool ReadSecretLine(const std::string& prompt, std::string& line) {
    line.clear();
    bool read = false;
    if (!::isatty(STDIN_FILENO)) {
        read = static_cast<bool>(std::getline(std::cin, line));
    } else {
        std::fputs(prompt.c_str(), stderr);
        std::fflush(stderr);
        {
            NoEcho quiet;
            read = static_cast<bool>(std::getline(std::cin, line));
        }
        // The user's Enter was not echoed, so the line is ended here.
        std::fputs("\n", stderr);
    }
    // Drops a carriage return left by CRLF line endings in piped text.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return read;
}

} // namespace hvx
