// Waiting on a playing sound: the one wait that every blocking player and the menus share.
#pragma once

#include <functional>

class sound;

// The pause between polls of a waited-for sound, in seconds.
constexpr double wait_poll_time = 0.005;

// How far past a sound's own end a wait on it goes at most, in seconds. A sound server that stops
// answering holds every sound "playing" for ever; half a second is more than a healthy output
// lags behind (its buffers hold about a tenth of a second) and little for a player to wait.
constexpr double sound_wait_margin = 0.5;

// The one wait on a sound: returns once s has stopped playing, or once its remaining length at its
// pitch (taken when the wait begins) and sound_wait_margin have passed, or as soon as stop_early
// (asked between polls, `poll` seconds apart) is true. A looping sound is waited for until it
// stops. Returns whether the sound ended by itself.
bool wait_sound_end(sound& s, double poll, const std::function<bool()>& stop_early = nullptr);

// Asked by the engine's waits (this one, the menus, fades): true ends them early, as when a
// guarded script has been told to stop because the player leaves the game. Handed down once.
void set_wait_stop_check(bool (*asked)());
bool wait_stop_asked();

// Plays s and returns once it has stopped playing; false (and a line in the error log) if it
// would not play. The menus play their select cue so; scripts know it as play_sound_wait.
bool play_to_end(sound* s);
