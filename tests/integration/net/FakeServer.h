#pragma once

#include "ChildProcess.h"
#include "TempDir.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace hvx::test {

// The local HTTP server of fake_server.py on 127.0.0.1 and a free port: serves the files of
// Root(), answers paths from a script of replies (SetScript) and logs every request.
class FakeServer {
public:
    FakeServer() {
        m_process = std::make_unique<ChildProcess>(
            std::vector<std::string>{
                "/usr/bin/python3", HALVEX_TEST_DATA "/integration/net/fake_server.py", "--root",
                m_dir.File("root"), "--script", m_dir.File("script.json"), "--log",
                m_dir.File("log.jsonl"), "--port-file", m_dir.File("port")},
            std::vector<std::string>{}, m_dir.File("server.stderr"));
        std::filesystem::create_directories(m_dir.File("root"));
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            std::ifstream in(m_dir.File("port"));
            if (in >> m_port)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    bool Ready() const { return m_port > 0; }
    int Port() const { return m_port; }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    std::string Url(const std::string& path) const { return Base() + path; }
    std::string Root() const { return m_dir.File("root") + "/"; }

    // Puts a file under the served root.
    std::string Serve(const std::string& relPath, const std::string& bytes) const {
        return m_dir.Write("root/" + relPath, bytes);
    }

    // Replaces the script: a JSON object from path to the list of replies, given in order.
    void SetScript(const std::string& json) {
        // A new modification time every time, even within the file system's time grain.
        const std::string tmp = m_dir.File("script.tmp");
        std::ofstream(tmp) << json;
        std::filesystem::last_write_time(tmp, std::filesystem::file_time_type::clock::now() +
                                                  std::chrono::seconds(++m_scriptGen));
        std::filesystem::rename(tmp, m_dir.File("script.json"));
    }

    // The logged requests, one JSON line each.
    std::vector<std::string> Requests() const {
        std::vector<std::string> lines;
        std::ifstream in(m_dir.File("log.jsonl"));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // Requests whose logged line contains `part` (for example "\"path\": \"/update.cgi\"").
    std::vector<std::string> RequestsWith(const std::string& part) const {
        std::vector<std::string> out;
        for (auto& line : Requests())
            if (line.find(part) != std::string::npos)
                out.push_back(line);
        return out;
    }

private:
    TempDir m_dir{"halvex-fakeserver"};
    std::unique_ptr<ChildProcess> m_process;
    int m_port = 0;
    int m_scriptGen = 0;
};

// A port on 127.0.0.1 where nothing listens (a server that was started and stopped).
inline int DeadPort() {
    FakeServer server;
    return server.Port();
}

} // namespace hvx::test
