// Mouse state for scripts, drained from the object's own event queue at every query.
#include "corelib/allegro_stuff/mouse.h"

#include "corelib/platform/platform_system.h"

namespace {

// Seconds drain rests after each event it takes; a query that finds the queue empty returns
// without resting.
constexpr double event_rest = 0.005;

} // namespace

mouse::mouse()
    : x(0), y(0), z(0), w(0), dx(0), dy(0), dz(0), dw(0), display(nullptr), mousex(0), mousey(0) {
    // Without the core system or a pointing device there is no driver; the object then reports
    // no buttons and never an event.
    if (!ensure_platform_system()) return;
    if (!al_is_mouse_installed() && !al_install_mouse()) return;
    // Buttons count from 1 and slots from 0, so three buttons use slots 0 to 2. After an early
    // return above, both vectors stay empty.
    const unsigned int count = al_get_mouse_num_buttons();
    buttons_pressed.assign(count, false);
    buttons_down.assign(count, false);
    queue.reset(al_create_event_queue());
    if (ALLEGRO_EVENT_QUEUE* q = queue.get())
        al_register_event_source(q, al_get_mouse_event_source());
}

bool mouse::poll(ALLEGRO_EVENT& ev) {
    ALLEGRO_EVENT_QUEUE* q = queue.get();
    if (!q || !al_get_next_event(q, &ev)) return false;
    const ALLEGRO_MOUSE_EVENT& m = ev.mouse;
    switch (ev.type) {
    case ALLEGRO_EVENT_MOUSE_AXES:
        // Positions are overwritten but movement adds up: events with dx 3 and then -1 leave dx at
        // 2 until it is read.
        x = m.x, y = m.y, z = m.z, w = m.w;
        dx += m.dx, dy += m.dy, dz += m.dz, dw += m.dw;
        break;
    case ALLEGRO_EVENT_MOUSE_BUTTON_DOWN:
    case ALLEGRO_EVENT_MOUSE_BUTTON_UP:
        // The lower bound keeps button 0 from wrapping round in the subtraction below.
        if (m.button >= 1 && m.button <= buttons_down.size()) {
            const bool down = ev.type == ALLEGRO_EVENT_MOUSE_BUTTON_DOWN;
            // The two flags part only when button_pressed clears its own; buttons_down stays set
            // until the release.
            buttons_pressed[m.button - 1] = down;
            buttons_down[m.button - 1] = down;
        }
        break;
    case ALLEGRO_EVENT_MOUSE_LEAVE_DISPLAY:
        // The warp comes back as a warped event: a new position but no movement.
        if (display) al_set_mouse_xy(display, mousex, mousey);
        break;
    case ALLEGRO_EVENT_MOUSE_WARPED:
        x = m.x, y = m.y, z = m.z, w = m.w;
        break;
    default:
        break;
    }
    return true;
}

// Events taken here are applied and then dropped, so a later poll by the caller does not return
// them.
void mouse::drain() {
    ALLEGRO_EVENT ev;
    while (poll(ev))
        al_rest(event_rest);
}

// Asks the driver for its count now, while the vectors keep their size from construction; the
// button queries therefore check both.
bool mouse::is_button(unsigned int button) {
    return al_is_mouse_installed() && button >= 1 && button <= al_get_mouse_num_buttons();
}

// Reads and zeroes the caller's sum through the reference, so a second read with no movement
// between gives 0.
int mouse::take(int& value) {
    const int v = value;
    value = 0;
    return v;
}

bool mouse::button_down(unsigned int button) {
    if (!is_button(button)) return false;
    drain();
    return button <= buttons_down.size() && buttons_down[button - 1];
}

bool mouse::button_pressed(unsigned int button) {
    if (!is_button(button)) return false;
    drain();
    if (button > buttons_pressed.size()) return false;
    const bool pressed = buttons_pressed[button - 1];
    buttons_pressed[button - 1] = false;
    return pressed;
}

int mouse::get_x() {
    drain();
    return x;
}
int mouse::get_y() {
    drain();
    return y;
}
int mouse::get_z() {
    drain();
    return z;
}
int mouse::get_w() {
    drain();
    return w;
}

int mouse::get_dx() {
    drain();
    return take(dx);
}
int mouse::get_dy() {
    drain();
    return take(dy);
}
int mouse::get_dz() {
    drain();
    return take(dz);
}
int mouse::get_dw() {
    drain();
    return take(dw);
}

// One drain serves both values, so they belong together; separate get_x and get_y calls could have
// a move between them.
void mouse::get_xy(int& x_out, int& y_out) {
    drain();
    x_out = x, y_out = y;
}
void mouse::get_zw(int& z_out, int& w_out) {
    drain();
    z_out = z, w_out = w;
}
void mouse::get_axes(int& x_out, int& y_out, int& z_out, int& w_out) {
    drain();
    x_out = x, y_out = y, z_out = z, w_out = w;
}

// Only these two sums restart; dz and dw keep theirs.
void mouse::get_dx_dy(int& dx_out, int& dy_out) {
    drain();
    dx_out = take(dx), dy_out = take(dy);
}
void mouse::get_dz_dw(int& dz_out, int& dw_out) {
    drain();
    dz_out = take(dz), dw_out = take(dw);
}
void mouse::get_changes(int& dx_out, int& dy_out, int& dz_out, int& dw_out) {
    drain();
    dx_out = take(dx), dy_out = take(dy), dz_out = take(dz), dw_out = take(dw);
}

// Moves nothing itself: poll warps the pointer when it takes a leave event. The display is
// borrowed and must stay valid while caught.
void mouse::catch_mouse(ALLEGRO_DISPLAY* d, int mx, int my) {
    display = d;
    mousex = mx, mousey = my;
}

// The null display is what stops the warping in poll.
void mouse::uncatch_mouse() {
    display = nullptr;
    mousex = mousey = 0;
}
