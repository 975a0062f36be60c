// Sound files are local regular files: a name with a scheme, a device, a FIFO or a socket could
// block a decoder's open or read for ever, or feed it without end.
#include "corelib/audio_file/local_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A scheme is anything before a ':' that comes ahead of the first '/': "udp://host",
// "file:/x", "subfile,,start,0,end,0,,:x". A local name with such a first part is refused too.
bool has_scheme(const std::string& path) {
    const size_t colon = path.find(':');
    return colon != std::string::npos && colon < path.find('/');
}

bool regular(const struct stat& st) {
    return S_ISREG(st.st_mode);
}

} // namespace

int open_local_file(const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos || has_scheme(path)) return -1;
    // Looked at before opening: opening a device or a FIFO can block or have effects of its own.
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !regular(st)) return -1;
    // Non-blocking, in case the name was replaced by a FIFO meanwhile; checked again once open.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    if (fstat(fd, &st) != 0 || !regular(st)) {
        close(fd);
        return -1;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags != -1) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

bool is_local_file(const std::string& path) {
    const int fd = open_local_file(path);
    if (fd < 0) return false;
    close(fd);
    return true;
}
