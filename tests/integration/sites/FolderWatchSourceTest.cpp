// The folder source the sites watcher reads: entries of htdocs/ coming and going (made,
// linked in, renamed, removed), public/ and web/ below the subfolders it is told of, and
// the end of the folder itself.
#include "TempDir.h"

#include "platform/posix/LinuxServerEventSources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <poll.h>

using namespace hvx;
using hvx::test::TempDir;
namespace fs = std::filesystem;

namespace {

// Everything the source has now, as "+name" / "-name" ("+" / "-" alone: look again).
std::vector<std::string> Drain(ServerEventSources::FolderWatchSource& source) {
    std::vector<std::string> seen;
    pollfd p{source.Fd(), POLLIN, 0};
    while (::poll(&p, 1, 200) == 1) {
        for (const ServerEvent& e : source.Take())
            seen.push_back((e.kind == ServerEvent::Kind::FileReady ? "+" : "-") + e.text);
    }
    return seen;
}

TEST(FolderWatchSource, EntriesAndTheSubfoldersItIsToldOf) {
    TempDir dir("halvex-folder-watch");
    const std::string htdocs = dir.Path() + "htdocs";
    fs::create_directories(htdocs + "/shop");
    fs::create_directories(dir.Path() + "code");
    LinuxServerEventSources sources;
    auto source = sources.WatchFolder(htdocs + "/");
    ASSERT_NE(source, nullptr);
    source->WatchSubfolders({"shop", "missing", "../escape"});

    fs::create_directory(htdocs + "/blog");
    fs::create_directory_symlink(dir.Path() + "code", htdocs + "/linked");
    fs::rename(htdocs + "/blog", htdocs + "/news");
    fs::create_directory(htdocs + "/shop/public");
    fs::create_directory(htdocs + "/shop/src"); // reported: the reader decides what counts
    fs::remove(htdocs + "/shop/public");
    fs::remove(htdocs + "/linked");
    EXPECT_EQ(Drain(*source),
              (std::vector<std::string>{"+blog", "+linked", "-blog", "+news", "+shop/public",
                                        "+shop/src", "-shop/public", "-linked"}));

    // Told of other subfolders, it follows those alone, through links too.
    source->WatchSubfolders({"news"});
    fs::create_directory_symlink(dir.Path() + "code", htdocs + "/linked");
    Drain(*source);
    source->WatchSubfolders({"linked"});
    fs::create_directory(htdocs + "/shop/web");
    fs::create_directory(dir.Path() + "code/public");
    EXPECT_EQ(Drain(*source), (std::vector<std::string>{"+linked/public"}));

    // The folder itself going away is said once, with no name.
    fs::rename(htdocs, dir.Path() + "old");
    const auto gone = Drain(*source);
    EXPECT_NE(std::find(gone.begin(), gone.end(), "-"), gone.end());
}

TEST(FolderWatchSource, AMissingFolderCannotBeWatched) {
    TempDir dir("halvex-folder-watch");
    LinuxServerEventSources sources;
    EXPECT_EQ(sources.WatchFolder(dir.Path() + "none"), nullptr);
    EXPECT_EQ(sources.WatchFolder(""), nullptr);
}

} // namespace
