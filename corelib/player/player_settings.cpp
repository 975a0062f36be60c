// The player's settings in force: read from their data folder, applied to sound and speech, saved.
#include "corelib/player/player_settings.h"

#include "corelib/language/translation.h"
#include "corelib/platform/platform_system.h"
#include "corelib/platform/player_file.h"
#include "corelib/screen-reader/speech_settings.h"
#include "corelib/sound3d/sound3d.h"

namespace {

player_settings current;
std::string folder_in_use;
bool write_failure_logged = false;
settings_view view;
// The data set last handed to the 3D sound: a reset of the device is heard, so only a change
// makes one.
std::string sound3d_hrtf;
std::function<void()> changed;
void (*apply_output_levels)(int music, int sounds) = nullptr;

void apply(const player_settings& s) {
    view.music = s.music;
    view.sounds = s.sounds;
    view.speech_volume = s.speech_volume.value_or(100);
    view.speech_rate = s.speech_rate.value_or(0);
    view.speech_pitch = s.speech_pitch.value_or(0);
    view.voice = s.voice;
    view.output_module = s.output_module;
    view.say_menu_positions = s.say_positions;
    view.jump_by_first_letter = s.jump_by_letter;
    view.remember_menu_places = s.remember_places;
    view.rhythm_offset = s.rhythm_offset.value_or(0);
    view.check_online = s.check_online;
    view.play_logo = s.play_logo;
    view.hrtf = s.hrtf;
    if (s.hrtf != sound3d_hrtf) {
        sound3d_hrtf = s.hrtf;
        sound3d::prefer_hrtf(s.hrtf);
    }
    if (apply_output_levels) apply_output_levels(s.music, s.sounds);
    set_listener_level(s.sounds);
    speech_params p;
    p.volume = s.speech_volume;
    p.rate = s.speech_rate;
    p.pitch = s.speech_pitch;
    p.voice = s.voice;
    p.output_module = s.output_module;
    use_language(s.language);
    p.language = speech_language(current_language());
    set_speech_params(p);
}

// The large-print choices as an older game kept them, in a file of their own: "view on" or
// "view off", "size 1" to "size 7", "colours " and a scheme's name, one a line. Anything else is
// ignored. False when there is no such file.
bool read_old_large_print(const std::string& path, player_settings& s) {
    std::string text, why;
    if (read_player_file(path, settings_file_limit, text, why) != file_status::ok) return false;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (line == "view on") s.large_print = true;
        if (line == "view off") s.large_print = false;
        if (line.rfind("size ", 0) == 0 && line.size() == 6 && line[5] >= '0' + print_size_min &&
            line[5] <= '0' + print_size_max)
            s.print_size = line[5] - '0';
        for (int i = 0; i < print_colour_count; ++i)
            if (line == std::string("colours ") + print_colour_names[i]) s.print_colours = i;
    }
    return true;
}

} // namespace

settings_view& script_settings_view() {
    return view;
}

const player_settings& settings_now() {
    return current;
}

void use_settings_folder(const std::string& folder) {
    // A folder that is not absolute (from a relative HOME or XDG_DATA_HOME) would depend on the
    // working directory: it is ignored, as the house ignores it, and the defaults are used.
    const bool absolute = !folder.empty() && folder[0] == '/';
    folder_in_use = absolute ? folder : std::string();
    write_failure_logged = false;
    std::string text, why;
    player_settings loaded;
    bool has_large_print = false;
    const file_status status =
        absolute ? read_player_file(folder + settings_file_name, settings_file_limit, text, why)
                 : file_status::missing;
    if (status == file_status::refused)
        platform_log("Settings file is " + why + "; the defaults are used.\n");
    if (status == file_status::ok) {
        settings_read r = parse_settings(text);
        if (!r.problem.empty()) platform_log(r.problem + "\n");
        loaded = r.values;
        has_large_print = r.has_large_print;
    }
    // Choices from before the view's settings joined the others move here once; the old file
    // is not read again.
    if (absolute && !has_large_print &&
        read_old_large_print(folder + old_large_print_file_name, loaded)) {
        change_settings(loaded);
        return;
    }
    current = loaded;
    apply(current);
}

void on_settings_changed(std::function<void()> f) {
    changed = std::move(f);
}

void set_output_levels_hook(void (*apply)(int music, int sounds)) {
    apply_output_levels = apply;
}

void change_settings(const player_settings& s) {
    current = s;
    apply(current);
    if (changed) changed();
    if (folder_in_use.empty()) return;
    std::string why;
    if (make_data_folder(folder_in_use) &&
        write_player_file(folder_in_use + settings_file_name, settings_json(current), why)) {
        write_failure_logged = false;
        return;
    }
    if (!write_failure_logged) platform_log("Could not write settings file!\n");
    write_failure_logged = true;
}
