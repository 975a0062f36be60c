// A fixed number of numbered slots of fire-and-forget 3D sounds, all heard by the one listener.
#include "corelib/sound3d/sound_pool3d.h"

sound_pool3d::sound_pool3d(int number_of_items) : controller(new sound3d) {
    if (number_of_items > 0) {
        number_of_sounds = number_of_items;
        for (int i = 0; i < number_of_sounds; ++i)
            sounds[i] = nullptr;
    }
}

sound_pool3d::~sound_pool3d() {
    controller.reset();
    for (auto& slot : sounds)
        slot.second.reset();
}

sound3d* sound_pool3d::occupant(int handle) {
    if (handle < 0 || handle >= number_of_sounds) return nullptr;
    return sounds[handle].get();
}

int sound_pool3d::play_sound(const std::string& path, int x, int y, int z) {
    if (frees_finished) free_finished_slots();
    for (auto& slot : sounds) {
        if (slot.second) continue;
        std::unique_ptr<sound3d> s(new sound3d);
        if (!s->load(path)) return -1;
        s->set_coords(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
        s->play();
        slot.second = std::move(s);
        return slot.first;
    }
    return -1;
}

bool sound_pool3d::stop_sound(int handle) {
    sound3d* s = occupant(handle);
    if (!s) return false;
    s->stop();
    sounds[handle].reset();
    return true;
}

bool sound_pool3d::set_sound_position(int handle, int x, int y, int z) {
    sound3d* s = occupant(handle);
    if (!s) return false;
    s->set_coords(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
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
        if (!slot.second) continue;
        slot.second->stop();
        slot.second.reset();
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
        sound3d* s = slot.second.get();
        if (!s || s->get_loops() || s->get_playing() || s->get_paused()) continue;
        slot.second.reset();
    }
}
