// Registration of the tqx namespace, in the order scripts are promised, and its adaptors.
#include "tqx_namespace.h"

#include "binding/binding.h"
#include "corelib/misc/error_log.h"
#include "corelib/misc/game_window.h"
// --- menus ---
#include "corelib/allegro_stuff/dynamic_menu.h"
#include "corelib/menu_helper/dir_children.h"
#include "corelib/menu_helper/generic_menu.h"
#include "corelib/menu_helper/menu_helper.h"
#include "corelib/misc/desktop.h"
#include "corelib/misc/text_screens.h"
#include "corelib/soundplayer/bars.h"
#include "corelib/soundplayer/learn_sounds.h"
// --- end of menus ---

ALLEGRO_DISPLAY* disp = nullptr;

namespace {

// Allegro's paths need the system; the path queries install it on demand like every other step.
bool ensure_system() {
    return al_is_system_installed() || al_install_system(ALLEGRO_VERSION_INT, atexit);
}

std::string standard_path(int id) {
    if (!ensure_system()) return std::string();
    ALLEGRO_PATH* path = al_get_standard_path(id);
    if (!path) return std::string();
    std::string text = al_path_cstr(path, '/');
    al_destroy_path(path);
    if (text.empty() || text.back() != '/') text += '/';
    return text;
}

void rest(double seconds) { al_rest(seconds); }

} // namespace

std::string get_data_path_luabridge(const std::string& org_name, const std::string& app_name) {
    if (!ensure_system()) return std::string();
    al_set_org_name(org_name.c_str());
    al_set_app_name(app_name.c_str());
    return standard_path(ALLEGRO_USER_DATA_PATH);
}

std::string get_resources_path_luabridge() { return standard_path(ALLEGRO_RESOURCES_PATH); }

bool copy_luabridge(const std::string& text) {
    if (!disp) return false;
    return al_set_clipboard_text(disp, text.c_str());
}

bool game_window_luabridge(const std::string& title, bool show_window) {
    if (show_window && !disp) {
        disp = game_window(title, true, nullptr);
        return disp != nullptr;
    }
    int code = 0;
    game_window(title, show_window, &code);
    return code == GAME_WINDOW_OK;
}

void log_luabridge(const std::string& text) { log(text); }

void end_game_luabridge() { end_game(disp); }

// --- Menu adaptors ---
void menu_add_item_sound_luabridge(dynamic_menu* m, std::string name, unsigned int pos) {
    m->add_item_sound(std::move(name), pos, nullptr, nullptr);
}

void menu_add_item_text_luabridge(dynamic_menu* m, std::string text, unsigned int pos) {
    m->add_item_text(std::move(text), pos, nullptr, nullptr);
}

void menu_set_display_luabridge(dynamic_menu* m) {
    if (disp) m->set_display(disp);
}
// --- end of menu adaptors ---

void register_tqx(lua_State* L, std::vector<std::string>& args, key_codes& keys) {
    binding::namespace_builder tqx(L, "tqx");
    tqx.add_function("get_data_path", &get_data_path_luabridge)
        .add_function("get_resources_path", &get_resources_path_luabridge)
        .add_function("copy_to_clipboard", &copy_luabridge)
        .add_variable("arg", &args, true)
        .add_function("game_window", &game_window_luabridge)
        .add_function("rest", &rest);

    // --- menus: the class, after keyboard ---
    tqx.begin_class<dynamic_menu>("dynamic_menu")
        .add_constructor<unsigned int>()
        .add_function("add_item_sound", &menu_add_item_sound_luabridge)
        .add_function("add_item_text", &menu_add_item_text_luabridge)
        .add_property("items", &dynamic_menu::get_item_count)
        .add_property("position", &dynamic_menu::get_position)
        .add_function("reset", &dynamic_menu::reset)
        .add_function("run", &dynamic_menu::run)
        .add_function("run_extended", &dynamic_menu::run_extended)
        .add_function("set_font", &dynamic_menu::set_font)
        .add_function("set_display", &menu_set_display_luabridge)
        .add_data("wrap", &dynamic_menu::wrap)
        .add_data("allow_escape", &dynamic_menu::allow_escape)
        .add_data("select", &dynamic_menu::select)
        .add_data("move", &dynamic_menu::move)
        .end_class();
    // --- end of menus: the class ---

    // --- menus: free functions before the sound players ---
    tqx.add_function("create_menu", &menu_helper_create_menu)
        .add_function("get_dir_children", &get_dir_children)
        .add_function("generic_menu", &generic_menu)
        .add_function("power_bar", &power_bar)
        .add_function("direction_bar", &direction_bar);
    // --- end of menus: free functions before the sound players ---

    // --- menus: free functions before log ---
    tqx.add_function("get_cpu_name", &get_cpu_name)
        .add_function("credits", &credits_luabridge)
        .add_function("instructions", &instructions);
    // --- end of menus: free functions before log ---

    tqx.add_function("log", &log_luabridge);

    // --- menus: free functions after log ---
    tqx.add_function("learn_sounds", &learn_sounds).add_function("open_url", &open_url);
    // --- end of menus: free functions after log ---

    binding::namespace_builder keys_ns = tqx.begin_namespace("keys");
    for (int i = 0; i < key_code_count; ++i)
        keys_ns.add_variable(key_code_names[i], &keys.values[i], false);
    keys_ns.end_namespace();
    tqx.end_namespace();
}
