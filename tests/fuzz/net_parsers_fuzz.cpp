// Outside input of the Internet clients and the updater: the release file, the update list
// and the dynamic-DNS replies, as a server could send them. Links halvex_core only.
#include "core/net/CDnipClient.h"
#include "core/net/CHalvexnetClient.h"
#include "core/net/ReleaseFile.h"
#include "core/updater/ProgressTexts.h"
#include "core/updater/UpdateFileDigest.h"
#include "core/updater/UpdateList.h"
#include "core/updater/UpdatePartialFiles.h"
#include "core/updater/UpdateTarget.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

bool HasScanSpace(std::string_view s) {
    return s.find_first_of(" \t\n\v\f\r") != std::string_view::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    // Release file.
    const std::string monitor = hvx::MonitorRemoteVersion(text);
    const std::string updater = hvx::UpdaterRemoteVersion(text);
    Check(updater.size() <= 51);
    Check(!HasScanSpace(updater));
    if (!updater.empty())
        Check(text.substr(0, 8) == "VERSION=");
    Check(monitor == text || !HasScanSpace(monitor));

    // Update list.
    for (const std::string& line : hvx::SplitUpdateListLines(text)) {
        Check(line.find('\n') == std::string::npos && line.find('\r') == std::string::npos);
        const hvx::UpdateListEntry entry = hvx::UpdateListEntry::Parse(line);
        Check(entry.name.size() == (line.size() > 10 ? line.size() - 10 : 0));
        // A digest line is an older entry to a reader that knows nothing of digests.
        if (const auto digest = hvx::UpdateFileDigest::Parse(line)) {
            Check(hvx::UpdateFileDigest::IsDigestLine(line) && entry.release == 0);
            Check(digest->sha256.size() == 64 &&
                  digest->sha256.find_first_not_of("0123456789abcdef") == std::string::npos);
        }
        if (hvx::IsPartialFileName(entry.name))
            Check(entry.name.front() == '.' && entry.name.size() >= 19);
        const hvx::UpdateTarget target =
            hvx::UpdateTarget::Check("/nonexistent-halvex/", entry.name);
        if (target.IsSafe()) {
            Check(!entry.name.empty() && entry.name.front() != '/');
            Check(entry.name != ".." && entry.name.find("../") != 0 &&
                  entry.name.find("/../") == std::string::npos);
        }
    }

    // Dynamic-DNS replies.
    const unsigned id = hvx::CHalvexnetClient::ReplyStringId(text);
    Check(id == 0 || (id >= 128 && id <= 141));
    for (unsigned phrase : hvx::CDnipClient::MatchedStringIds(text))
        Check(phrase == 133 || phrase == 134 || phrase == 142);

    // Progress texts for any pair of sizes.
    if (size >= 16) {
        std::uint64_t done = 0, total = 0;
        for (int i = 0; i < 8; ++i) {
            done = done << 8 | data[i];
            total = total << 8 | data[8 + i];
        }
        const hvx::ProgressTexts texts = hvx::ProgressTexts::Make(done, total);
        Check(texts.percent >= 0);
        Check(texts.size.rfind("Filesize : ", 0) == 0);
    }
    return 0;
}
