#pragma once

#include <string>
#include <string_view>

namespace hvx {

// Why MariaDB did not start, from what its error log gained during the start: the first
// "[ERROR]" line that is not the closing "Aborting" (the cause comes first), else the last
// note of the stand-in ("[halvex:mysqld] not started: port 3306 is in use ..."); the text
// after the marker, without the time stamp. Empty when the text tells no reason.
std::string MysqlStartFailureLine(std::string_view logText);

} // namespace hvx
