#pragma once

#include <string>

namespace hvx {

// An open service of the service manager; empty (null) when none is open.
class ServiceHandle {
public:
    ServiceHandle() = default;
    explicit ServiceHandle(std::string name) : m_name(std::move(name)), m_open(true) {}

    explicit operator bool() const { return m_open; }
    const std::string& Name() const { return m_name; }
    void Close() {
        m_open = false;
        m_name.clear();
    }

private:
    std::string m_name;
    bool m_open = false;
};

} // namespace hvx
