// Registration of the tqx namespace, in the order scripts are promised, and its adaptors.
#include "tqx_namespace.h"

#include "binding/binding.h"
#include "corelib/misc/error_log.h"
#include "corelib/misc/game_window.h"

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

void register_tqx(lua_State* L, std::vector<std::string>& args, key_codes& keys) {
    binding::namespace_builder tqx(L, "tqx");
    tqx.add_function("get_data_path", &get_data_path_luabridge)
        .add_function("get_resources_path", &get_resources_path_luabridge)
        .add_function("copy_to_clipboard", &copy_luabridge)
        .add_variable("arg", &args, true)
        .add_function("game_window", &game_window_luabridge)
        .add_function("rest", &rest);

    tqx.add_function("log", &log_luabridge);

    binding::namespace_builder keys_ns = tqx.begin_namespace("keys");
    for (int i = 0; i < key_code_count; ++i)
        keys_ns.add_variable(key_code_names[i], &keys.values[i], false);
    keys_ns.end_namespace();
    tqx.end_namespace();
}
