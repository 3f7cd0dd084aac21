/*
 * Reads the Apache port from httpd.conf text. ReadApachePort cuts the stream into pieces and hands
 * each one, in order, to ApplyPortPiece, which takes the port so far and returns the new one, so
 * the last piece that mentions "Port" decides.
 */
#include "core/servers/ApachePortRule.h"

#include <cctype>
#include <climits>
#include <string>

namespace hvx {

namespace {

// A piece ends at a newline or at this length, so a longer line is judged as several separate
// pieces.
constexpr std::size_t kPieceChars = 299;

bool IsSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

} // namespace

int ApplyPortPiece(std::string_view piece, int port) {
    if (piece.empty() || piece[0] == '#' || piece.find("Port") == std::string_view::npos)
        return port;
    // Any uncommented piece that contains "Port" resets the port first, so "Listen Port 8080"
    // gives 0.
    port = 0;
    if (piece.substr(0, 4) != "Port")
        return port;
    std::size_t i = 4;
    while (i < piece.size() && IsSpace(piece[i]))
        ++i;
    bool negative = false;
    if (i < piece.size() && (piece[i] == '+' || piece[i] == '-')) {
        negative = piece[i] == '-';
        ++i;
    }
    if (i >= piece.size() || !std::isdigit(static_cast<unsigned char>(piece[i])))
        return port;
    long long value = 0;
    for (; i < piece.size() && std::isdigit(static_cast<unsigned char>(piece[i])); ++i) {
        value = value * 10 + (piece[i] - '0');
        // Checked digit by digit, so the value never grows past INT_MAX plus one digit: "Port
        // 2147483648" returns 0.
        if (value > INT_MAX)
            return port; // a number that does not fit is no port: it stays 0
    }
    return static_cast<int>(negative ? -value : value);
}

int ReadApachePort(std::istream& in, int port) {
    std::string piece;
    char c = 0;
    while (in.get(c)) {
        piece += c;
        if (c == '\n' || piece.size() == kPieceChars) {
            port = ApplyPortPiece(piece, port);
            piece.clear();
        }
    }
    // A final line without a newline is still judged.
    if (!piece.empty())
        port = ApplyPortPiece(piece, port);
    return port;
}

} // namespace hvx
