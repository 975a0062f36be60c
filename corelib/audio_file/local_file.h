// Sound files are local regular files: the one check every opener of a sound file makes.
#pragma once

#include <string>

// Opens path for reading when it names a local regular file (symbolic links followed): not a
// URL or any name with a scheme ("udp:", "http:", "file:" ... before the first "/"), not a
// device, FIFO, socket or directory. Returns the open descriptor, or -1 for anything else, which
// the caller treats exactly like a file it cannot read. The caller closes the descriptor.
int open_local_file(const std::string& path);

// Whether open_local_file would accept path.
bool is_local_file(const std::string& path);
