// SSIP over a non-blocking socket: the greeting, messages, cancelling and the service's reports.
#include "corelib/screen-reader/ssip_client.h"

#include "corelib/screen-reader/sigpipe_guard.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include <fcntl.h>
#include <libspeechd.h>
#include <netdb.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The name the service shows for us: user, client, connection, as libspeechd's clients give it.
std::string client_name() {
    std::string user;
    if (const char* env = std::getenv("USER")) user = env;
    if (user.empty()) {
        if (const passwd* pw = getpwuid(getuid())) user = pw->pw_name;
    }
    std::string clean;
    for (char c : user) {
        if (c != ':' && c != ' ' && static_cast<unsigned char>(c) > ' ') clean += c;
    }
    if (clean.empty()) clean = "unknown";
    return clean + ":qxengine:main";
}

int milliseconds_until(ssip_client::clock::time_point until) {
    const auto left = until - ssip_client::clock::now();
    if (left <= ssip_client::clock::duration::zero()) return 0;
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(left).count() +
                            1);
}

// A message's text as SSIP data, as libspeechd sends it: the text unchanged but for a dot that
// starts it or follows a CR LF, which gets a second one (the service takes one away again; a
// dot alone on a line would end the message), then CR LF, a dot and CR LF to end it.
std::string message_data(const std::string& text) {
    std::string data;
    data.reserve(text.size() + 16);
    if (!text.empty() && text[0] == '.') data += '.';
    for (std::size_t i = 0; i < text.size(); ++i) {
        data += text[i];
        if (text[i] == '\n' && i > 0 && text[i - 1] == '\r' && i + 1 < text.size() &&
            text[i + 1] == '.')
            data += '.';
    }
    data += "\r\n.\r\n";
    return data;
}

} // namespace

ssip_client::~ssip_client() {
    close();
}

void ssip_client::close_connection() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    in_.clear();
    partial_reply_.clear();
    partial_event_.clear();
    owed_.clear();
    kept_.clear();
    // What a lost connection had queued is no longer ours to wait for.
    pending_.clear();
    ends_unreported_ = false;
    reports_seen_ = false;
    ended_early_.clear();
    unnumbered_ = 0;
}

void ssip_client::close() {
    close_connection();
}

// Behind: an answer has been owed longer than a call waits, or a call already waited one out.
bool ssip_client::behind() const {
    if (owed_.empty()) return false;
    if (owed_.front().seq <= overdue_seq_) return true;
    return clock::now() - owed_.front().sent >
           std::chrono::microseconds(static_cast<long>(reply_bound * 1e6));
}

// Stalled: owing answers, and silent for a while both since the oldest request and since the
// service last answered one (one that is catching up is only behind; one that sends only its
// reports is still stalled).
bool ssip_client::stalled() const {
    if (owed_.empty()) return false;
    const auto since = std::max(owed_.front().sent, last_heard_);
    return clock::now() - since > std::chrono::microseconds(static_cast<long>(stall_seconds * 1e6));
}

// The address comes from libspeechd, so SPEECHD_ADDRESS and the user's default socket are found
// as its other clients find them.
bool ssip_client::connect_socket() {
    char* error = nullptr;
    SPDConnectionAddress* address = spd_get_default_address(&error);
    std::free(error);
    if (!address) return false;
    int fd = -1;
    if (address->method == SPD_METHOD_UNIX_SOCKET && address->unix_socket_name) {
        sockaddr_un where{};
        where.sun_family = AF_UNIX;
        if (std::strlen(address->unix_socket_name) < sizeof(where.sun_path)) {
            std::strcpy(where.sun_path, address->unix_socket_name);
            fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&where), sizeof(where)) != 0 &&
                errno != EINPROGRESS) {
                ::close(fd);
                fd = -1;
            }
        }
    } else if (address->method == SPD_METHOD_INET_SOCKET && address->inet_socket_host) {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_NUMERICSERV;
        addrinfo* found = nullptr;
        const std::string port = std::to_string(address->inet_socket_port);
        if (getaddrinfo(address->inet_socket_host, port.c_str(), &hints, &found) == 0) {
            for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
                fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                            a->ai_protocol);
                if (fd >= 0 && connect(fd, a->ai_addr, a->ai_addrlen) != 0 &&
                    errno != EINPROGRESS) {
                    ::close(fd);
                    fd = -1;
                }
            }
            freeaddrinfo(found);
        }
    }
    SPDConnectionAddress__free(address);
    fd_ = fd;
    return fd >= 0;
}

bool ssip_client::ready() {
    if (fd_ >= 0) {
        // Answers and reports that came meanwhile; a service that went away shows here.
        receive(clock::now());
        if (fd_ >= 0) return true;
    }
    if (!connect_socket()) {
        // The first time no service answers, libspeechd's own start of one is tried (it costs
        // close to a second when none can start); later tries only connect, which is instant
        // and still finds a service that came up meanwhile.
        if (spawn_tried_) return false;
        spawn_tried_ = true;
        char* error = nullptr;
        SPDConnection* spawned =
            spd_open2("qxengine", nullptr, nullptr, SPD_MODE_SINGLE, nullptr, 1, &error);
        std::free(error);
        if (!spawned) return false;
        {
            sigpipe_guard guard;
            spd_close(spawned);
        }
        if (!connect_socket()) return false;
    }
    const std::string greeting = "SET self CLIENT_NAME \"" + client_name() +
                                 "\"\r\nSET self NOTIFICATION all on\r\n"
                                 "SET self PRIORITY message\r\n";
    if (send(greeting, {kind::greeting, kind::greeting, kind::greeting}) != sent::written)
        return false;
    if (on_open) on_open(*this);
    // A service that refuses the greeting (or has gone) shows now; one that is slow to answer is
    // not waited for past the bound.
    answer(next_seq_ - 1);
    return fd_ >= 0;
}

ssip_client::sent ssip_client::send(const std::string& data, std::initializer_list<kind> answers,
                                    std::size_t chars) {
    if (fd_ < 0) return sent::failed;
    if (kept_.empty() && !behind()) {
        return write(data, std::vector<kind>(answers), chars) ? sent::written : sent::failed;
    }
    const kept request{data, std::vector<kind>(answers), chars};
    if (request.owes(kind::cancel)) {
        // Whatever it would cancel is not sent at all: kept messages and earlier cancels go.
        kept_.erase(std::remove_if(kept_.begin(), kept_.end(),
                                   [](const kept& k) {
                                       return k.owes(kind::message) || k.owes(kind::cancel);
                                   }),
                    kept_.end());
    }
    if (request.owes(kind::message)) {
        const auto messages = std::count_if(kept_.begin(), kept_.end(),
                                            [](const kept& k) { return k.owes(kind::message); });
        if (static_cast<std::size_t>(messages) >= kept_limit) {
            kept_.erase(std::find_if(kept_.begin(), kept_.end(),
                                     [](const kept& k) { return k.owes(kind::message); }));
        }
    }
    if (kept_.size() >= owed_limit) {
        // Only settings can pile up this far: a script that never stops changing them.
        close_connection();
        return sent::failed;
    }
    kept_.push_back(request);
    return sent::kept;
}

bool ssip_client::write(const std::string& data, const std::vector<kind>& answers,
                        std::size_t chars) {
    if (fd_ < 0) return false;
    if (owed_.size() + answers.size() > owed_limit) {
        close_connection();
        return false;
    }
    // A request is written whole or the connection is given up: half of one would put every
    // later answer out of step. The socket's buffer holds far more than a backlog of requests,
    // so waiting for room here only happens when the service has stopped reading.
    const auto until =
        clock::now() + std::chrono::microseconds(static_cast<long>(reply_bound * 1e6));
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::send(fd_, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOTCONN)) {
            pollfd p{fd_, POLLOUT, 0};
            const int wait = milliseconds_until(until);
            if (wait > 0 && poll(&p, 1, wait) > 0 && !(p.revents & (POLLERR | POLLHUP))) continue;
        }
        break;
    }
    if (done < data.size()) {
        close_connection();
        return false;
    }
    const auto now = clock::now();
    for (kind k : answers) {
        owed_.push_back({k, next_seq_++, now, chars});
        if (k == kind::message) ++unnumbered_;
    }
    return true;
}

void ssip_client::send_kept() {
    while (fd_ >= 0 && !kept_.empty() && !behind()) {
        kept next = std::move(kept_.front());
        kept_.pop_front();
        write(next.data, next.answers, next.chars);
    }
}

void ssip_client::tend() {
    if (fd_ < 0) return;
    receive(clock::now());
}

int ssip_client::answer(long seq) {
    watched_seq_ = seq;
    watched_code_ = 0;
    if (!behind()) {
        const auto until =
            clock::now() + std::chrono::microseconds(static_cast<long>(reply_bound * 1e6));
        while (fd_ >= 0 && !owed_.empty() && owed_.front().seq <= seq && clock::now() < until)
            receive(until);
    } else {
        receive(clock::now());
    }
    watched_seq_ = -1;
    if (fd_ < 0) return -1;
    if (!owed_.empty() && owed_.front().seq <= seq) overdue_seq_ = seq;
    return watched_code_;
}

void ssip_client::receive(clock::time_point until) {
    std::size_t taken = 0;
    while (fd_ >= 0) {
        const auto now = clock::now();
        if (now - budget_since_ >= std::chrono::seconds(1)) {
            budget_since_ = now;
            budget_used_ = 0;
        }
        if (taken >= read_per_call || budget_used_ >= read_per_second) {
            // The rest waits in the socket; a wait that still has time sleeps it out rather than
            // spin on data it may not read.
            const auto next_second = budget_since_ + std::chrono::seconds(1);
            const auto wake = taken >= read_per_call ? until : std::min(until, next_second);
            const int ms = milliseconds_until(wake);
            if (ms <= 0) break;
            poll(nullptr, 0, ms);
            if (taken >= read_per_call) break;
            continue;
        }
        pollfd p{fd_, POLLIN, 0};
        const int got = poll(&p, 1, milliseconds_until(until));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        char buffer[4096];
        const std::size_t room =
            std::min({sizeof buffer, read_per_call - taken, read_per_second - budget_used_});
        const ssize_t n = ::recv(fd_, buffer, room, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (n <= 0) {
            // The service closed the connection or died.
            close_connection();
            return;
        }
        taken += static_cast<std::size_t>(n);
        budget_used_ += static_cast<std::size_t>(n);
        in_.append(buffer, static_cast<std::size_t>(n));
        std::size_t start = 0, end;
        while (fd_ >= 0 && (end = in_.find('\n', start)) != std::string::npos) {
            std::string line = in_.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            start = end + 1;
            take_line(line);
        }
        if (fd_ < 0) return;
        in_.erase(0, start);
        // A line this long is no SSIP the service would send.
        if (in_.size() > 65536) {
            close_connection();
            return;
        }
        // Take everything already there, then go back to waiting only if still needed.
        until = clock::now();
    }
    drop_unreported();
    send_kept();
}

void ssip_client::drop_unreported() {
    if (pending_.empty()) return;
    const double chars = static_cast<double>(pending_.begin()->second);
    const double seconds = reports_seen_ ? said_base + said_per_char * chars : first_report_bound;
    const auto bound = std::chrono::microseconds(static_cast<long long>(seconds * 1e6));
    if (clock::now() - first_since_ <= bound) return;
    pending_.clear();
    ends_unreported_ = true;
}

// Every line is "NNN-text" (more follows) or "NNN text" (the last); codes 7xx are the service's
// own reports, everything else answers our requests in order.
void ssip_client::take_line(const std::string& line) {
    if (line.size() < 4 || line[0] < '0' || line[0] > '9') {
        close_connection();
        return;
    }
    const int code = std::atoi(line.substr(0, 3).c_str());
    const bool last = line[3] != '-';
    const std::string text = line.substr(4);
    std::vector<std::string>& partial = line[0] == '7' ? partial_event_ : partial_reply_;
    partial.push_back(text);
    if (!last) return;
    std::vector<std::string> lines;
    lines.swap(partial);
    if (line[0] == '7') {
        take_event(code, lines);
    } else {
        take_reply(code, lines);
    }
}

void ssip_client::take_reply(int code, const std::vector<std::string>& lines) {
    if (owed_.empty()) {
        // An answer to nothing we asked: the two sides are out of step.
        close_connection();
        return;
    }
    const owed request = owed_.front();
    owed_.pop_front();
    last_heard_ = clock::now();
    if (request.seq == watched_seq_) {
        watched_code_ = code;
        watched_lines_ = lines;
    }
    const bool ok = code >= 200 && code < 300;
    switch (request.what) {
    case kind::greeting:
        if (!ok) close_connection();
        break;
    case kind::speak:
        // A refused SPEAK makes the service read the message's lines as requests.
        if (code != 230) close_connection();
        break;
    case kind::message:
        --unnumbered_;
        if (code == 225 && !lines.empty()) {
            char* end = nullptr;
            const long id = std::strtol(lines.front().c_str(), &end, 10);
            // A quick voice can be done with a message before the service has told us its
            // number: the report came first.
            if (end != lines.front().c_str() && ended_early_.erase(id) == 0 && !ends_unreported_) {
                if (pending_.empty()) first_since_ = clock::now();
                pending_.emplace(id, request.chars);
            }
        }
        break;
    case kind::cancel:
        // Everything queued before the answer is gone; its reports may still come, and are
        // ignored.
        if (ok) pending_.clear();
        break;
    case kind::setting:
    case kind::query:
        break;
    }
}

// A report names the message first, then our client. A message's begin starts the clock of how
// long it may take; its end or cancel ends it.
void ssip_client::take_event(int code, const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    const long id = std::strtol(lines.front().c_str(), nullptr, 10);
    if (code >= 701 && code <= 703) reports_seen_ = true;
    if (code == 701) {
        if (!pending_.empty() && pending_.begin()->first == id) first_since_ = clock::now();
        return;
    }
    if (code != 702 && code != 703) return;
    ends_unreported_ = false;
    const bool was_first = !pending_.empty() && pending_.begin()->first == id;
    if (pending_.erase(id) == 1) {
        if (was_first) first_since_ = clock::now();
    } else if (unnumbered_ > 0) {
        ended_early_.insert(id);
        // Only the last few can still be waiting for their number.
        while (ended_early_.size() > 64)
            ended_early_.erase(ended_early_.begin());
    }
}

bool ssip_client::speak(const std::string& text) {
    if (!ready()) return false;
    const sent how =
        send("SPEAK\r\n" + message_data(text), {kind::speak, kind::message}, text.size());
    if (how != sent::written) return how == sent::kept;
    const int code = answer(next_seq_ - 1);
    return code == 0 || code == 225;
}

// "CANCEL all" would cut every program's speech and the screen reader's too.
bool ssip_client::cancel_self() {
    if (!ready()) return false;
    const sent how = send("CANCEL self\r\n", {kind::cancel});
    if (how != sent::written) return how == sent::kept;
    const int code = answer(next_seq_ - 1);
    return code == 0 || (code >= 200 && code < 300);
}

bool ssip_client::set(const std::string& setting) {
    if (!ready()) return false;
    const sent how = send("SET self " + setting + "\r\n", {kind::setting});
    if (how != sent::written) return how == sent::kept;
    const int code = answer(next_seq_ - 1);
    return code == 0 || (code >= 200 && code < 300);
}

bool ssip_client::query(const std::string& request, std::vector<std::string>& lines) {
    lines.clear();
    if (!ready()) return false;
    // An answer needed now is not kept for later.
    if (keeping() || behind()) return false;
    if (send(request + "\r\n", {kind::query}) != sent::written) return false;
    const int code = answer(next_seq_ - 1);
    if (code < 200 || code >= 300) return false;
    // The last line is the service's own word on the answer ("OK ..."), not part of it.
    lines = watched_lines_;
    if (!lines.empty()) lines.pop_back();
    return true;
}

bool ssip_client::speaking() {
    if (fd_ < 0) return false;
    receive(clock::now());
    if (stalled()) return false;
    for (const kept& k : kept_)
        if (k.owes(kind::message)) return true;
    return !pending_.empty() || unnumbered_ > 0;
}

bool ssip_client::wait_quiet(double seconds) {
    if (!(seconds > 0)) seconds = 0;
    if (seconds > 3600) seconds = 3600;
    const auto until =
        clock::now() + std::chrono::microseconds(static_cast<long long>(seconds * 1e6));
    while (speaking()) {
        if (clock::now() >= until) return false;
        receive(std::min(until, clock::now() + std::chrono::milliseconds(100)));
    }
    return true;
}
