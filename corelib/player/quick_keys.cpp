// The player's quick keys: one queue of the engine's own on the keyboard, acted on at each look.
#include "corelib/player/quick_keys.h"

#include <array>
#include <string>
#include <utility>

#include "corelib/platform/allegro_handles.h"
#include "corelib/player/player_settings.h"
#include "corelib/screen-reader/screen_reader.h"
#include "corelib/screen-reader/speech_settings.h"

namespace quick_keys {

namespace {

constexpr int level_step = 10;
constexpr int rate_step = 10;

event_queue_ptr queue;
// Modifier keys held, as this queue saw them: exact at each event, in order.
bool shift_held[2] = {false, false};
int blocking_held = 0;
// The presses taken as quick keys, by time stamp and key: every queue gets the same event, so
// the other queues' copies are known by these.
std::array<std::pair<double, int>, 32> taken{};
std::size_t taken_next = 0;
// The time stamp of the newest event this queue has seen.
double newest = -1;

bool modifier_down(int keycode, bool down) {
    switch (keycode) {
    case ALLEGRO_KEY_LSHIFT:
        shift_held[0] = down;
        return true;
    case ALLEGRO_KEY_RSHIFT:
        shift_held[1] = down;
        return true;
    case ALLEGRO_KEY_LCTRL:
    case ALLEGRO_KEY_RCTRL:
    case ALLEGRO_KEY_ALT:
    case ALLEGRO_KEY_ALTGR:
    case ALLEGRO_KEY_LWIN:
    case ALLEGRO_KEY_RWIN:
        blocking_held += down ? 1 : -1;
        if (blocking_held < 0) blocking_held = 0;
        return true;
    default:
        return false;
    }
}

void say(const std::string& text) {
    speech_history::unrecorded quiet;
    screen_reader reader;
    reader.speak_any_interrupt(text);
}

std::string percent_text(const char* what, int v) {
    return std::string(what) + " " + std::to_string(v) + " percent.";
}

// One step of a level; the answer names the new level, or that it is at its end already.
void step_level(int player_settings::*level, int by, const char* what, const char* quietest,
                const char* loudest) {
    player_settings s = settings_now();
    const int now = s.*level;
    const int next = now + by < level_min ? level_min : now + by > level_max ? level_max : now + by;
    if (next == now) {
        say(by < 0 ? quietest : loudest);
        return;
    }
    s.*level = next;
    change_settings(s);
    say(percent_text(what, next));
}

void step_rate(int by) {
    player_settings s = settings_now();
    const int now = s.speech_rate ? *s.speech_rate : speech_rate_now();
    const int next = now + by < speech_min   ? speech_min
                     : now + by > speech_max ? speech_max
                                             : now + by;
    if (next == now) {
        say(by < 0 ? "Speech rate at its slowest." : "Speech rate at its fastest.");
        return;
    }
    s.speech_rate = next;
    change_settings(s);
    say("Speech rate " + std::to_string(next) + ".");
}

void read_back(bool further) {
    const std::string text = further ? speech_history::step_back() : speech_history::latest();
    say(text.empty() ? "Nothing has been said yet." : text);
}

void act(int keycode, bool shift) {
    switch (keycode) {
    case ALLEGRO_KEY_PGUP:
        step_level(&player_settings::music, level_step, "Music", "Music at its quietest.",
                   "Music at its loudest.");
        break;
    case ALLEGRO_KEY_PGDN:
        step_level(&player_settings::music, -level_step, "Music", "Music at its quietest.",
                   "Music at its loudest.");
        break;
    case ALLEGRO_KEY_F3:
        step_level(&player_settings::sounds, -level_step, "Game sounds",
                   "Game sounds at their quietest.", "Game sounds at their loudest.");
        break;
    case ALLEGRO_KEY_F4:
        step_level(&player_settings::sounds, level_step, "Game sounds",
                   "Game sounds at their quietest.", "Game sounds at their loudest.");
        break;
    case ALLEGRO_KEY_F5:
        step_rate(-rate_step);
        break;
    case ALLEGRO_KEY_F6:
        step_rate(rate_step);
        break;
    case ALLEGRO_KEY_F2:
        read_back(shift);
        break;
    default:
        break;
    }
}

bool was_taken(double stamp, int keycode) {
    for (const auto& t : taken)
        if (t.first == stamp && t.second == keycode) return true;
    return false;
}

// Takes the events waiting (waiting up to `wait` seconds for the first one) and acts on each
// quick key among them.
void drain(double wait) {
    ALLEGRO_EVENT_QUEUE* q = queue.get();
    if (!q) return;
    ALLEGRO_EVENT event;
    bool got = wait > 0 ? al_wait_for_event_timed(q, &event, static_cast<float>(wait))
                        : al_get_next_event(q, &event);
    while (got) {
        newest = event.any.timestamp;
        const int code = event.keyboard.keycode;
        if (event.type == ALLEGRO_EVENT_KEY_DOWN && !modifier_down(code, true) &&
            is_quick_keycode(code) && blocking_held == 0) {
            taken[taken_next] = {event.any.timestamp, code};
            taken_next = (taken_next + 1) % taken.size();
            act(code, shift_held[0] || shift_held[1]);
        } else if (event.type == ALLEGRO_EVENT_KEY_UP) {
            modifier_down(code, false);
        }
        got = al_get_next_event(q, &event);
    }
}

} // namespace

bool is_quick_keycode(int keycode) {
    switch (keycode) {
    case ALLEGRO_KEY_PGUP:
    case ALLEGRO_KEY_PGDN:
    case ALLEGRO_KEY_F2:
    case ALLEGRO_KEY_F3:
    case ALLEGRO_KEY_F4:
    case ALLEGRO_KEY_F5:
    case ALLEGRO_KEY_F6:
        return true;
    default:
        return false;
    }
}

void look() {
    if (!queue.get()) {
        if (!al_is_system_installed() || !al_is_keyboard_installed()) return;
        queue.reset(al_create_event_queue());
        if (!queue.get()) return;
        al_register_event_source(queue.get(), al_get_keyboard_event_source());
        shift_held[0] = shift_held[1] = false;
        blocking_held = 0;
    }
    drain(0);
}

bool take(const ALLEGRO_EVENT& event) {
    if (event.type != ALLEGRO_EVENT_KEY_DOWN && event.type != ALLEGRO_EVENT_KEY_CHAR) return false;
    const ALLEGRO_KEYBOARD_EVENT& key = event.keyboard;
    if (!is_quick_keycode(key.keycode)) return false;
    if (event.type == ALLEGRO_EVENT_KEY_CHAR)
        return (key.modifiers & (ALLEGRO_KEYMOD_CTRL | ALLEGRO_KEYMOD_ALT | ALLEGRO_KEYMOD_ALTGR |
                                 ALLEGRO_KEYMOD_LWIN | ALLEGRO_KEYMOD_RWIN)) == 0;
    look();
    // The same event reaches the queues one after another: ours may get it a moment later.
    for (int i = 0; i < 4 && newest < event.any.timestamp && queue.get(); ++i)
        drain(0.005);
    return was_taken(event.any.timestamp, key.keycode);
}

} // namespace quick_keys
