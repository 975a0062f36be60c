// Sound player utilities: fades, blocking playback and engine-owned one-shot sounds.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class sound;

// The engine-owned one-shots started by play_sound; each is destroyed when it leaves the list.
extern std::vector<std::unique_ptr<sound>> sounds_vec;

// The pause between fade steps and between polls of a waited-for sound, in seconds.
constexpr double fade_step_time = 0.005;
constexpr double wait_poll_time = 0.005;

// How many steps a fade of `time` seconds takes: the whole numbers below time / 0.005 (taken in
// double precision from the float), so 0.3 s is 61 steps and no time at all is none.
long fade_step_count(float time);

// How far past a sound's own end a wait on it goes at most, in seconds. A sound server that stops
// answering holds every sound "playing" for ever; half a second is more than a healthy output
// lags behind (its buffers hold about a tenth of a second) and little for a player to wait.
constexpr double sound_wait_margin = 0.5;

// The one wait on a sound: returns once s has stopped playing, or once its remaining length at its
// pitch (taken when the wait begins) and sound_wait_margin have passed, or as soon as stop_early
// (asked between polls, `poll` seconds apart) is true. A looping sound is waited for until it
// stops. Returns whether the sound ended by itself.
bool wait_sound_end(sound& s, double poll, const std::function<bool()>& stop_early = nullptr);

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
