// The large-print view: the game window shows what is spoken, large and in high contrast.
#pragma once

#include <string>

#include <allegro5/allegro.h>

namespace large_print {

// Before the window is created: the display flags the view needs (resizable) when a usable font
// was found, else 0 after one line in the log saying why the window stays blank.
int window_flags();
// The window the view draws on, once created; null or a window without a usable font: no view.
void open(ALLEGRO_DISPLAY* display);
// Before the window is destroyed: lets go of the fonts and the window.
void close();

// Something was said: it joins the captions, and the window is redrawn if what it shows changed.
// Called only once the text has gone to the speech service.
void caption(const std::string& text);
// The screen's title (the room, the game); the status line a game keeps; "" clears either.
void title(const std::string& text);
void status(const std::string& text);
// The line in focus, shown very large with "position of count" beneath; "" clears it.
void line(const std::string& text, unsigned position, unsigned count);

// A menu run on screen: its intro heads the view while it runs, its highlighted item is the line
// in focus. Both go when the run ends. A menu that draws itself (a script gave it a font and the
// window) has the window to itself for its run.
class menu_view {
  public:
    menu_view(const std::string& intro, bool draws_itself);
    ~menu_view();
    void show(const std::string& item, unsigned position, unsigned count);
    menu_view(const menu_view&) = delete;
    menu_view& operator=(const menu_view&) = delete;

  private:
    bool draws_itself;
};

// The view's own keys (Ctrl with plus, minus, 0 or 9), as they arrive on any keyboard queue:
// true for an event that belongs to one, which nobody else should then see.
bool take(ALLEGRO_EVENT_QUEUE* queue, const ALLEGRO_EVENT& event);
// A queue that waits for keys also wakes for the window's own events (exposure, resizing).
void wake_on_window(ALLEGRO_EVENT_QUEUE* queue);
// The view draws on the window now: nobody else should draw or flip it.
bool owns_window();
// An idle moment: the window's events are answered and a changed view is drawn.
void tend();

} // namespace large_print
