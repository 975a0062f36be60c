// The learn-sounds menu: every sound file of a folder as an item that plays it.
#include "corelib/soundplayer/learn_sounds.h"

#include <memory>
#include <vector>

#include "corelib/allegro_stuff/keyboard.h"
#include "corelib/allegro_stuff/sound.h"
#include "corelib/language/translation.h"
#include "corelib/menu_helper/dir_children.h"
#include "corelib/menu_helper/menu_helper.h"
#include "corelib/soundplayer/learn_sounds_names.h"
#include "corelib/soundplayer/soundplayer.h"

void learn_sounds(std::string dir) {
    if (dir.empty()) dir = "sounds";
    std::vector<std::string> files;
    std::vector<std::string> texts;
    for (std::string& name : get_dir_children(dir, 1)) {
        std::optional<std::string> text = learn_sounds_item_text(name);
        if (!text) continue;
        files.push_back(std::move(name));
        texts.push_back(std::move(*text));
    }
    texts.push_back(_("back to main menu"));
    const int back = static_cast<int>(texts.size());

    std::unique_ptr<dynamic_menu> menu(create_menu(texts, {}, {}, {}));
    int r = menu->run_extended("",
                               _("Use your arrow keys to navigate the menu, and enter to play the "
                                 "sound. Pressing space while the sound is playing will stop it."),
                               1, true);
    keyboard kb;
    while (r != -1 && r != 0 && r != back) {
        {
            sound s;
            s.load(dir + "/" + files[r - 1], "default");
            s.play();
            // A millisecond between questions: Space still cuts the sound at once, and the
            // wait no longer keeps a whole core busy.
            wait_sound_end(s, 0.001, [&kb] { return kb.key_pressed(ALLEGRO_KEY_SPACE); });
            s.stop();
        }
        r = menu->run_extended("", "", static_cast<unsigned int>(r), false);
    }
}
