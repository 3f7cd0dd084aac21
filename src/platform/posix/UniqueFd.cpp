/*
 * Owns one descriptor. A move hands it over and leaves -1 behind, and Reset or destruction closes
 * it.
 */
#include "platform/posix/UniqueFd.h"

#include <unistd.h>

#include <utility>

namespace hvx {

UniqueFd::~UniqueFd() {
    Reset();
}

UniqueFd::UniqueFd(UniqueFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    // A self-move does nothing; otherwise the descriptor held is closed first.
    if (this != &other)
        Reset(std::exchange(other.m_fd, -1));
    return *this;
}

void UniqueFd::Reset(int fd) {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
}

} // namespace hvx
