// A fixed number of numbered slots of fire-and-forget 3D sounds, all heard by the one listener.
#include "corelib/sound3d/sound_pool3d.h"

#include <climits>

sound_pool3d::sound_pool3d(int number_of_items) {
    if (number_of_items > 0) number_of_sounds = number_of_items;
    // Every slot and the controller may hold a source at once: the device is asked for them
    // before the controller opens it (or widened now if it is open already).
    sound3d::reserve_sources(sources_held());
    controller.reset(new sound3d);
    sounds.resize(static_cast<size_t>(number_of_sounds));
}

sound_pool3d::~sound_pool3d() {
    controller.reset();
    for (auto& slot : sounds)
        slot.reset();
    sound3d::release_sources(sources_held());
}

// The slots and the controller.
int sound_pool3d::sources_held() const {
    return number_of_sounds < INT_MAX ? number_of_sounds + 1 : INT_MAX;
}

sound3d* sound_pool3d::occupant(int handle) {
    if (handle < 0 || handle >= number_of_sounds) return nullptr;
    return sounds[static_cast<size_t>(handle)].get();
}

int sound_pool3d::play_sound(const std::string& path, int x, int y, int z) {
    if (frees_finished) free_finished_slots();
    for (size_t slot = 0; slot < sounds.size(); ++slot) {
        if (sounds[slot]) continue;
        std::unique_ptr<sound3d> s(new sound3d);
        if (!s->load(path)) return -1;
        s->set_coords(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
        s->play();
        sounds[slot] = std::move(s);
        return static_cast<int>(slot);
    }
    return -1;
}

bool sound_pool3d::stop_sound(int handle) {
    sound3d* s = occupant(handle);
    if (!s) return false;
    s->stop();
    sounds[static_cast<size_t>(handle)].reset();
    return true;
}

bool sound_pool3d::set_sound_position(int handle, int x, int y, int z) {
    sound3d* s = occupant(handle);
    if (!s) return false;
    // The result ignores OpenAL's verdict, so the move asks for none.
    s->move_to(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
    return true;
}

bool sound_pool3d::set_listener_ori(int x, int y, int z, int up_x, int up_y, int up_z) {
    return sound3d::set_listener_ori(static_cast<float>(x), static_cast<float>(y),
                                     static_cast<float>(z), static_cast<float>(up_x),
                                     static_cast<float>(up_y), static_cast<float>(up_z));
}

bool sound_pool3d::set_listener_position(int x, int y, int z) {
    return sound3d::set_listener_coords(static_cast<float>(x), static_cast<float>(y),
                                        static_cast<float>(z));
}

void sound_pool3d::stop_all() {
    for (auto& slot : sounds) {
        if (!slot) continue;
        slot->stop();
        slot.reset();
    }
}

bool sound_pool3d::set_hrtf(bool on, const std::string& name) {
    return sound3d::set_hrtf(on, name);
}

int sound_pool3d::play_sound_looping(const std::string& path, int x, int y, int z) {
    const int handle = play_sound(path, x, y, z);
    sound3d* s = occupant(handle);
    if (s) {
        // Looping is switched on once playing: a sound shorter than the time between play and
        // set_loops would otherwise have stopped already.
        s->set_loops(true);
        if (!s->get_playing()) s->play();
    }
    return handle;
}

bool sound_pool3d::sound_is_playing(int handle) {
    sound3d* s = occupant(handle);
    return s && s->get_playing();
}

bool sound_pool3d::set_sound_gain(int handle, float gain_db) {
    sound3d* s = occupant(handle);
    if (!s) return false;
    s->set_gain(gain_db);
    return true;
}

double sound_pool3d::sound_length(int handle) {
    sound3d* s = occupant(handle);
    return s ? s->get_length() : -1;
}

void sound_pool3d::free_finished_slots() {
    for (auto& slot : sounds) {
        sound3d* s = slot.get();
        if (!s || s->get_loops() || s->get_playing() || s->get_paused()) continue;
        slot.reset();
    }
}
