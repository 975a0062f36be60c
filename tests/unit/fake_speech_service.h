// A speech service on a Unix socket that a test drives: it answers SSIP as speech-dispatcher
// does, or stalls, refuses, reports in odd orders or floods, as the test says.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace support {

class fake_speech_service {
  public:
    // How the service reports our messages once it has queued them.
    enum class reports {
        none,        // never says a message began or ended
        ended,       // begun and ended right after the answer that numbers it
        ended_first, // ended before the answer that numbers it (a quick voice)
        held,        // begun, and ended only when the test calls end_all()
    };

    explicit fake_speech_service(const std::string& path) : path_(path) {
        listen_fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un where{};
        where.sun_family = AF_UNIX;
        path.copy(where.sun_path, sizeof(where.sun_path) - 1);
        ::unlink(path.c_str());
        bind(listen_fd_, reinterpret_cast<sockaddr*>(&where), sizeof(where));
        listen(listen_fd_, 4);
        setenv("SPEECHD_ADDRESS", ("unix_socket:" + path).c_str(), 1);
        thread_ = std::thread([this] { run(); });
    }
    ~fake_speech_service() {
        quit_ = true;
        thread_.join();
        if (client_fd_ >= 0) ::close(client_fd_);
        ::close(listen_fd_);
        ::unlink(path_.c_str());
    }

    // Stops reading and answering, as a service stopped with SIGSTOP; resume() goes on.
    void stall() { stalled_ = true; }
    void resume() { stalled_ = false; }
    void set_reports(reports r) { reports_ = r; }
    // The code SPEAK is answered with (230 takes the text).
    void set_speak_code(int code) { speak_code_ = code; }
    // Sends event lines without end, as fast as the socket takes them.
    void set_flood(bool on) { flood_ = on; }
    // Reports every held message ended.
    void end_all() { end_all_ = true; }

    // The requests as received: a message as "SPEAK <text>" (its dots taken back off), others
    // as their line; the raw bytes of every message's data beside them.
    std::vector<std::string> requests() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const std::string& r : requests())
            if (r.rfind("SPEAK ", 0) == 0) out.push_back(r.substr(6));
        return out;
    }
    std::string raw_data() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return raw_data_;
    }
    int connections() const { return connections_; }
    std::size_t flood_bytes() const { return flood_bytes_; }
    // Waits until `done` holds, at most `seconds`; whether it held.
    bool wait_for(const std::function<bool()>& done, double seconds = 5) const {
        const auto until = std::chrono::steady_clock::now() +
                           std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.clear();
        raw_data_.clear();
    }

  private:
    void say(const std::string& s) {
        std::size_t done = 0;
        while (done < s.size() && !quit_) {
            const ssize_t n = ::send(client_fd_, s.data() + done, s.size() - done, MSG_NOSIGNAL);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
            } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                pollfd p{client_fd_, POLLOUT, 0};
                poll(&p, 1, 10);
            } else {
                return;
            }
        }
    }
    void event(int code, long id, const char* word) {
        const std::string c = std::to_string(code);
        say(c + "-" + std::to_string(id) + "\r\n" + c + "-1\r\n" + c + " " + word + "\r\n");
    }

    void take(const std::string& line) {
        if (in_data_) {
            if (line == ".") {
                in_data_ = false;
                std::string text = data_;
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    requests_.push_back("SPEAK " + text);
                }
                const long id = next_id_++;
                if (reports_ == reports::ended_first) event(702, id, "END");
                say("225-" + std::to_string(id) + "\r\n225 OK MESSAGE QUEUED\r\n");
                if (reports_ == reports::ended) {
                    event(701, id, "BEGIN");
                    event(702, id, "END");
                } else if (reports_ == reports::held) {
                    event(701, id, "BEGIN");
                    held_.push_back(id);
                }
                return;
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                raw_data_ += line + "\r\n";
            }
            if (!data_.empty() || data_lines_ > 0) data_ += "\r\n";
            // A line's leading dot was doubled by the sender.
            data_ += line.rfind("..", 0) == 0 ? line.substr(1) : line;
            ++data_lines_;
            return;
        }
        if (line != "SPEAK") {
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(line);
        }
        if (line == "SPEAK") {
            // Read once: the test may change it as soon as the client has the answer.
            const int code = speak_code_.load();
            say(std::to_string(code) + (code == 230 ? " OK RECEIVING DATA\r\n" : " ERR\r\n"));
            if (code == 230) {
                in_data_ = true;
                data_.clear();
                data_lines_ = 0;
            }
        } else if (line.rfind("CANCEL", 0) == 0) {
            for (long id : held_)
                event(703, id, "CANCELED");
            held_.clear();
            say("210 OK CANCELED\r\n");
        } else {
            say("200 OK\r\n");
        }
    }

    void run() {
        std::string in;
        while (!quit_) {
            if (client_fd_ < 0) {
                pollfd p{listen_fd_, POLLIN, 0};
                if (poll(&p, 1, 5) > 0) {
                    client_fd_ = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
                    if (client_fd_ >= 0) {
                        fcntl(client_fd_, F_SETFL, O_NONBLOCK);
                        ++connections_;
                        in.clear();
                        in_data_ = false;
                    }
                }
                continue;
            }
            if (flood_) {
                const std::string lines = "701-1\r\n701-1\r\n701 BEGIN\r\n";
                say(lines);
                flood_bytes_ += lines.size();
                continue;
            }
            if (end_all_.exchange(false)) {
                for (long id : held_)
                    event(702, id, "END");
                held_.clear();
            }
            if (stalled_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            // A new connection replaces the old one (the client gave that one up).
            pollfd p[2] = {{client_fd_, POLLIN, 0}, {listen_fd_, POLLIN, 0}};
            // A stall asked for while waiting holds what has come meanwhile.
            if (poll(p, 2, 5) <= 0 || stalled_) continue;
            if (p[1].revents & POLLIN) {
                ::close(client_fd_);
                client_fd_ = -1;
                continue;
            }
            char buffer[4096];
            const ssize_t n = ::recv(client_fd_, buffer, sizeof buffer, 0);
            if (n <= 0) {
                if (n < 0 && errno == EAGAIN) continue;
                ::close(client_fd_);
                client_fd_ = -1;
                continue;
            }
            in.append(buffer, static_cast<std::size_t>(n));
            std::size_t end;
            while ((end = in.find("\r\n")) != std::string::npos) {
                const std::string line = in.substr(0, end);
                in.erase(0, end + 2);
                take(line);
            }
        }
    }

    std::string path_;
    int listen_fd_ = -1;
    int client_fd_ = -1;
    std::thread thread_;
    std::atomic<bool> quit_{false}, stalled_{false}, flood_{false}, end_all_{false};
    std::atomic<reports> reports_{reports::ended};
    std::atomic<int> speak_code_{230};
    std::atomic<int> connections_{0};
    std::atomic<std::size_t> flood_bytes_{0};
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::string raw_data_;
    bool in_data_ = false;
    std::string data_;
    int data_lines_ = 0;
    long next_id_ = 100;
    std::vector<long> held_;
};

} // namespace support
