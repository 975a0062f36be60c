// A complete main menu for a game on the engine.
#include "corelib/menu_helper/generic_menu.h"

#include <cstdio>
#include <memory>

#include "corelib/allegro_stuff/sound.h"
#include "corelib/language/translation.h"
#include "corelib/menu_helper/menu_helper.h"
#include "corelib/misc/desktop.h"
#include "corelib/misc/resources_path.h"
#include "corelib/misc/text_screens.h"

const char* const supporter_url = "https://support.3qx.example/gloam-manor";

namespace {

// Both stay empty until set_generic_menu_sound_helpers is called, and are tested before each use
// because calling an empty std::function throws.
std::function<void(sound*, int, int, float)> fade;
std::function<void(std::string)> learn_sounds;

bool resource_readable(const char* name) {
    std::FILE* f = std::fopen((resources_path() + name).c_str(), "r");
    if (!f) return false;
    std::fclose(f);
    return true;
}

// A cue sound for the menu, or none when no file is named.
std::unique_ptr<sound> cue(const std::string& file) {
    // The null pointer is passed on to the menu as its select or move sound.
    if (file.empty()) return nullptr;
    std::unique_ptr<sound> s(new sound());
    s->load(file, "default");
    return s;
}

void fade_music(sound& music) {
    if (fade)
        fade(&music, 0, -50, 2.5f);
    else
        music.stop();
}

// When the desktop cannot open the page, the player hears where it is instead, with the address
// on the clipboard when there is a window to hold it; Enter goes back to the menu.
void open_supporter_page() {
    // On success nothing is shown and the main menu simply runs again.
    if (open_url(supporter_url)) return;
    std::string text = fill(_("The supporter page could not be opened. Its address is {url} ."),
                            {{"url", supporter_url}});
    // The display is asked for only once Allegro is installed, and without a current one the
    // clipboard is left alone.
    ALLEGRO_DISPLAY* window = al_is_system_installed() ? al_get_current_display() : nullptr;
    // The longer text replaces the first only after the copy succeeded, so the player is not told
    // of a clipboard that was not filled. It is a whole text of its own so that translators can
    // order it freely.
    if (window && al_set_clipboard_text(window, supporter_url))
        text = fill(_("The supporter page could not be opened. Its address is {url} . The address "
                      "is on the clipboard."),
                    {{"url", supporter_url}});
    // A menu of one item serves as the message box; what the player does in it is ignored.
    std::unique_ptr<dynamic_menu> notice(create_menu({text}, {}, {}, {}));
    if (notice) notice->run_extended("", "", 1, true);
}

} // namespace

void set_generic_menu_sound_helpers(std::function<void(sound*, int, int, float)> fade_with,
                                    std::function<void(std::string)> learn_sounds_menu) {
    fade = std::move(fade_with);
    learn_sounds = std::move(learn_sounds_menu);
}

// Positions from run_extended count from 1. With both text files, learn sounds and two extras the
// items are play 1, instructions 2, learn sounds 3, extras 4 and 5, credits 6, support 7 and exit
// 8. The front items are therefore matched by fixed numbers and the last ones from n, here 8.
std::string generic_menu(std::vector<std::string> extra_items, std::string music,
                         bool learn_sounds_yes, std::string select, std::string move) {
    const bool has_music = !music.empty();
    sound music_sound;
    if (has_music) {
        music_sound.load(music, "default");
        music_sound.set_loop(true);
        music_sound.play();
    }

    // The order of these pushes and the position tests in the loop depend on each other: an item
    // added or moved here needs its test changed too.
    std::vector<std::string> items{_("Play game")};
    // Asked once and remembered, so the tests below agree with the list as built even if the file
    // comes or goes while the menu is open.
    const bool do_instructions = resource_readable("manual.txt");
    if (do_instructions) items.push_back(_("View instructions"));
    if (learn_sounds_yes) items.push_back(_("Learn game sounds."));
    // Extras go in as the caller wrote them, without translation, because the chosen one's text is
    // also the return value.
    for (const std::string& extra : extra_items)
        items.push_back(extra);
    const bool do_credits = resource_readable("credits.txt");
    if (do_credits) items.push_back(_("view credits"));
    items.push_back(_("Support 3QX Games on 3qx patron and gain exclusive rewards!"));
    items.push_back(_("Exit game"));
    const int n = static_cast<int>(items.size());

    // The cues outlive the menu that points at them.
    std::unique_ptr<sound> select_cue = cue(select);
    std::unique_ptr<sound> move_cue = cue(move);
    std::unique_ptr<dynamic_menu> menu(create_menu(items, {}, {}, {}));
    if (!menu) {
        if (has_music) music_sound.stop();
        return "invalid";
    }
    menu->select = select_cue.get();
    menu->move = move_cue.get();

    // Branches that continue show the same menu again; the others leave with an answer.
    for (;;) {
        const int pos = menu->run_extended(
            "", _("Use your arrow keys to navigate the menu, and enter to select."), 1, true);
        if (pos == 1) {
            if (has_music) fade_music(music_sound);
            return "play";
        }
        // Without credits, n - 2 is some other item: with play, one extra, support and exit, n is
        // 4 and position 2 is the extra. The flag lets that one pass on to the end of the loop.
        if (pos == n - 2 && do_credits) {
            credits();
            continue;
        }
        if (pos == 2 && do_instructions) {
            instructions();
            continue;
        }
        // The learn-sounds item comes third after the instructions, or second when there are none.
        if (learn_sounds_yes && ((pos == 3 && do_instructions) || (pos == 2 && !do_instructions))) {
            if (has_music) fade_music(music_sound);
            if (learn_sounds) learn_sounds("");
            if (has_music) {
                // The installed fade works on this same sound, so the gain is set again before the
                // music restarts.
                music_sound.set_gain(0);
                music_sound.play();
            }
            continue;
        }
        if (pos == n - 1) {
            open_supporter_page();
            continue;
        }
        if (pos == n) {
            if (has_music) fade_music(music_sound);
            return "exit";
        }
        if (pos == 0) {
            fade_music(music_sound);
            return "escape";
        }
        // The caller gets the same answer here as when the menu could not be created.
        if (pos == -1) {
            fade_music(music_sound);
            return "invalid";
        }
        if (has_music) fade_music(music_sound);
        // Only extras are left by now; pos counts from 1 and the vector from 0.
        return items[pos - 1];
    }
}
