// Speech for scripts and menus: one entry per speech back-end; speech-dispatcher is the live one.
#pragma once

#include <functional>
#include <string>

class ssip_client;

// Told every text the service has accepted (the large-print view shows it as a caption); the
// view sits above speech and names itself here at start-up. An empty function stops the calls.
void on_spoken(std::function<void(const std::string&)> listener);

class screen_reader {
  public:
    screen_reader();
    ~screen_reader();
    screen_reader(const screen_reader&) = delete;
    screen_reader& operator=(const screen_reader&) = delete;

    // The back-ends of other desktops: never available here, nothing spoken or cancelled.
    bool nvda_is_available();
    bool speak_nvda(std::string text);
    bool speak_nvda_interrupt(std::string text);
    bool jaws_is_available();
    bool speak_jaws(std::string text);
    bool speak_jaws_interrupt(std::string text);
    bool wineyes_is_available();
    bool speak_wineyes(std::string text);
    bool speak_wineyes_interrupt(std::string text);
    bool sa_is_available();
    bool speak_sa(std::string text);
    bool speak_sa_interrupt(std::string text);
    bool sapi_is_available();
    bool speak_sapi(std::string text);
    bool speak_sapi_interrupt(std::string text);
    bool dolphin_is_available();
    bool speak_dolphin(std::string text);
    bool speak_dolphin_interrupt(std::string text);
    bool vo_is_available();
    bool speak_vo(std::string text);
    bool speak_vo_interrupt(std::string text);
    int speak_vo_continue();

    // speech-dispatcher: the connection is opened on first use and retried while it fails.
    bool sd_is_available();
    // Queues text, made valid UTF-8 without control characters and cut to a length no one would
    // listen to (speech_text); true if the service accepted it. Empty text is not sent: false.
    bool speak_sd(std::string text);
    // Cancels everything of ours being said or queued (never other programs' speech), then
    // queues text; an empty text only cancels.
    bool speak_sd_interrupt(std::string text);

    // Whichever back-end is usable; on Linux that is speech-dispatcher or nothing.
    bool speak_any(std::string text);
    bool speak_any_interrupt(std::string text);

    // Beyond the other back-ends: whether anything this program queued is still being said or
    // waits to be, and a wait of at most `seconds` until nothing is (true then). Both answer at
    // once when speech does not work.
    bool speaking();
    bool wait_speech(double seconds);
    // Called while the game idles: what was kept while the service was behind goes out once it
    // is back. True while some is still kept.
    static bool tend();

    // Live readers, the newest of them, and the connection they share.
    static int classes;
    static screen_reader* classptr;
    static ssip_client* sd;
    static bool is_linux;
    static bool windows;
    static bool mac;

  private:
    // Sends fit text, or cancels, retrying once on a fresh connection when the service went away.
    bool say(const std::string& text);
    bool cancel();
    static ssip_client& connection();
};
