#pragma once

#include <string>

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
};

} // namespace hvx
