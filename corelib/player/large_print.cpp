// The large-print view: what the window shows, when it is drawn, the player's keys.
#include "corelib/player/large_print.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <deque>
#include <map>

#include <allegro5/allegro_font.h>
#include <allegro5/allegro_ttf.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "corelib/platform/platform_system.h"
#include "corelib/player/player_settings.h"
#include "corelib/screen-reader/screen_reader.h"
#include "corelib/screen-reader/speech_settings.h"
#include "corelib/screen-reader/speech_text.h"

extern char** environ;

namespace large_print {

namespace {

// DejaVu Sans Bold from Debian's fonts-dejavu-core, where that package puts it.
const char* const known_font = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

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

// No text is drawn smaller than this many pixels, whatever the window.
constexpr int smallest_px = 16;
// Text measured once at this size stands for every size: a font's widths and line height grow
// in proportion to its size, so only the size finally chosen has to be loaded.
constexpr int measuring_px = 47;
constexpr std::size_t captions_kept = 30;
constexpr std::size_t fonts_kept = 16;

// The font: looked for once, before the window opens.
bool font_looked_for = false;
std::string font_path;

ALLEGRO_DISPLAY* window = nullptr;
ALLEGRO_EVENT_QUEUE* window_events = nullptr;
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

bool readable(const std::string& path) {
    return !path.empty() && access(path.c_str(), R_OK) == 0;
}

// fontconfig's answer for a pattern, through its command-line tool; "" when there is none.
std::string ask_fontconfig(const char* pattern) {
    int out[2];
    if (pipe(out) != 0) return std::string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>("fc-match"), const_cast<char*>("-f"),
                    const_cast<char*>("%{file}"), const_cast<char*>(pattern), nullptr};
    pid_t pid;
    const bool started = posix_spawnp(&pid, "fc-match", &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string answer;
    if (started) {
        char buffer[512];
        ssize_t n;
        while ((n = read(out[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
            if (n > 0) answer.append(buffer, static_cast<std::size_t>(n));
        int status;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    ::close(out[0]);
    return answer;
}

bool addons_ready() {
    if (!al_is_system_installed()) return false;
    if (!al_is_font_addon_initialized() && !al_init_font_addon()) return false;
    if (!al_is_ttf_addon_initialized() && !al_init_ttf_addon()) return false;
    return true;
}

// A font the player names in GLOAM_MANOR_FONT is the only one tried; otherwise DejaVu Sans Bold
// where Debian puts it, else whatever fontconfig offers for it or for a bold sans-serif.
void look_for_font() {
    font_looked_for = true;
    std::string why;
    std::string candidate;
    if (const char* own = std::getenv("GLOAM_MANOR_FONT"); own && *own) {
        candidate = own;
        if (!readable(candidate)) why = "the font " + candidate + " cannot be read";
    } else if (readable(known_font)) {
        candidate = known_font;
    } else {
        for (const char* pattern : {"DejaVu Sans:bold", "sans-serif:bold"}) {
            candidate = ask_fontconfig(pattern);
            if (readable(candidate)) break;
            candidate.clear();
        }
        if (candidate.empty())
            why = "no font was found (install fonts-dejavu-core for DejaVu Sans Bold)";
    }
    if (why.empty() && !addons_ready()) why = "the font add-ons could not be started";
    if (why.empty()) {
        ALLEGRO_FONT* probe =
            al_load_ttf_font(candidate.c_str(), smallest_px, ALLEGRO_TTF_MONOCHROME);
        if (probe)
            al_destroy_font(probe);
        else
            why = "the font " + candidate + " could not be loaded";
    }
    if (!why.empty()) {
        platform_log("Large print is off: " + why + ".\n");
        return;
    }
    font_path = candidate;
}

ALLEGRO_COLOR colour(const unsigned char (&c)[3]) {
    return al_map_rgb(c[0], c[1], c[2]);
}

// Text is drawn only at these sizes, each an eighth larger than the one before, so that the
// screens share a few loaded fonts: loading one and drawing its letters the first time is what
// drawing costs most.
constexpr int size_steps[] = {16, 18, 20,  23,  26,  29,  33,  37,  42,  47,  53,  60,  67, 75,
                              85, 95, 107, 120, 135, 152, 171, 193, 217, 244, 275, 309, 348};
constexpr int size_step_count = sizeof size_steps / sizeof size_steps[0];

// The step of the largest size not above px (the smallest when px is below it).
int step_of(int px) {
    int step = 0;
    while (step + 1 < size_step_count && size_steps[step + 1] <= px)
        ++step;
    return step;
}

int rounded(int px) {
    return size_steps[step_of(px)];
}

// Fonts by pixel size, kept while the window lives.
ALLEGRO_FONT* font_at(int px) {
    px = rounded(px);
    auto found = fonts.find(px);
    if (found != fonts.end()) {
        found->second.used = draws;
        return found->second.font;
    }
    ALLEGRO_FONT* f = al_load_ttf_font(font_path.c_str(), px, ALLEGRO_TTF_MONOCHROME);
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

struct wrap_count {
    int lines = 0;
};

bool count_line(int, const char*, int, void* extra) {
    ++static_cast<wrap_count*>(extra)->lines;
    return true;
}

int wrapped_lines(ALLEGRO_FONT* f, int width, const std::string& text) {
    wrap_count count;
    al_do_multiline_text(f, static_cast<float>(width), text.c_str(), count_line, &count);
    return std::max(count.lines, 1);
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

bool fits_at(int px, const std::string& text, int width, int height) {
    ALLEGRO_FONT* ruler = font_at(measuring_px);
    if (!ruler) return false;
    const double k = static_cast<double>(measuring_px) / px;
    const int lines = wrapped_lines(ruler, static_cast<int>(width * k), text);
    return lines * al_get_font_line_height(ruler) <= height * k;
}

// The largest size, up to the ceiling, at which the text wrapped to the width fits the height;
// the smallest size when none does.
ALLEGRO_FONT* largest_fitting(const std::string& text, int width, int height, int ceiling) {
    int high = step_of(ceiling);
    if (fits_at(size_steps[high], text, width, height)) return font_at(size_steps[high]);
    int low = 0;
    while (high - low > 1) {
        const int middle = (low + high) / 2;
        if (fits_at(size_steps[middle], text, width, height))
            low = middle;
        else
            high = middle;
    }
    return font_at(size_steps[low]);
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
    const double k = scales[scale];
    const int margin = std::max(8, w / 40);
    const int width = std::max(1, w - 2 * margin);
    const int small_px = static_cast<int>(h / 14.0 * k);
    ALLEGRO_FONT* small = font_at(small_px);
    if (!small) {
        al_flip_display();
        return;
    }
    const ALLEGRO_COLOR text = colour(c.text), older = colour(c.older);
    int y = margin / 2;

    if (!title_text.empty())
        y += draw_wrapped(small, text, margin, y, width, ALLEGRO_ALIGN_CENTRE, title_text);
    if (!status_text.empty())
        y += draw_wrapped(small, text, margin, y, width, ALLEGRO_ALIGN_CENTRE, status_text);
    if (!heading_text.empty())
        y += draw_wrapped(small, text, margin, y, width, ALLEGRO_ALIGN_CENTRE, heading_text);
    y += margin / 2;

    // The line in focus takes the middle, the captions the rest below it.
    const int bottom = h - margin / 2;
    int captions_top = y;
    if (!focus_text.empty()) {
        const int line = static_cast<int>(h / 10.0 * k * 1.2);
        const int room = (bottom - y) * 3 / 5 - line;
        ALLEGRO_FONT* big = largest_fitting(focus_text, width, room, static_cast<int>(h / 6.5 * k));
        if (big) {
            y += draw_wrapped(big, text, margin, y, width, ALLEGRO_ALIGN_CENTRE, focus_text);
            if (focus_count > 0) {
                const std::string where =
                    std::to_string(focus_position) + " of " + std::to_string(focus_count);
                ALLEGRO_FONT* place = font_at(static_cast<int>(h / 10.0 * k));
                if (place)
                    y += draw_wrapped(place, text, margin, y, width, ALLEGRO_ALIGN_CENTRE, where);
            }
        }
        captions_top = y + margin / 2;
    }

    if (captions.empty()) {
        al_flip_display();
        return;
    }
    // The line being said as large as fits, up to a size that leaves room for those before it.
    const int pad = std::max(2, al_get_font_line_height(small) / 8);
    const int ceiling = static_cast<int>(h / (focus_text.empty() ? 11.0 : 17.0) * k);
    ALLEGRO_FONT* said =
        largest_fitting(captions.back(), width - 2 * pad, bottom - captions_top, ceiling);
    if (!said) {
        al_flip_display();
        return;
    }
    // Newest at the bottom in full colour; older ones above it, dimmer, as far as there is room.
    const int line = al_get_font_line_height(said);
    int used = 0;
    std::size_t first = captions.size();
    while (first > 0) {
        const int need = wrapped_lines(said, width - 2 * pad, captions[first - 1]) * line + pad;
        if (used + need > bottom - captions_top && first != captions.size()) break;
        used += need;
        --first;
    }
    al_set_clipping_rectangle(0, captions_top, w, std::max(0, bottom - captions_top));
    int at = std::max(captions_top, bottom - used);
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
            say(key == view_key::larger ? "Large print at its largest."
                                        : "Large print at its smallest.");
            return;
        }
        s.print_size = next;
        change_settings(s);
        say("Large print size " + std::to_string(s.print_size) + ".");
        break;
    }
    case view_key::on_off:
        s.large_print = !s.large_print;
        change_settings(s);
        say(s.large_print ? "Large print on." : "Large print off.");
        break;
    case view_key::colours:
        s.print_colours = (s.print_colours + 1) % print_colour_count;
        change_settings(s);
        say(std::string("Large print, ") + print_colour_names[s.print_colours] + ".");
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
    if (!display || window || font_path.empty()) return;
    window_events = al_create_event_queue();
    if (!window_events) return;
    al_register_event_source(window_events, al_get_display_event_source(display));
    window = display;
    changed = true;
}

void close() {
    if (!window) return;
    forget_fonts();
    al_destroy_event_queue(window_events);
    window_events = nullptr;
    window = nullptr;
}

void caption(const std::string& text) {
    const std::string fit = drawable(text);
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
    if (window && queue) al_register_event_source(queue, al_get_display_event_source(window));
}

void tend() {
    if (!window) return;
    ALLEGRO_EVENT event;
    while (al_get_next_event(window_events, &event)) {
        if (event.type == ALLEGRO_EVENT_DISPLAY_RESIZE) {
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
