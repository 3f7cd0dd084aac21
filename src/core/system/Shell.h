#pragma once

#include <string>
#include <vector>

namespace hvx {

// Showing pages, folders, files and programs to the user with the desktop's own programs.
// Each call is 0 when a program took the request, else an error code (2: the program to
// do it, or the file, was not found).
class Shell {
public:
    virtual ~Shell() = default;

    // Opens a web address or a folder.
    virtual unsigned OpenInBrowser(const std::string& url) = 0;
    // Opens a file with its program, or in a text editor when it has none. An empty path
    // opens nothing (2).
    virtual unsigned OpenDocument(const std::string& path) = 0;
    // Runs a command line (the Windows rules, as Processes takes them) in a new terminal
    // window, for programs that talk to the user there (the MySQL console), with
    // "NAME=value" entries added to the environment of the terminal and of what it runs:
    // how a secret (the console's password) reaches a program without standing on a
    // command line or in a file.
    virtual unsigned RunInTerminal(const std::string& commandLine,
                                   const std::vector<std::string>& environment) = 0;
    // Shows the service manager's view of the services `names` in a terminal window;
    // `program` gets the name of the program that shows it, for the message when it fails.
    virtual unsigned ShowServices(const std::vector<std::string>& names, std::string& program) = 0;
};

} // namespace hvx
