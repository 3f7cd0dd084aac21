#pragma once

#include <string>
#include <vector>

namespace hvx {

// Showing pages, folders and files to the user with the desktop's own programs.
class Shell {
public:
    virtual ~Shell() = default;

    // Opens a web address or a folder; above 32 on success, else an error code.
    virtual unsigned OpenInBrowser(const std::string& url) = 0;
    // Opens a file with its program, or in a text editor when it has none. An empty
    // path does nothing.
    virtual void OpenDocument(const std::string& path) = 0;
    // OpenDocument with its outcome: above 32 when a program took the file, 2 when neither
    // the opener nor a text editor was found. A shell that cannot tell reports success.
    virtual unsigned OpenDocumentChecked(const std::string& path) {
        OpenDocument(path);
        return 33;
    }
    // Runs a command line (the Windows rules, as Processes takes them) in a new terminal
    // window, for programs that talk to the user there (the MySQL console). Above 32 on
    // success, else an error code (2 when the program or no terminal is found).
    virtual unsigned RunInTerminal(const std::string& commandLine) = 0;
    // RunInTerminal with "NAME=value" entries added to the environment of the terminal and
    // of what it runs: how a secret (the console's password) reaches a program without
    // standing on a command line or in a file. A shell that cannot pass an environment
    // runs nothing when one is given (50, not supported).
    virtual unsigned RunInTerminal(const std::string& commandLine,
                                   const std::vector<std::string>& environment) {
        return environment.empty() ? RunInTerminal(commandLine) : 50u;
    }
};

} // namespace hvx
