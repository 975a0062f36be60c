// Installing and removing Allegro's core system and audio, for every object that needs them.
#include "corelib/platform/platform_system.h"

#include <cstdlib>

#include <allegro5/allegro.h>
#include <allegro5/allegro_audio.h>

namespace {

unsigned generation = 0;
bool audio_was_uninstalled = false;
std::function<void(const std::string&)> log_hook;

} // namespace

bool ensure_platform_system() {
    // Passing atexit makes Allegro uninstall itself at exit, which bypasses
    // uninstall_platform_system and leaves the generation unchanged.
    return al_is_system_installed() || al_install_system(ALLEGRO_VERSION_INT, atexit);
}

void uninstall_platform_system() {
    if (!al_is_system_installed()) return;
    al_uninstall_system();
    // A holder filled at generation 0 now reads 1 and drops its pointer, since its queue went with
    // the system.
    ++generation;
}

unsigned platform_generation() {
    return generation;
}

bool install_audio_subsystem() {
    if (al_is_audio_installed()) return true;
    if (audio_was_uninstalled) return false;
    return al_install_audio();
}

void uninstall_audio_subsystem() {
    if (!al_is_audio_installed()) return;
    al_uninstall_audio();
    // Set only when audio was really up, so an install that failed may still be tried again.
    audio_was_uninstalled = true;
}

bool audio_ready() {
    return al_is_system_installed() && al_is_audio_installed();
}

void set_platform_log(std::function<void(const std::string&)> write) {
    log_hook = std::move(write);
}

void platform_log(const std::string& message) {
    // Calling an empty std::function would throw.
    if (log_hook) log_hook(message);
}
