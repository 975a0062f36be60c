// The large-print view's font file: the player's own, Debian's DejaVu Sans Bold, or fontconfig's.
#include "corelib/player/print_font.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "corelib/platform/player_file.h"

extern char** environ;

namespace {

// DejaVu Sans Bold from Debian's fonts-dejavu-core, where that package puts it.
const char* const known_font = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// A font file is a few megabytes; the largest families that ship as one (CJK collections) stay
// well under this.
constexpr std::size_t font_file_limit = 64u << 20;

// Whether path names a font file that can be opened without waiting: why not, else "".
std::string unreadable(const std::string& path) {
    std::string why;
    const int fd = path.empty() ? -1 : open_player_file(path, font_file_limit, why);
    if (fd < 0) return why.empty() ? "missing" : why;
    ::close(fd);
    return std::string();
}

bool readable(const std::string& path) {
    return unreadable(path).empty();
}

// fontconfig's answer for a pattern, through its command-line tool; "" when there is none.
std::string ask_fontconfig(const char* pattern) {
    int out[2];
    if (pipe(out) != 0) return std::string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>("fc-match"), const_cast<char*>("-f"),
                    const_cast<char*>("%{file}"), const_cast<char*>(pattern), nullptr};
    pid_t pid;
    const bool started = posix_spawnp(&pid, "fc-match", &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string answer;
    if (started) {
        char buffer[512];
        ssize_t n;
        while ((n = read(out[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
            if (n > 0) answer.append(buffer, static_cast<std::size_t>(n));
        int status;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    ::close(out[0]);
    return answer;
}

} // namespace

print_font_found find_print_font() {
    if (const char* own = std::getenv("GLOAM_MANOR_FONT"); own && *own) {
        const std::string problem = unreadable(own);
        if (problem.empty()) return {own, ""};
        if (problem == "missing") return {"", std::string("the font ") + own + " cannot be read"};
        return {"", std::string("the font ") + own + " is " + problem};
    }
    if (readable(known_font)) return {known_font, ""};
    for (const char* pattern : {"DejaVu Sans:bold", "sans-serif:bold"}) {
        std::string candidate = ask_fontconfig(pattern);
        if (readable(candidate)) return {candidate, ""};
    }
    return {"", "no font was found (install fonts-dejavu-core for DejaVu Sans Bold)"};
}
