// Positional model of pooled sounds: pan, gain and pitch from listener and source.
#include "corelib/allegro_stuff/positional_model.h"

#include <climits>
#include <cmath>
#include <cstdlib>

namespace positional_model {

namespace {

// Turns whole-number positions into distances and into pan, gain and pitch. nearest_on_axis picks
// the point of a source's box closest to the listener on one axis, axis_distance measures to such
// a point, and position_3d takes the bearing from that point for its placement; position_2d is the
// same sum with no height. Nothing is stored between calls.
constexpr double pi = 3.141592653589793;

int saturate(long long v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

} // namespace

int truncate(double v) {
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

int nearest_on_axis(int listener, int position, int low_range, int high_range) {
    // Widened first, so an edge beyond int does not overflow. Position 10 with ranges 2 and 3
    // spans 8 to 13: a listener at 5 gives 8, one at 11 stays 11.
    const long long low = static_cast<long long>(position) - low_range;
    const long long high = static_cast<long long>(position) + high_range;
    if (listener < low) return saturate(low);
    if (listener > high) return saturate(high);
    return listener;
}

int axis_distance(int lx, int ly, int lz, int nx, int ny, int nz, bool three_d) {
    long long d =
        std::llabs(static_cast<long long>(lx) - nx) + std::llabs(static_cast<long long>(ly) - ny);
    if (three_d) d += std::llabs(static_cast<long long>(lz) - nz);
    return saturate(d);
}

// Results run from above -90 up to 270, not 0 to 360. A source at +x has xd < 0 and yd 0, giving
// 90; one ahead and to the left comes out negative. The yd == 0 cases keep atan from dividing by
// zero.
double bearing(double xd, double yd) {
    double a;
    if (yd == 0 && xd == 0)
        a = 0;
    else if (yd == 0 && xd < 0)
        a = 1.5707963267948966;
    else if (yd == 0 && xd > 0)
        a = 4.71238898038469;
    else if (yd < 0)
        a = std::atan(xd / yd);
    else
        a = std::atan(xd / yd) + pi;
    return 180 * a / pi;
}

placement position_3d(double x, double y, double z, double theta, double sx, double sy, double sz,
                      double pan_step, double volume_step, double above_pitch,
                      double behind_pitch_decrease, double behind_volume_decrease, double start_pan,
                      double start_volume, double start_pitch) {
    const double xd = x - sx;
    const double yd = y - sy;
    const double zd = z - sz;
    const double d = std::sqrt(xd * xd + yd * yd + zd * zd);
    const double r = bearing(xd, yd) - theta;

    placement p;
    p.pan = std::sin(pi * r / 180) * d * pan_step + start_pan;
    // Positive when the relative bearing lies between 90 and 270 degrees.
    const double behind = -std::cos(pi * r / 180);
    p.gain = -d * volume_step + start_volume;
    p.pitch = start_pitch;
    // Strict, in double precision: exactly to the left, -cos(270 degrees) is a hair above 0.
    if (behind > 0) {
        p.gain -= behind_volume_decrease;
        p.pitch -= behind_pitch_decrease;
    }
    // A source above has zd < 0, which raises the pitch. Straight above, zd / d is -1, atan gives
    // -45 degrees, doubled -90, and the sine of -1 adds the whole of above_pitch.
    double phi;
    if (zd == 0)
        phi = 0;
    else if (d != 0)
        phi = std::atan(zd / d);
    else
        phi = std::fabs(zd) * 1.5707963267948966 / zd;
    phi = 2 * phi;
    p.pitch += std::sin(phi) * -above_pitch;
    return p;
}

placement position_2d(double x, double y, double angle, double sx, double sy, double pan_step,
                      double volume_step, double behind_pitch_decrease,
                      double behind_volume_decrease, double start_pan, double start_volume,
                      double start_pitch) {
    return position_3d(x, y, 0, angle, sx, sy, 0, pan_step, volume_step, 0, behind_pitch_decrease,
                       behind_volume_decrease, start_pan, start_volume, start_pitch);
}

} // namespace positional_model
