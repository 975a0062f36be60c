// The house document's download through libcurl: bounds, certificate checks, and the reason for
// the log when it fails.
#include "corelib/misc/house_download.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <system_error>

#include <curl/curl.h>

namespace {

struct easy_deleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
using easy_handle = std::unique_ptr<CURL, easy_deleter>;

struct url_deleter {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
using url_handle = std::unique_ptr<CURLU, url_deleter>;

struct curl_text_deleter {
    void operator()(char* s) const { curl_free(s); }
};

struct transfer {
    std::string body;
    bool too_large = false;
};

// The document's bytes, never more than the limit: the transfer ends at the first byte beyond.
size_t keep_body(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<transfer*>(user);
    const size_t n = size * count;
    if (n > house_download_body_limit - t->body.size()) {
        t->too_large = true;
        return 0;
    }
    t->body.append(data, n);
    return n;
}

bool libcurl_ready() {
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

// The address's scheme in lower case, or "" when it is no absolute address at all.
std::string scheme_of(const std::string& url) {
    url_handle u(curl_url());
    if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return "";
    char* scheme = nullptr;
    if (curl_url_get(u.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) return "";
    std::unique_ptr<char, curl_text_deleter> owned(scheme);
    std::string s(scheme);
    for (char& ch : s)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

// One line of the log: whatever a server put in a message stays on it.
std::string one_line(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    for (char& ch : text)
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) ch = ' ';
    return text;
}

// The log keeps its own short words for the failures players meet most (no server, no answer, a
// document too large); for the rest (certificates, redirects, header limits) libcurl says why.
std::string problem_of(CURL* c, CURLcode code, const transfer& t, const char* detail,
                       const std::string& scheme) {
    if (t.too_large || code == CURLE_FILESIZE_EXCEEDED)
        return "house document larger than " + std::to_string(house_download_body_limit) + " bytes";
    if (code == CURLE_OPERATION_TIMEDOUT) return "timeout";
    // libcurl refuses a header line beyond 100 KiB as if memory had run out, and says nothing.
    if (code == CURLE_OUT_OF_MEMORY && !detail[0]) return "header line too long, or out of memory";
    // The address itself was http or https: only a redirect can lead anywhere else.
    if (code == CURLE_UNSUPPORTED_PROTOCOL)
        return scheme == "https" ? "redirect away from https refused"
                                 : "redirect to an address that is not http or https refused";
    if (code == CURLE_COULDNT_CONNECT) {
        long os_errno = 0;
        if (curl_easy_getinfo(c, CURLINFO_OS_ERRNO, &os_errno) == CURLE_OK && os_errno != 0) {
            std::string text = std::strerror(static_cast<int>(os_errno));
            if (!text.empty())
                text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
            return text;
        }
    }
    return one_line(detail[0] ? detail : curl_easy_strerror(code));
}

// OpenSSL's own variables naming the trusted certificates, which every program on OpenSSL's
// default paths honours; libcurl reads only its built-in bundle unless told. They choose which
// authorities are trusted, never whether a certificate is checked.
CURLcode trust_as_openssl_does(CURL* c) {
    CURLcode set = CURLE_OK;
    const char* file = std::getenv("SSL_CERT_FILE");
    if (file && *file) set = curl_easy_setopt(c, CURLOPT_CAINFO, file);
    const char* dir = std::getenv("SSL_CERT_DIR");
    if (set == CURLE_OK && dir && *dir) set = curl_easy_setopt(c, CURLOPT_CAPATH, dir);
    return set;
}

} // namespace

house_download_result house_download(const std::string& url) {
    house_download_result result;
    const std::string scheme = scheme_of(url);
    if (scheme.empty()) {
        result.problem = "malformed address";
        return result;
    }
    if (scheme != "http" && scheme != "https") {
        result.problem = "unsupported address " + one_line(url.substr(0, 100));
        return result;
    }
    if (!libcurl_ready()) {
        result.problem = "the network library did not start";
        return result;
    }
    easy_handle c(curl_easy_init());
    if (!c) {
        result.problem = "the network library did not start";
        return result;
    }
    CURL* h = c.get();
    transfer t;
    char detail[CURL_ERROR_SIZE] = "";
    // Every setting counts: a libcurl that refuses one (older than this code) downloads nothing.
    CURLcode set = CURLE_OK;
    auto option = [&](CURLoption name, auto value) {
        if (set == CURLE_OK) set = curl_easy_setopt(h, name, value);
    };
    option(CURLOPT_ERRORBUFFER, detail);
    option(CURLOPT_URL, url.c_str());
    option(CURLOPT_USERAGENT, "Gloam Manor");
    // Web addresses only, first and after every redirect; one that began on HTTPS stays there,
    // so that no redirect takes the document out of the checked connection.
    option(CURLOPT_PROTOCOLS_STR, "http,https");
    option(CURLOPT_REDIR_PROTOCOLS_STR, scheme == "https" ? "https" : "http,https");
    option(CURLOPT_FOLLOWLOCATION, 1L);
    option(CURLOPT_MAXREDIRS, house_download_redirects);
    // A connection for each request: a server that closes after every reply without saying so
    // would otherwise, as often as not, reset the next request sent on it and end the download.
    option(CURLOPT_FORBID_REUSE, 1L);
    // One deadline over everything: the lookup (libcurl's resolver runs on a thread of its own,
    // so it is given up on too), connecting, TLS, every redirect and the last byte.
    option(CURLOPT_TIMEOUT_MS, house_download_seconds * 1000L);
    // Without this, giving up waits for the resolver's thread to end, which a name server that
    // never answers makes as long as the system's own lookup time-out. Left alone, the thread
    // frees what it holds when its lookup ends.
    option(CURLOPT_QUICK_EXIT, 1L);
    // A reply that announces a larger document is refused before its body; the write callback
    // holds for one that does not say.
    option(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(house_download_body_limit));
    option(CURLOPT_WRITEFUNCTION, &keep_body);
    option(CURLOPT_WRITEDATA, &t);
    // libcurl's defaults, said here so that no one turns them off: the certificate chain and the
    // host name are checked.
    option(CURLOPT_SSL_VERIFYPEER, 1L);
    option(CURLOPT_SSL_VERIFYHOST, 2L);
    if (set == CURLE_OK) set = trust_as_openssl_does(h);
    if (set != CURLE_OK) {
        result.problem =
            std::string("the network library refused a setting: ") + curl_easy_strerror(set);
        return result;
    }

    const CURLcode code = curl_easy_perform(h);
    if (code != CURLE_OK) {
        result.problem = problem_of(h, code, t, detail, scheme);
        return result;
    }
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &result.status);
    result.ok = true;
    result.body = std::move(t.body);
    return result;
}

house_download_pending::house_download_pending(const std::string& url) {
    // libcurl's global start is made here, on the caller's thread, before any download runs.
    if (!libcurl_ready()) {
        result.problem = "the network library did not start";
        finished = true;
        return;
    }
    try {
        worker = std::thread([this, url] {
            result = house_download(url);
            finished = true;
        });
    } catch (const std::system_error&) {
        // No thread to be had: the download runs now, as the blocking one does.
        result = house_download(url);
        finished = true;
    }
}

house_download_pending::~house_download_pending() {
    if (worker.joinable()) worker.join();
}

house_download_result house_download_pending::wait() {
    if (worker.joinable()) worker.join();
    if (taken) {
        house_download_result none;
        none.problem = "the download's result was taken already";
        return none;
    }
    taken = true;
    return std::move(result);
}
