// The house document's download: one GET over HTTP or HTTPS through libcurl, every part of it
// bounded, certificates and host names checked.
#pragma once

#include <atomic>
#include <string>
#include <thread>

// What a house server may cost the start: the whole download, from the name lookup over every
// redirect to the last byte, and the document itself.
constexpr long house_download_seconds = 5;
constexpr long house_download_redirects = 5;
constexpr size_t house_download_body_limit = 65536;

struct house_download_result {
    bool ok = false;
    long status = 0;     // ok: the final reply's HTTP status, whatever it is
    std::string body;    // ok: the final reply's body
    std::string problem; // not ok: why not, in a few words for the log
};

// GETs url (http:// or https://; redirects between them followed). Blocks until the document has
// come or the download has failed, at most house_download_seconds.
house_download_result house_download(const std::string& url);

// The same download on a thread of its own, started at once, so that the start goes on meanwhile
// (the logo plays while the house comes). The thread touches nothing but its own result.
class house_download_pending {
  public:
    explicit house_download_pending(const std::string& url);
    // Waits for the thread: never longer than the download's own bound.
    ~house_download_pending();
    house_download_pending(const house_download_pending&) = delete;
    house_download_pending& operator=(const house_download_pending&) = delete;

    bool done() const { return finished; }
    // Blocks until the download has ended, then hands over its result (once; later calls get a
    // result that says it was taken).
    house_download_result wait();

  private:
    house_download_result result;
    std::atomic<bool> finished{false};
    bool taken = false;
    std::thread worker;
};
