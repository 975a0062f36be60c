// Platform start-up for the game window, and the teardown that mirrors it.
#include "corelib/misc/game_window.h"

#include <cstdio>
#include <cstdlib>

#include <X11/Xlib.h>
#include <allegro5/allegro_acodec.h>
#include <allegro5/allegro_audio.h>
#include <unistd.h>

#include "corelib/misc/error_log.h"
#include "corelib/platform/platform_system.h"
#include "corelib/player/large_print.h"
#include "corelib/screen-reader/screen_reader.h"

namespace {

// Why the last request for a window failed, in words for the player; empty once one opened.
std::string title_of_failed_window;
// Set by fail only when a window was wanted and cleared when one opens. Non-empty is the sign
// tell_why_no_window goes by, and the title stored beside it has meaning only then.
std::string window_failure;

// Gives the end of a sentence that tell_why_no_window starts with "<title> cannot run: ". The
// default branch serves GAME_WINDOW_NO_DISPLAY and treats an empty DISPLAY like an unset one.
std::string why_no_window(int code) {
    switch (code) {
    case GAME_WINDOW_NO_SYSTEM:
        return "the Allegro system could not be started.";
    case GAME_WINDOW_NO_AUDIO:
        return "the sound system could not be started (is a sound server such as PulseAudio "
               "running?), so its window was not opened.";
    case GAME_WINDOW_NO_CODECS:
        return "the audio codecs could not be started, so its window was not opened.";
    case GAME_WINDOW_NO_KEYBOARD:
        return "the keyboard could not be installed, so its window was not opened.";
    default: {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            return "there is no graphical display to open its window on (DISPLAY is not set). "
                   "Start it from a desktop session.";
        return std::string("its window could not be opened on the display \"") + display + "\".";
    }
    }
}

// Returns null so that game_window can log, set the code and leave in one statement. What was
// already started must be shut down by the caller first. Without a wanted window, the stored
// failure stays as it was.
ALLEGRO_DISPLAY* fail(int* errors, int code, const char* message, bool window_wanted,
                      const std::string& title) {
    log(message);
    if (errors) *errors = code;
    if (window_wanted) {
        title_of_failed_window = title;
        window_failure = why_no_window(code);
    }
    return nullptr;
}

std::function<void()> before_teardown;

// Xlib calls this, on whichever thread noticed, when the X server has gone away, and would end
// the process with exit(1) if it returned; the exit handlers would then wait for ever in
// al_uninstall_system for a thread that is gone. The game ends here instead, keeping the log.
int display_lost(Display*) {
    if (fi) {
        std::fputs("Lost the connection to the display.\n", fi);
        // _exit does not flush stdio buffers, so without this the line could be lost.
        std::fflush(fi);
    }
    _exit(0);
}

void uninstall_audio() {
    uninstall_audio_subsystem();
}
void uninstall_keyboard() {
    // Checked because end_game also runs after a start without a window, where the keyboard was
    // never installed.
    if (al_is_keyboard_installed()) al_uninstall_keyboard();
}

} // namespace

// Starts the layers in order and, when one fails, takes down those before it. Null is also the
// normal result when show_window is false, so a caller tells success by the code in errors, which
// may itself be null.
ALLEGRO_DISPLAY* game_window(const std::string& gameTitle, bool show_window, int* errors) {
    if (errors) *errors = GAME_WINDOW_OK;
    log_open("errors.log");

    static bool display_watched = false;
    if (!display_watched) {
        // The handler belongs to the whole process, so setting it once is enough. It is in place
        // before Allegro starts.
        XSetIOErrorHandler(display_lost);
        display_watched = true;
    }

    if (!al_is_system_installed() && !al_install_system(ALLEGRO_VERSION_INT, atexit))
        return fail(errors, GAME_WINDOW_NO_SYSTEM, "Could not initialize allegro.\n", show_window,
                    gameTitle);

    if (!install_audio_subsystem()) {
        uninstall_platform_system();
        return fail(errors, GAME_WINDOW_NO_AUDIO, "Could not install audio subsystem.\n",
                    show_window, gameTitle);
    }

    if (!al_is_acodec_addon_initialized() && !al_init_acodec_addon()) {
        uninstall_audio();
        uninstall_platform_system();
        return fail(errors, GAME_WINDOW_NO_CODECS, "Could not initialize codec routines.\n",
                    show_window, gameTitle);
    }

    // System, audio and codecs stay up here for a run without a window; end_game takes them down.
    if (!show_window) return nullptr;

    if (!al_is_keyboard_installed() && !al_install_keyboard()) {
        uninstall_audio();
        uninstall_platform_system();
        return fail(errors, GAME_WINDOW_NO_KEYBOARD, "Could not install keyboard hooks.\n", true,
                    gameTitle);
    }

    // No hardware acceleration: the window only gathers input and draws a little text.
    al_set_new_display_option(ALLEGRO_RENDER_METHOD, 0, ALLEGRO_SUGGEST);
    // New-display settings apply to the next al_create_display, so they must come before it. The
    // OR keeps flags set earlier, and ALLEGRO_SUGGEST lets creation succeed even when the option
    // cannot be met.
    al_set_new_display_flags(al_get_new_display_flags() | large_print::window_flags());
    ALLEGRO_DISPLAY* display = al_create_display(640, 480);
    if (!display) {
        uninstall_audio();
        uninstall_keyboard();
        uninstall_platform_system();
        return fail(errors, GAME_WINDOW_NO_DISPLAY, "Could not create display.\n", true, gameTitle);
    }
    window_failure.clear();
    al_set_window_title(display, gameTitle.c_str());
    large_print::open(display);
    large_print::title(gameTitle);
    return display;
}

bool tell_why_no_window() {
    if (window_failure.empty()) return false;
    // The failure is not cleared, so another call tells it again until a window opens.
    const std::string text = title_of_failed_window + " cannot run: " + window_failure;
    std::fprintf(stderr, "%s\n", text.c_str());
    log(text + "\n");
    screen_reader reader;
    reader.speak_any_interrupt(text);
    return true;
}

// Replaces any earlier cleanup; an empty function means none is run.
void set_end_game_cleanup(std::function<void()> cleanup) {
    before_teardown = std::move(cleanup);
}

// The order matters: the cleanup needs audio still running, large_print closes before its display
// is destroyed, and the system goes last because the rest depends on it. A null display is
// accepted, as after a start without a window.
int end_game(ALLEGRO_DISPLAY* display) {
    if (before_teardown) before_teardown();
    uninstall_audio();
    uninstall_keyboard();
    large_print::close();
    if (display) al_destroy_display(display);
    uninstall_platform_system();
    return 0;
}
