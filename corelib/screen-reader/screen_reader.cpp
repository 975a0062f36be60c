// Speech through speech-dispatcher over one connection shared by every reader.
#include "corelib/screen-reader/screen_reader.h"

#include "corelib/misc/large_print.h"
#include "corelib/screen-reader/sigpipe_guard.h"
#include "corelib/screen-reader/speech_settings.h"
#include "corelib/screen-reader/speech_text.h"

#include <cstdlib>

int screen_reader::classes = 0;
screen_reader* screen_reader::classptr = nullptr;
SPDConnection* screen_reader::sd = nullptr;
bool screen_reader::is_linux = true;
bool screen_reader::windows = false;
bool screen_reader::mac = false;
bool screen_reader::spawn_tried = false;

screen_reader::screen_reader() {
    ++classes;
    classptr = this;
}

screen_reader::~screen_reader() {
    if (--classes > 0) return;
    classptr = nullptr;
    if (sd) {
        sigpipe_guard guard;
        spd_close(sd);
        sd = nullptr;
    }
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

bool screen_reader::sd_is_available() {
    if (sd) return true;
    // The library finds the service as its other clients do (SPEECHD_ADDRESS, else the user's
    // default socket). Starting the service when it is not running costs close to a second, so
    // only the first failing open tries that; later retries just connect, which is instant and
    // still finds a service that came up in the meantime.
    char* error = nullptr;
    sigpipe_guard guard;
    sd = spd_open2("qxengine", nullptr, nullptr, SPD_MODE_SINGLE, nullptr, spawn_tried ? 0 : 1,
                   &error);
    free(error);
    if (!sd) spawn_tried = true;
    apply_speech_params(sd);
    return sd != nullptr;
}

// A connection that failed a request is of no further use: after a refused message libspeechd
// gets every later answer wrong, and a service that died or was restarted no longer holds it.
// It is closed, and the next request opens a new one.
void screen_reader::drop_connection() {
    if (!sd) return;
    sigpipe_guard guard;
    spd_close(sd);
    sd = nullptr;
}

bool screen_reader::say(const std::string& text) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!sd_is_available()) return false;
        {
            sigpipe_guard guard;
            if (spd_say(sd, SPD_MESSAGE, text.c_str()) != -1) return true;
        }
        // Once more on a fresh connection: a service restarted since the last request then still
        // hears this text.
        drop_connection();
    }
    return false;
}

bool screen_reader::cancel() {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!sd_is_available()) return false;
        {
            sigpipe_guard guard;
            if (spd_cancel_all(sd) == 0) return true;
        }
        drop_connection();
    }
    return false;
}

// The service refuses an empty message and then stalls the connection, so text that is empty
// once made fit for speech is never sent.
bool screen_reader::speak_sd(std::string text) {
    const std::string fit = speech_text(text);
    if (fit.empty()) return false;
    if (!say(fit)) return false;
    speech_history::record(fit);
    // Shown only once the service has it, so that drawing never holds speech back.
    large_print::caption(fit);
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
