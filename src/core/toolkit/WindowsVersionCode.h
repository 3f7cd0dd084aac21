#pragma once

namespace hvx {

// Platform families of a version query.
enum class OsPlatform { Win32s, Windows9x, NT };

struct OsVersion {
    OsPlatform platform = OsPlatform::NT;
    int major = 0;
    int minor = 0;
};

// The small number the menu style keys its shadow on: 1 Win32s; 3 for 9x 4.10, 4 for
// 9x 4.90, 2 for other 9x; 6 for NT 4, 7 for NT 5.0, 8 for NT 5.1, 5 for other NT.
int WindowsVersionCodeOf(const OsVersion& v);

// The code of the running system. This system is neither of the old families nor the
// one version without the shadow: "NT family, any other version".
int WindowsVersionCode();

// Menus get the painted shadow band on every code but 8.
constexpr bool MenusHaveShadow(int code) {
    return code != 8;
}

} // namespace hvx
