// Building menus from lists of texts and sound files.
#include "corelib/menu_helper/menu_helper.h"

#include <algorithm>

namespace {

// Builds a dynamic_menu from parallel lists that may differ in length. create_menu adds the texts
// first and the sounds second, numbering both by index plus one so that text and sound with the
// same index share an item number; entry_or_null supplies null where a callback or argument list
// is too short. menu_helper_create_menu wraps the result in an owning pointer.
template <class T> T entry_or_null(const std::vector<T>& list, size_t index) {
    return index < list.size() ? list[index] : nullptr;
}

} // namespace

dynamic_menu* create_menu(std::vector<std::string> items, std::vector<std::string> sounditems,
                          std::vector<menu_item_callback> vec, std::vector<void*> vec2) {
    const size_t count = std::max(items.size(), sounditems.size());
    dynamic_menu* menu = new dynamic_menu(static_cast<unsigned int>(count));
    for (size_t i = 0; i < items.size(); ++i) {
        // Skipping leaves a gap in the numbers: {"a", "", "c"} adds texts to items 1 and 3.
        if (items[i].empty()) continue;
        menu->add_item_text(items[i], static_cast<unsigned int>(i + 1), entry_or_null(vec, i),
                            entry_or_null(vec2, i));
    }
    for (size_t i = 0; i < sounditems.size(); ++i) {
        if (sounditems[i].empty()) continue;
        menu->add_item_sound(sounditems[i], static_cast<unsigned int>(i + 1), entry_or_null(vec, i),
                             entry_or_null(vec2, i));
    }
    return menu;
}

std::unique_ptr<dynamic_menu> menu_helper_create_menu(std::vector<std::string> items,
                                                      std::vector<std::string> sounds) {
    return std::unique_ptr<dynamic_menu>(create_menu(std::move(items), std::move(sounds), {}, {}));
}
