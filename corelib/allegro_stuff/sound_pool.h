// A fixed set of slots that play positioned sounds for a script and reclaim finished ones.
#pragma once

#include <memory>
#include <string>

#include "corelib/allegro_stuff/sound_pool_item.h"

// Each play form returns a slot number, which the script then passes to the pause, update and
// destroy methods; negative results mean nothing was started. The 1D and 2D forms are the 3D case
// with the lacking axes at 0. The pool remembers the last listener, so moving or retuning one
// sound needs no listener arguments.
class sound_pool {
  public:
    sound_pool();
    explicit sound_pool(int n);
    ~sound_pool();
    // The slots are owned through a unique_ptr. Deleting the copies also leaves the class without
    // implicit moves, so a pool stays where it was made.
    sound_pool(const sound_pool&) = delete;
    sound_pool& operator=(const sound_pool&) = delete;

    int play_stationary(const std::string& filename, bool looping);
    // A persistent sound keeps its slot after it ends, until destroy_sound or destroy_all.
    int play_stationary_extended(const std::string& filename, bool looping, double start_pan,
                                 double start_volume, double start_pitch, bool persistent);
    int play_1d(const std::string& filename, double listener_x, double sound_x, bool looping);
    int play_extended_1d(const std::string& filename, double listener_x, double sound_x,
                         double left_range, double right_range, bool looping, double start_pan,
                         double start_volume, double start_pitch, bool persistent);
    int play_2d(const std::string& filename, double listener_x, double listener_y,
                double listener_angle, double sound_x, double sound_y, bool looping);
    int play_extended_2d(const std::string& filename, double listener_x, double listener_y,
                         double listener_angle, double sound_x, double sound_y, double left_range,
                         double right_range, double backward_range, double forward_range,
                         bool looping, float start_pan, float start_volume, float start_pitch,
                         bool persistent);
    int play_3d(const std::string& filename, double listener_x, double listener_y,
                double listener_z, double listener_angle, double sound_x, double sound_y,
                double sound_z, bool looping);
    // The angle is the listener's, and the ranges stretch the sound from its point to each side.
    // The start values are offsets of the sound itself, apart from its position.
    int play_extended_3d(const std::string& filename, double listener_x, double listener_y,
                         double listener_z, double listener_angle, double sound_x, double sound_y,
                         double sound_z, double left_range, double right_range,
                         double backward_range, double forward_range, double up_range,
                         double down_range, bool looping, float start_pan, float start_volume,
                         float start_pitch, bool persistent);

    // Ask this to learn whether a looping sound still holds its slot, and sound_is_playing to
    // learn whether it is playing right now.
    bool sound_is_active(int slot);
    bool sound_is_playing(int slot);
    bool pause_sound(int slot);
    bool resume_sound(int slot);
    void pause_all();
    void resume_all();
    bool destroy_sound(int slot);
    void destroy_all();

    void update_listener_3d(double listener_x, double listener_y, double listener_z,
                            double listener_angle);
    void update_listener_2d(double listener_x, double listener_y, double listener_angle);
    void update_listener_1d(double listener_x);
    bool update_sound_3d(int slot, double x, double y, double z);
    bool update_sound_2d(int slot, double x, double y);
    bool update_sound_1d(int slot, double x);
    bool update_sound_range_3d(int slot, double left_range, double right_range,
                               double backward_range, double forward_range, double up_range,
                               double down_range);
    bool update_sound_range_2d(int slot, double left_range, double right_range,
                               double backward_range, double forward_range);
    bool update_sound_range_1d(int slot, double left_range, double right_range);
    bool update_sound_start_values(int slot, float start_pan, float start_volume,
                                   float start_pitch);

    // Read afresh at each start, resume and update, so unlike the tuning below a change also
    // reaches sounds already in the pool. 0 or less means no cut-off at the start or on resuming.
    double max_distance;
    // This and the next four are copied into a slot when a positioned sound starts. Stationary
    // sounds do not take them.
    float pan_step;
    float volume_step;
    float behind_pitch_decrease;
    float behind_volume_decrease;
    float above_pitch;
    // Kept untruncated; the slots are given whole numbers.
    double last_listener_x, last_listener_y, last_listener_z;
    double last_listener_angle;
    // The bound for every loop and for verify_slot, so it must match the length of items. It must
    // also stay declared before items, because the constructor sizes the array from it.
    int numberofitems;
    // Allocated once in the constructor and not resized by the pool, so a slot number keeps
    // meaning the same element.
    std::unique_ptr<sound_pool_item[]> items;

  private:
    void clean_unused();
    // Returns -1 when no slot is free. The choice does not depend on the file name.
    int reserve_slot(const std::string& filename);
    bool verify_slot(int slot);
    // The slot update with the last listener values, as every single-slot change runs it.
    void update_from_last_listener(sound_pool_item& item);
    // A positioned slot takes the pool's tuning as it is now: later changes affect later sounds.
    void take_tuning(sound_pool_item& item, bool looping, double start_pan, double start_volume,
                     double start_pitch);
    // Where a positioned sound is, and how far it reaches to each side.
    struct placement {
        // The defaults let the 1D and 2D forms list only the leading values they have, so the
        // order of these members matters to those brace lists.
        double x = 0, y = 0, z = 0;
        double left = 0, right = 0, backward = 0, forward = 0, up = 0, down = 0;
    };
    // Filled by position as well; the forms write 0 for what they lack.
    struct listener_place {
        double x, y, z, angle;
    };
    // dimensions is 1, 2 or 3 and decides which listener values are recorded, whether is_3d is set
    // and whether the pitch drop behind the listener is switched off.
    int play_placed(const std::string& filename, int dimensions, const placement& at, bool looping,
                    double start_pan, double start_volume, double start_pitch, bool persistent,
                    const listener_place& listener);
    // Shared tail of the three positioned play forms, once the slot holds its fields.
    int start_positioned(int slot, int dimensions, double listener_x, double listener_y,
                         double listener_z, double listener_angle);
};
