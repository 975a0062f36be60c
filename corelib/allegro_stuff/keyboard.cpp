// Keyboard state for scripts, drained from the object's own event queue when asked.
#include "corelib/allegro_stuff/keyboard.h"

#include "corelib/platform/platform_system.h"
#include "corelib/player/large_print.h"
#include "corelib/player/quick_keys.h"

namespace {

// How long text entry rests when no key is waiting. A question about the keys never rests: a
// game polling in its loop sees a press as soon as it is queued, however many came with it.
constexpr double idle_rest = 0.005;

} // namespace

keyboard::keyboard() : sticky(false), getting_chars(false) {
    // The driver needs the core system; without a keyboard the object simply never sees a key.
    if (!ensure_platform_system()) return;
    if (!al_is_keyboard_installed() && !al_install_keyboard()) return;
    queue.reset(al_create_event_queue());
    if (ALLEGRO_EVENT_QUEUE* q = queue.get())
        al_register_event_source(q, al_get_keyboard_event_source());
    quick_keys::look();
}

bool keyboard::poll(ALLEGRO_EVENT& event) {
    ALLEGRO_EVENT_QUEUE* q = queue.get();
    // The player's quick keys and the large-print view's keys are answered here and never reach
    // the game; an empty queue is the view's idle moment.
    do {
        if (!q || !al_get_next_event(q, &event)) {
            quick_keys::look();
            large_print::tend();
            return false;
        }
    } while (quick_keys::take(event) || large_print::take(q, event));
    const ALLEGRO_KEYBOARD_EVENT& key = event.keyboard;
    switch (event.type) {
    case ALLEGRO_EVENT_KEY_DOWN:
        if (valid(key.keycode)) keys_down[key.keycode] = keys_pressed[key.keycode] = true;
        break;
    case ALLEGRO_EVENT_KEY_UP:
        if (!sticky && valid(key.keycode))
            keys_down[key.keycode] = keys_pressed[key.keycode] = false;
        break;
    case ALLEGRO_EVENT_KEY_CHAR:
        if (!getting_chars) break;
        if (key.keycode == ALLEGRO_KEY_BACKSPACE) {
            if (chars.empty()) break;
            chars.pop_back();
        }
        // A held key repeats its character; only the first one counts, and only plain ASCII.
        if (!key.repeat && key.unichar >= 32 && key.unichar <= 126)
            chars += static_cast<char>(key.unichar);
        break;
    default:
        break;
    }
    return true;
}

void keyboard::drain() {
    ALLEGRO_EVENT event;
    while (poll(event)) {
    }
}

bool keyboard::key_down(int key) {
    if (!valid(key)) return false;
    drain();
    return keys_down[key];
}

bool keyboard::key_pressed(int key) {
    if (!valid(key)) return false;
    drain();
    const bool pressed = keys_pressed[key];
    keys_pressed[key] = false;
    return pressed;
}

std::string keyboard::get_chars(const int* finish, int flength, const int* quit, int qlength) {
    // Keys reach the program only through its window: with no keyboard or no window no finish key
    // can ever come, so give up at once rather than hang the game.
    if (!queue.get() || !al_get_current_display()) return std::string();
    getting_chars = true;
    chars.clear();
    for (;;) {
        ALLEGRO_EVENT event;
        if (!poll(event)) {
            al_rest(idle_rest);
            continue;
        }
        if (event.type != ALLEGRO_EVENT_KEY_DOWN) continue;
        const int code = event.keyboard.keycode;
        for (int i = 0; i < flength; ++i) {
            if (code == finish[i]) {
                getting_chars = false;
                return chars;
            }
        }
        for (int i = 0; i < qlength; ++i) {
            if (code == quit[i]) {
                getting_chars = false;
                return std::string();
            }
        }
    }
}

void keyboard::clear() {
    keys_down.fill(false);
    keys_pressed.fill(false);
}

void keyboard::clear_key(int key) {
    if (!valid(key)) return;
    keys_down[key] = keys_pressed[key] = false;
}
