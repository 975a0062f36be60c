// The sound's own units: gain in decibels, the decibel-like pan curve, pitch in percent.
#pragma once

namespace sound_units {

// ln 10 / 20: multiplies decibels into the exponent of e.
constexpr double DB_2_LOG = 0.11512925464970228;

// Decibels to a linear amplitude factor: 0 gives 1, -20 gives 0.1.
double dB2lin(double dB);

// The engine's pan (-100 left .. 100 right) as the library's -1 .. 1, read as decibels: the
// far side drops by |pan| dB. Computed in single precision, as the library takes it.
double pan_curve(double pan_value);

// Linear gain for a gain in dB, with the lift that keeps a stereo file as loud per channel as
// the engine has always played it (square root of 2 for more than one channel).
double linear_gain(double gain_dB, unsigned channels);

// The ranges the setters keep: pan -100..100, gain -100..0 dB, pitch at least 1 percent.
double clamp_pan(double pan_value);
double clamp_gain(double gain_dB);
double clamp_pitch(double pitch);

// The library's playback speed for a pitch, pitch / 100 within what the mixer can play: it
// refuses speeds below 1/64 (so pitches 1 to 1.5625 all play at 1/64), and it keeps its step in
// an int, walking off the sample beyond a few tens of thousands times normal speed, so speeds are
// capped at a thousand times (ten octaves up). The stored pitch is not limited by either.
constexpr double min_speed = 1.0 / 64.0;
constexpr double max_speed = 1000.0;
double speed_factor(double pitch);

} // namespace sound_units
