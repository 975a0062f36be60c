// Starting and stopping the platform layer: system, audio, codecs, keyboard and the window.
#pragma once

#include <functional>
#include <string>

#include <allegro5/allegro.h>

// Start-up result codes written to the error slot of game_window.
enum game_window_code {
    GAME_WINDOW_OK = 0,
    GAME_WINDOW_NO_SYSTEM = 1,
    GAME_WINDOW_NO_AUDIO = 2,
    GAME_WINDOW_NO_CODECS = 3,
    GAME_WINDOW_NO_KEYBOARD = 4,
    GAME_WINDOW_NO_DISPLAY = 5,
};

ALLEGRO_DISPLAY* game_window(const std::string& gameTitle, bool show_window, int* errors);
int end_game(ALLEGRO_DISPLAY* display);
// What end_game frees first, while audio is still up: the engine-owned one-shot sounds, whose
// list lives above this layer and is named here at start-up.
void set_end_game_cleanup(std::function<void()> cleanup);

// When the last request for a window failed (no display, or a failed audio, codec or keyboard
// start that kept the window from opening): says plainly why the game cannot run, on standard
// error, in the log and through speech, and returns true. Otherwise does nothing: false.
bool tell_why_no_window();
