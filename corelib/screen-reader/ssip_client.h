// A connection to speech-dispatcher spoken in its own protocol (SSIP), never waiting long on it.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

// libspeechd waits for every answer of the service for as long as it takes, so a service that
// stalls (stopped, swapped out, hung, or busy starting its voice) would hold the whole game. This
// client writes the same requests itself over a non-blocking socket without waiting to send
// them: the service reads them in order, and its answers are matched to them in order whenever
// they come. A call waits for its own answers at most `reply_bound` seconds, and not at all while
// earlier answers are overdue. While they are overdue, new requests are kept here unsent, and an
// interruption (a cancel) replaces the messages kept before it: when the service catches up it
// is sent only what is still wanted, so the player hears the latest text and not a burst of
// stale ones. The service's reports of messages begun, ended and cancelled tell which of ours
// are still to be said. Whatever the service sends, the client reads at most `read_per_call`
// bytes in one look and `read_per_second` in a second, and a message it never reports ended
// counts as said after `said_bound`.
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
    // Messages kept unsent while the service is behind: beyond this many the oldest are dropped
    // (no one listens to a backlog that long when the service comes back).
    static constexpr std::size_t kept_limit = 64;
    // The most the client reads from the service in one look, and in any one second: a service
    // that sends without end costs the game a bounded share of a core, and a call its bound.
    static constexpr std::size_t read_per_call = 16 * 1024;
    static constexpr std::size_t read_per_second = 256 * 1024;
    // A message of ours the service has not reported ended this long after it began (or became
    // the next to be said) counts as said: `said_base` seconds and `said_per_char` a character,
    // twice as long as the slowest voice takes. On a connection where the service has reported
    // nothing at all yet, `first_report_bound` seconds: speech-dispatcher reports a message begun
    // as soon as it starts to say it. The first such message marks the service as one that does
    // not report ends, and then nothing counts as being said until it reports one: a screen of
    // texts waits out this bound once, not once per text.
    static constexpr double said_base = 3;
    static constexpr double said_per_char = 0.2;
    static constexpr double first_report_bound = 2;

    ssip_client() = default;
    ~ssip_client();
    ssip_client(const ssip_client&) = delete;
    ssip_client& operator=(const ssip_client&) = delete;

    // Whether a connection is open; opens one (and greets the service) when there is none.
    bool ready();
    // Queues a message (text already fit for the service). False if the service refused it or the
    // connection failed; true once it took it, or while its answer is still to come.
    bool speak(const std::string& text);
    // Cancels everything of ours being said or queued; other programs' speech and the screen
    // reader's go on. False if the service refused or the connection failed.
    bool cancel_self();
    // Sends "SET self <setting>" (for example "RATE 20"); false if refused or not sent.
    bool set(const std::string& setting);
    // Sends a request that is answered with lines (GET RATE, LIST SYNTHESIS_VOICES ...) and puts
    // them in `lines`; false if the answer did not come within the bound or was a refusal.
    bool query(const std::string& request, std::vector<std::string>& lines);
    // Called on every connection opened, after the greeting: the place for the player's voice.
    std::function<void(ssip_client&)> on_open;
    bool is_open() const { return fd_ >= 0; }
    // Whether a message of ours is still being said or waits to be.
    bool speaking();
    // Waits until nothing of ours is left to say, at most `seconds`; true if nothing is.
    bool wait_quiet(double seconds);
    // Takes in what the service sent and sends what was kept while it was behind; called while
    // the game idles, so the latest text goes out as soon as the service is back.
    void tend();
    // Whether requests are being kept unsent (the service is behind).
    bool keeping() const { return !kept_.empty(); }
    void close();

  private:
    enum class kind { greeting, speak, message, cancel, setting, query };
    struct owed {
        kind what;
        long seq;
        clock::time_point sent;
        std::size_t chars;
    };
    // A request kept unsent: its bytes and the answers it will be owed.
    struct kept {
        std::string data;
        std::vector<kind> answers;
        std::size_t chars;
        bool owes(kind k) const {
            for (kind a : answers)
                if (a == k) return true;
            return false;
        }
    };
    enum class sent { failed, kept, written };

    bool connect_socket();
    // Reads whatever the service has sent, waiting for it until `until` at most.
    void receive(clock::time_point until);
    void take_line(const std::string& line);
    void take_reply(int code, const std::vector<std::string>& lines);
    void take_event(int code, const std::vector<std::string>& lines);
    // Writes requests whole, each owing one answer of the kinds given, or keeps them while the
    // service is behind; failed (and the connection closed) if they could not be written.
    sent send(const std::string& data, std::initializer_list<kind> answers, std::size_t chars = 0);
    bool write(const std::string& data, const std::vector<kind>& answers, std::size_t chars);
    // Sends what was kept, once the service has caught up.
    void send_kept();
    // Messages still to be said that the service was never going to report.
    void drop_unreported();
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
    // The last request whose answer a call waited out: until it comes, the service is behind.
    long overdue_seq_ = -1;
    // When the service last answered a request.
    clock::time_point last_heard_{};
    // The read budget's current second and what was read in it.
    clock::time_point budget_since_{};
    std::size_t budget_used_ = 0;
    std::deque<kept> kept_;
    // The answer codes of recent requests, by sequence number, while a call waits for them.
    long watched_seq_ = -1;
    int watched_code_ = 0;
    std::vector<std::string> watched_lines_;
    // Messages the service has queued for us and not yet reported ended or cancelled, with their
    // length in characters; the first is the one being said or next to be.
    std::map<long, std::size_t> pending_;
    // Since when the first of them counts as being said (its begin, or when it became first).
    clock::time_point first_since_{};
    // The service was seen not to report a message ended: none counts as being said until it
    // reports one.
    bool ends_unreported_ = false;
    // The service has reported a message of ours begun, ended or cancelled on this connection.
    bool reports_seen_ = false;
    // Messages reported ended or cancelled before the answer that numbered them came.
    std::set<long> ended_early_;
    // Messages sent whose answer (and so whose number) has not come yet.
    int unnumbered_ = 0;
};
