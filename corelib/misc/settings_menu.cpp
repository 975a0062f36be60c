// The player's Settings menu: levels, voice, menu options, rhythm timing, the logo, 3D sound,
// large print, going online; Left and Right change them.
#include "corelib/misc/settings_menu.h"

#include <memory>
#include <string>
#include <vector>

#include "corelib/allegro_stuff/dynamic_menu.h"
#include "corelib/language/translation.h"
#include "corelib/misc/rhythm_timing.h"
#include "corelib/player/player_settings.h"
#include "corelib/screen-reader/screen_reader.h"
#include "corelib/screen-reader/speech_settings.h"

namespace {

enum item {
    music_item = 1,
    sounds_item,
    speech_volume_item,
    speech_rate_item,
    speech_pitch_item,
    voice_item,
    module_item,
    positions_item,
    letters_item,
    places_item,
    rhythm_item,
    logo_item,
    ears_item,
    print_item,
    print_size_item,
    print_colours_item,
    online_item,
    language_item,
    reset_item,
    back_item,
};
constexpr unsigned int item_count = back_item;
constexpr int step = 10;
// Left and Right nudge the measured rhythm timing by this many milliseconds.
constexpr int rhythm_step = 10;

const char* const intro =
    N_("Settings. Left and right arrows change the highlighted setting; escape goes back.");

// The large-print colours as spoken; the file keeps print_colour_names as they are.
[[maybe_unused]] const char* const spoken_colour_names[] = {
    N_("white on black"), N_("black on white"), N_("yellow on black")};

std::string on_off(bool v) {
    return v ? _("on") : _("off");
}

hrtf_chooser ears;

// From normal, up or down: "normal", "20 percent faster".
std::string from_normal(const std::optional<int>& v, const char* up, const char* down) {
    if (!v || *v == 0) return _("normal");
    const int by = *v < 0 ? -*v : *v;
    return fill(_(*v > 0 ? up : down), {{"n", std::to_string(by)}});
}

std::string ears_value(const std::string& id) {
    if (id.empty()) return _("the default");
    return ears.describe ? ears.describe(id) : id;
}

std::string name_value(const std::string& v) {
    return v.empty() ? std::string(_("default")) : v;
}

std::string rhythm_value(const std::optional<int>& v) {
    if (!v) return _("not measured");
    if (*v == 0) return _("on the beat");
    const int ms = *v < 0 ? -*v : *v;
    return *v < 0 ? plural("{n} millisecond early", "{n} milliseconds early", ms)
                  : plural("{n} millisecond late", "{n} milliseconds late", ms);
}

std::string language_value(const std::string& code) {
    return code.empty() ? std::string(_("As the desktop")) : language_name(code);
}

std::string item_text(unsigned int i, const player_settings& s) {
    switch (i) {
    case music_item:
        return fill(_("Music volume: {n} percent"), {{"n", std::to_string(s.music)}});
    case sounds_item:
        return fill(_("Game sounds volume: {n} percent"), {{"n", std::to_string(s.sounds)}});
    case speech_volume_item:
        return fill(_("Speech volume: {value}"), {{"value", speech_volume_words(s.speech_volume)}});
    case speech_rate_item:
        return fill(_("Speech rate: {value}"), {{"value", speech_rate_words(s.speech_rate)}});
    case speech_pitch_item:
        return fill(_("Speech pitch: {value}"), {{"value", speech_pitch_words(s.speech_pitch)}});
    case voice_item:
        return fill(_("Voice: {value}"), {{"value", name_value(s.voice)}});
    case module_item:
        return fill(_("Speech output: {value}"), {{"value", name_value(s.output_module)}});
    case positions_item:
        return fill(_("Say menu positions: {value}"), {{"value", on_off(s.say_positions)}});
    case letters_item:
        return fill(_("Jump by first letter: {value}"), {{"value", on_off(s.jump_by_letter)}});
    case places_item:
        return fill(_("Remember menu places: {value}"), {{"value", on_off(s.remember_places)}});
    case rhythm_item:
        return fill(_("Rhythm timing: {value}"), {{"value", rhythm_value(s.rhythm_offset)}});
    case logo_item:
        return fill(_("Play the logo at start: {value}"), {{"value", on_off(s.play_logo)}});
    case ears_item:
        return fill(_("3D sound: {value}"), {{"value", ears_value(s.hrtf)}});
    case print_item:
        return fill(_("Large print: {value}"), {{"value", on_off(s.large_print)}});
    case print_size_item:
        return fill(_("Large print size: {value}"), {{"value", std::to_string(s.print_size)}});
    case print_colours_item:
        return fill(_("Large print colours: {value}"),
                    {{"value", _(print_colour_names[s.print_colours])}});
    case online_item:
        return fill(_("Check online for new games: {value}"), {{"value", on_off(s.check_online)}});
    case language_item:
        return fill(_("Language: {value}"), {{"value", language_value(s.language)}});
    case reset_item:
        return _("Reset to defaults");
    default:
        return _("Back");
    }
}

// The languages to choose from: the desktop's (empty) first, then those with a catalog, each
// named in its own language.
std::vector<std::string> languages() {
    std::vector<std::string> all{std::string()};
    for (const std::string& code : catalog_languages())
        all.push_back(code);
    return all;
}

int clamp(int v, int lo, int hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

// Steps land on whole steps from wherever the value was, so that each sounds as large as the
// next.
void step_speech(std::optional<int>& v, int by, int (*now)()) {
    const int size = by < 0 ? -by : by;
    const int from = clamp(v ? *v : now(), speech_min, speech_max) - speech_min;
    const int on_step = by > 0 ? from / size * size : (from + size - 1) / size * size;
    v = clamp(on_step + speech_min + by, speech_min, speech_max);
}

// The next name in a list the service gives, "default" (empty) first, wrapping both ways.
void step_name(std::string& v, int by, const std::vector<std::string>& names) {
    std::vector<std::string> all{std::string()};
    all.insert(all.end(), names.begin(), names.end());
    std::size_t at = 0;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i] == v) at = i;
    const std::size_t n = all.size();
    v = all[(at + n + (by > 0 ? 1 : n - 1)) % n];
}

// A change of the highlighted setting by one step; false for items without a value.
bool change(unsigned int i, int by, player_settings& s) {
    switch (i) {
    case music_item:
        s.music = clamp(s.music + by * step, level_min, level_max);
        return true;
    case sounds_item:
        s.sounds = clamp(s.sounds + by * step, level_min, level_max);
        return true;
    case speech_volume_item:
        // A step of 10 percent of the loudest: 20 of the service's units.
        step_speech(s.speech_volume, by * 2 * step, speech_volume_now);
        return true;
    case speech_rate_item:
        step_speech(s.speech_rate, by * step, speech_rate_now);
        return true;
    case speech_pitch_item:
        step_speech(s.speech_pitch, by * step, speech_pitch_now);
        return true;
    case voice_item:
        step_name(s.voice, by, speech_voices());
        return true;
    case module_item:
        step_name(s.output_module, by, speech_output_modules());
        // A voice belongs to its module.
        s.voice.clear();
        return true;
    case positions_item:
        s.say_positions = !s.say_positions;
        return true;
    case letters_item:
        s.jump_by_letter = !s.jump_by_letter;
        return true;
    case places_item:
        s.remember_places = !s.remember_places;
        return true;
    case logo_item:
        s.play_logo = !s.play_logo;
        return true;
    case ears_item:
        // Chosen by ear with Enter only; the keys that change a value say the one kept.
        return true;
    case rhythm_item:
        s.rhythm_offset = clamp(s.rhythm_offset.value_or(0) + by * rhythm_step,
                                -rhythm_offset_limit, rhythm_offset_limit);
        return true;
    case print_item:
        s.large_print = !s.large_print;
        return true;
    case print_size_item:
        s.print_size = clamp(s.print_size + by, print_size_min, print_size_max);
        return true;
    case print_colours_item:
        s.print_colours = (s.print_colours + print_colour_count + by) % print_colour_count;
        return true;
    case online_item:
        s.check_online = !s.check_online;
        return true;
    case language_item: {
        const std::vector<std::string> all = languages();
        std::size_t at = 0;
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i] == s.language) at = i;
        s.language = all[(at + all.size() + (by > 0 ? 1 : all.size() - 1)) % all.size()];
        return true;
    }
    default:
        return false;
    }
}

void fill(dynamic_menu& menu, const player_settings& s) {
    for (unsigned int i = 1; i <= item_count; ++i)
        menu.add_item_text(item_text(i, s), i, nullptr, nullptr);
}

} // namespace

void set_hrtf_chooser(hrtf_chooser chooser) {
    ears = std::move(chooser);
}

std::string speech_volume_words(const std::optional<int>& v) {
    if (!v) return _("normal");
    return fill(_("{n} percent"),
                {{"n", std::to_string((*v - speech_min) * 100 / (speech_max - speech_min))}});
}

// TRANSLATORS: the speech rate and pitch from normal, "{n}" a number.
std::string speech_rate_words(const std::optional<int>& v) {
    return from_normal(v, N_("{n} percent faster"), N_("{n} percent slower"));
}

std::string speech_pitch_words(const std::optional<int>& v) {
    return from_normal(v, N_("{n} percent higher"), N_("{n} percent lower"));
}

void settings_menu(sound* select, sound* move) {
    dynamic_menu menu(item_count);
    menu.select = select;
    menu.move = move;
    fill(menu, settings_now());
    // Every change shows in the items, also one made by a quick key while the menu runs.
    struct watch {
        explicit watch(dynamic_menu& m) {
            on_settings_changed([&m] { fill(m, settings_now()); });
        }
        ~watch() { on_settings_changed(nullptr); }
    } watching(menu);
    screen_reader reader;
    // Heard at once: the new value, in the new voice, over the music at its new level.
    auto apply = [&](unsigned int position, int by) {
        player_settings s = settings_now();
        if (!change(position, by, s)) return;
        change_settings(s);
        reader.speak_any_interrupt(item_text(position, s));
    };
    menu.keys_help = _("In Settings, left and right arrows change the highlighted setting.");
    menu.other_keys = [&](int keycode, unsigned int position) {
        if (keycode == ALLEGRO_KEY_LEFT) apply(position, -1);
        if (keycode == ALLEGRO_KEY_RIGHT) apply(position, 1);
    };
    unsigned int position = 1;
    std::string text = _(intro);
    bool announce = true;
    for (;;) {
        const int chosen = menu.run_extended("", text, position, announce);
        if (chosen <= 0 || chosen == back_item) return;
        position = static_cast<unsigned int>(chosen);
        text.clear();
        announce = true;
        if (chosen == reset_item) {
            change_settings(player_settings());
            reader.speak_any_interrupt(_("Settings reset to defaults."));
            position = 1;
        } else if (chosen == ears_item) {
            // The HRTF test menu says its own words; the item then says what was kept.
            if (ears.choose) {
                const std::string id = ears.choose();
                player_settings s = settings_now();
                if (!id.empty()) s.hrtf = id;
                change_settings(s);
                reader.speak_any_interrupt(item_text(ears_item, s));
            } else {
                reader.speak_any_interrupt(_("The 3D sound test is not available."));
            }
            announce = false;
        } else if (chosen == rhythm_item) {
            // The tap-along says its own outcome; the menu comes back without talking over it.
            rhythm_timing();
            announce = false;
        } else if ((chosen >= positions_item && chosen <= print_item) || chosen == online_item) {
            apply(position, 1);
            announce = false;
        }
    }
}
