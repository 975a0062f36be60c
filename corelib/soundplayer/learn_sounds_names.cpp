// Which files of a sound folder the learn-sounds menu offers, and the item text of each.
#include "corelib/soundplayer/learn_sounds_names.h"

#include <algorithm>

std::optional<std::string> learn_sounds_item_text(const std::string& file_name) {
    if (file_name.find("-music") != std::string::npos) return std::nullopt;
    if (file_name.find("-.") != std::string::npos) return std::nullopt;
    std::string text = file_name;
    std::replace(text.begin(), text.end(), '-', ' ');
    const size_t dot = text.find('.');
    if (dot != std::string::npos) text.erase(dot);
    // An item without text could not be announced.
    if (text.empty()) return std::nullopt;
    return text;
}
