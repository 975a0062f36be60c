// The error log: opened once per run, appended verbatim, flushed after every write, and bounded.
#include "corelib/misc/error_log.h"

FILE* fi = nullptr;

namespace {

// Said once, in place of the first message that would pass the limit; counted within it.
const std::string full_notice = "The log is full (1 MB): later messages are not written.\n";
size_t written = 0;
bool full = false;

void write(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), fi);
    written += text.size();
    // A crash or a kill must not take the last lines with it.
    std::fflush(fi);
}

} // namespace

bool log_open(const std::string& file, bool keep) {
    if (fi) return false;
    fi = std::fopen(file.c_str(), keep ? "a" : "w");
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
