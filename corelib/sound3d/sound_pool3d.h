// A fixed number of numbered slots of fire-and-forget 3D sounds, all heard by the one listener.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "corelib/sound3d/sound3d.h"

class sound_pool3d {
  public:
    // number_of_items slots, all free; none when it is 0 or less. The pool holds a source of its
    // own for its whole life, so the shared device stays open while it lives.
    explicit sound_pool3d(int number_of_items);
    ~sound_pool3d();
    sound_pool3d(const sound_pool3d&) = delete;
    sound_pool3d& operator=(const sound_pool3d&) = delete;

    // Loads, places and starts the file in the lowest free slot; its number, or -1 when the pool
    // is full or the file cannot be loaded.
    int play_sound(const std::string& path, int x, int y, int z);
    bool stop_sound(int handle);
    bool set_sound_position(int handle, int x, int y, int z);
    bool set_listener_ori(int x, int y, int z, int up_x, int up_y, int up_z);
    bool set_listener_position(int x, int y, int z);
    void stop_all();
    bool set_hrtf(bool on, const std::string& name);

    // For games, beside the members above. The same as play_sound, but the sound loops until
    // stop_sound or stop_all.
    int play_sound_looping(const std::string& path, int x, int y, int z);
    // The slot holds a sound that is playing now (a finished one-shot is not).
    bool sound_is_playing(int handle);
    // The slot's gain in decibels, -100 .. 0.
    bool set_sound_gain(int handle, float gain_db);
    // Seconds of the slot's file, or -1 for a free slot.
    double sound_length(int handle);
    // When true, a one-shot that has finished gives up its slot at the next play, so the pool
    // never fills with finished sounds; false keeps every sound until stop_sound.
    bool frees_finished = false;

  private:
    sound3d* occupant(int handle);
    int sources_held() const;
    // Frees the slots of one-shots that have finished.
    void free_finished_slots();

    std::unique_ptr<sound3d> controller;
    // Slot number to its sound, null when free; indexed directly, as scripts move many a frame.
    std::vector<std::unique_ptr<sound3d>> sounds;
    int number_of_sounds = 0;
};
