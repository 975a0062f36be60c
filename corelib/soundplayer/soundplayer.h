// Sound player utilities: fades, blocking playback and engine-owned one-shot sounds.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "corelib/allegro_stuff/sound_wait.h"

class sound;

// The engine-owned one-shots started by play_sound; each is destroyed when it leaves the list.
extern std::vector<std::unique_ptr<sound>> sounds_vec;

// The pause between fade steps, in seconds.
constexpr double fade_step_time = 0.005;

// How many steps a fade of `time` seconds takes: the whole numbers below time / 0.005 (taken in
// double precision from the float), so 0.3 s is 61 steps and no time at all is none.
long fade_step_count(float time);

// Fades s from start dB toward end dB over about time seconds, then stops it.
void fade(sound* s, int start, int end, float time);
// Plays s and returns once it has stopped playing; false (and a log line) if it would not play.
bool play_sound_wait(sound* s);
// Plays file to its end on a sound of its own; false (and a log line) if it cannot be loaded.
bool play_sound_wait(const std::string& file);
// Starts file as an engine-owned one-shot and returns at once; sweeps finished ones.
bool play_sound(const std::string& file);
// Frees every engine-owned one-shot sound; called at teardown while audio is still installed.
void sound_cleanup();
