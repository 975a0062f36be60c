// The program's resources directory, where its own text files lie, and Allegro's other places.
#pragma once

#include <string>

// The directory holding the executable, "/" separated and ending in "/"; empty if the platform
// cannot be started.
std::string resources_path();

// One of Allegro's standard paths (ALLEGRO_RESOURCES_PATH, ALLEGRO_USER_DATA_PATH ...), in the
// same form; empty if the platform cannot be started or the path is unknown.
std::string standard_path(int id);
