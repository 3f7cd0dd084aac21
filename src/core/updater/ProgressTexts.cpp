/*
 * Turns a byte count and its announced total into the three texts one progress report shows; the
 * percentage is worked out only when the total is known, and otherwise stays 0.
 */
#include "core/updater/ProgressTexts.h"

#include "core/updater/ByteSizeFormat.h"

#include <climits>

namespace hvx {

ProgressTexts ProgressTexts::Make(std::uint64_t done, std::uint64_t total) {
    ProgressTexts texts;
    const std::string doneText = FormatByteSize(done);
    const std::string totalText = FormatByteSize(total);
    if (total != 0)
        texts.progress = doneText + " ( Total size : " + totalText + " )";
    else
        texts.progress = doneText + " ( Total size Uknown )";
    texts.size = "Filesize : " + totalText;
    if (total != 0) {
        // Truncated, not rounded: 150 of 1000 bytes gives 15, and 1500 of 1000 gives 150.
        const double percent = static_cast<double>(done) * 100.0 / static_cast<double>(total);
        texts.percent =
            percent >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(percent);
    }
    return texts;
}

} // namespace hvx
