// A connection to speech-dispatcher spoken in its own protocol (SSIP), never waiting long on it.
#pragma once

#include <chrono>
#include <deque>
#include <set>
#include <string>
#include <vector>

// libspeechd waits for every answer of the service for as long as it takes, so a service that
// stalls (stopped, swapped out, hung) would hold the whole game. This client writes the same
// requests itself over a non-blocking socket and waits for each call's answers at most
// `reply_bound` seconds in all. A call that runs out of time drops the connection; the next one
// opens a fresh one without waiting for it, and speech is back as soon as the service answers
// that. The service's reports of messages begun, ended and cancelled tell which of ours are still
// to be said.
class ssip_client {
  public:
    using clock = std::chrono::steady_clock;

    // The longest a speech call waits for the service, in seconds. The service answers in well
    // under a millisecond, so this only ever runs out when it has stopped or hangs; short enough
    // that a key press is still answered at once.
    static constexpr double reply_bound = 0.25;

    ssip_client() = default;
    ~ssip_client();
    ssip_client(const ssip_client&) = delete;
    ssip_client& operator=(const ssip_client&) = delete;

    // Whether the connection is ready for requests; opens one when there is none. True at once
    // while ready.
    bool ready();
    // Queues a message (text already fit for the service); true once the service took it.
    bool speak(const std::string& text);
    // Cancels everything being said or queued, ours and everyone's; true if the service did.
    bool cancel_all();
    // Sends "SET self <setting>" (for example "RATE 20"); true if the service accepted it.
    bool set(const std::string& setting);
    // Whether a message of ours is still being said or waits to be.
    bool speaking();
    // Waits until nothing of ours is left to say, at most `seconds`; true if nothing is.
    bool wait_quiet(double seconds);
    void close();

  private:
    struct reply {
        int code = 0;
        std::vector<std::string> lines;
    };
    enum class state { closed, opening, open };

    bool connect_socket();
    // Reads whatever the service has sent, waiting for it until `until` at most.
    void receive(clock::time_point until);
    void take_line(const std::string& line);
    void take_event(int code, const std::vector<std::string>& lines);
    bool send_all(const std::string& data, clock::time_point until);
    // The next answer to a request of ours, waited for until `until`; false (and the connection
    // dropped) if none came.
    bool next_reply(reply& out, clock::time_point until);
    // Sends one request line; true if its answer has the expected code (any success for 0).
    bool request(const std::string& line, int expected, reply* out, clock::time_point until);
    clock::time_point call_deadline() const;
    // Ends a connection the service failed to answer in time: it cannot be trusted to be in step.
    void give_up();
    void drop();

    int fd_ = -1;
    state state_ = state::closed;
    // Answers still owed to the greeting sent on opening.
    int greeting_left_ = 0;
    // Set when the service failed to answer in time; until it answers again, nothing waits on it.
    bool stalled_ = false;
    bool spawn_tried_ = false;
    std::string in_;
    std::vector<std::string> partial_reply_, partial_event_;
    std::deque<reply> replies_;
    std::set<long> pending_;
};
