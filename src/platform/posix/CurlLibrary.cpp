#include "platform/posix/CurlLibrary.h"

#include <dlfcn.h>

#include <utility>

namespace hvx {

namespace {

template <typename Function>
bool Resolve(void* handle, const char* symbol, Function& target, std::string& missing) {
    target = reinterpret_cast<Function>(dlsym(handle, symbol));
    if (target == nullptr && missing.empty())
        missing = symbol;
    return target != nullptr;
}

} // namespace

CurlLibrary::CurlLibrary(const std::string& name) {
    // RTLD_NODELETE: the code stays mapped after dlclose, so that a transfer still running on a
    // worker thread while static objects are destroyed at exit does not lose it.
    m_handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (m_handle == nullptr) {
        const char* reason = dlerror();
        m_error = "cannot load " + name + ": " + (reason != nullptr ? reason : "unknown error");
        return;
    }
    std::string missing;
    Resolve(m_handle, "curl_global_init", global_init, missing);
    Resolve(m_handle, "curl_easy_init", easy_init, missing);
    Resolve(m_handle, "curl_easy_cleanup", easy_cleanup, missing);
    Resolve(m_handle, "curl_easy_reset", easy_reset, missing);
    Resolve(m_handle, "curl_easy_setopt", easy_setopt, missing);
    Resolve(m_handle, "curl_easy_perform", easy_perform, missing);
    Resolve(m_handle, "curl_easy_getinfo", easy_getinfo, missing);
    Resolve(m_handle, "curl_easy_strerror", easy_strerror, missing);
    Resolve(m_handle, "curl_slist_append", slist_append, missing);
    Resolve(m_handle, "curl_slist_free_all", slist_free_all, missing);
    if (!missing.empty()) {
        Fail("cannot use " + name + ": it has no " + missing);
        return;
    }
    // Once per opening, before the first easy handle; libcurl counts the calls itself. It is
    // never undone: a worker may still hold an easy handle while the process ends.
    if (const CURLcode code = global_init(CURL_GLOBAL_DEFAULT); code != CURLE_OK)
        Fail("cannot initialise " + name + ": " + easy_strerror(code));
}

CurlLibrary::~CurlLibrary() {
    if (m_handle != nullptr)
        dlclose(m_handle);
}

const CurlLibrary& CurlLibrary::Shared() {
    // Initialised once, by the first caller, even when several threads ask at the same time.
    static const CurlLibrary library(kDefaultName);
    return library;
}

void CurlLibrary::Fail(std::string reason) {
    dlclose(m_handle);
    m_handle = nullptr;
    m_error = std::move(reason);
    global_init = nullptr;
    easy_init = nullptr;
    easy_cleanup = nullptr;
    easy_reset = nullptr;
    easy_setopt = nullptr;
    easy_perform = nullptr;
    easy_getinfo = nullptr;
    easy_strerror = nullptr;
    slist_append = nullptr;
    slist_free_all = nullptr;
}

} // namespace hvx
