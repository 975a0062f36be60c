// One OpenAL source placed around the single listener, with the class-wide device, context,
// listener, buffer cache and HRTF choice that every 3D sound shares.
#pragma once

#include <map>
#include <string>

#include <AL/al.h>
#include <AL/alc.h>

// The player's game-sounds level (percent of the game's own mix, 0 to 100) for every 3D sound.
void set_listener_level(int percent);

class sound3d {
  public:
    // Opens the shared device and context when they are closed, then takes a source. On failure
    // the object holds no source and stays inactive; a message says which step failed.
    sound3d();
    // Releases the source; the last object to go closes the device and empties the cache.
    ~sound3d();
    sound3d(const sound3d&) = delete;
    sound3d& operator=(const sound3d&) = delete;

    // Attaches the file's samples, decoding them only when no live object loaded that name.
    bool load(const std::string& filename);

    bool play();
    bool stop();
    bool pause();
    bool set_coords(float x, float y, float z);
    // set_coords for callers that ignore OpenAL's verdict (the pool's moves, many a frame): no
    // error query around the call; an error it leaves is cleared by the next checked call.
    // False only on an inactive object.
    bool move_to(float x, float y, float z);
    bool get_coords(float* x, float* y, float* z);
    bool set_velocity(float x, float y, float z);
    bool get_velocity(float* x, float* y, float* z);
    bool set_direction(float x, float y, float z);
    bool get_direction(float* x, float* y, float* z);
    bool set_loops(bool looping);
    void set_loops_noreturn(bool looping);
    bool get_loops() const;
    bool get_playing() const;
    bool get_paused() const;
    bool is_active() const;
    // The source's gain in decibels, held to -100 .. 0 (0 is the file's own level).
    bool set_gain(float gain_db);
    // Seconds of the loaded file at its own rate; 0 when nothing is loaded.
    double get_length() const;

    // The one listener: facing vector, then up vector.
    static bool set_listener_ori(float x, float y, float z, float up_x, float up_y, float up_z);
    static bool set_listener_coords(float x, float y, float z);
    // Makes room for count more sources alive at once (a pool's slots): the device is asked for
    // enough of them when the context is made, or reset with more while it is open. True when
    // the open device (or the next one) grants every source reserved so far.
    static bool reserve_sources(int count);
    // Gives back sources reserved with reserve_sources; the device keeps its room.
    static void release_sources(int count);

    // HRTF on or off with the data set at this index of the device's list; a negative index
    // leaves the data set to OpenAL.
    static bool set_hrtf(bool hrtf, int hrtf_table);
    // HRTF on or off with the last data set whose name contains hrtf_table; the device's names
    // are printed as they are searched. An empty name leaves the data set to OpenAL.
    static bool set_hrtf(bool hrtf, const std::string& hrtf_table);
    // The player's data set (as set_hrtf's name), for the device open now and every one opened
    // later, until another call; "" leaves the choice to OpenAL again.
    static void prefer_hrtf(const std::string& hrtf_table);

  private:
    static void log(const char* text);
    // Deletes every cached buffer and closes context and device, once no object holds a source.
    static void close_shared();
    bool set_vector(ALenum param, float x, float y, float z);
    bool get_vector(ALenum param, float* x, float* y, float* z);
    bool source_state_is(ALint state) const;

    ALuint source = 0;
    bool active = false;

    static ALCdevice* device;
    static ALCcontext* context;
    static int sounds;
    static std::map<std::string, ALuint> buffers;
};
