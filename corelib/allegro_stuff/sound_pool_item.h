// One slot of a sound pool: its sound, where it is, how it is tuned, and how it follows the
// listener.
#pragma once

#include <memory>
#include <string>

#include "corelib/allegro_stuff/sound.h"

class sound_pool_item {
  public:
    sound_pool_item();
    ~sound_pool_item();
    sound_pool_item(const sound_pool_item&) = delete;
    sound_pool_item& operator=(const sound_pool_item&) = delete;

    void reset();
    // The max_distance rule (swap a looping sound out beyond it, restart it within), then
    // positioning.
    void update(int listener_x, int listener_y, int listener_z, double listener_angle,
                int max_distance);
    void update_listener_position(int listener_x, int listener_y, int listener_z,
                                  double listener_angle);
    int get_total_distance(int listener_x, int listener_y, int listener_z);
    void position_sound_2d(sound* s, int x, int y, double angle, int sx, int sy, double pan_step,
                           double volume_step, double behind_pitch_decrease,
                           double behind_volume_decrease, double start_pan, double start_volume,
                           double start_pitch);
    void position_sound_3d(sound* s, double x, double y, double z, double theta, double sx,
                           double sy, double sz, double pan_step, double volume_step,
                           double above_pitch, double behind_pitch_decrease,
                           double behind_volume_decrease, double start_pan, double start_volume,
                           double start_pitch);

    std::unique_ptr<sound> s; // null when the slot is empty
    std::string filename;
    int x, y, z;
    bool looping;
    float pan_step, volume_step, behind_pitch_decrease, behind_volume_decrease, above_pitch;
    float start_pan, start_volume, start_pitch;
    int left_range, right_range, forward_range, backward_range, up_range, down_range;
    bool is_2d, is_3d;
    bool paused;
    bool stationary;
    bool persistent;

  private:
    // The point of the source box nearest to the listener.
    void nearest_point(int listener_x, int listener_y, int listener_z, int& nx, int& ny,
                       int& nz) const;
};
