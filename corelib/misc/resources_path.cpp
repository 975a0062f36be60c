// The program's resources directory, where its own text files lie, and Allegro's other places.
#include "corelib/misc/resources_path.h"

#include <allegro5/allegro.h>

#include "corelib/platform/platform_system.h"

std::string standard_path(int id) {
    if (!ensure_platform_system()) return std::string();
    ALLEGRO_PATH* path = al_get_standard_path(id);
    if (!path) return std::string();
    std::string text = al_path_cstr(path, '/');
    al_destroy_path(path);
    if (text.empty() || text.back() != '/') text += '/';
    return text;
}

std::string resources_path() {
    return standard_path(ALLEGRO_RESOURCES_PATH);
}
