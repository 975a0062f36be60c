// The error log: opened once per run, appended verbatim, flushed after every write.
#include "corelib/misc/error_log.h"

FILE* fi = nullptr;

bool log_open(const std::string& file) {
    if (fi) return false;
    fi = std::fopen(file.c_str(), "w");
    return fi != nullptr;
}

void log(const std::string& message) {
    if (!fi) return;
    std::fwrite(message.data(), 1, message.size(), fi);
    // A crash or a kill must not take the last lines with it.
    std::fflush(fi);
}

void log_close() {
    if (!fi) return;
    std::fclose(fi);
    fi = nullptr;
}
