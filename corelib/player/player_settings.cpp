// The player's settings in force: read from their data folder, applied to sound and speech, saved.
#include "corelib/player/player_settings.h"

#include <cerrno>
#include <cstdio>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "corelib/platform/platform_system.h"
#include "corelib/screen-reader/speech_settings.h"
#include "corelib/sound3d/sound3d.h"

namespace {

player_settings current;
std::string folder_in_use;
bool write_failure_logged = false;
settings_view view;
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
    if (apply_output_levels) apply_output_levels(s.music, s.sounds);
    set_listener_level(s.sounds);
    speech_params p;
    p.volume = s.speech_volume;
    p.rate = s.speech_rate;
    p.pitch = s.speech_pitch;
    p.voice = s.voice;
    p.output_module = s.output_module;
    set_speech_params(p);
}

struct file_closer {
    void operator()(FILE* f) const { std::fclose(f); }
};

// The file's text, at most one byte beyond the limit (enough to know it is too long); false when
// it cannot be opened.
bool read_bounded(const std::string& path, std::string& text) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;
    if (!S_ISREG(st.st_mode)) {
        text.assign(settings_file_limit + 1, ' ');
        return true;
    }
    std::unique_ptr<FILE, file_closer> f(std::fopen(path.c_str(), "rb"));
    if (!f) return false;
    text.resize(settings_file_limit + 1);
    text.resize(std::fread(&text[0], 1, text.size(), f.get()));
    return true;
}

void make_dirs(const std::string& dir) {
    for (std::size_t at = 1; at < dir.size(); ++at) {
        if (dir[at] != '/') continue;
        mkdir(dir.substr(0, at).c_str(), 0755);
    }
    mkdir(dir.c_str(), 0755);
}

// Written beside the file and renamed over it once complete, so a full disk or a failed write
// leaves the last good copy in place.
bool write_atomically(const std::string& path, const std::string& text) {
    const std::string temporary = path + ".new";
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    const bool ok = done == text.size() && close(fd) == 0;
    if (!ok || rename(temporary.c_str(), path.c_str()) != 0) {
        if (done != text.size()) close(fd);
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

// The large-print choices as an older game kept them, in a file of their own: "view on" or
// "view off", "size 1" to "size 7", "colours " and a scheme's name, one a line. Anything else is
// ignored. False when there is no such file.
bool read_old_large_print(const std::string& path, player_settings& s) {
    std::string text;
    if (!read_bounded(path, text) || text.size() > settings_file_limit) return false;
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
    std::string text;
    player_settings loaded;
    bool has_large_print = false;
    if (absolute && read_bounded(folder + settings_file_name, text)) {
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
    make_dirs(folder_in_use);
    if (write_atomically(folder_in_use + settings_file_name, settings_json(current))) {
        write_failure_logged = false;
        return;
    }
    if (!write_failure_logged) platform_log("Could not write settings file!\n");
    write_failure_logged = true;
}
