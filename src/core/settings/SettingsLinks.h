#pragma once

namespace hvx {

// Web pages that the settings pages open in the browser.
inline constexpr const char* kHalvexnetSignUpUrl = "http://ddns.halvex.net/sign.html";
inline constexpr const char* kDnipSignUpUrl = "http://www.dnip.net/signup.shtml";
inline constexpr const char* kPhpIniCommentaryUrl = "http://www.halvex.net/PHP/?pid=139#139";

} // namespace hvx
