// Text screens: a text file, or a few fixed lines, reviewed line by line in the audio menu.
#include "corelib/misc/text_screens.h"

#include <cstdio>
#include <memory>

#include "corelib/allegro_stuff/dynamic_menu.h"
#include "corelib/language/translation.h"
#include "corelib/misc/resources_path.h"

namespace {

// One line, or one piece of a long line, as read with a buffer of this size.
constexpr size_t line_buffer_size = 32768;

// One item per line, as create_menu makes a menu of texts alone; the menu helpers sit above the
// text screens, so the screens fill their menu themselves.
std::unique_ptr<dynamic_menu> menu_of(const std::vector<std::string>& lines) {
    std::unique_ptr<dynamic_menu> menu(new dynamic_menu(static_cast<unsigned int>(lines.size())));
    for (size_t i = 0; i < lines.size(); ++i)
        if (!lines[i].empty())
            menu->add_item_text(lines[i], static_cast<unsigned int>(i + 1), nullptr, nullptr);
    return menu;
}

struct file_closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

void text_screen(const char* file, const char* prompt) {
    std::vector<std::string> lines;
    if (!read_text_lines(file_in_language(resources_path() + file), lines)) return;
    std::unique_ptr<dynamic_menu> menu = menu_of(lines);
    menu->run_extended("", _(prompt), 1, true);
}

} // namespace

bool read_text_lines(const std::string& file, std::vector<std::string>& lines) {
    std::unique_ptr<std::FILE, file_closer> f(std::fopen(file.c_str(), "r"));
    if (!f) return false;
    // Read by hand rather than with fgets so that a NUL byte does not cut a line short.
    std::string line;
    int c;
    while ((c = std::getc(f.get())) != EOF) {
        line.push_back(static_cast<char>(c));
        if (c == '\n' || line.size() == line_buffer_size - 1) {
            lines.push_back(std::move(line));
            line.clear();
        }
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return true;
}

void credits() {
    text_screen(
        "credits.txt",
        N_("Use your arrow keys to review the credits, and enter to return to the main menu."));
}

void instructions() {
    text_screen("manual.txt", N_("Use your arrow keys to review the instructions, and enter to "
                                 "return to the main menu."));
}

void credits(ALLEGRO_DISPLAY* disp, std::string gameName) {
    std::unique_ptr<dynamic_menu> menu =
        menu_of({fill(_("{game}! brought to you by 3QX Solutions!"), {{"game", gameName}}),
                 _("Engine, menus and sound programming: the 3QX Solutions engine team."),
                 _("Game design, sound design and testing: the Gloam Manor team."),
                 _("Back to main menu")});
    menu->set_display(disp);
    menu->run_extended("", "", 1, true);
}

void credits_luabridge() {
    credits();
}
