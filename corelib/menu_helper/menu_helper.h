// Building menus from lists of texts and sound files.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "corelib/allegro_stuff/dynamic_menu.h"

// A menu with as many items as the longer list; item x gets text x, sound x, callback x and
// argument x where those lists reach, and empty strings leave an item without text or sound.
// The caller owns the menu.
dynamic_menu* create_menu(std::vector<std::string> items, std::vector<std::string> sounditems,
                          std::vector<menu_item_callback> vec, std::vector<void*> vec2);

// tqx.create_menu: the same without callbacks. The script holds the menu as it holds any other
// reference and never frees it; once no script can reach it, the garbage collector does, so a
// shell that builds a fresh menu for every visit of a room does not grow without end.
std::unique_ptr<dynamic_menu> menu_helper_create_menu(std::vector<std::string> items,
                                                      std::vector<std::string> sounds);
