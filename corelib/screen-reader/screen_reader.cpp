// Speech through speech-dispatcher over one connection shared by every reader.
#include "corelib/screen-reader/screen_reader.h"

#include "corelib/screen-reader/speech_settings.h"
#include "corelib/screen-reader/speech_text.h"
#include "corelib/screen-reader/ssip_client.h"

int screen_reader::classes = 0;
screen_reader* screen_reader::classptr = nullptr;
ssip_client* screen_reader::sd = nullptr;
bool screen_reader::is_linux = true;
bool screen_reader::windows = false;
bool screen_reader::mac = false;

namespace {

std::function<void(const std::string&)> spoken;

} // namespace

void on_spoken(std::function<void(const std::string&)> listener) {
    spoken = std::move(listener);
}

screen_reader::screen_reader() {
    ++classes;
    classptr = this;
}

screen_reader::~screen_reader() {
    if (--classes > 0) return;
    classptr = nullptr;
    delete sd;
    sd = nullptr;
}

ssip_client& screen_reader::connection() {
    if (!sd) {
        sd = new ssip_client();
        // Every connection gets the player's voice before anything is said on it.
        sd->on_open = [](ssip_client& c) { apply_speech_params(c); };
    }
    return *sd;
}

bool screen_reader::nvda_is_available() {
    return false;
}
bool screen_reader::speak_nvda(std::string) {
    return false;
}
bool screen_reader::speak_nvda_interrupt(std::string) {
    return false;
}
bool screen_reader::jaws_is_available() {
    return false;
}
bool screen_reader::speak_jaws(std::string) {
    return false;
}
bool screen_reader::speak_jaws_interrupt(std::string) {
    return false;
}
bool screen_reader::wineyes_is_available() {
    return false;
}
bool screen_reader::speak_wineyes(std::string) {
    return false;
}
bool screen_reader::speak_wineyes_interrupt(std::string) {
    return false;
}
bool screen_reader::sa_is_available() {
    return false;
}
bool screen_reader::speak_sa(std::string) {
    return false;
}
bool screen_reader::speak_sa_interrupt(std::string) {
    return false;
}
bool screen_reader::sapi_is_available() {
    return false;
}
bool screen_reader::speak_sapi(std::string) {
    return false;
}
bool screen_reader::speak_sapi_interrupt(std::string) {
    return false;
}
bool screen_reader::dolphin_is_available() {
    return false;
}
bool screen_reader::speak_dolphin(std::string) {
    return false;
}
bool screen_reader::speak_dolphin_interrupt(std::string) {
    return false;
}
bool screen_reader::vo_is_available() {
    return false;
}
bool screen_reader::speak_vo(std::string) {
    return false;
}
bool screen_reader::speak_vo_interrupt(std::string) {
    return false;
}
int screen_reader::speak_vo_continue() {
    return 0;
}

// The client finds the service as libspeechd's other clients do (SPEECHD_ADDRESS, else the
// user's default socket), and tries to start one only the first time none answers.
bool screen_reader::sd_is_available() {
    return connection().ready();
}

// A service that went away (or was restarted) since the last request leaves the connection
// closed: once more on a fresh one, so that this text is still heard. A service that stalled
// is not tried again: the call would only wait once more.
bool screen_reader::say(const std::string& text) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (connection().speak(text)) return true;
        if (!connection().ready()) return false;
    }
    return false;
}

bool screen_reader::cancel() {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (connection().cancel_self()) return true;
        if (!connection().ready()) return false;
    }
    return false;
}

// The service refuses an empty message, so text that is empty once made fit for speech is never
// sent.
bool screen_reader::speak_sd(std::string text) {
    const std::string fit = speech_text(text);
    if (fit.empty()) return false;
    if (!say(fit)) return false;
    speech_history::record(fit);
    // Shown only once the service has it, so that drawing never holds speech back.
    if (spoken) spoken(fit);
    return true;
}

// An empty text still cancels: scripts interrupt with "" to silence speech.
bool screen_reader::speak_sd_interrupt(std::string text) {
    if (!cancel()) return false;
    return speak_sd(text);
}

bool screen_reader::speak_any(std::string text) {
    if (!sd_is_available()) return false;
    return speak_sd(text);
}

bool screen_reader::speak_any_interrupt(std::string text) {
    if (!sd_is_available()) return false;
    return speak_sd_interrupt(text);
}

bool screen_reader::tend() {
    if (!sd || !sd->keeping()) return false;
    sd->tend();
    return sd->keeping();
}

bool screen_reader::speaking() {
    return sd && sd->speaking();
}

bool screen_reader::wait_speech(double seconds) {
    return !sd || sd->wait_quiet(seconds);
}
