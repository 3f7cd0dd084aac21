#pragma once

#include "core/updater/DesktopOpener.h"
#include "core/updater/FileDownloader.h"
#include "core/updater/UpdaterView.h"
#include "core/updater/WorkerLauncher.h"

#include <deque>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace hvx::test {

// The updater dialog, writing down every text in the order shown.
class RecordingUpdaterView : public UpdaterView {
public:
    void SetStatusText(const std::string& text) override { status.push_back(text); }
    void SetFileNameText(const std::string& text) override { fileName.push_back(text); }
    void UpdateProgress(const std::string& progress, int percent,
                        const std::string& size) override {
        status.push_back(progress);
        percents.push_back(percent);
        sizes.push_back(size);
    }
    void PostToUi(std::function<void()> task) override { posted.push_back(std::move(task)); }
    void ShowThreadError() override { ++threadErrors; }
    void Quit() override { ++quits; }

    void RunPosted() {
        while (!posted.empty()) {
            auto task = std::move(posted.front());
            posted.pop_front();
            task();
        }
    }

    std::vector<std::string> status, fileName, sizes;
    std::vector<int> percents;
    std::deque<std::function<void()>> posted;
    int threadErrors = 0;
    int quits = 0;
};

// The desktop's opener, which has no desktop to run in here: writes down what it was given.
class RecordingDesktopOpener : public DesktopOpener {
public:
    explicit RecordingDesktopOpener(bool display = true) : display(display) {}
    bool HasDisplay() const override { return display; }
    bool Open(const std::string& path, std::string&) override {
        opened.push_back(path);
        return true;
    }
    bool display;
    std::vector<std::string> opened;
};

// Runs the task at once on the calling thread, or refuses to.
class InlineWorkerLauncher : public WorkerLauncher {
public:
    explicit InlineWorkerLauncher(bool works = true) : m_works(works) {}
    bool Start(std::function<void()> task) override {
        if (!m_works)
            return false;
        task();
        return true;
    }

private:
    bool m_works;
};

// Serves files from a map of URL to contents, with one progress report in the middle.
class MapDownloader : public FileDownloader {
public:
    DownloadResult Download(const std::string& url, const std::string& filePath,
                            std::uint64_t maxBytes, const Progress& progress,
                            const std::atomic<bool>&) override {
        urls.push_back(url);
        caps.push_back(maxBytes);
        auto it = files.find(url);
        if (it == files.end())
            return {22, "The requested URL returned error: 404", false, false};
        if (it->second.size() > maxBytes)
            return {63, "the file is larger than " + std::to_string(maxBytes) + " bytes", false,
                    true};
        std::ofstream(filePath, std::ios::binary) << it->second;
        if (progress)
            progress(it->second.size() / 2, it->second.size());
        return {};
    }
    std::map<std::string, std::string> files;
    std::vector<std::string> urls;
    std::vector<std::uint64_t> caps;
};

} // namespace hvx::test
