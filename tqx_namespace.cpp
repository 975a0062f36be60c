// Registration of the tqx namespace and its adaptors.
// The script reference in docs/ (chapters listed in docs/README.md) describes every name and kind
// registered here; tests/lua/test_reference_drift.lua holds the two together.
#include "tqx_namespace.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "binding/binding.h"
#include "corelib/allegro_stuff/dynamic_menu.h"
#include "corelib/allegro_stuff/keyboard.h"
#include "corelib/allegro_stuff/mouse.h"
#include "corelib/allegro_stuff/sound.h"
#include "corelib/allegro_stuff/sound_pool.h"
#include "corelib/allegro_stuff/sound_wait.h"
#include "corelib/allegro_stuff/timer.h"
#include "corelib/language/translation.h"
#include "corelib/menu_helper/dir_children.h"
#include "corelib/menu_helper/generic_menu.h"
#include "corelib/menu_helper/menu_helper.h"
#include "corelib/misc/desktop.h"
#include "corelib/misc/error_log.h"
#include "corelib/misc/game_archive.h"
#include "corelib/misc/game_window.h"
#include "corelib/misc/house_download.h"
#include "corelib/misc/resources_path.h"
#include "corelib/misc/script_watch.h"
#include "corelib/misc/settings_menu.h"
#include "corelib/misc/supervisor.h"
#include "corelib/misc/text_screens.h"
#include "corelib/platform/platform_system.h"
#include "corelib/platform/player_file.h"
#include "corelib/player/large_print.h"
#include "corelib/player/player_settings.h"
#include "corelib/player/quick_keys.h"
#include "corelib/screen-reader/screen_reader.h"
#include "corelib/sound3d/sound3d.h"
#include "corelib/sound3d/sound_pool3d.h"
#include "corelib/soundplayer/bars.h"
#include "corelib/soundplayer/hrir_test.h"
#include "corelib/soundplayer/learn_sounds.h"
#include "corelib/soundplayer/soundplayer.h"

// Builds the tqx table that scripts see and holds the small functions that fit the engine's C++
// calls to it. register_tqx first connects the engine's layers, then publishes functions, classes
// and the nested settings and keys tables. Adaptors fill in arguments a script cannot give, such
// as the window, and resting_call wraps calls that wait, so that the runaway watch counts them as
// rests. The adaptors share disp, which stays null until game_window_luabridge opens a window;
// those that need a window do nothing or return false before that.
ALLEGRO_DISPLAY* disp = nullptr;

namespace {

// What scripts drop costs them almost nothing in their own heap (a keyboard, a sound or a menu is
// a few bytes there), so their collector seldom runs on its own, while every dropped keyboard goes
// on queueing each key pressed: over a long session memory grows faster and faster. A rest is the
// scripts' idle time; a share of a collection in each (at most ten a second) finishes one every
// few seconds of resting. It runs on the resting script's own thread (a coroutine's, maybe),
// where the finalizers of what it frees may run.
void collect_garbage_a_little(lua_State* L) {
    using clock = std::chrono::steady_clock;
    // One time for the whole process, not one for each coroutine, so scripts that take turns
    // resting share the same limit. With rests every 16 ms after a step, those at 16 to 96 ms
    // return early and the one at 112 ms does the next step.
    static clock::time_point last;
    const clock::time_point now = clock::now();
    if (now - last < std::chrono::milliseconds(100)) return;
    // Stored before the step, because a finalizer run by lua_gc may itself call tqx.rest. It then
    // finds a fresh time and normally returns early instead of starting a step inside this one.
    last = now;
    // As much work as 64 KiB of new objects would bring.
    lua_gc(L, LUA_GCSTEP, 64);
}

// al_rest asserts when the system is not up; a script may rest before opening the window.
void rest(double seconds) {
    // A rest of no time is no rest: a loop of them still holds the processor.
    if (!(seconds > 0)) return;
    script_watch::resting resting;
    screen_reader::tend();
    if (al_is_system_installed()) {
        sound::tend_output();
        large_print::tend();
        // In slices, so that a player leaving the game is not kept for the rest of a long rest.
        constexpr double slice = 0.05;
        while (seconds > 0 && !script_watch::stop_asked()) {
            al_rest(seconds < slice ? seconds : slice);
            seconds -= slice;
        }
        quick_keys::look();
    } else
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// tqx.rest(seconds), with the collector's share.
int rest_luabridge(lua_State* L) {
    // Declared outside the block so that the value outlives calling_scope, which must end before
    // the collection and the wait begin.
    double seconds = 0;
    {
        // Covers the argument check alone. Finalizers may run in the collection below, and they
        // should not run inside the scope opened for "rest".
        binding::calling_scope scope("rest", false);
        // lua_isnumber also accepts a string that converts to a number, so rest("0.5") waits half
        // a second. A missing argument or nil is refused.
        if (!lua_isnumber(L, 1)) binding::type_error(L, 1, "number");
        seconds = lua_tonumber(L, 1);
    }
    // Comes before rest and its check for zero, so rest(0) can still bring a share of collection
    // although it does not wait. The time the step takes is added to the rest and is not
    // subtracted from it.
    collect_garbage_a_little(L);
    rest(seconds);
    // The number of results left for Lua: tqx.rest returns nothing.
    return 0;
}

// The namespace's version: a game states the lowest it needs, and a game that needs more than this
// engine has is refused when a player adds it. One more whenever a name is added to tqx.
int tqx_version = 3;

// unpack_game(archive, folder): true, or false, the refusal's name and the entry refused.
int unpack_game_luabridge(lua_State* L) {
    std::string archive, folder;
    {
        binding::calling_scope scope("unpack_game", false);
        if (lua_type(L, 1) != LUA_TSTRING) binding::type_error(L, 1, "string");
        if (lua_type(L, 2) != LUA_TSTRING) binding::type_error(L, 2, "string");
        archive = lua_tostring(L, 1);
        folder = lua_tostring(L, 2);
    }
    archive_result result;
    {
        // Unpacking a large archive takes a while: the runaway watch counts it as a rest.
        script_watch::resting resting;
        result = unpack_game_archive(archive, folder);
    }
    if (result.refusal == archive_refusal::ok) {
        lua_pushboolean(L, 1);
        return 1;
    }
    lua_pushboolean(L, 0);
    lua_pushstring(L, refusal_name(result.refusal));
    lua_pushlstring(L, result.entry.data(), result.entry.size());
    return 3;
}

// A pool's play method with its file checked: nil or a table where the file belongs is an error
// at the script's line (binding::file_name). Published in place of the plain method.
template <auto M> struct file_checked;
template <class T, class R, class... A, R (T::*M)(const std::string&, A...)>
struct file_checked<M> {
    static R call(T* obj, binding::file_name file, A... a) {
        return (obj->*M)(file.text, std::forward<A>(a)...);
    }
};

// tqx.read_player_file(path, limit): the text, or nil and why not (no reason when nothing is
// there).
int read_player_file_luabridge(lua_State* L) {
    std::string path;
    double limit = 0;
    {
        binding::calling_scope scope("read_player_file", false);
        if (lua_type(L, 1) != LUA_TSTRING) binding::type_error(L, 1, "string");
        if (!lua_isnumber(L, 2)) binding::type_error(L, 2, "number");
        std::size_t size = 0;
        const char* text = lua_tolstring(L, 1, &size);
        path.assign(text, size);
        limit = lua_tonumber(L, 2);
    }
    // A script's file is read into its own heap: a gigabyte is never anyone's house.
    constexpr double most = 256.0 * 1024 * 1024;
    const std::size_t bound = limit > 0 ? static_cast<std::size_t>(limit < most ? limit : most) : 0;
    std::string text, why;
    const file_status status = path.find('\0') == std::string::npos
                                   ? read_player_file(path, bound, text, why)
                                   : file_status::missing;
    if (status == file_status::ok) {
        lua_pushlstring(L, text.data(), text.size());
        return 1;
    }
    lua_pushnil(L);
    if (status == file_status::missing) return 1;
    lua_pushlstring(L, why.data(), why.size());
    return 2;
}

// tqx.write_player_file(path, text): true, or false and why not.
int write_player_file_luabridge(lua_State* L) {
    std::string path, text;
    {
        binding::calling_scope scope("write_player_file", false);
        if (lua_type(L, 1) != LUA_TSTRING) binding::type_error(L, 1, "string");
        if (lua_type(L, 2) != LUA_TSTRING) binding::type_error(L, 2, "string");
        std::size_t size = 0;
        const char* p = lua_tolstring(L, 1, &size);
        path.assign(p, size);
        const char* t = lua_tolstring(L, 2, &size);
        text.assign(t, size);
    }
    std::string why = "a name with a zero byte in it";
    const bool ok = path.find('\0') == std::string::npos && write_player_file(path, text, why);
    lua_pushboolean(L, ok);
    if (ok) return 1;
    lua_pushlstring(L, why.data(), why.size());
    return 2;
}

bool make_data_folder_luabridge(const std::string& folder) {
    return folder.find('\0') == std::string::npos && make_data_folder(folder);
}

// The engine calls that block the script while they wait for time, keys or a sound: to the
// runaway watch each counts as a rest. Published in place of the plain function or method.
template <auto F> struct resting_call;
// Chosen for free functions; R and A are deduced from the type of F. Since F is a template
// argument, call needs no stored state and is an ordinary function with the same parameters, which
// the binding can take by address.
template <class R, class... A, R (*F)(A...)> struct resting_call<F> {
    static R call(A... a) {
        // Lives until the result has been formed, and is also destroyed if F throws, so the rest
        // ends on both ways out.
        script_watch::resting resting;
        // Parameters taken by value are moved on and references stay references. Returning the
        // call directly also works when R is void.
        return F(std::forward<A>(a)...);
    }
};
// Chosen for member functions. The object becomes the first parameter, so &dynamic_menu::run turns
// into a function taking a dynamic_menu* and then run's own parameters, the same shape as the
// handwritten method adaptors. A const member function matches neither form and does not compile.
template <class T, class R, class... A, R (T::*M)(A...)> struct resting_call<M> {
    static R call(T* obj, A... a) {
        script_watch::resting resting;
        // The object pointer is used unchecked, so call must be given a live object.
        return (obj->*M)(std::forward<A>(a)...);
    }
};

// tqx.gettext(text, domain) and tqx.ngettext(one, many, n, domain): a game's catalog (domain)
// first, then the program's; a count below zero or not whole is taken as its whole size.
std::string gettext_luabridge(std::string text, std::string domain) {
    return translate(text, domain);
}

std::string ngettext_luabridge(std::string one, std::string many, double n, std::string domain) {
    const double size = n < 0 ? -n : n;
    const unsigned long count = size < 4e9 ? static_cast<unsigned long>(size) : 4000000000ul;
    return translate_plural(one, many, count, domain);
}

// Pushes what a download gave, as house_download.get returns it.
int push_house_download(lua_State* L, const house_download_result& got) {
    if (!got.ok) {
        lua_pushnil(L);
        lua_pushlstring(L, got.problem.data(), got.problem.size());
        return 2;
    }
    lua_pushlstring(L, got.body.data(), got.body.size());
    lua_pushnumber(L, static_cast<lua_Number>(got.status));
    return 2;
}

// house_download.get(url): the house document's text and the reply's HTTP status, or nil and why
// not. The download is one of the engine's blocking waits.
int house_download_get(lua_State* L) {
    size_t length = 0;
    const char* url = luaL_checklstring(L, 1, &length);
    house_download_result got;
    if (std::memchr(url, '\0', length)) {
        got.problem = "malformed address";
    } else {
        script_watch::resting resting;
        got = house_download(std::string(url, length));
    }
    return push_house_download(L, got);
}

constexpr const char* pending_download_type = "house_download.pending";

house_download_pending* check_pending_download(lua_State* L) {
    auto** held =
        static_cast<house_download_pending**>(luaL_checkudata(L, 1, pending_download_type));
    if (!*held) luaL_argerror(L, 1, "download already closed");
    return *held;
}

// house_download.start(url): the same download, begun on a thread of its own; its :wait() returns
// what get would have, :done() whether it has ended.
int house_download_start(lua_State* L) {
    size_t length = 0;
    const char* url = luaL_checklstring(L, 1, &length);
    auto** held = static_cast<house_download_pending**>(lua_newuserdata(L, sizeof(void*)));
    *held = nullptr;
    luaL_getmetatable(L, pending_download_type);
    lua_setmetatable(L, -2);
    // An address with a NUL in it is never handed on: it would name another address.
    *held = new house_download_pending(std::memchr(url, '\0', length) ? std::string()
                                                                      : std::string(url, length));
    return 1;
}

int pending_download_done(lua_State* L) {
    lua_pushboolean(L, check_pending_download(L)->done());
    return 1;
}

int pending_download_wait(lua_State* L) {
    house_download_pending* pending = check_pending_download(L);
    house_download_result got;
    {
        script_watch::resting resting;
        got = pending->wait();
    }
    return push_house_download(L, got);
}

int pending_download_gc(lua_State* L) {
    auto** held =
        static_cast<house_download_pending**>(luaL_checkudata(L, 1, pending_download_type));
    delete *held;
    *held = nullptr;
    return 0;
}

int open_house_download(lua_State* L) {
    if (luaL_newmetatable(L, pending_download_type)) {
        lua_createtable(L, 0, 2);
        lua_pushcfunction(L, &pending_download_done);
        lua_setfield(L, -2, "done");
        lua_pushcfunction(L, &pending_download_wait);
        lua_setfield(L, -2, "wait");
        lua_setfield(L, -2, "__index");
        lua_pushcfunction(L, &pending_download_gc);
        lua_setfield(L, -2, "__gc");
    }
    lua_pop(L, 1);
    lua_createtable(L, 0, 2);
    lua_pushcfunction(L, &house_download_get);
    lua_setfield(L, -2, "get");
    lua_pushcfunction(L, &house_download_start);
    lua_setfield(L, -2, "start");
    return 1;
}

// require("house_download"): the shell's download, a module of its own rather than a member of
// tqx (minigames have the http global for theirs).
void register_house_download(lua_State* L) {
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "preload");
    lua_pushcfunction(L, &open_house_download);
    lua_setfield(L, -2, "house_download");
    lua_pop(L, 2);
}

} // namespace

// Returns an empty string when the platform system cannot be started, so a script should test for
// that before adding a file name to the path.
std::string get_data_path_luabridge(const std::string& org_name, const std::string& app_name) {
    if (!ensure_platform_system()) return std::string();
    // Both names must be set before the path is asked for, because Allegro builds the user data
    // path from them. They are process-wide and stay set after this call, so the latest call
    // decides what Allegro uses.
    al_set_org_name(org_name.c_str());
    al_set_app_name(app_name.c_str());
    return standard_path(ALLEGRO_USER_DATA_PATH);
}

std::string get_resources_path_luabridge() {
    return resources_path();
}

// False means either that no window is open yet or that Allegro could not set the text; the script
// cannot tell which.
bool copy_luabridge(const std::string& text) {
    if (!disp) return false;
    return al_set_clipboard_text(disp, text.c_str());
}

// Opens the window on the first call with show_window true. All other calls, to hide the window or
// to show it when one is already open, go to game_window with a result code.
bool game_window_luabridge(const std::string& title, bool show_window) {
    if (show_window && !disp) {
        // A failed attempt leaves disp null, so a later call comes through here again and can
        // still succeed.
        disp = game_window(title, true, nullptr);
        return disp != nullptr;
    }
    // On this path the pointer game_window returns is dropped and disp is not assigned here;
    // success is judged by the code alone.
    int code = 0;
    game_window(title, show_window, &code);
    return code == GAME_WINDOW_OK;
}

void log_luabridge(const std::string& text) {
    log(text);
}

void playing_luabridge(const std::string& game_name) {
    supervisor::note_playing(game_name);
}

// disp is passed as it stands, so end_game receives null when the script never opened a window.
void end_game_luabridge() {
    end_game(disp);
}

// Fixes all four arguments of get_chars, which leaves scripts a method without parameters. It is
// published through resting_call because it waits for keys.
std::string keyboard_get_chars_luabridge(keyboard* kb) {
    return kb->get_chars(defaultf, 2, defaultq, 1);
}

// Before a window exists this does nothing and reports nothing to the script.
void catch_mouse_luabridge(mouse* m, int x, int y) {
    if (disp) m->catch_mouse(disp, x, y);
}

// The listener and HRTF are class-wide: the object a script calls them on is not used.
bool set_hrtf_luabridge(sound3d*, bool on, const std::string& name) {
    return sound3d::set_hrtf(on, name);
}

// Scripts pass whole numbers, which are converted to float here. A float holds each integer
// exactly up to 16777216; 16777217 would arrive as 16777216.
bool set_listener_ori_luabridge(sound3d*, int x, int y, int z, int up_x, int up_y, int up_z) {
    return sound3d::set_listener_ori(static_cast<float>(x), static_cast<float>(y),
                                     static_cast<float>(z), static_cast<float>(up_x),
                                     static_cast<float>(up_y), static_cast<float>(up_z));
}

// The unnamed first parameter is what lets the binding publish this as a method of sound3d. The
// same limit on whole numbers applies.
bool set_listener_coords_luabridge(sound3d*, int x, int y, int z) {
    return sound3d::set_listener_coords(static_cast<float>(x), static_cast<float>(y),
                                        static_cast<float>(z));
}

// A fade with its settings fixed. Scripts that need other values call fade_extended, which
// publishes the engine's fade with all its parameters.
void fade_luabridge(sound* s) {
    fade(s, 0, -50, 2.5f);
}

// Takes a sound object, while the next function takes a name. The argument type picks the right
// play_sound_wait, and each choice has its own script name.
void soundplayer_play_sound_wait_loaded(sound* s) {
    play_sound_wait(s);
}

void soundplayer_play_sound_wait(const std::string& name) {
    play_sound_wait(name);
}

bool play_sound_luabridge(const std::string& name) {
    return play_sound(name);
}

// The name is taken by value and moved into the menu, which saves a copy. The last two arguments
// are pointers that a script has no means of supplying, so they are null.
void menu_add_item_sound_luabridge(dynamic_menu* m, std::string name, unsigned int pos) {
    m->add_item_sound(std::move(name), pos, nullptr, nullptr);
}

void menu_add_item_text_luabridge(dynamic_menu* m, std::string text, unsigned int pos) {
    m->add_item_text(std::move(text), pos, nullptr, nullptr);
}

void show_title_luabridge(const std::string& text) {
    large_print::title(text);
}

void show_status_luabridge(const std::string& text) {
    large_print::status(text);
}

// Negative values become 0 before the cast. Without the check, a position of -1 would turn into
// 4294967295 with a 32-bit unsigned.
void show_line_luabridge(const std::string& text, int position, int count) {
    large_print::line(text, position > 0 ? static_cast<unsigned>(position) : 0u,
                      count > 0 ? static_cast<unsigned>(count) : 0u);
}

// Without a window the menu is left as it was, so a script must open the window first and call
// set_display afterwards for it to have an effect.
void menu_set_display_luabridge(dynamic_menu* m) {
    if (disp) m->set_display(disp);
}

// The few pieces a lower layer of the engine uses from one above it are handed down here, once,
// before any script runs, so that no folder of corelib includes one that includes it back.
// What circles the player in the HRTF test the Settings menu opens: footsteps, easy to place.
const char* const hrtf_demo_sound = "sounds/walk_in_backyard.opus";

void connect_engine_layers() {
    set_platform_log([](const std::string& text) { log(text); });
    on_spoken([](const std::string& text) { large_print::caption(text); });
    set_end_game_cleanup(&sound_cleanup);
    set_output_levels_hook(&set_output_levels);
    set_generic_menu_sound_helpers(&fade, &learn_sounds);
    set_wait_stop_check(&script_watch::stop_asked);
    set_hrtf_chooser({[] {
                          const std::string id = hrir_test(hrtf_demo_sound);
                          // Auditioning switched the device's data set: without a choice, back
                          // to the player's.
                          if (id.empty()) sound3d::prefer_hrtf(settings_now().hrtf);
                          return id;
                      },
                      &hrir_description});
}

void register_tqx(lua_State* L, std::vector<std::string>& args, key_codes& keys) {
    connect_engine_layers();
    binding::namespace_builder tqx(L, "tqx");

    tqx.add_function("get_data_path", &get_data_path_luabridge)
        .add_function("get_resources_path", &get_resources_path_luabridge)
        .add_function("copy_to_clipboard", &copy_luabridge)
        .add_variable("arg", &args, true)
        .add_variable("version", &tqx_version, false)
        .add_function("game_window", &game_window_luabridge);
    // rest needs the calling script's own thread (rest_luabridge).
    lua_pushcfunction(L, &rest_luabridge);
    binding::raw_setfield(L, tqx.table(), "rest");
    lua_pushcfunction(L, &script_watch::guarded_call);
    binding::raw_setfield(L, tqx.table(), "guarded_call");
    script_watch::install(L);
    lua_pushcfunction(L, &unpack_game_luabridge);
    binding::raw_setfield(L, tqx.table(), "unpack_game");
    // The player's own files, read and written as the engine reads and writes its own.
    lua_pushcfunction(L, &read_player_file_luabridge);
    binding::raw_setfield(L, tqx.table(), "read_player_file");
    lua_pushcfunction(L, &write_player_file_luabridge);
    binding::raw_setfield(L, tqx.table(), "write_player_file");
    tqx.add_function("make_data_folder", &make_data_folder_luabridge);

    tqx.begin_class<screen_reader>("screen_reader")
        .add_constructor<>()
        .add_function("speak_any", &screen_reader::speak_any)
        .add_function("speak_any_interrupt", &screen_reader::speak_any_interrupt)
        .add_function("nvda_is_available", &screen_reader::nvda_is_available)
        .add_function("speak_nvda", &screen_reader::speak_nvda)
        .add_function("speak_nvda_interrupt", &screen_reader::speak_nvda_interrupt)
        .add_function("jaws_is_available", &screen_reader::jaws_is_available)
        .add_function("speak_jaws", &screen_reader::speak_jaws)
        .add_function("speak_jaws_interrupt", &screen_reader::speak_jaws_interrupt)
        .add_function("wineyes_is_available", &screen_reader::wineyes_is_available)
        .add_function("speak_wineyes", &screen_reader::speak_wineyes)
        .add_function("speak_wineyes_interrupt", &screen_reader::speak_wineyes_interrupt)
        .add_function("sa_is_available", &screen_reader::sa_is_available)
        .add_function("speak_sa", &screen_reader::speak_sa)
        .add_function("speak_sa_interrupt", &screen_reader::speak_sa_interrupt)
        .add_function("sapi_is_available", &screen_reader::sapi_is_available)
        .add_function("speak_sapi", &screen_reader::speak_sapi)
        .add_function("speak_sapi_interrupt", &screen_reader::speak_sapi_interrupt)
        .add_function("dolphin_is_available", &screen_reader::dolphin_is_available)
        .add_function("speak_dolphin", &screen_reader::speak_dolphin)
        .add_function("speak_dolphin_interrupt", &screen_reader::speak_dolphin_interrupt)
        .add_function("vo_is_available", &screen_reader::vo_is_available)
        .add_function("speak_vo", &screen_reader::speak_vo)
        .add_function("speak_vo_interrupt", &screen_reader::speak_vo_interrupt)
        .add_function("sd_is_available", &screen_reader::sd_is_available)
        .add_function("speak_sd", &screen_reader::speak_sd)
        .add_function("speak_sd_interrupt", &screen_reader::speak_sd_interrupt)
        // Added after the designed entries, which keep their order.
        .add_function("speaking", &screen_reader::speaking)
        .add_function("wait_speech", &screen_reader::wait_speech)
        .end_class();

    tqx.begin_class<sound>("sound")
        .add_constructor<>()
        .add_function("load", &sound::load)
        .add_property("pan", &sound::get_pan, &sound::set_pan_noreturn)
        .add_property("gain", &sound::get_gain, &sound::set_gain_noreturn)
        .add_property("pitch", &sound::get_pitch, &sound::set_pitch_noreturn)
        .add_property("loops", &sound::get_loop, &sound::set_loop_noreturn)
        .add_function("play", &sound::play)
        .add_property("playing", &sound::is_playing)
        .add_function("pause", &sound::pause)
        .add_property("paused", &sound::get_paused)
        .add_property("active", &sound::get_active)
        .add_function("stop", &sound::stop)
        .add_function("preload", &sound::preload)
        .end_class();
    tqx.begin_class<sound_pool>("sound_pool")
        .add_constructor<int>()
        .add_function("play_stationary", &file_checked<&sound_pool::play_stationary>::call)
        .add_function("play_stationary_extended",
                      &file_checked<&sound_pool::play_stationary_extended>::call)
        .add_function("play_1d", &file_checked<&sound_pool::play_1d>::call)
        .add_function("play_extended_1d", &file_checked<&sound_pool::play_extended_1d>::call)
        .add_function("play_2d", &file_checked<&sound_pool::play_2d>::call)
        .add_function("play_extended_2d", &file_checked<&sound_pool::play_extended_2d>::call)
        .add_function("play_3d", &file_checked<&sound_pool::play_3d>::call)
        .add_function("play_extended_3d", &file_checked<&sound_pool::play_extended_3d>::call)
        .add_function("sound_is_active", &sound_pool::sound_is_active)
        .add_function("sound_is_playing", &sound_pool::sound_is_playing)
        .add_function("pause_sound", &sound_pool::pause_sound)
        .add_function("resume_sound", &sound_pool::resume_sound)
        .add_function("pause_all", &sound_pool::pause_all)
        .add_function("resume_all", &sound_pool::resume_all)
        .add_function("update_listener_1d", &sound_pool::update_listener_1d)
        .add_function("update_listener_2d", &sound_pool::update_listener_2d)
        .add_function("update_listener_3d", &sound_pool::update_listener_3d)
        .add_function("update_sound_1d", &sound_pool::update_sound_1d)
        .add_function("update_sound_2d", &sound_pool::update_sound_2d)
        .add_function("update_sound_3d", &sound_pool::update_sound_3d)
        .add_function("update_sound_start_values", &sound_pool::update_sound_start_values)
        .add_function("update_sound_range_1d", &sound_pool::update_sound_range_1d)
        .add_function("update_sound_range_2d", &sound_pool::update_sound_range_2d)
        .add_function("update_sound_range_3d", &sound_pool::update_sound_range_3d)
        .add_function("destroy_all", &sound_pool::destroy_all)
        .add_function("destroy_sound", &sound_pool::destroy_sound)
        .add_data("max_distance", &sound_pool::max_distance)
        .add_data("pan_step", &sound_pool::pan_step)
        .add_data("volume_step", &sound_pool::volume_step)
        .add_data("behind_pitch_decrease", &sound_pool::behind_pitch_decrease)
        .add_data("behind_volume_decrease", &sound_pool::behind_volume_decrease)
        .add_data("above_pitch", &sound_pool::above_pitch)
        .end_class();

    tqx.begin_class<mouse>("mouse")
        .add_constructor<>()
        .add_function("button_down", &mouse::button_down)
        .add_function("button_pressed", &mouse::button_pressed)
        .add_function("catch_mouse", &catch_mouse_luabridge)
        .add_function("uncatch_mouse", &mouse::uncatch_mouse)
        .add_property("x", &mouse::get_x)
        .add_property("y", &mouse::get_y)
        .add_property("z", &mouse::get_z)
        .add_property("w", &mouse::get_w)
        .add_property("dx", &mouse::get_dx)
        .add_property("dy", &mouse::get_dy)
        .add_property("dz", &mouse::get_dz)
        .add_property("dw", &mouse::get_dw)
        .end_class();
    tqx.begin_class<keyboard>("keyboard")
        .add_constructor<>()
        .add_function("key_down", &keyboard::key_down)
        .add_function("key_pressed", &keyboard::key_pressed)
        .add_function("get_chars", &resting_call<&keyboard_get_chars_luabridge>::call)
        .add_function("clear", &keyboard::clear)
        .add_function("clear_key", &keyboard::clear_key)
        .add_data("sticky", &keyboard::sticky)
        .end_class();

    tqx.begin_class<dynamic_menu>("dynamic_menu")
        .add_constructor<unsigned int>()
        .add_function("add_item_sound", &menu_add_item_sound_luabridge)
        .add_function("add_item_text", &menu_add_item_text_luabridge)
        .add_property("items", &dynamic_menu::get_item_count)
        .add_property("position", &dynamic_menu::get_position)
        .add_function("reset", &dynamic_menu::reset)
        .add_function("run", &resting_call<&dynamic_menu::run>::call)
        .add_function("run_extended", &resting_call<&dynamic_menu::run_extended>::call)
        .add_function("set_font", &dynamic_menu::set_font)
        .add_function("set_display", &menu_set_display_luabridge)
        .add_data("wrap", &dynamic_menu::wrap)
        .add_data("allow_escape", &dynamic_menu::allow_escape)
        .add_data("select", &dynamic_menu::select)
        .add_data("move", &dynamic_menu::move)
        .end_class();

    tqx.begin_class<timer>("timer")
        .add_constructor<double>()
        .add_function("reset", &timer::reset)
        .add_property("count", &timer::get_count, &timer::set_count)
        .end_class();

    // No constructor: only the 3D pool and the HRTF test menu make 3D sounds.
    tqx.begin_class<sound3d>("sound3d")
        .add_function("play", &sound3d::play)
        .add_function("stop", &sound3d::stop)
        .add_function("pause", &sound3d::pause)
        .add_function("set_coords", &sound3d::set_coords)
        .add_property("paused", &sound3d::get_paused)
        .add_property("playing", &sound3d::get_playing)
        .add_property("active", &sound3d::is_active)
        .add_function("load", &sound3d::load)
        .add_function("set_listener_ori", &set_listener_ori_luabridge)
        .add_function("set_listener_coords", &set_listener_coords_luabridge)
        .add_property("loops", &sound3d::get_loops, &sound3d::set_loops_noreturn)
        .add_function("set_velocity", &sound3d::set_velocity)
        .add_function("set_direction", &sound3d::set_direction)
        .add_function("set_hrtf", &set_hrtf_luabridge)
        .end_class()
        .begin_class<sound_pool3d>("sound_pool3d")
        .add_constructor<int>()
        .add_function("play_sound", &file_checked<&sound_pool3d::play_sound>::call)
        .add_function("stop_sound", &sound_pool3d::stop_sound)
        .add_function("set_sound_position", &sound_pool3d::set_sound_position)
        .add_function("set_listener_ori", &sound_pool3d::set_listener_ori)
        .add_function("stop_all", &sound_pool3d::stop_all)
        .add_function("set_hrtf", &sound_pool3d::set_hrtf)
        .add_function("set_listener_position", &sound_pool3d::set_listener_position)
        // For games, beyond the designed members above.
        .add_function("play_sound_looping", &file_checked<&sound_pool3d::play_sound_looping>::call)
        .add_function("sound_is_playing", &sound_pool3d::sound_is_playing)
        .add_function("set_sound_gain", &sound_pool3d::set_sound_gain)
        .add_function("sound_length", &sound_pool3d::sound_length)
        .add_data("frees_finished", &sound_pool3d::frees_finished)
        .end_class();

    tqx.add_function("create_menu", &menu_helper_create_menu)
        .add_function("get_dir_children", &get_dir_children)
        .add_function("generic_menu", &resting_call<&generic_menu>::call)
        .add_function("power_bar", &resting_call<&power_bar>::call)
        .add_function("direction_bar", &resting_call<&direction_bar>::call);

    tqx.add_function("fade", &resting_call<&fade_luabridge>::call)
        .add_function("fade_extended", &resting_call<&fade>::call)
        .add_function("play_sound_wait_loaded",
                      &resting_call<&soundplayer_play_sound_wait_loaded>::call)
        .add_function("play_sound_wait", &resting_call<&soundplayer_play_sound_wait>::call);

    tqx.add_function("get_cpu_name", &get_cpu_name)
        .add_function("credits", &resting_call<&credits_luabridge>::call)
        .add_function("instructions", &resting_call<static_cast<void (*)()>(&instructions)>::call);

    tqx.add_function("log", &log_luabridge);
    tqx.add_function("playing", &playing_luabridge);

    tqx.add_function("play_sound", &play_sound_luabridge);

    tqx.add_function("learn_sounds", &resting_call<&learn_sounds>::call)
        .add_function("open_url", &open_url);

    tqx.add_function("hrir_test", &resting_call<&hrir_test>::call);

    // For translated games, beyond the designed members: texts from the player's language.
    tqx.add_function("gettext", &gettext_luabridge)
        .add_function("ngettext", &ngettext_luabridge)
        .add_function("bind_catalog", &bind_catalog)
        .add_function("language", &current_language);

    tqx.add_function("use_settings", &use_settings_folder)
        .add_function("settings_menu", &resting_call<&settings_menu>::call);
    {
        settings_view& v = script_settings_view();
        binding::namespace_builder settings_ns = tqx.begin_namespace("settings");
        settings_ns.add_variable("music", &v.music, false)
            .add_variable("sounds", &v.sounds, false)
            .add_variable("speech_volume", &v.speech_volume, false)
            .add_variable("speech_rate", &v.speech_rate, false)
            .add_variable("speech_pitch", &v.speech_pitch, false)
            .add_variable("voice", &v.voice, false)
            .add_variable("output_module", &v.output_module, false)
            .add_variable("say_menu_positions", &v.say_menu_positions, false)
            .add_variable("jump_by_first_letter", &v.jump_by_first_letter, false)
            .add_variable("remember_menu_places", &v.remember_menu_places, false)
            .add_variable("rhythm_offset", &v.rhythm_offset, false)
            .add_variable("check_online", &v.check_online, false)
            .add_variable("play_logo", &v.play_logo, false)
            .add_variable("hrtf", &v.hrtf, false);
        settings_ns.end_namespace();
    }

    binding::namespace_builder keys_ns = tqx.begin_namespace("keys");
    for (int i = 0; i < key_code_count; ++i)
        keys_ns.add_variable(key_code_name(i), &keys.values[i], false);
    keys_ns.end_namespace();

    tqx.add_function("show_title", &show_title_luabridge)
        .add_function("show_status", &show_status_luabridge)
        .add_function("show_line", &show_line_luabridge);
    tqx.end_namespace();

    register_house_download(L);
}
