// The arithmetic of the power and direction bars: which mode a call runs in, the values of the
// automatic sweep, and one step of the sweep the player stops with Space.
#pragma once

enum class bar_kind { power, direction };

// The value the sound accepts: pitch is raised to 1, pan clamped to [-100, 100].
double bar_clamp(bar_kind kind, double value);

// Automatic when the target can be reached without the player: power when p >= min, direction
// when min <= d <= max. Otherwise the player stops the sweep.
bool bar_is_automatic(bar_kind kind, int target, int min, int max);

// Where the sweep starts: min, as the sound accepts it.
double bar_start(bar_kind kind, int min);

// The automatic sweep's value after its step for the whole number x (x runs from min to the
// target): power raises the current pitch by 1, direction sets the pan to x.
double bar_auto_step(bar_kind kind, double current, int x);

struct bar_sweep {
    double value;
    int direction; // +1 rising, -1 falling
};

// One step of the player's sweep: move by the direction, then turn at either end. The ends are
// taken as the sound can reach them, so a max beyond 100 (pan) or a min below 1 (pitch) still
// turns the sweep instead of holding it at the clamp.
bar_sweep bar_sweep_step(bar_kind kind, bar_sweep sweep, int min, int max);

// The sweep keeps time by the clock, not by counting rests: step n (from 1) is due n * wait
// seconds after the sweep starts, so a busy machine that oversleeps its rests does not slow it.
// The seconds to rest, `elapsed` seconds after the start with `done` steps taken, before the next
// step is due (0 when it already is).
double bar_rest_before_step(double elapsed, double wait, long done);

// How many steps have been taken once the next is made, `elapsed` seconds after the start with
// `done` taken: at least one more, and as many as the clock has come to when the sweep is behind
// (a wait of 0 or less: one step per look, as fast as the loop goes).
long bar_steps_due(double elapsed, double wait, long done);
