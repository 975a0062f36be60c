// Listing the entries of one directory by name.
#pragma once

#include <string>
#include <vector>

// dir_or_file: 0 every entry, 1 regular files, 2 directories, anything else nothing.
std::vector<std::string> get_dir_children(std::string dir, int dir_or_file);

// The last component of a path as the platform writes it: after the last "/" or "\".
std::string path_leaf(const std::string& path);
