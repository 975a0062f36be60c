// The player's menu options: positions after an item's text, jumps by first letter, and the
// places menus were left at.
#pragma once

#include <string>
#include <vector>

// The item's text as spoken: with " 3 of 7" after it when the player asked for positions.
std::string spoken_item(const std::string& text, unsigned int position, unsigned int count);

// With jumps by first letter on: the next item after `position` (wrapping) whose text starts with
// the letter of this key, for a letter the menu does not already use; 0 when there is none.
unsigned int letter_target(const std::vector<std::string>& texts, unsigned int position,
                           int keycode);

// With places remembered: the item last chosen in a menu of these texts, else `position`.
unsigned int remembered_place(const std::vector<std::string>& texts, unsigned int position);
void remember_place(const std::vector<std::string>& texts, unsigned int position);
