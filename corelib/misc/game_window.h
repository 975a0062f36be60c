// Starting and stopping the platform layer: system, audio, codecs, keyboard and the window.
#pragma once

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

// When the last request for a window failed (no display, or a failed audio, codec or keyboard
// start that kept the window from opening): says plainly why the game cannot run, on standard
// error, in the log and through speech, and returns true. Otherwise does nothing: false.
bool tell_why_no_window();

// Installs Allegro's audio unless it is up; true when it is up afterwards. Allegro 5.2.8 crashes
// when audio is installed again after an install was undone, so once audio has been uninstalled
// it stays off for the rest of the process: every later request fails cleanly instead.
bool install_audio_subsystem();
void uninstall_audio_subsystem();

// Counts the times the core system has been uninstalled here. Uninstalling it destroys every
// event queue and timer, so objects holding one compare this with its value at their creation.
unsigned platform_generation();

// Audio is up and usable: voices and mixers may be touched only when this is true, since
// Allegro aborts the process on a voice request after a failed audio install.
bool audio_ready();
