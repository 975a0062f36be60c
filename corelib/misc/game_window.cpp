// Platform start-up for the game window, and the teardown that mirrors it.
#include "corelib/misc/game_window.h"

#include <cstdlib>

#include <allegro5/allegro_acodec.h>
#include <allegro5/allegro_audio.h>

#include "corelib/misc/error_log.h"
#include "corelib/soundplayer/soundplayer.h"

namespace {

ALLEGRO_DISPLAY* fail(int* errors, int code, const char* message) {
    log(message);
    if (errors) *errors = code;
    return nullptr;
}

bool audio_was_uninstalled = false;

void uninstall_audio() {
    uninstall_audio_subsystem();
}
void uninstall_keyboard() {
    if (al_is_keyboard_installed()) al_uninstall_keyboard();
}

unsigned generation = 0;

void uninstall_system() {
    if (!al_is_system_installed()) return;
    al_uninstall_system();
    ++generation;
}

} // namespace

bool install_audio_subsystem() {
    if (al_is_audio_installed()) return true;
    if (audio_was_uninstalled) return false;
    return al_install_audio();
}

void uninstall_audio_subsystem() {
    if (!al_is_audio_installed()) return;
    al_uninstall_audio();
    audio_was_uninstalled = true;
}

unsigned platform_generation() {
    return generation;
}

bool audio_ready() {
    return al_is_system_installed() && al_is_audio_installed();
}

ALLEGRO_DISPLAY* game_window(const std::string& gameTitle, bool show_window, int* errors) {
    if (errors) *errors = GAME_WINDOW_OK;
    log_open("errors.log");

    if (!al_is_system_installed() && !al_install_system(ALLEGRO_VERSION_INT, atexit))
        return fail(errors, GAME_WINDOW_NO_SYSTEM, "Could not initialize allegro.\n");

    if (!install_audio_subsystem()) {
        uninstall_system();
        return fail(errors, GAME_WINDOW_NO_AUDIO, "Could not install audio subsystem.\n");
    }

    if (!al_is_acodec_addon_initialized() && !al_init_acodec_addon()) {
        uninstall_audio();
        uninstall_system();
        return fail(errors, GAME_WINDOW_NO_CODECS, "Could not initialize codec routines.\n");
    }

    if (!show_window) return nullptr;

    if (!al_is_keyboard_installed() && !al_install_keyboard()) {
        uninstall_audio();
        uninstall_system();
        return fail(errors, GAME_WINDOW_NO_KEYBOARD, "Could not install keyboard hooks.\n");
    }

    // No hardware acceleration: the window only gathers input and draws a little text.
    al_set_new_display_option(ALLEGRO_RENDER_METHOD, 0, ALLEGRO_SUGGEST);
    ALLEGRO_DISPLAY* display = al_create_display(640, 480);
    if (!display) {
        uninstall_audio();
        uninstall_keyboard();
        uninstall_system();
        return fail(errors, GAME_WINDOW_NO_DISPLAY, "Could not create display.\n");
    }
    al_set_window_title(display, gameTitle.c_str());
    return display;
}

int end_game(ALLEGRO_DISPLAY* display) {
    sound_cleanup();
    uninstall_audio();
    uninstall_keyboard();
    if (display) al_destroy_display(display);
    uninstall_system();
    return 0;
}
