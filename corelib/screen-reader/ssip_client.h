// A connection to speech-dispatcher spoken in its own protocol (SSIP), never waiting long on it.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

// libspeechd waits for every answer of the service for as long as it takes, so a service that
// stalls (stopped, swapped out, hung, or busy starting its voice) would hold the whole game. This
// client writes the same requests itself over a non-blocking socket without waiting to send
// them: the service reads them in order, and its answers are matched to them in order whenever
// they come. A call waits for its own answers at most `reply_bound` seconds, and not at all while
// earlier answers are overdue; speech is back as soon as the service catches up. The service's
// reports of messages begun, ended and cancelled tell which of ours are still to be said.
class ssip_client {
  public:
    using clock = std::chrono::steady_clock;

    // The longest a speech call waits for the service, in seconds. The service answers in well
    // under a millisecond, so this only runs out when it has stopped or is held up; short enough
    // that a key press is still answered at once.
    static constexpr double reply_bound = 0.25;
    // A service this many seconds behind with its answers is taken for stalled: what it still owes
    // no longer counts as being said, so no wait for speech hangs on it.
    static constexpr double stall_seconds = 3;
    // Requests owed an answer beyond this many mean the service is not reading them; the
    // connection is given up rather than let the backlog grow.
    static constexpr std::size_t owed_limit = 256;

    ssip_client() = default;
    ~ssip_client();
    ssip_client(const ssip_client&) = delete;
    ssip_client& operator=(const ssip_client&) = delete;

    // Whether a connection is open; opens one (and greets the service) when there is none.
    bool ready();
    // Queues a message (text already fit for the service). False if the service refused it or the
    // connection failed; true once it took it, or while its answer is still to come.
    bool speak(const std::string& text);
    // Cancels everything being said or queued, ours and everyone's. False if the service refused
    // or the connection failed.
    bool cancel_all();
    // Sends "SET self <setting>" (for example "RATE 20"); false if refused or not sent.
    bool set(const std::string& setting);
    // Sends a request that is answered with lines (GET RATE, LIST SYNTHESIS_VOICES ...) and puts
    // them in `lines`; false if the answer did not come within the bound or was a refusal.
    bool query(const std::string& request, std::vector<std::string>& lines);
    // Called on every connection opened, after the greeting: the place for the player's voice.
    std::function<void(ssip_client&)> on_open;
    // False: when no service answers, none is started (libspeechd's autospawn) — for a program
    // about to end, which would leave the one it started running.
    bool may_start_service = true;
    bool is_open() const { return fd_ >= 0; }
    // Whether a message of ours is still being said or waits to be.
    bool speaking();
    // Waits until nothing of ours is left to say, at most `seconds`; true if nothing is.
    bool wait_quiet(double seconds);
    void close();

  private:
    enum class kind { greeting, speak, message, cancel, setting, query };
    struct owed {
        kind what;
        long seq;
        clock::time_point sent;
    };

    bool connect_socket();
    // Reads whatever the service has sent, waiting for it until `until` at most.
    void receive(clock::time_point until);
    void take_line(const std::string& line);
    void take_reply(int code, const std::vector<std::string>& lines);
    void take_event(int code, const std::vector<std::string>& lines);
    // Writes requests whole, each owing one answer of the kinds given; false (and the
    // connection closed) if they could not be written.
    bool send(const std::string& data, std::initializer_list<kind> answers);
    // Waits, unless the service is already behind, until request `seq` has been answered or the
    // bound passes. The answer's code, or 0 when it has not come (yet), or -1 when the
    // connection was lost.
    int answer(long seq);
    bool behind() const;
    bool stalled() const;
    void close_connection();

    int fd_ = -1;
    bool spawn_tried_ = false;
    std::string in_;
    std::vector<std::string> partial_reply_, partial_event_;
    std::deque<owed> owed_;
    long next_seq_ = 0;
    // When the service last sent anything.
    clock::time_point last_heard_{};
    // The answer codes of recent requests, by sequence number, while a call waits for them.
    long watched_seq_ = -1;
    int watched_code_ = 0;
    std::vector<std::string> watched_lines_;
    // Messages the service has queued for us and not yet reported ended or cancelled.
    std::set<long> pending_;
    // Messages reported ended or cancelled before the answer that numbered them came.
    std::set<long> ended_early_;
    // Messages sent whose answer (and so whose number) has not come yet.
    int unnumbered_ = 0;
};
