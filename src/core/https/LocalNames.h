#pragma once

#include <string>
#include <string_view>

namespace hvx {

// The names the local certificate authority signs for, and nothing else: "localhost" and
// the names below it, the names below "test", and the loopback addresses (127.0.0.0/8 and
// ::1). These names never leave the machine, so a certificate for one of them cannot
// stand in for a site on the network.

// "127.x.y.z" (four decimal parts, 0-255, no leading zeros) or "::1".
bool IsLoopbackAddress(std::string_view name);

// A loopback address, or a DNS name of letters, digits and hyphens (labels of 1 to 63
// characters that neither begin nor end with a hyphen, 253 characters at most) that is
// "localhost", ends in ".localhost" or ends in ".test". Letter case does not matter.
bool IsLocalHostName(std::string_view name);

// The name in lower case, as certificates and configuration files carry it.
std::string NormalLocalHostName(std::string_view name);

} // namespace hvx
