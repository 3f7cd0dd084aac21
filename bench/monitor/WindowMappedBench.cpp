// Starts a program on the X display of $DISPLAY and reports the milliseconds from its
// start to the mapping of its top-level window titled TITLE, then its resident memory
// SETTLE ms after that. The program is ended with SIGTERM afterwards.
//
//   bench_window_mapped TITLE SETTLE_MS PROGRAM [ARGS...]
//   -> "mapped_ms=123.4 rss_kb=45678"
#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

// The length argument is in 32-bit units, so at most 1024 bytes of the name are read; a failed
// request gives an empty name, which matches no title.
std::string WindowName(xcb_connection_t* c, xcb_window_t w) {
    const auto cookie =
        xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, cookie, nullptr), &std::free);
    if (!reply)
        return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

// Reads VmRSS in kB from /proc, with strtol skipping the spaces after the field name; -1 when the
// process or the line is gone.
long RssKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s TITLE SETTLE_MS PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    const std::string title = argv[1];
    const int settleMs = std::atoi(argv[2]);
    // A null display name makes xcb use $DISPLAY.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // Map events of all top-level windows are requested and flushed before the program is spawned,
    // so an early map cannot be missed.
    xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    // argv + 3 passes PROGRAM and its arguments with argv's terminating null; posix_spawn does no
    // PATH lookup, so PROGRAM needs a path.
    if (posix_spawn(&pid, argv[3], nullptr, nullptr, argv + 3, environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[3]);
        return 1;
    }
    double mappedMs = -1;
    const auto deadline = start + std::chrono::seconds(30);
    while (mappedMs < 0 && std::chrono::steady_clock::now() < deadline) {
        std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> ev(xcb_poll_for_event(c),
                                                                      &std::free);
        if (!ev) {
            if (xcb_connection_has_error(c))
                break;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            continue;
        }
        // The mask clears the high bit that marks events sent by another client, so such map
        // events match too.
        if ((ev->response_type & 0x7f) != XCB_MAP_NOTIFY)
            continue;
        const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(ev.get());
        // Titles must match exactly, and the time is taken after WindowName's round trip to the
        // server.
        if (WindowName(c, map->window) == title)
            mappedMs =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
    }
    // The settle wait and the RSS reading happen even when no window was mapped within 30 s.
    std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
    const long rss = RssKb(pid);
    kill(pid, SIGTERM);
    int status = 0;
    // Allows up to 300 × 100 ms = 30 s for SIGTERM before falling back to SIGKILL.
    for (int i = 0; i < 300 && waitpid(pid, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    xcb_disconnect(c);
    std::printf("mapped_ms=%.1f rss_kb=%ld\n", mappedMs, rss);
    // The exit code tells a caller whether mapped_ms holds a real time.
    return mappedMs < 0 ? 1 : 0;
}
