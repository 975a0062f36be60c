// Positional model of pooled sounds: pan, gain and pitch from listener and source, as plain
// arithmetic with no device in sight.
#pragma once

namespace positional_model {

// Positions and ranges are whole numbers: a double becomes an int by truncation toward zero
// (2.9 -> 2, -2.9 -> -2). Values beyond int saturate and NaN is 0, so no input is undefined.
int truncate(double v);

// The listener's coordinate clamped into [low, high] on one axis: below the low edge it becomes
// the low edge, above the high edge the high edge.
int nearest_on_axis(int listener, int position, int low_range, int high_range);

// The sum of the distances along the axes between listener and point (z only when three_d);
// saturates at the largest int instead of overflowing.
int axis_distance(int lx, int ly, int lz, int nx, int ny, int nz, bool three_d);

struct placement {
    double pan;   // engine pan units, before the sound clamps to -100..100
    double gain;  // dB, before the sound clamps to -100..0
    double pitch; // percent, before the sound raises it to at least 1
};

// Bearing in degrees, clockwise from +y, of a source at listener minus source = (xd, yd);
// 0 when the two coincide.
double bearing(double xd, double yd);

// (x, y, z) the listener facing theta degrees, (sx, sy, sz) the nearest point of the source.
placement position_3d(double x, double y, double z, double theta, double sx, double sy, double sz,
                      double pan_step, double volume_step, double above_pitch,
                      double behind_pitch_decrease, double behind_volume_decrease, double start_pan,
                      double start_volume, double start_pitch);

// The flat case: z and sz 0, no elevation term.
placement position_2d(double x, double y, double angle, double sx, double sy, double pan_step,
                      double volume_step, double behind_pitch_decrease,
                      double behind_volume_decrease, double start_pan, double start_volume,
                      double start_pitch);

} // namespace positional_model
