// The audio menu: items announced by speech and their own sounds, moved through with the keys.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <allegro5/allegro.h>
#include <allegro5/allegro_font.h>

class sound;
class screen_reader;
class dynamic_menu;

// Called when an item that has one is chosen; 1 lets the run return the position.
typedef int (*menu_item_callback)(dynamic_menu* menu, int position, void* arg);
// The whole-menu callback a caller may store; nothing calls it.
typedef int (*menu_callback)(dynamic_menu* menu, std::string data);

class dynamic_menu {
  public:
    explicit dynamic_menu(unsigned int numberofitems);
    ~dynamic_menu();
    dynamic_menu(const dynamic_menu&) = delete;
    dynamic_menu& operator=(const dynamic_menu&) = delete;

    int add_item_sound(std::string filename, unsigned int pos, menu_item_callback funcptr,
                       void* arg);
    int add_item_text(std::string text, unsigned int pos, menu_item_callback funcptr, void* arg);
    unsigned int get_item_count() const;
    unsigned int get_position() const;
    void reset(bool completely, int numberofitems);
    void set_callback(menu_callback functocall, std::string data);
    bool set_font(std::string f, int size);
    void set_display(ALLEGRO_DISPLAY* d);
    int run(std::string filename, std::string text);
    int run_extended(std::string filename, std::string text, unsigned int pos, bool speak);

    bool wrap;
    bool allow_escape;
    sound* select;
    sound* move;
    // For the engine's own menus: offered every key the menu does not use, with the highlighted
    // position (the settings menu's Left and Right).
    std::function<void(int keycode, unsigned int position)> other_keys;

  private:
    struct font_deleter {
        void operator()(ALLEGRO_FONT* f) const { al_destroy_font(f); }
    };

    bool drawing() const { return display && font; }
    // Draws the item texts from the list top down, one line each; the highlighted one stands out
    // once the player has moved.
    void draw_list(int list_top, bool highlight);
    void flip();
    // The callback slots cover every position, also after a reset that grew the menu.
    void fit_callbacks();
    void set_item(std::vector<std::string>& array, std::string value, unsigned int pos,
                  menu_item_callback funcptr, void* arg);
    int run_empty(const std::string& filename, const std::string& text);

    unsigned int number_of_items;
    std::vector<std::string> textarray;
    std::vector<std::string> soundarray;
    unsigned int position;
    menu_callback function;
    std::unique_ptr<sound> s;
    std::unique_ptr<ALLEGRO_FONT, font_deleter> font;
    ALLEGRO_DISPLAY* display;
    int font_size;
    std::unique_ptr<screen_reader> sr;
    std::vector<menu_item_callback> functions;
    std::vector<void*> functionargs;
};
