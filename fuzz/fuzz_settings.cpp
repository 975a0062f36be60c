// Fuzz harness: any settings.json is read whole or in part, never a crash; what the game then
// writes reads back exactly as it was, without a word in the log, and is written the same again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "corelib/player/settings_file.h"

namespace {

[[noreturn]] void fault(const char* what, const std::string& written) {
    std::fprintf(stderr, "fuzz_settings: %s\n--- written:\n%s\n", what, written.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const settings_read first = parse_settings(text);
    // A problem is one line of the log.
    if (first.problem.find('\n') != std::string::npos) fault("a problem of two lines", text);

    const std::string written = settings_json(first.values);
    if (written.size() > settings_file_limit)
        fault("the written file is too large to read", written);
    const settings_read again = parse_settings(written);
    if (!again.problem.empty())
        fault(("the written file is refused: " + again.problem).c_str(), written);
    if (again.values != first.values) fault("the written file reads back otherwise", written);
    if (settings_json(again.values) != written)
        fault("the file is written otherwise again", written);
    return 0;
}
