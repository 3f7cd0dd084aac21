#pragma once

#include <cstdint>
#include <string>

namespace hvx {

// What one progress report of a download shows.
struct ProgressTexts {
    std::string progress; // status label: "%s ( Total size : %s )" or "%s ( Total size Uknown )"
    int percent = 0;      // progress bar; may exceed 100 when more arrived than announced
    std::string size;     // file-size label: "Filesize : %s"

    // The texts for `done` of `total` bytes (total 0: not known).
    static ProgressTexts Make(std::uint64_t done, std::uint64_t total);
};

} // namespace hvx
