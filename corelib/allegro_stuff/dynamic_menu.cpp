// The audio menu: items announced by speech and their own sounds, moved through with the keys.
#include "corelib/allegro_stuff/dynamic_menu.h"

#include <memory>

#include <allegro5/allegro_ttf.h>

#include "corelib/allegro_stuff/sound.h"
#include "corelib/allegro_stuff/sound_wait.h"
#include "corelib/language/translation.h"
#include "corelib/platform/allegro_handles.h"
#include "corelib/platform/platform_system.h"
#include "corelib/player/large_print.h"
#include "corelib/player/menu_options.h"
#include "corelib/player/quick_keys.h"
#include "corelib/screen-reader/screen_reader.h"

namespace {

const char* const mixer_name = "default";
constexpr double intro_poll_time = 0.05;

// The one place keys are decided: what a key-down does to the highlight.
enum class menu_key { none, previous, next, first, last, choose, leave, help };

// What F1 says, beyond the designed keys: the menu's keys, for a player who does not know them.
const char* const menu_keys_help = N_(
    "Up and down arrows, or I and K, move through the menu. Home and End go to the first and the "
    "last item. Enter chooses. Escape or Q leaves.");
const char* const empty_menu_keys_help = N_("Enter, Escape or Q leaves.");

menu_key classify(int keycode) {
    switch (keycode) {
    case ALLEGRO_KEY_UP:
    case ALLEGRO_KEY_I:
        return menu_key::previous;
    case ALLEGRO_KEY_DOWN:
    case ALLEGRO_KEY_K:
        return menu_key::next;
    case ALLEGRO_KEY_HOME:
        return menu_key::first;
    case ALLEGRO_KEY_END:
        return menu_key::last;
    case ALLEGRO_KEY_ENTER:
        return menu_key::choose;
    case ALLEGRO_KEY_ESCAPE:
    case ALLEGRO_KEY_Q:
        return menu_key::leave;
    case ALLEGRO_KEY_F1:
        return menu_key::help;
    default:
        return menu_key::none;
    }
}

// The run's own queue on the keyboard, so keys pressed before the run are never seen; false when
// there is none.
bool open_keyboard_queue(event_queue_ptr& queue) {
    if (!ensure_platform_system()) return false;
    if (!al_is_keyboard_installed() && !al_install_keyboard()) return false;
    queue.reset(al_create_event_queue());
    if (queue.get()) al_register_event_source(queue.get(), al_get_keyboard_event_source());
    quick_keys::look();
    large_print::wake_on_window(queue.get());
    return queue.get() != nullptr;
}

// Waiting for a key is the menu's idle time: sound work put off until then is done first (the
// rest of a long file whose play waits), and the loop wakes now and then so a silent output can
// be taken down (sound.h).
int wait_key_down(ALLEGRO_EVENT_QUEUE* queue) {
    ALLEGRO_EVENT event;
    sound::tend_output();
    for (;;) {
        large_print::tend();
        // A guarded script told to stop (the player leaving a game) leaves its menu too.
        if (wait_stop_asked()) return ALLEGRO_KEY_ESCAPE;
        // Speech kept while the service was behind goes out soon after it is back.
        const float wait = screen_reader::tend() ? 0.05f : 0.5f;
        if (!al_wait_for_event_timed(queue, &event, wait)) {
            sound::tend_output();
            continue;
        }
        if (large_print::take(queue, event)) continue;
        if (event.type == ALLEGRO_EVENT_KEY_DOWN && !quick_keys::take(event))
            return event.keyboard.keycode;
    }
}

} // namespace

dynamic_menu::dynamic_menu(unsigned int numberofitems)
    : wrap(false), allow_escape(false), select(nullptr), move(nullptr),
      number_of_items(numberofitems), textarray(numberofitems), soundarray(numberofitems),
      position(0), function(nullptr), s(new sound()), display(nullptr), font_size(0),
      sr(new screen_reader()), functions(numberofitems, nullptr),
      functionargs(numberofitems, nullptr) {}

dynamic_menu::~dynamic_menu() = default;

void dynamic_menu::fit_callbacks() {
    if (functions.size() < number_of_items) functions.resize(number_of_items, nullptr);
    if (functionargs.size() < number_of_items) functionargs.resize(number_of_items, nullptr);
}

void dynamic_menu::set_item(std::vector<std::string>& array, std::string value, unsigned int pos,
                            menu_item_callback funcptr, void* arg) {
    fit_callbacks();
    array[pos - 1] = std::move(value);
    functions[pos - 1] = funcptr;
    functionargs[pos - 1] = arg;
}

int dynamic_menu::add_item_sound(std::string filename, unsigned int pos, menu_item_callback funcptr,
                                 void* arg) {
    if (pos == 0 || pos > number_of_items) return -1;
    set_item(soundarray, std::move(filename), pos, funcptr, arg);
    return static_cast<int>(pos);
}

int dynamic_menu::add_item_text(std::string text, unsigned int pos, menu_item_callback funcptr,
                                void* arg) {
    if (pos == 0 || pos > number_of_items) return -1;
    set_item(textarray, std::move(text), pos, funcptr, arg);
    return static_cast<int>(pos);
}

unsigned int dynamic_menu::get_item_count() const {
    return number_of_items;
}

unsigned int dynamic_menu::get_position() const {
    return position;
}

void dynamic_menu::reset(bool completely, int numberofitems) {
    // A negative size from a script means an empty menu, not four billion items.
    number_of_items = numberofitems < 0 ? 0u : static_cast<unsigned int>(numberofitems);
    textarray.assign(number_of_items, std::string());
    soundarray.assign(number_of_items, std::string());
    position = 0;
    if (completely) {
        wrap = false;
        allow_escape = false;
        function = nullptr;
        font.reset();
        display = nullptr;
    }
}

void dynamic_menu::set_callback(menu_callback functocall, std::string) {
    function = functocall;
}

bool dynamic_menu::set_font(std::string f, int size) {
    if (f.empty() || !ensure_platform_system()) return false;
    if (!al_is_font_addon_initialized() && !al_init_font_addon()) return false;
    // TrueType files need their add-on; without it the font add-on's own formats still load.
    if (!al_is_ttf_addon_initialized()) al_init_ttf_addon();
    ALLEGRO_FONT* loaded = al_load_font(f.c_str(), size, 0);
    if (!loaded) return false;
    // The menu owns its font and nothing else can reach it, so the one it replaces goes.
    font.reset(loaded);
    font_size = size;
    return true;
}

void dynamic_menu::set_display(ALLEGRO_DISPLAY* d) {
    display = d;
}

int dynamic_menu::run(std::string filename, std::string text) {
    return run_extended(std::move(filename), std::move(text), 0, false);
}

void dynamic_menu::draw_list(int list_top, bool highlight) {
    if (drawing()) {
        al_set_target_backbuffer(display);
        const ALLEGRO_COLOR normal = al_map_rgb(128, 128, 128);
        const ALLEGRO_COLOR bright = al_map_rgb(255, 255, 0);
        const float centre_x = static_cast<float>(al_get_display_width(display) / 2);
        int y = list_top;
        for (unsigned int i = 0; i < number_of_items; ++i) {
            if (textarray[i].empty()) continue;
            y += font_size;
            const bool lit = highlight && i + 1 == position;
            al_draw_text(font.get(), lit ? bright : normal, centre_x, static_cast<float>(y),
                         ALLEGRO_ALIGN_CENTRE, textarray[i].c_str());
        }
    }
    flip();
}

void dynamic_menu::flip() {
    // With no window there is nothing to show; the large-print view shows the window's own.
    if (large_print::owns_window()) return;
    if (al_is_system_installed() && al_get_current_display()) al_flip_display();
}

std::string dynamic_menu::help_text() const {
    std::string text = _(menu_keys_help);
    if (!keys_help.empty()) text += " " + keys_help;
    return text + " " + _(quick_keys::spoken_help);
}

int dynamic_menu::run_empty(const std::string& filename, const std::string& text) {
    // Nothing to move to or choose: the intro still plays, and any of the keys that end a run
    // (Enter, Escape, Q) leaves with 0, as if the player had left the menu.
    position = 0;
    if (!filename.empty()) {
        if (!s->load(filename, mixer_name) || !s->play()) return -1;
        wait_sound_end(*s, intro_poll_time);
    }
    // Listening starts before anything is said: a key pressed as soon as the text is heard counts.
    event_queue_ptr queue;
    if (!open_keyboard_queue(queue)) return -1;
    if (!text.empty()) sr->speak_any_interrupt(text);
    flip();
    for (;;) {
        const menu_key key = classify(wait_key_down(queue.get()));
        if (key == menu_key::choose) {
            if (select) {
                select->stop();
                play_to_end(select);
            }
            return 0;
        }
        if (key == menu_key::leave) return 0;
        if (key == menu_key::help) sr->speak_any_interrupt(_(empty_menu_keys_help));
    }
}

int dynamic_menu::run_extended(std::string filename, std::string text, unsigned int pos,
                               bool speak) {
    if (number_of_items == 0) return run_empty(filename, text);
    if (pos == 0 || pos > number_of_items) pos = 1;
    position = remembered_place(textarray, pos);
    large_print::menu_view view(text, drawing());

    const int line_height = font ? font_size : 0;
    int list_top = 0;

    if (!filename.empty()) {
        if (!s->load(filename, mixer_name)) return -1;
        if (!s->play()) return -1;
        wait_sound_end(*s, intro_poll_time);
    }
    // Listening starts before anything is said: a key pressed as soon as the text or the first
    // item is heard counts.
    event_queue_ptr queue;
    if (!open_keyboard_queue(queue)) return -1;
    const std::string& first_sound = soundarray[position - 1];
    if (!first_sound.empty()) {
        if (!s->load(first_sound, mixer_name)) return -1;
        if (!s->play()) return -1;
    }
    view.show(textarray[position - 1], position, number_of_items);
    if (!text.empty()) {
        sr->speak_any_interrupt(text);
        if (drawing()) {
            al_set_target_backbuffer(display);
            list_top = line_height;
            al_draw_text(font.get(), al_map_rgb(128, 128, 128),
                         static_cast<float>(al_get_display_width(display) / 2),
                         static_cast<float>(list_top), ALLEGRO_ALIGN_CENTRE, text.c_str());
        }
    }
    draw_list(list_top, false);
    if (speak && !textarray[position - 1].empty())
        sr->speak_any(spoken_item(textarray[position - 1], position, number_of_items));

    for (;;) {
        const int code = wait_key_down(queue.get());
        const menu_key key = classify(code);
        unsigned int next = position;
        switch (key) {
        case menu_key::previous:
            next = position == 1 ? number_of_items : position - 1;
            break;
        case menu_key::next:
            next = position == number_of_items ? 1 : position + 1;
            break;
        case menu_key::first:
        case menu_key::last:
            next = key == menu_key::first ? 1 : number_of_items;
            // Already there: no move, but the player hears where that is.
            if (next == position) {
                const std::string& here = textarray[position - 1];
                if (!here.empty())
                    sr->speak_any_interrupt(spoken_item(here, position, number_of_items));
                continue;
            }
            break;
        case menu_key::leave:
            s->stop();
            return 0;
        case menu_key::choose:
            break;
        case menu_key::help:
            sr->speak_any_interrupt(help_text());
            continue;
        case menu_key::none:
            next = letter_target(textarray, position, code);
            if (next == 0) {
                if (other_keys) other_keys(code, position);
                continue;
            }
            break;
        }
        if (key == menu_key::choose) break;

        position = next;
        view.show(textarray[position - 1], position, number_of_items);
        if (move) {
            move->stop();
            move->play();
        }
        const std::string& item_sound = soundarray[position - 1];
        if (!item_sound.empty()) {
            s->stop();
            if (s->load(item_sound, mixer_name)) s->play();
        }
        const std::string& item_text = textarray[position - 1];
        if (!item_text.empty())
            sr->speak_any_interrupt(spoken_item(item_text, position, number_of_items));
        draw_list(list_top, true);
    }
    remember_place(textarray, position);

    if (select) {
        select->stop();
        play_to_end(select);
    }
    s->stop();
    if (position <= functions.size() && functions[position - 1]) {
        menu_item_callback callback = functions[position - 1];
        void* arg = position <= functionargs.size() ? functionargs[position - 1] : nullptr;
        return callback(this, static_cast<int>(position), arg) == 1 ? static_cast<int>(position)
                                                                    : -1;
    }
    return static_cast<int>(position);
}
