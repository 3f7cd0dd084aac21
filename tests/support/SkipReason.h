#pragma once

// A test that skips says why in a form scripts/test reads. At the end of a run it lists
// every skipped test with its reason; under CI=true it fails the run unless the reason is
// one of these and holds on that machine. Use one as the start of the skip message:
//
//   if (::geteuid() == 0)
//       GTEST_SKIP() << hvx::test::kSkipAsRoot << "permissions do not bind root";

namespace hvx::test {

// Holds when the tests run as root (uid 0). Only for checks that cannot mean anything to
// root and that tests/integration/permissions runs again as an unprivileged user.
inline constexpr const char* kSkipAsRoot = "[skip reason: root] ";
// Holds when the tests do not run as root: what needs root to switch users.
inline constexpr const char* kSkipNotRoot = "[skip reason: not root] ";
// Holds when a systemd user manager runs for this user (its socket
// $XDG_RUNTIME_DIR/systemd/private exists), so a test would change the real one.
inline constexpr const char* kSkipUserManager = "[skip reason: user manager] ";

} // namespace hvx::test
