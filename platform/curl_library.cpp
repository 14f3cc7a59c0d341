// libcurl's entry points the program calls, loaded on the first call. The program does not link
// libcurl: it brings two dozen more libraries (TLS, Kerberos, LDAP, SSH, IDN) that every start would
// load and relocate before the first line of the game runs, for requests that come, if ever, from the
// menus. Each function here loads libcurl once and passes the call on. When libcurl cannot be loaded
// every call fails the way libcurl itself reports failure (no handle, an error code), which the HTTP
// layer already turns into a failed request.

#define CURL_DISABLE_TYPECHECK // our own definitions of the variadic setters below
#include <curl/curl.h>

#include <cstdarg>
#include <cstdio>
#include <dlfcn.h>
#include <mutex>

namespace {

struct CurlLibrary {
#define ZD_CURL_FUNCTIONS(X)                                                                              \
    X(curl_global_init) X(curl_easy_init) X(curl_easy_cleanup) X(curl_easy_perform) X(curl_easy_setopt)  \
    X(curl_easy_getinfo) X(curl_easy_strerror) X(curl_free) X(curl_slist_append) X(curl_slist_free_all) \
    X(curl_url) X(curl_url_cleanup) X(curl_url_get) X(curl_url_set)
#define ZD_CURL_POINTER(name) decltype(&::name) name = nullptr;
    ZD_CURL_FUNCTIONS(ZD_CURL_POINTER)
#undef ZD_CURL_POINTER
    bool loaded = false;
};

/// The library, loaded on first use (any thread); `loaded` false when it or one of its functions is
/// missing, and then every pointer is null.
const CurlLibrary& curlLibrary() {
    static CurlLibrary library;
    static std::once_flag once;
    std::call_once(once, [] {
        // The soname of the ABI the headers describe; never unloaded.
        void* handle = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            std::fprintf(stderr, "libcurl could not be loaded: %s\n", dlerror());
            return;
        }
        bool complete = true;
#define ZD_CURL_LOOKUP(name)                                                                             \
    library.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));                            \
    complete = complete && library.name != nullptr;
        ZD_CURL_FUNCTIONS(ZD_CURL_LOOKUP)
#undef ZD_CURL_LOOKUP
        if (!complete) {
            std::fprintf(stderr, "libcurl is missing functions the program needs\n");
            library = CurlLibrary{};
            return;
        }
        library.loaded = true;
    });
    return library;
}

} // namespace

extern "C" {

CURLcode curl_global_init(long flags) {
    const CurlLibrary& c = curlLibrary();
    return c.loaded ? c.curl_global_init(flags) : CURLE_FAILED_INIT;
}

CURL* curl_easy_init() {
    const CurlLibrary& c = curlLibrary();
    return c.loaded ? c.curl_easy_init() : nullptr;
}

void curl_easy_cleanup(CURL* handle) {
    // A handle exists only when the library was loaded.
    if (handle != nullptr)
        curlLibrary().curl_easy_cleanup(handle);
}

CURLcode curl_easy_perform(CURL* handle) {
    const CurlLibrary& c = curlLibrary();
    return c.loaded ? c.curl_easy_perform(handle) : CURLE_FAILED_INIT;
}

CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...) {
    const CurlLibrary& c = curlLibrary();
    if (!c.loaded)
        return CURLE_FAILED_INIT;
    // The option's number says the type of its one argument, as libcurl reads it.
    va_list args;
    va_start(args, option);
    CURLcode code;
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        code = c.curl_easy_setopt(handle, option, va_arg(args, long));
    } else if (option >= CURLOPTTYPE_OFF_T && option < CURLOPTTYPE_BLOB) {
        code = c.curl_easy_setopt(handle, option, va_arg(args, curl_off_t));
    } else {
        // Data, strings, lists and callbacks: all passed as one pointer.
        code = c.curl_easy_setopt(handle, option, va_arg(args, void*));
    }
    va_end(args);
    return code;
}

CURLcode curl_easy_getinfo(CURL* handle, CURLINFO info, ...) {
    const CurlLibrary& c = curlLibrary();
    if (!c.loaded)
        return CURLE_FAILED_INIT;
    // Every item is answered through one pointer.
    va_list args;
    va_start(args, info);
    void* out = va_arg(args, void*);
    va_end(args);
    return c.curl_easy_getinfo(handle, info, out);
}

const char* curl_easy_strerror(CURLcode code) {
    const CurlLibrary& c = curlLibrary();
    return c.loaded ? c.curl_easy_strerror(code) : "libcurl could not be loaded";
}

void curl_free(void* p) {
    // Whatever libcurl handed out exists only when it was loaded.
    if (p != nullptr)
        curlLibrary().curl_free(p);
}

curl_slist* curl_slist_append(curl_slist* list, const char* text) {
    const CurlLibrary& c = curlLibrary();
    return c.loaded ? c.curl_slist_append(list, text) : nullptr;
}

void curl_slist_free_all(curl_slist* list) {
    if (list != nullptr)
        curlLibrary().curl_slist_free_all(list);
}

CURLU* curl_url() {
    const CurlLibrary& c = curlLibrary();
    return c.loaded ? c.curl_url() : nullptr;
}

void curl_url_cleanup(CURLU* handle) {
    if (handle != nullptr)
        curlLibrary().curl_url_cleanup(handle);
}

CURLUcode curl_url_get(CURLU* handle, CURLUPart what, char** part, unsigned int flags) {
    const CurlLibrary& c = curlLibrary();
    return c.loaded ? c.curl_url_get(handle, what, part, flags) : CURLUE_OUT_OF_MEMORY;
}

CURLUcode curl_url_set(CURLU* handle, CURLUPart what, const char* part, unsigned int flags) {
    const CurlLibrary& c = curlLibrary();
    return c.loaded ? c.curl_url_set(handle, what, part, flags) : CURLUE_OUT_OF_MEMORY;
}

} // extern "C"
