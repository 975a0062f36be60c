// The program's resources directory, where its own text files lie.
#include "corelib/misc/resources_path.h"

#include <cstdlib>

#include <allegro5/allegro.h>

std::string resources_path() {
    if (!al_is_system_installed() && !al_install_system(ALLEGRO_VERSION_INT, atexit)) return "";
    ALLEGRO_PATH* path = al_get_standard_path(ALLEGRO_RESOURCES_PATH);
    if (!path) return "";
    std::string text = al_path_cstr(path, '/');
    al_destroy_path(path);
    if (text.empty() || text.back() != '/') text += '/';
    return text;
}
