#pragma once

#include <istream>
#include <string_view>

namespace hvx {

// The monitor's rule for the port in httpd.conf. Lines are read in pieces of at most
// 299 characters. Every piece that does not begin with "#" and contains "Port"
// (case-sensitive) sets the port to 0, and then to the number when the piece begins
// exactly with "Port", optional white space and a decimal number (optional sign);
// text after the number is ignored. The last such piece decides.
int ApplyPortPiece(std::string_view piece, int port);
int ReadApachePort(std::istream& in, int port);

} // namespace hvx
