/*
 * Checks how CurlLibrary reports a libcurl it cannot open or cannot use, and that the system
 * library loads with working functions. It also checks that CurlHttpTransport and
 * CurlFileDownloader, when handed a library that failed to load, fail at once. In that case they
 * return the library's own Error() text and deliver nothing.
 */
#include "platform/posix/CurlLibrary.h"
#include "platform/posix/CurlFileDownloader.h"
#include "platform/posix/CurlHttpTransport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace hvx {
namespace {

// A soname no system provides, so every load of it fails; the tests below that use it rely on that
// failure and on its Error() text.
constexpr const char* kMissing = "libhalvex-no-such-curl.so.4";

TEST(CurlLibraryTest, LibraryThatCannotBeOpenedOrUsedSaysWhy) {
    struct Case {
        const char* name;
        const char* reason;
    };
    // libc opens but has none of libcurl's functions.
    for (const Case& c : {Case{kMissing, "cannot load libhalvex-no-such-curl.so.4: "},
                          Case{"libc.so.6", "cannot use libc.so.6: it has no curl_global_init"}}) {
        // Labels any failure in this iteration with the library name, since both cases share the
        // same assertions.
        SCOPED_TRACE(c.name);
        const CurlLibrary curl(c.name);
        EXPECT_FALSE(curl.Loaded());
        // rfind(reason, 0) == 0 holds only when Error() starts with reason. The loader's own
        // message after "cannot load ...: " varies by system, so only the prefix is compared.
        EXPECT_EQ(curl.Error().rfind(c.reason, 0), 0u) << curl.Error();
        // A failed load leaves the function pointers null; easy_init is checked as one sample of
        // them.
        EXPECT_EQ(curl.easy_init, nullptr);
    }
}

TEST(CurlLibraryTest, SystemLibraryOpensByItsSonameWithEveryFunction) {
    const CurlLibrary curl(CurlLibrary::kDefaultName);
    ASSERT_TRUE(curl.Loaded()) << curl.Error();
    EXPECT_TRUE(curl.Error().empty());
    // A non-null pointer alone could be wrong; getting the real text for CURLE_OK shows it is
    // bound to libcurl's easy_strerror.
    EXPECT_STREQ(curl.easy_strerror(CURLE_OK), "No error");
    // Shared() is the process-wide instance; it must load as well, or any code relying on the
    // default would fail.
    EXPECT_TRUE(CurlLibrary::Shared().Loaded()) << CurlLibrary::Shared().Error();
}

TEST(CurlLibraryTest, RequestWithoutTheLibraryFailsWithTheReason) {
    const CurlLibrary missing(kMissing);
    // The last argument replaces the shared library with the one that failed to load, so Perform
    // must stop before any network work.
    CurlHttpTransport transport(1000, 1000, &missing);
    HttpRequest request;
    request.url = "http://127.0.0.1:9/";
    bool delivered = false;
    // The callback sets delivered if any body bytes reach it; with no library none may arrive.
    const HttpOutcome outcome = transport.Perform(request, [&](std::string_view) {
        delivered = true;
        return true;
    });
    EXPECT_FALSE(outcome.opened);
    EXPECT_NE(outcome.error, 0u);
    // The transport passes the library's Error() text through unchanged, so the user sees why the
    // load failed.
    EXPECT_EQ(outcome.errorText, missing.Error());
    EXPECT_FALSE(delivered);
}

TEST(CurlLibraryTest, DownloadWithoutTheLibraryFailsWithTheReasonAndWritesNoFile) {
    const CurlLibrary missing(kMissing);
    CurlFileDownloader downloader(1000, 5, 1, &missing);
    const std::filesystem::path target =
        std::filesystem::temp_directory_path() /
        ("halvex-curl-missing-" + std::to_string(::getpid()) + ".bin");
    std::filesystem::remove(target);
    // The cancel flag stays false throughout, so the result must not be blamed on cancellation
    // (checked by result.cancelled).
    const std::atomic<bool> cancel{false};
    const DownloadResult result =
        downloader.Download("http://127.0.0.1:9/file", target.string(), UINT64_MAX, {}, cancel);
    EXPECT_NE(result.code, 0u);
    EXPECT_EQ(result.text, missing.Error());
    EXPECT_FALSE(result.cancelled);
    // A download that fails before starting leaves no partial target file behind.
    EXPECT_FALSE(std::filesystem::exists(target));
}

} // namespace
} // namespace hvx
