// The large-print view: what the window shows, when it is drawn, the player's keys.
#include "corelib/player/large_print.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <deque>
#include <map>
#include <vector>

#include <allegro5/allegro_font.h>
#include <allegro5/allegro_ttf.h>
#include <unistd.h>

#include "corelib/language/translation.h"
#include "corelib/platform/platform_system.h"
#include "corelib/platform/player_file.h"
#include "corelib/player/player_settings.h"
#include "corelib/player/print_fit.h"
#include "corelib/player/print_font.h"
#include "corelib/screen-reader/screen_reader.h"
#include "corelib/screen-reader/speech_settings.h"
#include "corelib/screen-reader/speech_text.h"

namespace large_print {

namespace {

// In the order of print_colour_names.
struct colours {
    unsigned char back[3], text[3], older[3];
};
const colours schemes[] = {
    {{0, 0, 0}, {255, 255, 255}, {150, 150, 150}},
    {{255, 255, 255}, {0, 0, 0}, {110, 110, 110}},
    {{0, 0, 0}, {255, 255, 0}, {150, 150, 0}},
};
static_assert(sizeof schemes / sizeof schemes[0] == print_colour_count, "a scheme per name");

// The player's print sizes, as factors of the size that suits the window.
const double scales[] = {0.6, 0.75, 0.9, 1.0, 1.2, 1.45, 1.75};
static_assert(sizeof scales / sizeof scales[0] == print_size_max, "a factor per size");

using print_fit::smallest_px;
// Text measured once at this size stands for every size: a font's widths and line height grow
// in proportion to its size, so only the size finally chosen has to be loaded.
constexpr int measuring_px = 47;
constexpr std::size_t captions_kept = 30;
constexpr std::size_t fonts_kept = 16;

// The font: looked for once, before the window opens.
bool font_looked_for = false;
std::string font_path;

// The game's window, watched for its focus whether or not the view draws on it (window).
ALLEGRO_DISPLAY* watched = nullptr;
ALLEGRO_DISPLAY* window = nullptr;
ALLEGRO_EVENT_QUEUE* window_events = nullptr;
// When the window lost the keyboard's focus, once it had it (-1: it has it, or never had it).
// Coming back after a while away, the player hears where they are; the quick losses a window
// sees while it is mapped and pointed at are no leaving.
double focus_lost_at = -1;
bool had_focus = false;
constexpr double away_seconds = 0.5;
// Fonts by pixel size, each with the draw that last used it.
struct sized_font {
    ALLEGRO_FONT* font;
    unsigned long used;
};
std::map<int, sized_font> fonts;
unsigned long draws = 0;

// The player's choices as last drawn; they live in the player's settings.
bool shown = true;
int scale = 3;
int scheme = 0;

// What the view shows.
std::string title_text, status_text, heading_text, focus_text;
unsigned focus_position = 0, focus_count = 0;
std::deque<std::string> captions;
bool changed = true;
// Runs of menus that draw on the window themselves, with a font a script gave them: the view
// steps aside meanwhile.
int stepped_aside = 0;
// The view is off and the window shows black already: nothing to draw until it is exposed.
bool blank_shown = false;
// The newest key event acted on: every keyboard queue gets its own copy of each event.
double newest_key = -1;

// A font file is a few megabytes; the largest families that ship as one (CJK collections) stay
// well under this.
constexpr std::size_t font_file_limit = 64u << 20;

// Opened by this engine, not by the font add-on, which would wait for ever on a FIFO put in the
// font's place; the open file then belongs to the font.
ALLEGRO_FONT* load_font(const std::string& path, int px) {
    std::string why;
    const int fd = open_player_file(path, font_file_limit, why);
    if (fd < 0) return nullptr;
    ALLEGRO_FILE* file = al_fopen_fd(fd, "rb");
    if (!file) {
        ::close(fd);
        return nullptr;
    }
    // On failure the add-on has closed the file itself.
    return al_load_ttf_font_f(file, path.c_str(), px, ALLEGRO_TTF_MONOCHROME);
}

bool addons_ready() {
    if (!al_is_system_installed()) return false;
    if (!al_is_font_addon_initialized() && !al_init_font_addon()) return false;
    if (!al_is_ttf_addon_initialized() && !al_init_ttf_addon()) return false;
    return true;
}

void look_for_font() {
    font_looked_for = true;
    print_font_found found = find_print_font();
    std::string why = found.why_not;
    if (why.empty() && !addons_ready()) why = "the font add-ons could not be started";
    if (why.empty()) {
        ALLEGRO_FONT* probe = load_font(found.path, smallest_px);
        if (probe)
            al_destroy_font(probe);
        else
            why = "the font " + found.path + " could not be loaded";
    }
    if (!why.empty()) {
        platform_log("Large print is off: " + why + ".\n");
        return;
    }
    font_path = found.path;
}

ALLEGRO_COLOR colour(const unsigned char (&c)[3]) {
    return al_map_rgb(c[0], c[1], c[2]);
}

// Fonts by pixel size, kept while the window lives.
ALLEGRO_FONT* font_at(int px) {
    px = print_fit::rounded(px);
    auto found = fonts.find(px);
    if (found != fonts.end()) {
        found->second.used = draws;
        return found->second.font;
    }
    ALLEGRO_FONT* f = load_font(font_path, px);
    if (!f) return px == smallest_px ? nullptr : font_at(smallest_px);
    fonts[px] = {f, draws};
    return f;
}

void forget_fonts() {
    for (auto& f : fonts)
        al_destroy_font(f.second.font);
    fonts.clear();
}

// Sizes not used for a while go, the one text is measured at stays.
void forget_unused_fonts() {
    for (auto f = fonts.begin(); f != fonts.end() && fonts.size() > fonts_kept;) {
        if (f->first != measuring_px && f->second.used + 4 < draws) {
            al_destroy_font(f->second.font);
            f = fonts.erase(f);
        } else {
            ++f;
        }
    }
}

// Text fit for drawing: valid UTF-8, one paragraph, no line ends or control characters.
std::string drawable(const std::string& text) {
    std::string fit = speech_text(text);
    std::replace(fit.begin(), fit.end(), '\n', ' ');
    std::replace(fit.begin(), fit.end(), '\r', ' ');
    const auto first = fit.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    const auto last = fit.find_last_not_of(' ');
    return fit.substr(first, last - first + 1);
}

// Lines a text wraps into, and the widest of them.
struct wrap_count {
    ALLEGRO_FONT* font;
    int lines = 0, widest = 0;
};

bool count_line(int, const char* text, int size, void* extra) {
    auto* count = static_cast<wrap_count*>(extra);
    ++count->lines;
    ALLEGRO_USTR_INFO info;
    const ALLEGRO_USTR* piece = al_ref_buffer(&info, text, static_cast<std::size_t>(size));
    count->widest = std::max(count->widest, al_get_ustr_width(count->font, piece));
    return true;
}

wrap_count wrapped(ALLEGRO_FONT* f, int width, const std::string& text) {
    wrap_count count{f};
    al_do_multiline_text(f, static_cast<float>(width), text.c_str(), count_line, &count);
    count.lines = std::max(count.lines, 1);
    return count;
}

int wrapped_lines(ALLEGRO_FONT* f, int width, const std::string& text) {
    return wrapped(f, width, text).lines;
}

// Draws text wrapped to the width from y down; returns the height it took.
int draw_wrapped(ALLEGRO_FONT* f, ALLEGRO_COLOR c, int x, int y, int width, int align,
                 const std::string& text) {
    const int line = al_get_font_line_height(f);
    const float at =
        align == ALLEGRO_ALIGN_CENTRE ? static_cast<float>(x + width / 2) : static_cast<float>(x);
    al_draw_multiline_text(f, c, at, static_cast<float>(y), static_cast<float>(width),
                           static_cast<float>(line), align, text.c_str());
    return wrapped_lines(f, width, text) * line;
}

// Far more than any window: a text with a word wider than the view at a size does not fit.
constexpr int too_tall = INT_MAX / 8;

// The height of texts drawn one under another, each wrapped to the width, at a size: measured
// with the ruler and scaled.
print_fit::height_at measured(std::vector<std::string> texts, int width) {
    return [texts = std::move(texts), width](int px) {
        ALLEGRO_FONT* ruler = font_at(measuring_px);
        if (!ruler) return too_tall;
        const double k = static_cast<double>(measuring_px) / px;
        const int ruler_width = static_cast<int>(width * k);
        int lines = 0;
        for (const std::string& text : texts) {
            const wrap_count count = wrapped(ruler, ruler_width, text);
            if (count.widest > ruler_width) return too_tall;
            lines += count.lines;
        }
        return static_cast<int>(std::ceil(lines * al_get_font_line_height(ruler) / k));
    };
}

// The title, the status line and the menu's intro: what heads the view.
std::vector<std::string> heading_texts() {
    std::vector<std::string> texts;
    for (const std::string* text : {&title_text, &status_text, &heading_text})
        if (!text->empty()) texts.push_back(*text);
    return texts;
}

std::string place_text() {
    return fill(_("{n} of {count}"),
                {{"n", std::to_string(focus_position)}, {"count", std::to_string(focus_count)}});
}

void draw() {
    changed = false;
    al_set_target_backbuffer(window);
    const colours& c = schemes[scheme];
    al_clear_to_color(colour(c.back));
    blank_shown = !shown;
    if (!shown) {
        al_flip_display();
        return;
    }
    ++draws;
    forget_unused_fonts();
    const int w = al_get_display_width(window), h = al_get_display_height(window);
    const int margin = std::max(8, w / 40);
    const int gap = margin / 2;
    const int width = std::max(1, w - 2 * margin);
    const ALLEGRO_COLOR text = colour(c.text), older = colour(c.older);

    const std::vector<std::string> headings = heading_texts();
    const bool placed = !focus_text.empty() && focus_count > 0;
    print_fit::view_parts parts;
    if (!headings.empty()) parts.heading = measured(headings, width);
    if (!focus_text.empty()) parts.item = measured({focus_text}, width);
    if (placed) parts.place = measured({place_text()}, width);
    const print_fit::view_sizes sizes = print_fit::fit_view(h, gap, scales[scale], parts);

    int y = gap;
    if (!headings.empty()) {
        ALLEGRO_FONT* small = font_at(sizes.heading_px);
        if (small)
            for (const std::string& heading : headings)
                y += draw_wrapped(small, text, margin, y, width, ALLEGRO_ALIGN_CENTRE, heading);
    }
    y += gap;
    int captions_top = y;
    if (!focus_text.empty()) {
        if (ALLEGRO_FONT* big = font_at(sizes.item_px))
            y += draw_wrapped(big, text, margin, y, width, ALLEGRO_ALIGN_CENTRE, focus_text);
        if (placed)
            if (ALLEGRO_FONT* place = font_at(sizes.place_px))
                y +=
                    draw_wrapped(place, text, margin, y, width, ALLEGRO_ALIGN_CENTRE, place_text());
        captions_top = y + gap;
    }

    // The captions have what is left, if a line of them fits there.
    const int bottom = h - gap;
    const int room = std::min(sizes.caption_room, bottom - captions_top);
    if (captions.empty() || room < smallest_px) {
        al_flip_display();
        return;
    }
    // The line being said as large as fits, up to a size that leaves room for those before it.
    ALLEGRO_FONT* ruler = font_at(smallest_px);
    const int pad = ruler ? std::max(2, al_get_font_line_height(ruler) / 8) : 2;
    const int said_px = print_fit::largest_fitting(measured({captions.back()}, width - 2 * pad),
                                                   room, sizes.caption_ceiling);
    ALLEGRO_FONT* said = font_at(said_px);
    if (!said || al_get_font_line_height(said) > room) {
        al_flip_display();
        return;
    }
    // Newest at the bottom in full colour; older ones above it, dimmer, as far as there is room.
    const int line = al_get_font_line_height(said);
    int used = 0;
    std::size_t first = captions.size();
    while (first > 0) {
        const int need = wrapped_lines(said, width - 2 * pad, captions[first - 1]) * line + pad;
        if (used + need > room && first != captions.size()) break;
        used += need;
        --first;
    }
    const int top = bottom - room;
    al_set_clipping_rectangle(0, top, w, room);
    int at = std::max(top, bottom - used);
    for (std::size_t i = first; i < captions.size(); ++i) {
        const bool newest = i + 1 == captions.size();
        const int tall = wrapped_lines(said, width - 2 * pad, captions[i]) * line;
        draw_wrapped(said, newest ? text : older, margin + pad, at, width - 2 * pad,
                     ALLEGRO_ALIGN_LEFT, captions[i]);
        at += tall + pad;
    }
    al_reset_clipping_rectangle();
    al_flip_display();
}

// Follows the player's settings, however they were changed (a key here, the Settings menu).
void follow_settings() {
    const player_settings& s = settings_now();
    const int size = std::clamp(s.print_size, print_size_min, print_size_max) - 1;
    const int colours = std::clamp(s.print_colours, 0, print_colour_count - 1);
    if (s.large_print == shown && size == scale && colours == scheme) return;
    shown = s.large_print;
    scale = size;
    scheme = colours;
    changed = true;
}

void redraw_if_changed() {
    follow_settings();
    if (!window || !changed || stepped_aside > 0) return;
    if (blank_shown && !shown) {
        changed = false;
        return;
    }
    draw();
}

void set(std::string& field, const std::string& value) {
    const std::string fit = drawable(value);
    if (field == fit) return;
    field = fit;
    changed = true;
}

void set_focus(const std::string& text, unsigned position, unsigned count) {
    set(focus_text, text);
    if (focus_text.empty()) position = count = 0;
    if (position != focus_position || count != focus_count) changed = true;
    focus_position = position;
    focus_count = count;
}

// The view's answers, like the quick keys', stay out of the history of what was said.
void say(const std::string& text) {
    speech_history::unrecorded quiet;
    screen_reader reader;
    reader.speak_any_interrupt(text);
}

// Where the player is: the screen's title and the line in focus with its place.
std::string where() {
    std::string text = title_text;
    if (!focus_text.empty()) {
        if (!text.empty()) text += ". ";
        text += focus_text;
        if (focus_count > 0) text += ", " + place_text();
    }
    return text.empty() ? heading_text : text;
}

enum class view_key { none, larger, smaller, on_off, colours };

view_key which(int keycode) {
    switch (keycode) {
    case ALLEGRO_KEY_EQUALS:
    case ALLEGRO_KEY_PAD_PLUS:
        return view_key::larger;
    case ALLEGRO_KEY_MINUS:
    case ALLEGRO_KEY_PAD_MINUS:
        return view_key::smaller;
    case ALLEGRO_KEY_0:
    case ALLEGRO_KEY_PAD_0:
        return view_key::on_off;
    case ALLEGRO_KEY_9:
    case ALLEGRO_KEY_PAD_9:
        return view_key::colours;
    default:
        return view_key::none;
    }
}

bool is_view_char(const ALLEGRO_EVENT& e) {
    return e.type == ALLEGRO_EVENT_KEY_CHAR && (e.keyboard.modifiers & ALLEGRO_KEYMOD_CTRL) &&
           which(e.keyboard.keycode) != view_key::none;
}

void act(view_key key) {
    player_settings s = settings_now();
    switch (key) {
    case view_key::larger:
    case view_key::smaller: {
        const int next = std::clamp(s.print_size + (key == view_key::larger ? 1 : -1),
                                    print_size_min, print_size_max);
        if (next == s.print_size) {
            say(key == view_key::larger ? _("Large print at its largest.")
                                        : _("Large print at its smallest."));
            return;
        }
        s.print_size = next;
        change_settings(s);
        say(fill(_("Large print size {n}."), {{"n", std::to_string(s.print_size)}}));
        break;
    }
    case view_key::on_off:
        s.large_print = !s.large_print;
        change_settings(s);
        say(s.large_print ? _("Large print on.") : _("Large print off."));
        break;
    case view_key::colours:
        s.print_colours = (s.print_colours + 1) % print_colour_count;
        change_settings(s);
        say(fill(_("Large print, {colours}."),
                 {{"colours", _(print_colour_names[s.print_colours])}}));
        break;
    case view_key::none:
        break;
    }
    redraw_if_changed();
}

} // namespace

int window_flags() {
    if (!font_looked_for) look_for_font();
    return font_path.empty() ? 0 : ALLEGRO_RESIZABLE;
}

void open(ALLEGRO_DISPLAY* display) {
    if (!display || watched) return;
    window_events = al_create_event_queue();
    if (!window_events) return;
    al_register_event_source(window_events, al_get_display_event_source(display));
    watched = display;
    focus_lost_at = -1;
    had_focus = false;
    if (font_path.empty()) return;
    window = display;
    changed = true;
}

void close() {
    if (!watched) return;
    forget_fonts();
    al_destroy_event_queue(window_events);
    window_events = nullptr;
    window = watched = nullptr;
}

void caption(const std::string& text) {
    const std::string fit = drawable(text);
    if (fit.empty() && !captions.empty()) {
        captions.clear();
        changed = true;
    }
    // What stands large on screen already is not repeated below it.
    const bool on_screen =
        !fit.empty() &&
        ((!focus_text.empty() && fit.rfind(focus_text, 0) == 0) || fit == heading_text);
    if (!fit.empty() && !on_screen) {
        captions.push_back(fit);
        if (captions.size() > captions_kept) captions.pop_front();
        changed = true;
    }
    redraw_if_changed();
}

void title(const std::string& text) {
    set(title_text, text);
}

const std::string& shown_title() {
    return title_text;
}

void status(const std::string& text) {
    set(status_text, text);
}

void line(const std::string& text, unsigned position, unsigned count) {
    set_focus(text, position, count);
}

menu_view::menu_view(const std::string& intro, bool draws_itself) : draws_itself(draws_itself) {
    if (draws_itself) ++stepped_aside;
    set(heading_text, intro);
}

menu_view::~menu_view() {
    set(heading_text, std::string());
    set_focus(std::string(), 0, 0);
    if (!draws_itself) return;
    --stepped_aside;
    changed = true;
    blank_shown = false;
}

void menu_view::show(const std::string& item, unsigned position, unsigned count) {
    set_focus(item, position, count);
}

bool take(ALLEGRO_EVENT_QUEUE* queue, const ALLEGRO_EVENT& event) {
    // Keys reach only a focused window: one that has had them has had the focus, even where the
    // event that gave it came before the window was watched.
    if (watched && event.type == ALLEGRO_EVENT_KEY_DOWN) had_focus = true;
    if (!window) return false;
    if (event.type == ALLEGRO_EVENT_KEY_DOWN) {
        // The key's character, which tells whether Ctrl was held, arrives with it.
        ALLEGRO_EVENT next;
        return queue && al_peek_next_event(queue, &next) && is_view_char(next) &&
               next.keyboard.keycode == event.keyboard.keycode;
    }
    if (!is_view_char(event)) return false;
    if (!event.keyboard.repeat && event.any.timestamp > newest_key) {
        newest_key = event.any.timestamp;
        act(which(event.keyboard.keycode));
    }
    return true;
}

void wake_on_window(ALLEGRO_EVENT_QUEUE* queue) {
    if (watched && queue) al_register_event_source(queue, al_get_display_event_source(watched));
}

void tend() {
    if (!watched) return;
    ALLEGRO_EVENT event;
    while (al_get_next_event(window_events, &event)) {
        if (event.type == ALLEGRO_EVENT_DISPLAY_SWITCH_OUT) {
            if (had_focus && focus_lost_at < 0) focus_lost_at = event.any.timestamp;
        } else if (event.type == ALLEGRO_EVENT_DISPLAY_SWITCH_IN) {
            // Said once for each return, never for a focus the window had all along.
            const bool returned =
                focus_lost_at >= 0 && event.any.timestamp - focus_lost_at >= away_seconds;
            if (returned && !where().empty()) say(where());
            focus_lost_at = -1;
            had_focus = true;
        } else if (!window) {
            continue;
        } else if (event.type == ALLEGRO_EVENT_DISPLAY_RESIZE) {
            al_acknowledge_resize(window);
            changed = true;
            blank_shown = false;
        } else if (event.type == ALLEGRO_EVENT_DISPLAY_EXPOSE) {
            changed = true;
            blank_shown = false;
        }
    }
    redraw_if_changed();
}

bool owns_window() {
    return window != nullptr && stepped_aside == 0;
}

} // namespace large_print
