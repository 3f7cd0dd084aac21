/*
 * Performs HTTP requests on one libcurl easy handle that lives for the transport's whole life.
 * Perform creates the Handle at the first call, resets its options before each request, sets them
 * from the HttpRequest, and streams the body to the caller's sink through OnWrite. It maps
 * libcurl's code and the status into an HttpOutcome. It then clears the options that point at its
 * own stack frame before returning.
 */
#include "platform/posix/CurlHttpTransport.h"

#include "platform/posix/CurlLibrary.h"

namespace hvx {

struct CurlHttpTransport::Handle {
    const CurlLibrary& curl;
    CURL* easy = nullptr;
    explicit Handle(const CurlLibrary& library) : curl(library) {
        // When the library failed to load, `easy` stays null, and Perform reports that on every
        // request.
        if (curl.Loaded())
            easy = curl.easy_init();
    }
    ~Handle() {
        if (easy != nullptr)
            curl.easy_cleanup(easy);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
};

namespace {

struct WriteState {
    const HttpTransport::DataSink* sink = nullptr;
    bool stoppedBySink = false;
};

size_t OnWrite(char* data, size_t size, size_t count, void* user) {
    auto* state = static_cast<WriteState*>(user);
    const size_t n = size * count;
    // Once the sink has refused data, every later chunk is refused as well.
    if (state->stoppedBySink)
        return 0;
    // A false return from the sink means the caller wants no more of the body.
    if (!(*state->sink)(std::string_view(data, n))) {
        state->stoppedBySink = true;
        return 0; // ends the transfer with CURLE_WRITE_ERROR, which is not reported as one
    }
    return n;
}

struct HeaderList {
    const CurlLibrary& curl;
    curl_slist* list = nullptr;
    ~HeaderList() {
        if (list != nullptr)
            curl.slist_free_all(list);
    }
};

} // namespace

CurlHttpTransport::CurlHttpTransport(long connectTimeoutMs, long totalTimeoutMs,
                                     const CurlLibrary* library)
    : m_library(library), m_connectTimeoutMs(connectTimeoutMs), m_totalTimeoutMs(totalTimeoutMs) {}

CurlHttpTransport::~CurlHttpTransport() = default;

HttpOutcome CurlHttpTransport::Perform(const HttpRequest& request, const DataSink& sink) {
    HttpOutcome outcome;
    // The library is chosen only at the first call; later calls keep that Handle and its library.
    if (!m_handle)
        m_handle =
            std::make_unique<Handle>(m_library != nullptr ? *m_library : CurlLibrary::Shared());
    const CurlLibrary& curl = m_handle->curl;
    if (!curl.Loaded()) {
        outcome.error = CURLE_FAILED_INIT;
        outcome.errorText = curl.Error();
        return outcome;
    }
    CURL* easy = m_handle->easy;
    if (easy == nullptr) {
        outcome.error = CURLE_FAILED_INIT;
        outcome.errorText = curl.easy_strerror(CURLE_FAILED_INIT);
        return outcome;
    }
    // Clears the previous request's options, such as POST fields or headers, while the handle
    // keeps its open connections for reuse.
    curl.easy_reset(easy);
    char errorBuffer[CURL_ERROR_SIZE] = {};
    WriteState state{&sink, false};
    HeaderList headers{curl};

    curl.easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    curl.easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl.easy_setopt(easy, CURLOPT_USERAGENT, request.userAgent.c_str());
    curl.easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl.easy_setopt(easy, CURLOPT_MAXREDIRS, 20L);
    curl.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl.easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, m_connectTimeoutMs);
    curl.easy_setopt(easy, CURLOPT_TIMEOUT_MS, m_totalTimeoutMs);
    curl.easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnWrite);
    curl.easy_setopt(easy, CURLOPT_WRITEDATA, &state);
    curl.easy_setopt(easy, CURLOPT_FAILONERROR, request.failOnHttpError ? 1L : 0L);
    curl.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl.easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Zero sets no size limit here.
    if (request.maxBodyBytes > 0)
        curl.easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                         static_cast<curl_off_t>(request.maxBodyBytes));
    if (request.post) {
        curl.easy_setopt(easy, CURLOPT_POST, 1L);
        // libcurl reads the body from the request's own buffer during easy_perform, so it must
        // stay unchanged until Perform returns.
        curl.easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
        curl.easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body.size()));
        if (!request.contentType.empty()) {
            const std::string header = "Content-Type: " + request.contentType;
            headers.list = curl.slist_append(headers.list, header.c_str());
        }
        // No "Expect: 100-continue" round trip.
        headers.list = curl.slist_append(headers.list, "Expect:");
        curl.easy_setopt(easy, CURLOPT_HTTPHEADER, headers.list);
    }

    const CURLcode code = curl.easy_perform(easy);
    long status = 0;
    curl.easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    outcome.status = status;
    // With failOnHttpError a 404 gives opened false; without it, any received status counts as
    // opened. A status of 0 means no response arrived.
    outcome.opened = status > 0 && !(request.failOnHttpError && status >= 400);
    // A write error caused by the sink stopping is a wanted stop, so the outcome keeps no error
    // for it.
    if (code != CURLE_OK && !(code == CURLE_WRITE_ERROR && state.stoppedBySink)) {
        outcome.error = static_cast<std::uint32_t>(code);
        outcome.errorText = errorBuffer[0] != '\0' ? errorBuffer : curl.easy_strerror(code);
        outcome.tooLarge = code == CURLE_FILESIZE_EXCEEDED;
    }
    // The buffer lives on this stack frame only.
    curl.easy_setopt(easy, CURLOPT_ERRORBUFFER, nullptr);
    curl.easy_setopt(easy, CURLOPT_HTTPHEADER, nullptr);
    return outcome;
}

} // namespace hvx
