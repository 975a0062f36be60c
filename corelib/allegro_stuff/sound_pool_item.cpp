// One slot of a sound pool: its sound, where it is, how it is tuned, and how it follows the
// listener.
#include "corelib/allegro_stuff/sound_pool_item.h"

#include "corelib/allegro_stuff/positional_model.h"

// Drives one slot, from the listener's position to the pan, gain and pitch of its sound. An update
// first decides whether a looping sound is near enough to stay loaded, then finds the nearest
// point of the source box and hands it to the positional model. The slot's own fields, not the
// sound object, hold what is needed to load and place the sound again. A null sound marks an empty
// slot, which updates ignore.
sound_pool_item::sound_pool_item()
    : x(0), y(0), z(0), looping(false), pan_step(0), volume_step(0), behind_pitch_decrease(0),
      behind_volume_decrease(0), above_pitch(0), start_pan(0), start_volume(0), start_pitch(100),
      left_range(0), right_range(0), forward_range(0), backward_range(0), up_range(0),
      down_range(0), is_2d(false), is_3d(false), paused(false), stationary(false),
      persistent(false) {
    // This call leaves behind_volume_decrease and above_pitch alone, so the initializers above
    // give those two their first values.
    reset();
}

sound_pool_item::~sound_pool_item() = default;

void sound_pool_item::reset() {
    s.reset();
    filename.clear();
    x = y = z = 0;
    left_range = right_range = forward_range = backward_range = up_range = down_range = 0;
    pan_step = volume_step = behind_pitch_decrease = 0;
    start_pan = start_volume = 0;
    // Pitch is in percent, so the neutral value is 100, not 0.
    start_pitch = 100;
    looping = is_2d = is_3d = paused = stationary = persistent = false;
    // behind_volume_decrease and above_pitch stay: every positioned play sets them again.
}

void sound_pool_item::nearest_point(int listener_x, int listener_y, int listener_z, int& nx,
                                    int& ny, int& nz) const {
    using positional_model::nearest_on_axis;
    nx = nearest_on_axis(listener_x, x, left_range, right_range);
    ny = nearest_on_axis(listener_y, y, backward_range, forward_range);
    nz = nearest_on_axis(listener_z, z, down_range, up_range);
}

int sound_pool_item::get_total_distance(int listener_x, int listener_y, int listener_z) {
    // A distance of 0 keeps a stationary sound within any positive max_distance, so it is never
    // unloaded for being far away.
    if (stationary) return 0;
    int nx, ny, nz;
    nearest_point(listener_x, listener_y, listener_z, nx, ny, nz);
    return positional_model::axis_distance(listener_x, listener_y, listener_z, nx, ny, nz, is_3d);
}

void sound_pool_item::update(int listener_x, int listener_y, int listener_z, double listener_angle,
                             int max_distance) {
    // Null must mean only an empty slot. A loop out of range holds an unloaded sound object
    // instead, so it passes this test and can come back.
    if (!s) return;
    // A sound that plays once is never swapped out, since a reload would start it from the
    // beginning. A limit of 0 or less turns the rule off.
    if (max_distance > 0 && looping) {
        const int t = get_total_distance(listener_x, listener_y, listener_z);
        // A paused sound counts as sounding; otherwise the reload below would replace it at the
        // next update and lose its place.
        const bool sounding = s->is_playing() || s->get_paused();
        // The limit itself is still in range: with max_distance 50, a distance of 50 stays loaded
        // and 51 is swapped out. The sounding test avoids a new object on each update while the
        // listener is away.
        if (t > max_distance && sounding) {
            // Out of earshot: keep the place with an unloaded sound until the listener returns.
            s = std::make_unique<sound>();
            return;
        }
        if (t <= max_distance && !sounding) {
            // After a failed load the slot still holds a silent sound, so the next update in range
            // tries again.
            if (!s->load(filename, "default")) return;
            // Placed before play, so that the loop does not start with the wrong pan and volume.
            update_listener_position(listener_x, listener_y, listener_z, listener_angle);
            // The slot's own flag outlives the swapped sound object, so a loop paused while out of
            // range does not start by itself on return.
            if (!paused) {
                s->set_loop(true);
                s->play();
            }
            return;
        }
    }
    update_listener_position(listener_x, listener_y, listener_z, listener_angle);
}

void sound_pool_item::update_listener_position(int listener_x, int listener_y, int listener_z,
                                               double listener_angle) {
    if (!s || !s->get_active() || stationary) return;
    int nx, ny, nz;
    nearest_point(listener_x, listener_y, listener_z, nx, ny, nz);
    if (!is_3d) {
        position_sound_2d(s.get(), listener_x, listener_y, listener_angle, nx, ny, pan_step,
                          volume_step, behind_pitch_decrease, behind_volume_decrease, start_pan,
                          start_volume, start_pitch);
    } else {
        position_sound_3d(s.get(), listener_x, listener_y, listener_z, listener_angle, nx, ny, nz,
                          pan_step, volume_step, above_pitch, behind_pitch_decrease,
                          behind_volume_decrease, start_pan, start_volume, start_pitch);
    }
}

void sound_pool_item::position_sound_2d(sound* s, int x, int y, double angle, int sx, int sy,
                                        double pan_step, double volume_step,
                                        double behind_pitch_decrease, double behind_volume_decrease,
                                        double start_pan, double start_volume, double start_pitch) {
    // Both heights and above_pitch are 0, so height plays no part for sounds that are not 3D.
    position_sound_3d(s, x, y, 0, angle, sx, sy, 0, pan_step, volume_step, 0, behind_pitch_decrease,
                      behind_volume_decrease, start_pan, start_volume, start_pitch);
}

// The parameters hide the members of the same names, so this works on the sound passed in and not
// on the slot's. It does not check for null; update_listener_position does that first.
void sound_pool_item::position_sound_3d(sound* s, double x, double y, double z, double theta,
                                        double sx, double sy, double sz, double pan_step,
                                        double volume_step, double above_pitch,
                                        double behind_pitch_decrease, double behind_volume_decrease,
                                        double start_pan, double start_volume, double start_pitch) {
    // Worked out from the start values each time, not from the sound's current settings, so
    // repeated updates do not add up.
    const positional_model::placement p = positional_model::position_3d(
        x, y, z, theta, sx, sy, sz, pan_step, volume_step, above_pitch, behind_pitch_decrease,
        behind_volume_decrease, start_pan, start_volume, start_pitch);
    s->set_pan(p.pan);
    s->set_gain(p.gain);
    s->set_pitch(p.pitch);
}
