/*
 * Keeps a per-thread chain of read scopes linked through m_outer. TextOf reads and indexes the
 * file on its first use, and Written marks the active scope's copy as stale.
 */
#include "core/config/ProfileReadScope.h"

#include "core/common/TextFile.h"
#include "core/config/ProfileText.h"

namespace hvx {

namespace {

thread_local ProfileReadScope* t_active = nullptr;

} // namespace

// Scopes must end in reverse order of creation, since each destructor restores the scope that was
// active when it began.
ProfileReadScope::ProfileReadScope(std::string path) : m_path(std::move(path)), m_outer(t_active) {
    t_active = this;
}

ProfileReadScope::~ProfileReadScope() {
    t_active = m_outer;
}

const ProfileText* ProfileReadScope::TextOf(const std::string& path) {
    ProfileReadScope* scope = t_active;
    if (scope == nullptr || scope->m_path != path)
        return nullptr;
    // An unreadable file is still marked read, so TextOf keeps returning null and callers read the
    // file themselves until a write resets the flag.
    if (!scope->m_read) {
        // The old index is dropped before the bytes it was built from are replaced.
        scope->m_text.reset();
        scope->m_bytes = ReadFileBytes(path);
        if (scope->m_bytes)
            scope->m_text = std::make_unique<ProfileText>(*scope->m_bytes);
        scope->m_read = true;
    }
    return scope->m_text.get();
}

void ProfileReadScope::Written(const std::string& path) {
    // Only the active scope is marked; an outer scope of the same file keeps its copy.
    if (t_active != nullptr && t_active->m_path == path)
        t_active->m_read = false;
}

} // namespace hvx
