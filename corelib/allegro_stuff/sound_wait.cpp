// Waiting on a playing sound: the one wait that every blocking player and the menus share.
#include "corelib/allegro_stuff/sound_wait.h"

#include <allegro5/allegro.h>

#include "corelib/allegro_stuff/sound.h"
#include "corelib/platform/platform_system.h"
#include "corelib/player/quick_keys.h"

namespace {

bool (*stop_check)() = nullptr;

} // namespace

void set_wait_stop_check(bool (*asked)()) {
    stop_check = asked;
}

bool wait_stop_asked() {
    return stop_check && stop_check();
}

bool wait_sound_end(sound& s, double poll, const std::function<bool()>& stop_early) {
    if (!al_is_system_installed()) return !s.is_playing();
    const double deadline = al_get_time() + s.seconds_left() + sound_wait_margin;
    while (s.is_playing()) {
        if (al_get_time() >= deadline || (stop_early && stop_early()) || wait_stop_asked())
            return false;
        // A lost output is noticed and rebuilt meanwhile (sound.h).
        sound::tend_output();
        al_rest(poll);
        quick_keys::look();
    }
    return true;
}

bool play_to_end(sound* s) {
    if (!s || !s->play()) {
        platform_log("Could not play sound file.\n");
        return false;
    }
    wait_sound_end(*s, wait_poll_time);
    return true;
}
