// Installing Allegro's core system on demand.
#include "corelib/allegro_stuff/platform_system.h"

#include <cstdlib>

#include <allegro5/allegro.h>

bool ensure_platform_system() {
    // Passing atexit has Allegro uninstall itself at normal exit; that path does not raise
    // generation.
    return al_is_system_installed() || al_install_system(ALLEGRO_VERSION_INT, atexit);
}
