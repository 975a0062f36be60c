// The error log: opened once per run, appended verbatim, flushed after every write, and bounded.
#include "corelib/misc/error_log.h"

#include <cstdio>

#include <unistd.h>

#include "corelib/platform/player_file.h"

FILE* fi = nullptr;

namespace {

// Said once, in place of the first message that would pass the limit; counted within it.
const std::string full_notice = "The log is full (1 MB): later messages are not written.\n";
size_t written = 0;
bool full = false;
bool refusal_told = false;

void write(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), fi);
    written += text.size();
    // A crash or a kill must not take the last lines with it.
    std::fflush(fi);
}

} // namespace

bool log_open(const std::string& file, bool keep) {
    if (fi) return false;
    std::string why;
    const int fd = open_player_log(file, why, keep);
    if (fd >= 0) {
        fi = fdopen(fd, keep ? "a" : "w");
        if (!fi) close(fd);
    } else if (!why.empty() && !refusal_told) {
        // There is no log to say it in; said once, though the window's start asks again. (A
        // log that cannot be made, in a read-only folder, is dropped without a word.)
        refusal_told = true;
        std::fprintf(stderr, "%s is %s; nothing is logged.\n", file.c_str(), why.c_str());
    }
    written = 0;
    full = false;
    if (fi && keep) {
        const long at = std::ftell(fi);
        if (at > 0) written = static_cast<size_t>(at);
    }
    return fi != nullptr;
}

void log(const std::string& message) {
    if (!fi || full) return;
    if (written + message.size() + full_notice.size() > log_limit_bytes) {
        full = true;
        write(full_notice);
        return;
    }
    write(message);
}

void log_close() {
    if (!fi) return;
    std::fclose(fi);
    fi = nullptr;
}
