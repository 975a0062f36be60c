// Speech latency: from screen_reader::speak_any_interrupt (and speak_any) to the text reaching
// speech-dispatcher's output module, which appends it to the rig's record ($RIG_SPOKEN). Run under
// tests/rig/with-services.sh (see bench/input_latency.sh).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include "corelib/screen-reader/screen_reader.h"

namespace {

using clock_type = std::chrono::steady_clock;

// A record that does not exist yet gives -1, which the caller treats as too short to hold the
// text.
off_t file_size(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 ? st.st_size : -1;
}

// Waits (5 s at most) until the record ends with the line `text`.
bool wait_for_line(const char* path, const std::string& text) {
    const auto deadline = clock_type::now() + std::chrono::seconds(5);
    const std::string want = text + "\n";
    while (clock_type::now() < deadline) {
        const off_t size = file_size(path);
        // Compared as signed values: -1 turned into an unsigned size would pass as huge. The test
        // also keeps the seek below from going before the start of the file.
        if (size >= static_cast<off_t>(want.size())) {
            std::ifstream in(path, std::ios::binary);
            // Only the tail is read, so a growing record does not slow the check: "latency 1 0"
            // and its newline are 12 bytes, so a 100-byte file is read from offset 88. The match
            // has to be at the very end, which is why main sends one text and waits for it before
            // the next.
            in.seekg(size - static_cast<off_t>(want.size()));
            std::string tail(want.size(), '\0');
            if (in.read(&tail[0], static_cast<std::streamsize>(tail.size())) && tail == want)
                return true;
        }
        // The polling step is part of each measured time, so it is kept far below the milliseconds
        // being reported.
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return false;
}

// Takes its own copy of the times because it sorts them. With 50 texts the median is ms[25] and
// p90 is ms[45].
void print(const char* what, std::vector<double> ms) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    std::printf("%-44s median %6.2f ms  p90 %6.2f ms  max %6.2f ms  (%zu texts)\n", what,
                ms[ms.size() / 2], ms[ms.size() * 9 / 10], ms.back(), ms.size());
}

} // namespace

int main(int argc, char** argv) {
    const int texts = argc > 1 ? std::atoi(argv[1]) : 50;
    const char* record = std::getenv("RIG_SPOKEN");
    if (!record) {
        std::fprintf(stderr, "RIG_SPOKEN is not set: run under tests/rig/with-services.sh\n");
        return 1;
    }
    screen_reader sr;
    // The clock starts after the constructor, so the figure covers the availability check alone.
    const auto opening = clock_type::now();
    if (!sr.sd_is_available()) {
        std::fprintf(stderr, "no speech-dispatcher\n");
        return 1;
    }
    std::printf("%-44s %6.2f ms\n", "opening the connection",
                std::chrono::duration<double, std::milli>(clock_type::now() - opening).count());

    // The interrupting call is measured first (1), then the plain one (0); the same number goes
    // into the text.
    for (int interrupt = 1; interrupt >= 0; --interrupt) {
        std::vector<double> ms;
        for (int i = 0; i < texts; ++i) {
            // Each text is different within a run, as in "latency 1 0" and "latency 0 0", so a
            // line left by an earlier round cannot be taken for this one.
            const std::string text =
                "latency " + std::to_string(interrupt) + " " + std::to_string(i);
            const auto start = clock_type::now();
            const bool ok = interrupt ? sr.speak_any_interrupt(text) : sr.speak_any(text);
            // A refused or timed-out text adds no figure, and the count printed at the end shows
            // how many arrived.
            if (ok && wait_for_line(record, text))
                ms.push_back(
                    std::chrono::duration<double, std::milli>(clock_type::now() - start).count());
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        print(interrupt ? "speak_any_interrupt -> text at the module"
                        : "speak_any (idle queue) -> text at the module",
              ms);
    }
    return 0;
}
