/*
 * Maps a platform family and major/minor version to the menu style's small version code.
 * WindowsVersionCode evaluates a fixed NT 10.0 once, and that falls through to code 5.
 */
#include "core/toolkit/WindowsVersionCode.h"

namespace hvx {

int WindowsVersionCodeOf(const OsVersion& v) {
    switch (v.platform) {
    case OsPlatform::Win32s:
        return 1;
    case OsPlatform::Windows9x:
        if (v.major == 4 && v.minor == 10)
            return 3;
        if (v.major == 4 && v.minor == 90)
            return 4;
        return 2;
    case OsPlatform::NT:
        if (v.major == 4)
            return 6;
        if (v.major == 5 && v.minor == 0)
            return 7;
        if (v.major == 5 && v.minor == 1)
            return 8;
        return 5;
    }
    return 0;
}

int WindowsVersionCode() {
    // A static local, so it is computed on the first call only.
    static const int code = WindowsVersionCodeOf(OsVersion{OsPlatform::NT, 10, 0});
    return code;
}

} // namespace hvx
