// The player's own files (the saved house, the settings, a font they name, the log): read only
// when they are what they claim to be, and written so that no failure or link costs a good copy.
#pragma once

#include <cstddef>
#include <string>

enum class file_status { ok, missing, refused };

// Opens path for reading without waiting on it (a FIFO, a device or a slow file system cannot
// hold the game): a regular file of at most limit bytes, through symbolic links, since a player
// may keep their files elsewhere on purpose. Returns the open descriptor (blocking again, for the
// caller to close), or -1: then why says what is wrong in words that follow "the file is"
// ("too large", "a FIFO, not a regular file", "unreadable (Permission denied)"), and is empty
// when nothing is there at all.
int open_player_file(const std::string& path, std::size_t limit, std::string& why);

// The whole text of such a file; why as above when it is not ok.
file_status read_player_file(const std::string& path, std::size_t limit, std::string& text,
                             std::string& why);

// Writes text as the whole of path: into a new file beside it, created exclusively and never
// through a link, renamed over it once complete, so a full disk or a failed write leaves the last
// good copy. A symbolic link at path to a regular file is followed: the file it names gets the
// text and the link stays, as the player made it. A link to nothing is left alone (a folder it
// points into may be coming back) and the write fails; a link to anything else, a FIFO or a
// device standing at path, is replaced by the file. False with why ("a link to nothing") on
// failure.
bool write_player_file(const std::string& path, const std::string& text, std::string& why);

// Makes folder (ending in "/" or not) and the missing folders above it, but only up from one
// that exists inside the player's home folder (HOME, or their account's home) or from the parent
// of XDG_DATA_HOME when that is absolute and exists: a home folder that is not there is never
// made, nor anything at the top of the file system. True when folder exists afterwards.
bool make_data_folder(const std::string& folder);

// Opens path for the log: created or emptied, a regular file only (a FIFO there would hold the
// start until something read it). Returns the descriptor, or -1: why then names what stands
// there instead of a file, and is empty when the file cannot be made or written.
int open_player_log(const std::string& path, std::string& why, bool keep = false);
