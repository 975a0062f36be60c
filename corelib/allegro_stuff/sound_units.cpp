// The sound's own units: gain in decibels, the decibel-like pan curve, pitch in percent.
#include "corelib/allegro_stuff/sound_units.h"

#include <algorithm>
#include <cmath>

namespace sound_units {

double dB2lin(double dB) {
    return std::exp(DB_2_LOG * dB);
}

// A pan of -20 gives a = 0.1 and m = 0.9, so the result is -0.9; a pan of 20 gives 0.9, and 0
// gives 0.
double pan_curve(double pan_value) {
    const float p = std::clamp(static_cast<float>(pan_value), -100.0f, 100.0f);
    const float a = static_cast<float>(dB2lin(-std::fabs(p)));
    const float m = 1.0f - a;
    const float result = pan_value < 0 ? -m : std::fabs(m);
    return std::clamp(result, -1.0f, 1.0f);
}

// The lift is applied after the conversion, so 0 dB gives 1 for mono and about 1.414 for stereo.
double linear_gain(double gain_dB, unsigned channels) {
    double linear = dB2lin(gain_dB);
    if (channels > 1) linear *= 1.4142135623730951;
    return linear;
}

double clamp_pan(double pan_value) {
    return std::clamp(pan_value, -100.0, 100.0);
}

double clamp_gain(double gain_dB) {
    return std::clamp(gain_dB, -100.0, 0.0);
}

double clamp_pitch(double pitch) {
    return pitch < 1.0 ? 1.0 : pitch;
}

// A pitch of 200 gives speed 2, while 200000 would give 2000 and is held at 1000.
double speed_factor(double pitch) {
    return std::clamp(pitch / 100.0, min_speed, max_speed);
}

} // namespace sound_units
