// Installing and removing Allegro's core system and audio, for every object that needs them.
#pragma once

#include <functional>
#include <string>

// True when the core system is up, installing it first (as game_window does) if needed.
bool ensure_platform_system();
// Uninstalls the core system if it is up, and counts it (platform_generation).
void uninstall_platform_system();

// Counts the times the core system has been uninstalled here. Uninstalling it destroys every
// event queue and timer, so objects holding one compare this with its value at their creation.
unsigned platform_generation();

// Installs Allegro's audio unless it is up; true when it is up afterwards. Allegro 5.2.8 crashes
// when audio is installed again after an install was undone, so once audio has been uninstalled
// it stays off for the rest of the process: every later request fails cleanly instead.
bool install_audio_subsystem();
void uninstall_audio_subsystem();

// Audio is up and usable: voices and mixers may be touched only when this is true, since
// Allegro aborts the process on a voice request after a failed audio install.
bool audio_ready();

// The error log sits above this layer; the few lines the layer writes there go through this hook,
// which the engine sets at start-up. Unset, they are dropped, as the log drops them before it is
// opened.
void set_platform_log(std::function<void(const std::string&)> write);
void platform_log(const std::string& message);
