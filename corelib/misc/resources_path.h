// The program's resources directory, where its own text files lie.
#pragma once

#include <string>

// The directory holding the executable, "/" separated and ending in "/"; empty if the platform
// cannot be started.
std::string resources_path();
