// Sites with the real Apache: the watcher follows htdocs/ through inotify on a Qt event
// loop, writes sites.conf, has Apache test it and reloads the running Apache; each folder
// event is then checked at the site's own address (a request with its Host name), and
// 127.0.0.1 keeps answering with the home page throughout.
#include "TempDir.h"
#include "TempInstallDir.h"
#include "servers_HttpGet.h"

#include "core/common/TextFile.h"
#include "core/servers/CApacheServer.h"
#include "core/sites/SitesConf.h"
#include "core/sites/SitesWatcher.h"
#include "platform/posix/PosixServerPlatform.h"
#include "ui/common/QtFdWatchHost.h"
#include "ui/common/QtTimerHost.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

using namespace hvx;
using hvx::test::TempDir;
using hvx::test::TempInstallDir;
namespace fs = std::filesystem;

namespace {

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "sites_integration_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

void WriteFile(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class Sites : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        ASSERT_TRUE(inst.Ok()) << inst.Error();
        platform.Context().fdWatch = &loop;
        apache = std::make_unique<CApacheServer>(platform.Context(), inst.Dir());
        // Run as root, Apache's workers are another user: the pages must be theirs to read.
        fs::permissions(inst.Path("htdocs"), fs::perms::all, fs::perm_options::add);
    }

    void TearDown() override {
        watcher.reset();
        if (apache && apache->GetState() != Stopped)
            apache->Stop();
        apache.reset();
        TempInstallDir::KillProcessesUsing(inst.Dir());
        platform.Processes().ReapChildren();
    }

    void StartWatcher() {
        watcher = std::make_unique<SitesWatcher>(SitesWatcherParts{
            inst.Dir(), platform.Processes(), timers, platform.Context().events, &loop,
            [this] {
                apache->PollStatus();
                return apache->GetState();
            },
            [this](const std::string& line) { logged.push_back(line); },
            [this](const std::string& line) { warned.push_back(line); }});
        watcher->SetObserver([this](SitesWatcher::Outcome outcome, const std::string& detail) {
            outcomes.push_back(outcome);
            details.push_back(detail);
        });
        watcher->Start();
        ASSERT_TRUE(watcher->Watching());
        ASSERT_TRUE(Settle()) << "the first pass did not end";
    }

    void StartApache() {
        ASSERT_EQ(apache->Start(), 0u);
        ASSERT_TRUE(RunLoopUntil(
            [&] {
                apache->PollStatus();
                return apache->GetState() == Running &&
                       test::HttpGet(inst.ApachePort(), "/", 1000).status == 200;
            },
            std::chrono::seconds(60)))
            << TempDir::Read(inst.Path("Server/Apache/logs/error.log"));
    }

    // Runs the event loop until `done` or the bound.
    bool RunLoopUntil(const std::function<bool()>& done, std::chrono::seconds bound) {
        const auto end = std::chrono::steady_clock::now() + bound;
        while (!done()) {
            if (std::chrono::steady_clock::now() >= end)
                return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        }
        return true;
    }

    // Until the watcher has nothing left to do (its quiet time included).
    bool Settle() {
        QCoreApplication::processEvents();
        return RunLoopUntil([&] { return !watcher->Busy(); }, std::chrono::seconds(60));
    }

    std::string Page(const std::string& host) {
        return test::HttpGet(inst.ApachePort(), "/", 3000, host).body;
    }

    // The site's page is `body` once the watcher has done its work.
    bool Answers(const std::string& name, const std::string& body) {
        return RunLoopUntil([&] { return Page(name + ".localhost") == body; },
                            std::chrono::seconds(20));
    }

    std::string Htdocs(const std::string& entry) const { return inst.Path("htdocs/" + entry); }

    void MakeSite(const std::string& entry, const std::string& body) {
        WriteFile(Htdocs(entry) + "/index.html", body);
    }

    std::string SitesConf() const { return TempDir::Read(SitesConfPath(inst.Dir())); }
    bool HomePage(const std::string& host) {
        return Page(host).find("<h1>Halvex 5</h1>") != std::string::npos;
    }

    TempInstallDir inst;
    PosixServerPlatform platform;
    QtFdWatchHost loop;
    QtTimerHost timers;
    std::unique_ptr<CApacheServer> apache;
    std::unique_ptr<SitesWatcher> watcher;
    std::vector<std::string> logged, warned, details;
    std::vector<SitesWatcher::Outcome> outcomes;
};

// What happens to a folder of htdocs/, and what its address does then.
enum class FolderEvent { Create, LinkIn, Rename, Remove, BadName, PublicSubfolder };

struct FolderCase {
    const char* name;
    FolderEvent event;
};

void PrintTo(const FolderCase& c, std::ostream* os) {
    *os << c.name;
}

class FolderEvents : public Sites, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(FolderEvents, TheAddressFollowsTheFolder) {
    StartWatcher();
    StartApache();
    // Before the event: the folders the case starts from, answering.
    switch (GetParam().event) {
    case FolderEvent::Rename:
        MakeSite("old", "moved page");
        ASSERT_TRUE(Answers("old", "moved page"));
        break;
    case FolderEvent::Remove:
        MakeSite("gone", "gone page");
        ASSERT_TRUE(Answers("gone", "gone page"));
        break;
    case FolderEvent::BadName:
    case FolderEvent::PublicSubfolder:
        MakeSite("app", "app root");
        ASSERT_TRUE(Answers("app", "app root"));
        break;
    default:
        break;
    }
    ASSERT_TRUE(Settle());
    const std::string confBefore = SitesConf();
    outcomes.clear();
    warned.clear();

    switch (GetParam().event) {
    case FolderEvent::Create:
        MakeSite("shop", "shop page");
        ASSERT_TRUE(Answers("shop", "shop page")) << SitesConf();
        break;
    case FolderEvent::LinkIn: {
        const std::string elsewhere = inst.Path("../code/shop");
        WriteFile(elsewhere + "/index.html", "linked page");
        fs::permissions(inst.Path("../code"), fs::perms::all, fs::perm_options::add);
        fs::create_directory_symlink(elsewhere, Htdocs("linked"));
        ASSERT_TRUE(Answers("linked", "linked page")) << SitesConf();
        break;
    }
    case FolderEvent::Rename:
        fs::rename(Htdocs("old"), Htdocs("new"));
        ASSERT_TRUE(Answers("new", "moved page")) << SitesConf();
        // The old name is no site any more: the main server's pages answer it.
        EXPECT_TRUE(HomePage("old.localhost"));
        break;
    case FolderEvent::Remove:
        fs::remove_all(Htdocs("gone"));
        ASSERT_TRUE(
            RunLoopUntil([&] { return HomePage("gone.localhost"); }, std::chrono::seconds(20)))
            << SitesConf();
        EXPECT_EQ(SitesConf().find("gone"), std::string::npos);
        break;
    case FolderEvent::BadName:
        MakeSite("bad name", "bad page");
        ASSERT_TRUE(RunLoopUntil([&] { return !warned.empty(); }, std::chrono::seconds(20)));
        ASSERT_TRUE(Settle());
        // Named once, and nothing else changed.
        ASSERT_EQ(warned.size(), 1u);
        EXPECT_NE(warned[0].find("'bad name'"), std::string::npos) << warned[0];
        EXPECT_EQ(SitesConf(), confBefore);
        // Another change of htdocs/ does not name it again.
        WriteFile(Htdocs("app/more.html"), "more");
        MakeSite("other", "other page");
        ASSERT_TRUE(Answers("other", "other page"));
        ASSERT_TRUE(Settle());
        EXPECT_EQ(warned.size(), 1u);
        EXPECT_EQ(Page("app.localhost"), "app root");
        break;
    case FolderEvent::PublicSubfolder:
        MakeSite("app/public", "app public");
        ASSERT_TRUE(Answers("app", "app public")) << SitesConf();
        // And back when it goes.
        fs::remove_all(Htdocs("app/public"));
        ASSERT_TRUE(Answers("app", "app root")) << SitesConf();
        break;
    }
    ASSERT_TRUE(Settle());
    // The machine's own addresses keep the main server's pages.
    EXPECT_TRUE(HomePage("127.0.0.1"));
    EXPECT_TRUE(HomePage("localhost"));
    EXPECT_EQ(apache->GetState(), Running);
    if (GetParam().event != FolderEvent::BadName) {
        ASSERT_FALSE(outcomes.empty());
        EXPECT_EQ(outcomes.back(), SitesWatcher::Outcome::Reloaded);
        EXPECT_TRUE(warned.empty()) << warned.front();
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FolderEvents,
                         ::testing::Values(FolderCase{"Create", FolderEvent::Create},
                                           FolderCase{"LinkIn", FolderEvent::LinkIn},
                                           FolderCase{"Rename", FolderEvent::Rename},
                                           FolderCase{"Remove", FolderEvent::Remove},
                                           FolderCase{"BadName", FolderEvent::BadName},
                                           FolderCase{"PublicSubfolder",
                                                      FolderEvent::PublicSubfolder}),
                         [](const auto& info) { return std::string(info.param.name); });

// A name with a blank and a .htaccess full of garbage: their own requests fail, every
// other site, the home page and the server carry on.
TEST_F(Sites, ABrokenFolderNeverStopsTheOtherSites) {
    MakeSite("fine", "fine page");
    MakeSite("my shop", "blank page");
    MakeSite("junk", "junk page");
    WriteFile(Htdocs("junk/.htaccess"), "this is no directive\n<Files\n\x01\x02\n");
    StartWatcher();
    StartApache();
    EXPECT_EQ(Page("fine.localhost"), "fine page");
    EXPECT_EQ(test::HttpGet(inst.ApachePort(), "/", 3000, "junk.localhost").status, 500);
    EXPECT_TRUE(HomePage("127.0.0.1"));
    ASSERT_EQ(warned.size(), 1u);
    EXPECT_NE(warned[0].find("'my shop'"), std::string::npos);

    // A change while they are there still goes through.
    MakeSite("later", "later page");
    ASSERT_TRUE(Answers("later", "later page"));
    EXPECT_EQ(Page("fine.localhost"), "fine page");
    EXPECT_EQ(apache->GetState(), Running);
}

// A configuration Apache refuses (here the user's own hosts.conf was broken): sites.conf
// goes back to what it was, the running server is not touched, and the reason is said.
TEST_F(Sites, AFailingSyntaxTestKeepsThePreviousFileAndSaysWhy) {
    MakeSite("first", "first page");
    StartWatcher();
    StartApache();
    ASSERT_EQ(Page("first.localhost"), "first page");
    const std::string before = SitesConf();
    WriteFile(inst.Path("Server/Apache/conf/virtual/hosts.conf"), "NoSuchDirective here\n");
    outcomes.clear();

    MakeSite("second", "second page");
    ASSERT_TRUE(RunLoopUntil([&] { return !outcomes.empty(); }, std::chrono::seconds(30)));
    EXPECT_EQ(outcomes.back(), SitesWatcher::Outcome::TestFailed);
    EXPECT_NE(details.back().find("NoSuchDirective"), std::string::npos) << details.back();
    ASSERT_FALSE(warned.empty());
    EXPECT_NE(warned.back().find("syntax test failed"), std::string::npos) << warned.back();
    EXPECT_NE(warned.back().find("NoSuchDirective"), std::string::npos) << warned.back();
    EXPECT_EQ(SitesConf(), before);
    EXPECT_EQ(Page("first.localhost"), "first page");
    EXPECT_TRUE(HomePage("second.localhost"));
    EXPECT_EQ(apache->GetState(), Running);

    // Once the user mends the file, the next change brings both in.
    WriteFile(inst.Path("Server/Apache/conf/virtual/hosts.conf"), "# virtual hosts\n");
    MakeSite("third", "third page");
    ASSERT_TRUE(Answers("second", "second page"));
    EXPECT_TRUE(Answers("third", "third page"));
}

// An install directory made before sites: its httpd.conf gets the include line once, and
// sites written while Apache is stopped are served from its next start.
TEST_F(Sites, AnOlderHttpdConfGetsTheIncludeAndAStoppedApacheReadsTheSitesAtItsStart) {
    const std::string httpd = inst.Path("Server/Apache/conf/httpd.conf");
    std::string text = TempDir::Read(httpd);
    const auto at = text.find("# The sites:");
    ASSERT_NE(at, std::string::npos);
    text.erase(at);
    WriteFile(httpd, text);
    MakeSite("shop", "shop page");

    StartWatcher();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0], SitesWatcher::Outcome::Written); // Apache is not running
    const std::string after = TempDir::Read(httpd);
    EXPECT_EQ(after.rfind(text, 0), 0u); // the user's bytes stay as they were
    EXPECT_NE(after.find("IncludeOptional"), std::string::npos);
    StartApache();
    EXPECT_EQ(Page("shop.localhost"), "shop page");
    EXPECT_TRUE(HomePage("127.0.0.1"));
}

// PHP in a site: the pages run, and the site's own .user.ini is read by php-cgi.
TEST_F(Sites, PhpRunsInASiteAndReadsItsUserIni) {
    WriteFile(Htdocs("app/public/index.php"), "<?php echo 'precision=', ini_get('precision');");
    WriteFile(Htdocs("app/public/.user.ini"), "precision = 5\n");
    StartWatcher();
    StartApache();
    EXPECT_EQ(Page("app.localhost"), "precision=5");
    // The administration page and its list for the home page name the site.
    const std::string address = "http://app.localhost:" + std::to_string(inst.ApachePort()) + "/";
    const auto admin = test::HttpGet(inst.ApachePort(), "/halvex/", 5000);
    EXPECT_EQ(admin.status, 200);
    EXPECT_NE(admin.body.find(address), std::string::npos) << admin.body;
    const auto list = test::HttpGet(inst.ApachePort(), "/halvex/sites.php", 5000);
    EXPECT_NE(list.body.find("{\"name\":\"app\",\"address\":\"" + address + "\",\"folder\":\"" +
                             Htdocs("app/public") + "\""),
              std::string::npos)
        << list.body;
}

// htdocs/ removed and made again: watched again once it is there, and its folders served.
TEST_F(Sites, HtdocsMadeAgainIsWatchedAgain) {
    StartWatcher();
    StartApache();
    fs::rename(inst.Path("htdocs"), inst.Path("htdocs.old"));
    ASSERT_TRUE(RunLoopUntil([&] { return !watcher->Watching(); }, std::chrono::seconds(10)));
    fs::create_directory(inst.Path("htdocs"));
    fs::permissions(inst.Path("htdocs"), fs::perms::all, fs::perm_options::add);
    MakeSite("back", "back page");
    EXPECT_TRUE(Answers("back", "back page")) << SitesConf();
    EXPECT_TRUE(watcher->Watching());
    MakeSite("after", "after page");
    EXPECT_TRUE(Answers("after", "after page")) << SitesConf();
}

// Graceful reloads: requests under way and requests that come during the reloads all get
// their answer.
TEST_F(Sites, ReloadsDropNoRequest) {
    MakeSite("busy", "busy page");
    StartWatcher();
    StartApache();
    std::atomic<bool> stop{false};
    std::atomic<int> answered{0}, failed{0};
    std::thread client([&] {
        while (!stop) {
            const auto reply = test::HttpGet(inst.ApachePort(), "/", 5000, "busy.localhost");
            (reply.status == 200 && reply.body == "busy page" ? answered : failed)++;
        }
    });
    for (int i = 0; i < 5; ++i) {
        MakeSite("extra" + std::to_string(i), "extra");
        if (!Answers("extra" + std::to_string(i), "extra"))
            break;
    }
    stop = true;
    client.join();
    ASSERT_TRUE(Settle()); // the last restart's end is told after its page answered
    EXPECT_EQ(failed, 0);
    EXPECT_GT(answered, 0);
    EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), SitesWatcher::Outcome::Reloaded), 5);
}

} // namespace
