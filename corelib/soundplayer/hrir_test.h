// The HRTF test menu: the player auditions the subjects' HRTF data sets with a sound circling
// them and picks the one that sounds right.
#pragma once

#include <string>

// Runs the menu with file_name as the circling demo sound. Returns the id of the subject the
// player chose with Enter during its demo, or "" when none was chosen. Applying the choice (with
// a 3D pool's set_hrtf, say) is left to the caller.
std::string hrir_test(std::string file_name);
// A subject's id in the menu's words ("Male, Long curly hair, 1 of 51"); an unknown id as it is.
std::string hrir_description(const std::string& id);
