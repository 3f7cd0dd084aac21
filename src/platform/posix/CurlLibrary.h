#pragma once

#include <curl/curl.h>

#include <string>

namespace hvx {

// libcurl opened at run time instead of linked. The library pulls in its TLS, LDAP, SSH and
// Kerberos stacks, several megabytes of resident memory, while the monitor's first request
// comes only 20 s after the start (or never), so it is opened on first use.
//
// The object opens the library named in its constructor and resolves the functions the
// transfers use; when that fails, Loaded() is false and Error() says why, and none of the
// function pointers may be called.
class CurlLibrary {
public:
    static constexpr const char* kDefaultName = "libcurl.so.4";

    explicit CurlLibrary(const std::string& name);
    ~CurlLibrary();
    CurlLibrary(const CurlLibrary&) = delete;
    CurlLibrary& operator=(const CurlLibrary&) = delete;

    // The process's libcurl, opened and initialised by the first caller on any thread and
    // kept until the process ends.
    static const CurlLibrary& Shared();

    bool Loaded() const { return m_handle != nullptr; }
    // Empty when loaded, else e.g. "cannot load libcurl.so.4: <the loader's reason>".
    const std::string& Error() const { return m_error; }

    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_easy_reset) easy_reset = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_perform) easy_perform = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_slist_append) slist_append = nullptr;
    decltype(&::curl_slist_free_all) slist_free_all = nullptr;

private:
    void Fail(std::string reason);

    void* m_handle = nullptr;
    std::string m_error;
};

} // namespace hvx
