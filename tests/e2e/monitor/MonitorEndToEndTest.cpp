// The monitor as a user meets it: the installed Halvex5 on an X display with a tray host.
// Its window's buttons and its tray menu are used with the mouse and the keyboard; what
// they start is checked from outside (a PHP page, the MySQL client, an opener on PATH).
#include "core/common/ShellQuote.h"
#include "core/lang/LangModule.h"
#include "core/monitor/MonitorCommands.h"

#include "ChildProcess.h"
#include "HeldPort.h"
#include "ShellOutput.h"
#include "TempDir.h"
#include "TempInstallDir.h"
#include "WaitFor.h"
#include "servers_HttpGet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace hvx {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::ChildProcess;
using test::TempDir;
using test::TempInstallDir;
using test::WaitFor;

// Runs a shell command (bounded by `timeout`) and returns what it printed on stdout.
std::string RunShell(const std::string& command, int timeoutSeconds = 10) {
    return test::ShellOutput("timeout " + std::to_string(timeoutSeconds) + " " + command);
}

bool HaveProgram(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// One window of "xwininfo -root -tree": its id, class, size and place on the screen, and
// the ids of the windows above it.
struct XWindow {
    std::string id;
    std::string name;
    std::string wmClass;
    int width = 0, height = 0, x = 0, y = 0;
    std::vector<std::string> ancestors;
};

std::vector<XWindow> WindowTree(const std::string& display) {
    const std::string out = RunShell("env DISPLAY=" + display + " xwininfo -root -tree");
    std::vector<XWindow> windows;
    std::vector<std::pair<std::size_t, std::string>> stack; // indentation, id
    // 0x400006 "Halvex5": ("Halvex5" "Halvex5")  22x22+0+0  +1257+1
    const std::regex line(
        R"re(^(\s*)(0x[0-9a-f]+) (\(has no name\)|"[^"]*"):\s*(\(\)|\("[^"]*" "([^"]*)"\))\s+(\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s+\+?(-?\d+)\+?(-?\d+))re");
    std::istringstream lines(out);
    std::string text;
    while (std::getline(lines, text)) {
        std::smatch m;
        if (!std::regex_search(text, m, line))
            continue;
        const std::size_t indent = m[1].length();
        while (!stack.empty() && stack.back().first >= indent)
            stack.pop_back();
        XWindow w;
        w.id = m[2];
        w.name = m[3];
        w.wmClass = m[5];
        w.width = std::stoi(m[6]);
        w.height = std::stoi(m[7]);
        w.x = std::stoi(m[8]);
        w.y = std::stoi(m[9]);
        for (const auto& s : stack)
            w.ancestors.push_back(s.second);
        stack.emplace_back(indent, w.id);
        windows.push_back(w);
    }
    return windows;
}

// How many times Down selects the item of `command` in menu 139 of the module: the menu
// opens with no item active and Down steps over separators. The monitor puts its "Sites"
// submenu right after the last page entry (home page, administration, phpMyAdmin,
// console), one more step for every item below it.
int DownPressesFor(const LangModule& module, int command) {
    const auto* top = module.Menu(kMenuTray);
    if (top == nullptr || top->empty())
        return -1;
    const auto& entries = top->front().children;
    std::size_t lastPage = 0;
    bool hasPage = false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const int id = static_cast<int>(entries[i].id);
        if (entries[i].kind == MenuEntry::Kind::Item &&
            (id == kCommandHomePage || id == kCommandAdminPage || id == kCommandPhpMyAdmin ||
             id == kCommandMysqlConsole)) {
            lastPage = i;
            hasPage = true;
        }
    }
    int presses = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const MenuEntry& e = entries[i];
        if (e.kind == MenuEntry::Kind::Separator)
            continue;
        ++presses;
        if (e.kind == MenuEntry::Kind::Item && static_cast<int>(e.id) == command)
            return presses + (!hasPage || i > lastPage ? 1 : 0);
    }
    return -1;
}

// a * b / c rounded, as dialog units are converted.
int MulDiv(int a, int b, int c) {
    return (a * b + c / 2) / c;
}

class MonitorEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "trayer", "xdotool", "xwininfo"})
            ASSERT_TRUE(HaveProgram(tool)) << tool << " is missing: run scripts/setup";
        ASSERT_TRUE(m_install.Ok()) << m_install.Error();
        ::chmod(m_home.Path().c_str(), 0700);
        fs::create_directories(m_home.Path() + "runtime");
        ::chmod((m_home.Path() + "runtime").c_str(), 0700);
        StartDisplay();
        PrepareInstall();
    }

    void TearDown() override {
        m_monitor.reset();
        m_trayer.reset();
        m_xvfb.reset();
    }

    // Xvfb on a display number it chooses itself (written to its standard error).
    void StartDisplay() {
        const std::string err = m_home.File("xvfb.err");
        m_xvfb = std::make_unique<ChildProcess>(
            std::vector<std::string>{"/usr/bin/Xvfb", "-displayfd", "2", "-screen", "0",
                                     "1280x800x24", "-nolisten", "tcp"},
            std::vector<std::string>{}, err);
        ASSERT_TRUE(m_xvfb->Started());
        ASSERT_TRUE(WaitFor(
            [&] {
                std::istringstream lines(TempDir::Read(err));
                std::string line;
                while (std::getline(lines, line))
                    if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos)
                        m_display = ":" + line;
                return !m_display.empty();
            },
            15s))
            << "Xvfb did not report its display: " << TempDir::Read(err);
        StartTrayHost();
    }

    void StartTrayHost() {
        // The tray host at the top edge, clear of the notifiers that slide up at the bottom.
        // A tray host that ends at once is started again (twice at most): the test is
        // about the monitor, not about the host's start.
        auto panelShown = [&] {
            for (const XWindow& w : WindowTree(m_display))
                if (w.wmClass == "trayer" && w.name == "\"panel\"")
                    return true;
            return false;
        };
        std::string why;
        for (int attempt = 0; attempt < 3; ++attempt) {
            m_trayer = std::make_unique<ChildProcess>(
                std::vector<std::string>{"/usr/bin/trayer", "--edge", "top", "--align", "right",
                                         "--widthtype", "request", "--height", "24"},
                std::vector<std::string>{"DISPLAY=" + m_display}, m_home.File("trayer.err"));
            if (WaitFor([&] { return panelShown() || m_trayer->Wait(0ms).has_value(); }, 15s) &&
                panelShown())
                return;
            const auto code = m_trayer->Wait(0ms);
            why += "attempt " + std::to_string(attempt + 1) + ": " +
                   (code ? "ended with " + std::to_string(*code) : std::string("no panel")) +
                   ", stderr: " + TempDir::Read(m_home.File("trayer.err")) + "\n";
            if (!code)
                break; // running without a panel: no use starting another
        }
        FAIL() << "trayer did not come up:\n"
               << why << RunShell("env DISPLAY=" + m_display + " xwininfo -root -tree");
    }

    void PrepareInstall() {
        // Not a first run: the configuration is there, the servers do not start by
        // themselves, and no request leaves this machine (the service addresses point at
        // a closed port on loopback).
        const std::string closed = "http://127.0.0.1:" + std::to_string(TempInstallDir::FreePort());
        std::ofstream ini(m_install.Path("Halvex5.ini"), std::ios::binary);
        ini << "[Halvex]\nLANG=LANG_EN\nVERSION=200601230\nPASSWORD=tamborel\n"
               "AUTO_TRAY=N\nAUTO_START_APACHE=N\nAUTO_START_MYSQL=N\nAUTO_START_UPDATE=N\n"
               "UPDATE_URL="
            << closed << "\nHALVEXNET_URL=" << closed << "\nDNIP_URL=" << closed
            << "\n[MYSQL]\nMYSQL_ROOT_PASS=tamborel\n"
               "MYSQL_OPTION_STR=--language=korean --skip-innodb --skip-bdb\n"
               "[DDNS]\nDDNS_AUTO_UPDATE=N\n";
        ini.close();
        std::ofstream(m_install.Path("htdocs/e2e.php")) << "<?php echo 'sum=' . (6 * 7); ?>\n";
        // The desktop's opener, standing in for the browser: it notes what it was given.
        m_root.Write("bin/xdg-open",
                     "#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"" + OpenerLog() + "\"\n");
        ::chmod(m_root.File("bin/xdg-open").c_str(), 0755);
    }

    std::string OpenerLog() const { return m_root.File("opened.log"); }

    std::vector<std::string> MonitorEnv() const {
        const char* path = std::getenv("PATH");
        return {"DISPLAY=" + m_display, "QT_QPA_PLATFORM=xcb", "HOME=" + m_home.Path(),
                "XDG_RUNTIME_DIR=" + m_home.Path() + "runtime",
                "XDG_CONFIG_HOME=" + m_home.Path() + "config",
                // No session bus: the icon goes to the XEmbed tray host.
                "DBUS_SESSION_BUS_ADDRESS=disabled:", "LANG=en_US.UTF-8", "LC_ALL=", "LC_MESSAGES=",
                "PATH=" + m_root.Path() + "bin:" + std::string(path ? path : "/usr/bin:/bin")};
    }

    void StartMonitor() {
        m_monitor =
            std::make_unique<ChildProcess>(std::vector<std::string>{m_install.Path("Halvex5")},
                                           MonitorEnv(), m_home.File("monitor.err"));
        ASSERT_TRUE(m_monitor->Started());
    }

    // The command line of the install directory, run to its end beside the window: its
    // exit code and what it printed on standard error.
    std::pair<int, std::string> CommandLine(const std::vector<std::string>& args) {
        static int counter = 0;
        const std::string err = m_home.File("cli" + std::to_string(++counter) + ".err");
        std::vector<std::string> argv = {m_install.Path("Halvex5")};
        argv.insert(argv.end(), args.begin(), args.end());
        ChildProcess cli(argv, MonitorEnv(), err);
        const int code = cli.Wait(120s).value_or(-1);
        return {code, TempDir::Read(err)};
    }

    std::string MonitorErr() const { return TempDir::Read(m_home.File("monitor.err")); }

    std::string Xdotool(const std::string& args) {
        return RunShell("env DISPLAY=" + m_display + " xdotool " + args);
    }

    bool IsViewable(const std::string& id) {
        return RunShell("env DISPLAY=" + m_display + " xwininfo -id " + id).find("IsViewable") !=
               std::string::npos;
    }

    // The status window, once it is mapped.
    std::optional<XWindow> MainWindow() {
        for (const XWindow& w : WindowTree(m_display))
            if (w.name == "\"Halvex 5\"" && w.wmClass == "Halvex5" && w.width > 100)
                return w;
        return std::nullopt;
    }

    // The tray icon, once it is docked in the tray host's panel.
    std::optional<XWindow> DockedIcon() {
        const std::vector<XWindow> tree = WindowTree(m_display);
        for (const XWindow& w : tree) {
            if (w.wmClass != "Halvex5")
                continue;
            for (const std::string& up : w.ancestors)
                for (const XWindow& a : tree)
                    if (a.id == up && a.wmClass == "trayer")
                        return w;
        }
        return std::nullopt;
    }

    // Clicks the centre of a control of template 102, given by its rectangle in dialog
    // units. The window's size gives the dialog's base units back (238 x 182 units).
    void ClickControl(const XWindow& window, int x, int y, int w, int h) {
        const int baseX = (window.width * 4 + 119) / 238;
        const int baseY = (window.height * 8 + 91) / 182;
        ASSERT_EQ(MulDiv(238, baseX, 4), window.width) << "not the template's width";
        ASSERT_EQ(MulDiv(182, baseY, 8), window.height) << "not the template's height";
        const int cx = (MulDiv(x, baseX, 4) + MulDiv(x + w, baseX, 4)) / 2;
        const int cy = (MulDiv(y, baseY, 8) + MulDiv(y + h, baseY, 8)) / 2;
        Xdotool("mousemove " + std::to_string(window.x + cx) + " " + std::to_string(window.y + cy) +
                " click 1");
    }

    // The program's top-level windows on screen now (window, menus, balloon).
    std::vector<std::string> ShownTopLevels() {
        std::vector<std::string> ids;
        for (const XWindow& w : WindowTree(m_display))
            if (w.wmClass == "Halvex5" && w.ancestors.empty() &&
                RunShell("env DISPLAY=" + m_display + " xwininfo -id " + w.id).find("IsViewable") !=
                    std::string::npos)
                ids.push_back(w.id);
        return ids;
    }

    // Right-clicks the tray icon and picks the item of `command` with the keyboard.
    // Clicks go to the icon's upper part: the start balloon (10 s) points at its middle
    // and covers the lower half, and a click on the balloon only closes it.
    void ChooseFromTrayMenu(const XWindow& icon, int command) {
        const int presses = DownPressesFor(*m_english, command);
        ASSERT_GT(presses, 0) << command;
        const std::vector<std::string> before = ShownTopLevels();
        Xdotool("mousemove " + std::to_string(icon.x + icon.width / 2) + " " +
                std::to_string(icon.y + icon.height / 4) + " click 3");
        // The menu is a new top-level window of the program, mapped at the cursor.
        ASSERT_TRUE(WaitFor(
            [&] {
                for (const std::string& id : ShownTopLevels())
                    if (std::find(before.begin(), before.end(), id) == before.end())
                        return true;
                return false;
            },
            10s))
            << "no menu opened: " << MonitorErr();
        std::string keys;
        for (int i = 0; i < presses; ++i)
            keys += " Down";
        Xdotool("key --delay 40" + keys + " Return");
    }

    TempDir m_root{"halvex-e2e"};
    TempDir m_home{"halvex-e2e-home"};
    TempInstallDir m_install;
    std::string m_display;
    std::unique_ptr<ChildProcess> m_xvfb;
    std::unique_ptr<ChildProcess> m_trayer;
    std::unique_ptr<ChildProcess> m_monitor;
    const std::optional<LangModule> m_english =
        LangModule::Load(std::string(HALVEX_BUNDLE_SRC) + "/lang/LANG_EN.lng");
};

TEST_F(MonitorEndToEnd, StartFromTheWindowPagesFromTheTrayMysqlAndExit) {
    ASSERT_TRUE(m_english.has_value());
    StartMonitor();

    // The window comes up with both servers stopped (the auto-starts are off).
    std::optional<XWindow> window;
    ASSERT_TRUE(WaitFor([&] { return (window = MainWindow()).has_value(); }, 30s)) << MonitorErr();
    // A normal window (the taskbar lists it), of fixed size.
    EXPECT_NE(RunShell("env DISPLAY=" + m_display + " xprop -id " + window->id +
                       " _NET_WM_WINDOW_TYPE WM_NORMAL_HINTS")
                  .find("_NET_WM_WINDOW_TYPE_NORMAL"),
              std::string::npos);
    // An auto-start would come kStartupDelayMs after the window: past that (and the time
    // Apache takes to take its port), nothing holds Apache's port and nothing answers there.
    std::this_thread::sleep_for(std::chrono::milliseconds(kStartupDelayMs) + 2500ms);
    EXPECT_EQ(test::HttpGet(m_install.ApachePort(), "/").status, 0) << "Apache started by itself";
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(m_install.ApachePort()));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0)
            << "Apache's port is held: Apache started by itself";
        ::close(fd);
    }

    // Apache's start button (control 2: 122, 48, 50, 16); then a PHP page is served.
    ClickControl(*window, 122, 48, 50, 16);
    test::HttpReply page;
    ASSERT_TRUE(WaitFor(
        [&] {
            page = test::HttpGet(m_install.ApachePort(), "/e2e.php", 2000);
            return page.status == 200 && page.body.find("sum=42") != std::string::npos;
        },
        45s, 250ms))
        << "status " << page.status << ": " << page.body << "\n"
        << MonitorErr();

    // The icon is docked in the tray host.
    std::optional<XWindow> icon;
    ASSERT_TRUE(WaitFor([&] { return (icon = DockedIcon()).has_value(); }, 30s)) << MonitorErr();
    EXPECT_GE(icon->width, 16);

    // Hide (control 7: 182, 161, 50, 16) takes the window off the screen; a double click
    // on the icon brings it back.
    ClickControl(*window, 182, 161, 50, 16);
    EXPECT_TRUE(WaitFor([&] { return !IsViewable(window->id); }, 10s)) << "not hidden";
    // On a loaded machine the two clicks may reach the program further apart than a double
    // click allows (two single clicks, which do nothing): then the gesture is given again.
    bool shown = false;
    for (int attempt = 1; attempt <= 3 && !shown; ++attempt) {
        Xdotool("mousemove " + std::to_string(icon->x + icon->width / 2) + " " +
                std::to_string(icon->y + icon->height / 4) + " click --repeat 2 --delay 80 1");
        shown = WaitFor([&] { return IsViewable(window->id); }, 5s);
        if (shown && attempt > 1)
            std::cout << "[ figures ] the double click took " << attempt << " attempts\n";
    }
    ASSERT_TRUE(shown) << "not shown again";
    ASSERT_TRUE(WaitFor([&] { return (window = MainWindow()).has_value(); }, 10s));

    // "My HomePage" from the tray menu opens the local home page on Apache's port.
    ChooseFromTrayMenu(*icon, kCommandHomePage);
    const std::string expected = "http://127.0.0.1:" + std::to_string(m_install.ApachePort()) + "/";
    ASSERT_TRUE(WaitFor([&] { return !TempDir::Read(OpenerLog()).empty(); }, 15s)) << MonitorErr();
    EXPECT_EQ(TempDir::Read(OpenerLog()), expected + "\n");

    // MySQL's start button (control 5: 122, 86, 50, 16); then the client gets an answer.
    ClickControl(*window, 122, 86, 50, 16);
    const std::string client = ShellQuote(m_install.Path("Server/MySQL/bin/mysql")) +
                               " -uroot -ptamborel -N -e 'SELECT 6*7' 2>&1";
    std::string answer;
    ASSERT_TRUE(WaitFor(
        [&] {
            answer = RunShell(client, 10);
            return answer.find("42") != std::string::npos;
        },
        60s, 500ms))
        << answer << "\n"
        << MonitorErr();

    // Hidden to the tray again; the rest goes through the icon alone.
    ClickControl(*window, 182, 161, 50, 16);
    EXPECT_TRUE(WaitFor([&] { return !IsViewable(window->id); }, 10s)) << "not hidden";

    // The tray host restarts: the icon docks in the new one.
    m_trayer.reset();
    ASSERT_TRUE(WaitFor([&] { return !DockedIcon().has_value(); }, 10s));
    StartTrayHost();
    ASSERT_TRUE(WaitFor([&] { return (icon = DockedIcon()).has_value(); }, 30s))
        << "the icon did not come back: " << MonitorErr();

    // Exit from the tray menu, the window still hidden: the program ends, and so do both
    // console servers.
    ChooseFromTrayMenu(*icon, kCommandExit);
    const auto code = m_monitor->Wait(60s);
    ASSERT_TRUE(code.has_value()) << "the monitor did not end: " << MonitorErr();
    EXPECT_EQ(*code, 0) << MonitorErr();
    EXPECT_TRUE(
        WaitFor([&] { return TempInstallDir::ProcessesUsing(m_install.Dir()).empty(); }, 30s))
        << "left running: " << TempInstallDir::ProcessesUsing(m_install.Dir()).size()
        << " processes";
    EXPECT_EQ(test::HttpGet(m_install.ApachePort(), "/").status, 0);
    EXPECT_EQ(RunShell(client, 10).find("42"), std::string::npos);
}

// With Apache's port held by another program, the command line's starts against the
// windowed monitor each come back with the owner's name; none opens a box on the desktop
// (where nobody waits for it), and the monitor lives through all of them.
TEST_F(MonitorEndToEnd, CommandLineStartsAgainstTheWindowWithThePortHeld) {
    StartMonitor();
    ASSERT_TRUE(WaitFor([&] { return MainWindow().has_value(); }, 30s)) << MonitorErr();
    ASSERT_TRUE(WaitFor([&] { return DockedIcon().has_value(); }, 30s)) << MonitorErr();
    std::this_thread::sleep_for(500ms); // the balloon and the first refresh
    const std::vector<std::string> before = ShownTopLevels();

    test::HeldPort held(m_install.ApachePort());
    ASSERT_TRUE(held.Ok());
    const std::string owner = "(pid " + std::to_string(::getpid()) + ")";
    for (int i = 0; i < 20; ++i) {
        const auto [code, err] = CommandLine({"--start", "apache"});
        EXPECT_EQ(code, 1) << "try " << i << ": " << err << MonitorErr();
        EXPECT_NE(err.find("apache: did not start: "), std::string::npos) << err;
        EXPECT_NE(err.find(owner), std::string::npos) << err;
        ASSERT_FALSE(m_monitor->Wait(0ms).has_value()) << "the monitor died: " << MonitorErr();
    }
    held.Release();
    std::vector<std::string> after = ShownTopLevels();
    // The start balloon may have gone meanwhile; nothing new may have come.
    for (const std::string& id : after)
        EXPECT_NE(std::find(before.begin(), before.end(), id), before.end())
            << "a new window appeared: " << id << "\n"
            << RunShell("env DISPLAY=" + m_display + " xwininfo -id " + id);

    // The port is free again: the next start works, and the monitor ends normally.
    EXPECT_EQ(CommandLine({"--start", "apache"}).first, 0) << MonitorErr();
    m_monitor->Kill(SIGTERM);
    const auto code = m_monitor->Wait(60s);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0) << MonitorErr();
    EXPECT_TRUE(
        WaitFor([&] { return TempInstallDir::ProcessesUsing(m_install.Dir()).empty(); }, 30s));
}

} // namespace
} // namespace hvx
