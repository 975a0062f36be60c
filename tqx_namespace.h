// The script interface: the tqx namespace, its adaptors and the global game window.
#pragma once

#include <string>
#include <vector>

#include <allegro5/allegro.h>
#include <lua.hpp>

// The one game window; null until tqx.game_window(title, true) succeeds.
extern ALLEGRO_DISPLAY* disp;

// The values behind tqx.keys, owned by the entry point for the whole run.
constexpr int key_code_count = 136;
struct key_codes {
    int values[key_code_count];
};
void fill_key_codes(key_codes& keys);
// The script name of entry i (0 to key_code_count - 1), "KEY_A" for the first.
const char* key_code_name(int i);

// Hands the lower layers of the engine the pieces above them that they use (the error log, the
// large-print captions, the one-shots' cleanup, fade and learn_sounds). Once is
// enough; register_tqx does it first.
void connect_engine_layers();

// Fills tqx on L. args and keys must outlive the interpreter.
void register_tqx(lua_State* L, std::vector<std::string>& args, key_codes& keys);

// Adaptors (published in tqx).
std::string get_data_path_luabridge(const std::string& org_name, const std::string& app_name);
std::string get_resources_path_luabridge();
bool copy_luabridge(const std::string& text);
bool game_window_luabridge(const std::string& title, bool show_window);
void log_luabridge(const std::string& text);
void end_game_luabridge();

// Input adaptors.
class keyboard;
class mouse;
std::string keyboard_get_chars_luabridge(keyboard* kb);
void catch_mouse_luabridge(mouse* m, int x, int y);

// Sound player adaptors.
class sound;
void fade_luabridge(sound* s);
void soundplayer_play_sound_wait_loaded(sound* s);
void soundplayer_play_sound_wait(const std::string& name);
bool play_sound_luabridge(const std::string& name);

// 3D sound adaptors: class-wide operations published as methods of sound3d.
class sound3d;
bool set_hrtf_luabridge(sound3d* s, bool on, const std::string& name);
bool set_listener_ori_luabridge(sound3d* s, int x, int y, int z, int up_x, int up_y, int up_z);
bool set_listener_coords_luabridge(sound3d* s, int x, int y, int z);

// Menu adaptors.
class dynamic_menu;
void menu_add_item_sound_luabridge(dynamic_menu* m, std::string name, unsigned int pos);
void menu_add_item_text_luabridge(dynamic_menu* m, std::string text, unsigned int pos);
void menu_set_display_luabridge(dynamic_menu* m);
