// Mouse state for scripts: buttons, pointer and wheel positions, movement, catching the pointer.
#pragma once

#include <vector>

#include <allegro5/allegro.h>

#include "corelib/platform/allegro_handles.h"

class mouse {
  public:
    mouse();
    mouse(const mouse&) = delete;
    mouse& operator=(const mouse&) = delete;

    // Takes and applies one waiting event; false when none was waiting.
    bool poll(ALLEGRO_EVENT& ev);
    bool button_down(unsigned int button);
    // True once per press: reading it cancels the press.
    bool button_pressed(unsigned int button);

    int get_x();
    int get_y();
    int get_z();
    int get_w();
    // Movement summed since the value was last read; reading it starts the sum again.
    int get_dx();
    int get_dy();
    int get_dz();
    int get_dw();
    void get_xy(int& x, int& y);
    void get_zw(int& z, int& w);
    void get_axes(int& x, int& y, int& z, int& w);
    void get_dx_dy(int& dx, int& dy);
    void get_dz_dw(int& dz, int& dw);
    void get_changes(int& dx, int& dy, int& dz, int& dw);

    // While caught, a pointer leaving display is put back at (mx, my) at the next query.
    void catch_mouse(ALLEGRO_DISPLAY* display, int mx, int my);
    void uncatch_mouse();

  private:
    void drain();
    // Whether button names one of the driver's buttons; 0 and numbers above the count do not.
    static bool is_button(unsigned int button);
    static int take(int& value);

    std::vector<bool> buttons_pressed;
    std::vector<bool> buttons_down;
    int x, y, z, w;
    int dx, dy, dz, dw;
    ALLEGRO_DISPLAY* display;
    int mousex, mousey;
    // Null when no mouse driver could be installed: no buttons and no events then.
    event_queue_ptr queue;
};
