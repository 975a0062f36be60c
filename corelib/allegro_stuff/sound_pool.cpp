// A fixed set of slots that play positioned sounds for a script and reclaim finished ones.
#include "corelib/allegro_stuff/sound_pool.h"

#include "corelib/allegro_stuff/positional_model.h"
#include "corelib/allegro_stuff/sound.h"

using positional_model::truncate;

namespace {

// Also the fallback when a caller asks for zero or a negative number of slots.
constexpr int default_slot_count = 100;

} // namespace

sound_pool::sound_pool() : sound_pool(default_slot_count) {}

// A count below 1 falls back to the default, so sound_pool(-5) has 100 slots and sound_pool(8) has
// 8. max_distance starts at 0, which means no cut-off. The array is sized from numberofitems,
// which works because that member is declared, and so initialised, before items.
sound_pool::sound_pool(int n)
    : max_distance(0), pan_step(1.0f), volume_step(1.0f), behind_pitch_decrease(0.5f),
      behind_volume_decrease(5.0f), above_pitch(5.0f), last_listener_x(0), last_listener_y(0),
      last_listener_z(0), last_listener_angle(0), numberofitems(n > 0 ? n : default_slot_count),
      items(new sound_pool_item[numberofitems]) {}

sound_pool::~sound_pool() = default;

// Runs before every play and every listener update, so finished one-shot sounds give their slots
// back without the script doing anything.
void sound_pool::clean_unused() {
    for (int i = 0; i < numberofitems; ++i) {
        sound_pool_item& item = items[i];
        // Looping and persistent slots are left for the script to free. A slot whose sound is not
        // loaded is skipped too; reserve_slot can take that one by itself.
        if (item.persistent || item.looping || !item.s || !item.s->get_active()) continue;
        // A paused sound does not play either, so the flag is what tells it from a finished one
        // here.
        if (!item.s->is_playing() && !item.paused) item.reset();
    }
}

// Takes the lowest free slot: one with no sound, an unloaded one or one that is no longer playing,
// provided it is neither looping nor persistent. The winner is reset and given a new sound object,
// so callers can use item.s without a null check.
int sound_pool::reserve_slot(const std::string&) {
    for (int i = 0; i < numberofitems; ++i) {
        sound_pool_item& item = items[i];
        if (item.persistent || item.looping) continue;
        if (!item.s || !item.s->get_active() || !item.s->is_playing()) {
            item.reset();
            item.s = std::make_unique<sound>();
            return i;
        }
    }
    // Every slot is held; nothing that is playing gets cut off to make room.
    return -1;
}

// The range is tested before the array is indexed, so any int may be passed in. True also means
// item.s can be dereferenced. It does not tell which sound is there: after a slot is reclaimed,
// the same number can stand for a newer sound.
bool sound_pool::verify_slot(int slot) {
    return slot >= 0 && slot < numberofitems && items[slot].s;
}

// The position and the cut-off are kept as doubles and truncated only here, while the angle goes
// through unchanged.
void sound_pool::update_from_last_listener(sound_pool_item& item) {
    item.update(truncate(last_listener_x), truncate(last_listener_y), truncate(last_listener_z),
                last_listener_angle, truncate(max_distance));
}

// With pan and volume at 0 the extended form leaves both as the load set them; only the pitch of
// 100 is applied.
int sound_pool::play_stationary(const std::string& filename, bool looping) {
    return play_stationary_extended(filename, looping, 0, 0, 100, false);
}

// Plays without a position: no ranges or pool tuning are copied into the slot, and the start
// values go straight to the sound. Returns the slot, or -1 both when the pool is full and when the
// file does not load.
int sound_pool::play_stationary_extended(const std::string& filename, bool looping,
                                         double start_pan, double start_volume, double start_pitch,
                                         bool persistent) {
    clean_unused();
    const int slot = reserve_slot(filename);
    if (slot == -1) return -1;
    sound_pool_item& item = items[slot];
    item.filename = filename;
    item.looping = looping;
    item.start_pan = static_cast<float>(start_pan);
    item.start_volume = static_cast<float>(start_volume);
    item.start_pitch = static_cast<float>(start_pitch);
    item.persistent = persistent;
    // update_sound_start_values looks at this flag to decide whether new values must be set on the
    // sound directly.
    item.stationary = true;
    item.s->load(filename, "default");
    // The looping and persistent flags are already set by now, and reserve_slot passes over slots
    // that carry them, so a failed load has to reset the slot and not just return.
    if (!item.s->get_active()) {
        item.reset();
        return -1;
    }
    if (start_pan != 0) item.s->set_pan(start_pan);
    // Only a negative volume is applied: -10 sets the gain to -10, while 0 or 5 leaves it as it
    // was after the load.
    if (start_volume < 0) item.s->set_gain(start_volume);
    item.s->set_pitch(start_pitch);
    if (looping) item.s->set_loop(true);
    item.s->play();
    return slot;
}

// Zero ranges make the sound a single point on the line.
int sound_pool::play_1d(const std::string& filename, double listener_x, double sound_x,
                        bool looping) {
    return play_extended_1d(filename, listener_x, sound_x, 0, 0, looping, 0, 0, 100, false);
}

int sound_pool::play_extended_1d(const std::string& filename, double listener_x, double sound_x,
                                 double left_range, double right_range, bool looping,
                                 double start_pan, double start_volume, double start_pitch,
                                 bool persistent) {
    // The placement's remaining ranges keep their defaults of 0, and the listener gets 0 for y, z
    // and angle.
    return play_placed(filename, 1, {sound_x, 0, 0, left_range, right_range}, looping, start_pan,
                       start_volume, start_pitch, persistent, {listener_x, 0, 0, 0});
}

int sound_pool::play_2d(const std::string& filename, double listener_x, double listener_y,
                        double listener_angle, double sound_x, double sound_y, bool looping) {
    return play_extended_2d(filename, listener_x, listener_y, listener_angle, sound_x, sound_y, 0,
                            0, 0, 0, looping, 0, 0, 100, false);
}

int sound_pool::play_extended_2d(const std::string& filename, double listener_x, double listener_y,
                                 double listener_angle, double sound_x, double sound_y,
                                 double left_range, double right_range, double backward_range,
                                 double forward_range, bool looping, float start_pan,
                                 float start_volume, float start_pitch, bool persistent) {
    // The start values arrive as floats, widen to double here and are cast back to float in
    // take_tuning, which loses nothing.
    return play_placed(
        filename, 2, {sound_x, sound_y, 0, left_range, right_range, backward_range, forward_range},
        looping, start_pan, start_volume, start_pitch, persistent,
        {listener_x, listener_y, 0, listener_angle});
}

int sound_pool::play_3d(const std::string& filename, double listener_x, double listener_y,
                        double listener_z, double listener_angle, double sound_x, double sound_y,
                        double sound_z, bool looping) {
    return play_extended_3d(filename, listener_x, listener_y, listener_z, listener_angle, sound_x,
                            sound_y, sound_z, 0, 0, 0, 0, 0, 0, looping, 0, 0, 100, false);
}

int sound_pool::play_extended_3d(const std::string& filename, double listener_x, double listener_y,
                                 double listener_z, double listener_angle, double sound_x,
                                 double sound_y, double sound_z, double left_range,
                                 double right_range, double backward_range, double forward_range,
                                 double up_range, double down_range, bool looping, float start_pan,
                                 float start_volume, float start_pitch, bool persistent) {
    return play_placed(filename, 3,
                       {sound_x, sound_y, sound_z, left_range, right_range, backward_range,
                        forward_range, up_range, down_range},
                       looping, start_pan, start_volume, start_pitch, persistent,
                       {listener_x, listener_y, listener_z, listener_angle});
}

// The positioned forms fill a slot alike; the axes a form lacks stay 0, as in a fresh slot.
int sound_pool::play_placed(const std::string& filename, int dimensions, const placement& at,
                            bool looping, double start_pan, double start_volume, double start_pitch,
                            bool persistent, const listener_place& listener) {
    clean_unused();
    const int slot = reserve_slot(filename);
    if (slot == -1) return -1;
    sound_pool_item& item = items[slot];
    item.filename = filename;
    item.x = truncate(at.x);
    item.y = truncate(at.y);
    item.z = truncate(at.z);
    take_tuning(item, looping, start_pan, start_volume, start_pitch);
    // Has to come after take_tuning, which copies the pool's value (0.5 unless changed) into this
    // same field.
    if (dimensions == 1) item.behind_pitch_decrease = 0; // nothing is behind on a line
    item.left_range = truncate(at.left);
    item.right_range = truncate(at.right);
    item.backward_range = truncate(at.backward);
    item.forward_range = truncate(at.forward);
    item.up_range = truncate(at.up);
    item.down_range = truncate(at.down);
    // Set for the one-dimensional form as well; only is_3d depends on the number of dimensions.
    item.is_2d = true;
    item.is_3d = dimensions == 3;
    item.persistent = persistent;
    // Comes last because the distance check, the load and the first update all read the fields
    // filled in above.
    return start_positioned(slot, dimensions, listener.x, listener.y, listener.z, listener.angle);
}

void sound_pool::take_tuning(sound_pool_item& item, bool looping, double start_pan,
                             double start_volume, double start_pitch) {
    item.looping = looping;
    item.pan_step = pan_step;
    item.volume_step = volume_step;
    item.behind_pitch_decrease = behind_pitch_decrease;
    item.behind_volume_decrease = behind_volume_decrease;
    item.above_pitch = above_pitch;
    item.start_pan = static_cast<float>(start_pan);
    item.start_volume = static_cast<float>(start_volume);
    item.start_pitch = static_cast<float>(start_pitch);
}

// Returns the slot, -1 when the file does not load, or -2 when a one-shot sound is out of range.
// In both failures the slot is reset and the last listener values stay as they were.
int sound_pool::start_positioned(int slot, int dimensions, double listener_x, double listener_y,
                                 double listener_z, double listener_angle) {
    sound_pool_item& item = items[slot];
    // Each form records only the listener values it carries.
    auto record_listener = [&] {
        // A 1D play changes only the stored x; y, z and the angle keep what an earlier call left
        // there. This differs from update_listener_1d, which sets them to 0.
        last_listener_x = listener_x;
        if (dimensions >= 2) {
            last_listener_y = listener_y;
            last_listener_angle = listener_angle;
        }
        if (dimensions == 3) last_listener_z = listener_z;
    };
    auto run_update = [&] {
        item.update(truncate(listener_x), truncate(listener_y), truncate(listener_z),
                    listener_angle, truncate(max_distance));
    };

    const int distance =
        item.get_total_distance(truncate(listener_x), truncate(listener_y), truncate(listener_z));
    // With max_distance 20, a distance of 20 still plays and 21 does not. At 0 or below there is
    // no limit.
    if (max_distance > 0 && static_cast<double>(distance) > max_distance) {
        if (!item.looping) {
            item.reset();
            return -2;
        }
        // Kept without loading: the slot update starts it once the listener comes within range.
        record_listener();
        if (dimensions == 1) item.s->set_pitch(item.start_pitch);
        run_update();
        return slot;
    }

    item.s->load(item.filename, "default");
    if (!item.s->get_active()) {
        item.reset();
        return -1;
    }
    if (dimensions == 1) item.s->set_pitch(item.start_pitch);
    // The slot is updated for this listener before play, so the sound does not start with settings
    // that ignore its position.
    record_listener();
    run_update();
    if (item.looping) item.s->set_loop(true);
    item.s->play();
    return slot;
}

// A looping slot counts as active even while it is paused or waits unloaded out of range. A
// one-shot counts only while it plays, so a finished persistent sound is not active although its
// slot is still held.
bool sound_pool::sound_is_active(int slot) {
    if (!verify_slot(slot)) return false;
    return items[slot].looping || items[slot].s->is_playing();
}

bool sound_pool::sound_is_playing(int slot) {
    return sound_is_active(slot) && items[slot].s->is_playing();
}

// False for an empty slot, a finished one-shot or a sound already paused, so true means that this
// call did the pausing.
bool sound_pool::pause_sound(int slot) {
    if (!sound_is_active(slot)) return false;
    sound_pool_item& item = items[slot];
    if (item.paused) return false;
    item.paused = true;
    item.s->pause();
    return true;
}

// Checks with verify_slot and not sound_is_active, because a paused one-shot is not playing and
// would be turned away. True means the pause was lifted, not that the sound is heard: out of range
// it is dropped or left waiting.
bool sound_pool::resume_sound(int slot) {
    if (!verify_slot(slot)) return false;
    sound_pool_item& item = items[slot];
    if (!item.paused) return false;
    item.paused = false;
    const int distance = item.get_total_distance(
        truncate(last_listener_x), truncate(last_listener_y), truncate(last_listener_z));
    if (max_distance > 0 && static_cast<double>(distance) > max_distance) {
        if (item.looping) {
            // As the slot update does out of range: an unloaded sound keeps the place, and the
            // sound restarts when the listener comes back.
            item.s = std::make_unique<sound>();
        } else {
            // With no sound object left, verify_slot refuses this number, and reserve_slot can
            // hand the slot out again unless it is persistent.
            item.s.reset();
        }
        return true;
    }
    update_from_last_listener(item);
    // The slot update can itself start a looping sound, so play is called only when nothing is
    // playing yet.
    if (item.s && !item.s->is_playing()) {
        if (item.looping) item.s->set_loop(true);
        item.s->play();
    }
    return true;
}

void sound_pool::pause_all() {
    for (int i = 0; i < numberofitems; ++i)
        pause_sound(i);
}

// Also resumes sounds that were paused one by one before pause_all; the pool does not remember who
// paused them.
void sound_pool::resume_all() {
    for (int i = 0; i < numberofitems; ++i)
        resume_sound(i);
}

// Looping and persistent slots are passed over by both clean_unused and reserve_slot, so they stay
// taken until this or destroy_all resets them.
bool sound_pool::destroy_sound(int slot) {
    if (!verify_slot(slot)) return false;
    items[slot].reset();
    return true;
}

void sound_pool::destroy_all() {
    for (int i = 0; i < numberofitems; ++i)
        items[i].reset();
}

// Stores the listener first, since later single-slot changes and resumes measure from these
// values. Finished sounds are then cleared, and the update runs over every slot, empty ones
// included.
void sound_pool::update_listener_3d(double listener_x, double listener_y, double listener_z,
                                    double listener_angle) {
    last_listener_x = listener_x;
    last_listener_y = listener_y;
    last_listener_z = listener_z;
    last_listener_angle = listener_angle;
    clean_unused();
    const int lx = truncate(listener_x), ly = truncate(listener_y), lz = truncate(listener_z);
    const int cut_off = truncate(max_distance);
    for (int i = 0; i < numberofitems; ++i)
        items[i].update(lx, ly, lz, listener_angle, cut_off);
}

// Goes through the 3D form, so the stored z becomes 0 as well.
void sound_pool::update_listener_2d(double listener_x, double listener_y, double listener_angle) {
    update_listener_3d(listener_x, listener_y, 0, listener_angle);
}

void sound_pool::update_listener_1d(double listener_x) {
    update_listener_2d(listener_x, 0, 0);
}

// Takes effect at once against the last listener values, without waiting for the next listener
// update. The ranges stay as they are.
bool sound_pool::update_sound_3d(int slot, double x, double y, double z) {
    if (!verify_slot(slot)) return false;
    sound_pool_item& item = items[slot];
    item.x = truncate(x);
    item.y = truncate(y);
    item.z = truncate(z);
    update_from_last_listener(item);
    return true;
}

// Sets z to 0, which also flattens a slot that was started with the 3D form.
bool sound_pool::update_sound_2d(int slot, double x, double y) {
    return update_sound_3d(slot, x, y, 0);
}

bool sound_pool::update_sound_1d(int slot, double x) {
    return update_sound_2d(slot, x, 0);
}

// Replaces all six ranges together; the shorter forms below pass 0 for the sides they lack and so
// clear those.
bool sound_pool::update_sound_range_3d(int slot, double left_range, double right_range,
                                       double backward_range, double forward_range, double up_range,
                                       double down_range) {
    if (!verify_slot(slot)) return false;
    sound_pool_item& item = items[slot];
    item.left_range = truncate(left_range);
    item.right_range = truncate(right_range);
    item.backward_range = truncate(backward_range);
    item.forward_range = truncate(forward_range);
    item.up_range = truncate(up_range);
    item.down_range = truncate(down_range);
    update_from_last_listener(item);
    return true;
}

bool sound_pool::update_sound_range_2d(int slot, double left_range, double right_range,
                                       double backward_range, double forward_range) {
    return update_sound_range_3d(slot, left_range, right_range, backward_range, forward_range, 0,
                                 0);
}

bool sound_pool::update_sound_range_1d(int slot, double left_range, double right_range) {
    return update_sound_range_2d(slot, left_range, right_range, 0, 0);
}

// For a stationary slot the values are also set on the sound itself, after the slot update so that
// they have the last word. Unlike at the start of play, a pan of 0 or a volume of 0 or above is
// applied too.
bool sound_pool::update_sound_start_values(int slot, float start_pan, float start_volume,
                                           float start_pitch) {
    if (!verify_slot(slot)) return false;
    sound_pool_item& item = items[slot];
    item.start_pan = start_pan;
    item.start_volume = start_volume;
    item.start_pitch = start_pitch;
    update_from_last_listener(item);
    if (item.stationary && item.s) {
        item.s->set_pan(start_pan);
        item.s->set_gain(start_volume);
        item.s->set_pitch(start_pitch);
    }
    return true;
}
