// The player's menu options: positions after an item's text, jumps by first letter, and the
// places menus were left at.
#include "corelib/player/menu_options.h"

#include <map>

#include <allegro5/allegro.h>

#include "corelib/player/player_settings.h"

namespace {

// Menus are made anew each time they are shown, so a menu is known by its texts.
std::map<std::string, unsigned int> places;

std::string menu_key(const std::vector<std::string>& texts) {
    std::string key;
    for (const std::string& t : texts) {
        key += t;
        key += '\n';
    }
    return key;
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

std::string spoken_item(const std::string& text, unsigned int position, unsigned int count) {
    if (!settings_now().say_positions) return text;
    return text + " " + std::to_string(position) + " of " + std::to_string(count);
}

unsigned int letter_target(const std::vector<std::string>& texts, unsigned int position,
                           int keycode) {
    if (!settings_now().jump_by_letter) return 0;
    if (keycode < ALLEGRO_KEY_A || keycode > ALLEGRO_KEY_Z) return 0;
    // I, K and Q already move and leave.
    if (keycode == ALLEGRO_KEY_I || keycode == ALLEGRO_KEY_K || keycode == ALLEGRO_KEY_Q) return 0;
    const char letter = static_cast<char>('a' + (keycode - ALLEGRO_KEY_A));
    const unsigned int count = static_cast<unsigned int>(texts.size());
    for (unsigned int step = 1; step <= count; ++step) {
        const unsigned int candidate = (position - 1 + step) % count + 1;
        const std::string& t = texts[candidate - 1];
        const std::size_t first = t.find_first_not_of(' ');
        if (first != std::string::npos && lower(t[first]) == letter) return candidate;
    }
    return 0;
}

unsigned int remembered_place(const std::vector<std::string>& texts, unsigned int position) {
    if (!settings_now().remember_places) return position;
    auto it = places.find(menu_key(texts));
    if (it == places.end() || it->second == 0 || it->second > texts.size()) return position;
    return it->second;
}

void remember_place(const std::vector<std::string>& texts, unsigned int position) {
    places[menu_key(texts)] = position;
}
