// Which files of a sound folder the learn-sounds menu offers, and the item text of each.
#pragma once

#include <optional>
#include <string>

// Music ("-music" anywhere) and files whose base name ends in "-" ("-." anywhere) are not
// offered, nor a name that would leave no text (".hidden"). Otherwise every "-" becomes a space
// and everything from the first "." on is cut: door-creak.opus is "door creak". A name without
// any "." is kept whole.
std::optional<std::string> learn_sounds_item_text(const std::string& file_name);
