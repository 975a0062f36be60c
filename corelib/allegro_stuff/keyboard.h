// Keyboard state for scripts: held keys, once-per-press detection and blocking text entry.
#pragma once

#include <array>
#include <string>

#include <allegro5/allegro.h>

#include "corelib/platform/allegro_handles.h"

// Number of key codes (KEY_MAX): valid codes are 0 to 226.
constexpr int keyboard_key_count = ALLEGRO_KEY_MAX;

// The keys that end text entry with its text (Enter, keypad Enter), and the key that abandons it.
inline constexpr int defaultf[] = {ALLEGRO_KEY_ENTER, ALLEGRO_KEY_PAD_ENTER};
inline constexpr int defaultq[] = {ALLEGRO_KEY_ESCAPE};

class keyboard {
  public:
    // Releases are ignored while true, so keys stay down and pressed until cleared.
    bool sticky;

    keyboard();
    keyboard(const keyboard&) = delete;
    keyboard& operator=(const keyboard&) = delete;

    // Takes and applies one waiting event; false when none was waiting.
    bool poll(ALLEGRO_EVENT& event);
    bool key_down(int key);
    // True once per press: reading it cancels the press.
    bool key_pressed(int key);
    // Collects printable ASCII until one of the finish keys (returns the text) or quit keys
    // (returns ""). Blocks until then.
    std::string get_chars(const int* finish, int flength, const int* quit, int qlength);
    void clear();
    void clear_key(int key);

  private:
    static bool valid(int key) { return key >= 0 && key < keyboard_key_count; }
    void drain();

    std::array<bool, keyboard_key_count> keys_down{};
    std::array<bool, keyboard_key_count> keys_pressed{};
    // Null when the platform has no keyboard: every question is then answered with false.
    event_queue_ptr queue;
    bool getting_chars;
    std::string chars;
};
