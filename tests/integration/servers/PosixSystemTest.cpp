// The POSIX side of the system helpers on this machine: real processes, real sockets.
#include "core/system/SystemHandles.h"
#include "core/system/WindowsCodes.h"
#include "platform/posix/PosixHostNetwork.h"
#include "platform/posix/PosixProcesses.h"
#include "platform/posix/PosixServerPlatform.h"
#include "platform/posix/PosixServiceManager.h"
#include "platform/posix/PosixShell.h"

#include "SkipReason.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace hvx;
namespace fs = std::filesystem;

namespace {

class PosixSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("halvex posix " + std::to_string(getpid()) + " " +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "sub dir");
        d = dir.string() + "/";
    }
    void TearDown() override {
        for (int pid : started)
            kill(pid, SIGKILL);
        processes.ReapChildren();
        fs::remove_all(dir);
    }

    void Script(const std::string& relative, const std::string& body) {
        const std::string path = d + relative;
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        chmod(path.c_str(), 0755);
    }
    // The file as it is now (the programs that write it were waited for).
    std::string ReadNow(const std::string& relative) {
        std::ifstream in(d + relative);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    // The file once a program has written something to it (waits up to 10 s).
    std::string Read(const std::string& relative) {
        for (int i = 0; i < 500; ++i) {
            std::ifstream in(d + relative);
            std::string text((std::istreambuf_iterator<char>(in)), {});
            if (!text.empty())
                return text;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return {};
    }

    fs::path dir;
    std::string d;
    PosixProcesses processes;
    std::vector<int> started;
};

TEST_F(PosixSystemTest, CommandLinesRunTheirProgramWithArgumentsAndFolder) {
    Script("sub dir/Tool", "pwd > \"$1\"; shift; printf '%s|' \"$@\" >> \"" + d + "args\"");
    LaunchOptions options;
    options.workingDir = d + "sub dir";
    ProcessInfo info;
    // Unquoted folder with a blank, ".exe" on a program file that has none.
    const std::string line = d + "sub dir/Tool.exe \"" + d + "pwd-out\" \"a b\" c;d $(x)";
    ASSERT_EQ(processes.CreateProcess(line, options, &info), 0u);
    EXPECT_GT(info.processId, 0);
    EXPECT_EQ(Read("pwd-out"), d + "sub dir\n");
    EXPECT_EQ(Read("args"), "a b|c;d|$(x)|");
}

TEST_F(PosixSystemTest, LaunchErrorsAreWindowsCodes) {
    LaunchOptions options;
    EXPECT_EQ(processes.CreateProcess(d + "missing.exe -x", options, nullptr),
              win::kErrorFileNotFound);
    EXPECT_EQ(processes.CreateProcess(d + "no folder/x.exe", options, nullptr),
              win::kErrorPathNotFound);
    EXPECT_EQ(processes.CreateProcess("", options, nullptr), win::kErrorFileNotFound);
    Script("ok", "exit 0");
    options.workingDir = d + "does not exist";
    EXPECT_EQ(processes.CreateProcess(d + "ok", options, nullptr), win::kErrorDirectory);
    EXPECT_EQ(processes.StartDetached(d + "missing.exe", false), win::kErrorFileNotFound);
    EXPECT_EQ(processes.StartDetached(d + "ok", false), 0u);
}

TEST_F(PosixSystemTest, BatchFilesRunThroughTheShellWithTheirProgramResolved) {
    Script("sub dir/apache", "echo 'Syntax OK' >&2");
    // As the syntax test writes it: an unquoted program path with a blank, ".exe", and a
    // redirection for the shell.
    std::ofstream(d + "test.bat") << d << "sub dir/apache.exe -t 2> \"" << d << "out.txt\"";
    EXPECT_EQ(processes.StartDetached(d + "test.bat", false), 0u);
    EXPECT_EQ(Read("out.txt"), "Syntax OK\n");
}

TEST_F(PosixSystemTest, AnEndedChildCountsAsGoneAtOnce) {
    Script("quick", "exit 3");
    ProcessInfo info;
    ASSERT_EQ(processes.CreateProcess(d + "quick", {}, &info), 0u);
    bool gone = false;
    for (int i = 0; i < 100 && !gone; ++i) {
        gone = !processes.IsProcessAlive(info.processId);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(gone);
    EXPECT_NE(kill(info.processId, 0), 0) << "reaped, not left a zombie";
    EXPECT_FALSE(processes.IsProcessAlive(0));
    EXPECT_FALSE(processes.IsProcessAlive(-1));
}

// The state letter of a process in /proc ('Z' for a zombie main thread), 0 when gone.
char ProcessState(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    const auto close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() ? text[close + 2] : 0;
}

// A killed multi-threaded server shows a zombie main thread while its other threads are
// still ending and holding its port. That is still a live process; once the last thread
// is gone, the unreaped zombie is not. (A main thread that ends on its own shows the first
// state for as long as the test needs.)
TEST_F(PosixSystemTest, AZombieMainThreadIsAliveUntilItsLastThreadHasEnded) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        pthread_t worker;
        pthread_create(
            &worker, nullptr,
            [](void*) -> void* {
                for (;;)
                    pause();
            },
            nullptr);
        syscall(SYS_exit, 0); // ends this thread only, without unwinding into the test
    }
    started.push_back(child);
    ASSERT_TRUE(
        test::WaitFor([&] { return ProcessState(child) == 'Z'; }, std::chrono::seconds(10)));
    EXPECT_TRUE(processes.IsProcessAlive(child)) << "its worker thread still runs";

    ASSERT_EQ(kill(child, SIGKILL), 0);
    EXPECT_TRUE(
        test::WaitFor([&] { return !processes.IsProcessAlive(child); }, std::chrono::seconds(10)));
    EXPECT_EQ(ProcessState(child), 'Z') << "not yet waited for";
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    started.clear();
}

TEST_F(PosixSystemTest, FindProcessByNameFindsARealProcessIgnoringCase) {
    fs::copy_file("/bin/sleep", d + "HvxProbeApache.exe");
    ProcessInfo info;
    ASSERT_EQ(processes.CreateProcess("\"" + d + "HvxProbeApache.exe\" 30", {}, &info), 0u);
    started.push_back(info.processId);
    PosixServiceManager services;
    SystemHandles handles(services, processes);
    SystemHandlesUse use(handles);
    // The process list shows the new name once the program has been exchanged.
    bool listed = false;
    for (int i = 0; i < 500 && !listed; ++i) {
        int found = 0;
        listed = handles.FindProcessByName("HvxProbeApache.exe", &found, nullptr) &&
                 found == info.processId;
        if (!listed)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(listed) << "not listed within 5 s";
    for (const char* text : {"hvxprobeapache", "PROBEAPACHE.EXE", "pache.e"}) {
        int pid = 0;
        std::string exe;
        EXPECT_TRUE(handles.FindProcessByName(text, &pid, &exe)) << text;
        EXPECT_EQ(pid, info.processId) << text;
        EXPECT_EQ(exe, "HvxProbeApache.exe");
    }
    int pid = 0;
    EXPECT_FALSE(handles.FindProcessByName("no-such-process-name-here", &pid, nullptr));
    EXPECT_TRUE(processes.IsProcessAlive(info.processId));
    kill(info.processId, SIGKILL);
    bool gone = false;
    for (int i = 0; i < 100 && !gone; ++i) {
        gone = !processes.IsProcessAlive(info.processId);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(gone);
}

TEST_F(PosixSystemTest, PortProbesAndTheirOwner) {
    PosixHostNetwork network;
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    const int port = ntohs(addr.sin_port);
    ASSERT_EQ(listen(fd, 1), 0);

    EXPECT_EQ(network.ProbePort(port), PortStatus::InUse) << "held on 127.0.0.1 only";
    EXPECT_TRUE(network.IsPortInUse(port));
    const PortOwner owner = network.FindPortOwner(port);
    EXPECT_EQ(owner.processId, getpid());
    EXPECT_FALSE(owner.name.empty());
    close(fd);
    EXPECT_EQ(network.ProbePort(port), PortStatus::Free);
    EXPECT_EQ(network.FindPortOwner(port).processId, 0);
    EXPECT_EQ(network.ProbePort(0), PortStatus::Invalid);
    EXPECT_EQ(network.ProbePort(70000), PortStatus::Invalid);
    EXPECT_EQ(network.ProbePort(-3), PortStatus::Invalid);

    PosixHostNetwork loopbackOnly("127.0.0.1");
    EXPECT_EQ(loopbackOnly.ProbePort(port), PortStatus::Free);
    PosixHostNetwork nonsense("not an address");
    EXPECT_EQ(nonsense.ProbePort(port), PortStatus::Invalid);
}

// As root this skips; tests/integration/permissions runs it as an unprivileged user.
TEST_F(PosixSystemTest, PortsBelow1024AreDeniedToAnOrdinaryUser) {
    if (geteuid() == 0)
        GTEST_SKIP() << test::kSkipAsRoot << "root may listen on any port";
    PosixHostNetwork network;
    EXPECT_EQ(network.ProbePort(81), PortStatus::Denied)
        << "unless net.ipv4.ip_unprivileged_port_start was lowered below 82";
    EXPECT_FALSE(network.IsPortInUse(81));
}

// The address this machine's name resolves to, asked of the resolver by another program;
// "0" only when the name resolves to no IPv4 address.
TEST_F(PosixSystemTest, LocalAddressIsTheOneTheHostNameResolvesTo) {
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    std::string expected = "0";
    const std::string command = "getent ahostsv4 '" + std::string(host) + "' 2>/dev/null";
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char line[512];
        if (std::fgets(line, sizeof line, pipe)) {
            std::string text(line);
            expected = text.substr(0, text.find_first_of(" \t\n"));
        }
        pclose(pipe);
    }
    PosixHostNetwork network;
    const std::string ip = network.GetLocalIpAddress();
    EXPECT_EQ(ip, expected) << "host name " << host;
    if (ip != "0") {
        in_addr parsed{};
        EXPECT_EQ(inet_pton(AF_INET, ip.c_str(), &parsed), 1) << ip;
    }
}

// Whether a user manager runs is told by its socket in the user's runtime folder.
TEST_F(PosixSystemTest, AUserManagerIsFoundByItsSocket) {
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    const std::string savedRuntime = saved ? saved : "";
    const std::string runtime = d + "runtime";
    fs::create_directories(runtime + "/systemd");
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    PosixServiceManager services;
    EXPECT_FALSE(services.Connect()) << "no socket";
    std::ofstream(runtime + "/systemd/private") << "a plain file";
    EXPECT_FALSE(services.Connect()) << "a file is no socket";
    std::string error;
    EXPECT_FALSE(
        PosixServiceManager::InstallUnit("HVX_TEST_UNIT", "x", "/bin/true", "", d, &error));
    EXPECT_FALSE(error.empty());
    fs::remove(runtime + "/systemd/private");

    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string socketPath = runtime + "/systemd/private";
    ASSERT_LT(socketPath.size(), sizeof addr.sun_path);
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socketPath.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    EXPECT_TRUE(services.Connect());
    EXPECT_TRUE(PosixServiceManager::HasUserManager());
    close(fd);

    if (saved)
        setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
}

TEST_F(PosixSystemTest, UserServicesNeedAUserManager) {
    PosixServiceManager services;
    EXPECT_FALSE(services.Exists("HVX_NO_SUCH_SERVICE_HERE"));
    EXPECT_FALSE(services.StartType("HVX_NO_SUCH_SERVICE_HERE").has_value());
    if (!PosixServiceManager::HasUserManager()) {
        std::string error;
        EXPECT_FALSE(
            PosixServiceManager::InstallUnit("HVX_TEST_UNIT", "x", "/bin/true", "", d, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(fs::exists(PosixServiceManager::UnitFile("HVX_TEST_UNIT")));
    }
    EXPECT_EQ(PosixServiceManager::QuoteForUnit("/a b/c\"d%e"), "\"/a b/c\\\"d%%e\"");
}

} // namespace

namespace {

// The desktop's opener and editors, replaced by scripts that note how they were called.
class PosixShellTest : public PosixSystemTest {
protected:
    void SetUp() override {
        PosixSystemTest::SetUp();
        const char* path = std::getenv("PATH");
        savedPath = path ? path : "";
        fs::create_directories(dir / "bin");
        setenv("PATH", (d + "bin:/usr/bin:/bin").c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", savedPath.c_str(), 1);
        PosixSystemTest::TearDown();
    }
    void Tool(const std::string& name, const std::string& body) { Script("bin/" + name, body); }

    std::string savedPath;
};

TEST_F(PosixShellTest, PagesAndFilesOpenWithTheDesktopOpener) {
    Tool("xdg-open", "printf '%s' \"$1\" > \"" + d + "opened\"");
    PosixShell shell(processes);
    EXPECT_EQ(shell.OpenInBrowser("http://127.0.0.1:8080/halvex/"), 0u);
    EXPECT_EQ(Read("opened"), "http://127.0.0.1:8080/halvex/");
    fs::remove(d + "opened");
    shell.OpenDocument(d + "some file.txt");
    EXPECT_EQ(Read("opened"), d + "some file.txt");
}

TEST_F(PosixShellTest, AFileTheOpenerCannotShowGoesToATextEditor) {
    Tool("xdg-open", "exit 3");
    Tool("mousepad", "printf '%s' \"$1\" > \"" + d + "edited\"");
    PosixShell shell(processes);
    shell.OpenDocument(d + "apachetest.txt");
    EXPECT_EQ(Read("edited"), d + "apachetest.txt");

    // An empty name asks no program at all. The opener is waited for, so had it been
    // asked, its note would be there when the call returns; the editor that a next file
    // goes to notes that file alone.
    Tool("xdg-open", "echo \"[$1]\" >> \"" + d + "opener-asked\"; exit 3");
    Tool("mousepad", "echo \"[$1]\" >> \"" + d + "editor-asked\"");
    shell.OpenDocument("");
    EXPECT_FALSE(fs::exists(d + "opener-asked"));
    shell.OpenDocument(d + "next.txt");
    EXPECT_EQ(ReadNow("opener-asked"), "[" + d + "next.txt]\n");
    EXPECT_EQ(Read("editor-asked"), "[" + d + "next.txt]\n");
}

TEST_F(PosixShellTest, WithoutAnOpenerThePageCannotOpen) {
    setenv("PATH", (d + "bin").c_str(), 1); // no xdg-open anywhere
    PosixShell shell(processes);
    EXPECT_EQ(shell.OpenInBrowser("http://127.0.0.1/"), win::kErrorFileNotFound);
}

} // namespace

namespace {

TEST_F(PosixShellTest, TerminalProgramsRunInTheDesktopsTerminal) {
    Tool("x-terminal-emulator", "shift; \"$@\"");
    Tool("mysql", "printf '%s|' \"$@\" \"pwd=$MYSQL_PWD\" > \"" + d + "console\"");
    PosixShell shell(processes);
    EXPECT_EQ(shell.RunInTerminal(d + "bin/mysql.exe -uroot -ptamborel", {}), 0u);
    // The password reaches the client through its environment, not its command line.
    EXPECT_EQ(Read("console"), "-uroot|pwd=tamborel|");
    // Or given as the terminal's environment: no command line and no file holds it.
    fs::remove(d + "console");
    EXPECT_EQ(shell.RunInTerminal("\"" + d + "bin/mysql\" -uroot", {"MYSQL_PWD=it's s3cret"}), 0u);
    EXPECT_EQ(Read("console"), "-uroot|pwd=it's s3cret|");
    EXPECT_EQ(shell.RunInTerminal(d + "bin/none.exe", {}), win::kErrorFileNotFound);
    fs::remove(d + "bin/x-terminal-emulator");
    setenv("PATH", (d + "bin").c_str(), 1); // no terminal anywhere
    EXPECT_EQ(shell.RunInTerminal(d + "bin/mysql.exe -uroot", {}), win::kErrorFileNotFound);
}

// The services are shown by the user's service manager, in the desktop's terminal.
TEST_F(PosixShellTest, TheServicesAreShownByTheUsersServiceManager) {
    Tool("x-terminal-emulator", "shift; \"$@\"");
    Tool("systemctl", "printf '%s|' \"$@\" > \"" + d + "shown\"");
    PosixShell shell(processes);
    std::string program;
    EXPECT_EQ(shell.ShowServices({"HVX_APACHE", "HVX_MYSQL"}, program), 0u);
    EXPECT_EQ(program, "systemctl");
    EXPECT_EQ(Read("shown"), "--user|status|HVX_APACHE.service|HVX_MYSQL.service|");
    fs::remove(d + "bin/x-terminal-emulator");
    setenv("PATH", (d + "bin").c_str(), 1); // no terminal anywhere
    EXPECT_EQ(shell.ShowServices({"HVX_APACHE"}, program), win::kErrorFileNotFound);
}

TEST(PosixServerPlatform, WiresOneContextHoldingTheHandles) {
    PosixServerPlatform platform;
    EXPECT_EQ(platform.Handles().UseCount(), 1);
    EXPECT_EQ(&platform.Context().processes, &platform.Processes());
    EXPECT_EQ(&platform.Context().handles, &platform.Handles());
    // CTest may run several copies of this program at once: any of them is a right answer.
    int pid = 0;
    ASSERT_TRUE(platform.Handles().FindProcessByName("servers_integ", &pid, nullptr));
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    if (std::getline(comm, name)) { // else that copy ended in the meantime
        EXPECT_NE(name.find("servers_integ"), std::string::npos) << name;
    }
}

} // namespace
