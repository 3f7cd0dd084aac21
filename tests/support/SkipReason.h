#pragma once

// A test that skips says why in a form scripts/test reads. At the end of a run it lists
// every skipped test with its reason; under CI=true it fails the run unless the reason is
// one of these and holds on that machine. Use one as the start of the skip message:
//
//   if (::geteuid() == 0)
//       GTEST_SKIP() << hvx::test::kSkipAsRoot << "permissions do not bind root";

namespace hvx::test {

// Holds when the tests run as root (uid 0) and the same run has the test passing as
// nobody: only for checks that cannot mean anything to root, each listed in
// tests/integration/permissions/UnprivilegedRunTest.cpp, which prints kRerunAsNobody with
// the test's name ("Suite.Name") when its run as nobody passed. In CI a root skip without
// that line fails the run.
inline constexpr const char* kSkipAsRoot = "[skip reason: root] ";
inline constexpr const char* kRerunAsNobody = "[passed as nobody: ";
// Holds when the tests do not run as root: what needs root to switch users.
inline constexpr const char* kSkipNotRoot = "[skip reason: not root] ";
// Holds when a systemd user manager runs for this user (its socket
// $XDG_RUNTIME_DIR/systemd/private exists), so a test would change the real one.
inline constexpr const char* kSkipUserManager = "[skip reason: user manager] ";

} // namespace hvx::test
