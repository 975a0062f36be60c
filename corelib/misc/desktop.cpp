// Helpers that reach outside the game: the desktop's browser and a name for a computer player.
#include "corelib/misc/desktop.h"

#include <cerrno>
#include <cstdlib>

#include <ctime>

#include <sys/wait.h>
#include <unistd.h>

namespace {

const char* const cpu_names[] = {
    "Agatha",   "Bartholomew", "Cornelius", "Delphine",   "Ebenezer", "Florence", "Gideon",
    "Hester",   "Ichabod",     "Josephine", "Lucius",     "Mortimer", "Nell",     "Octavia",
    "Percival", "Rosalind",    "Silas",     "Temperance", "Ulric",    "Violet",   "Wilhelmina",
    "Ambrose",  "Beatrix",     "Crispin",   "Dorothea",   "Edgar",    "Fenella",  "Horace",
    "Imogen",   "Jasper",      "Lavinia",   "Morticia",   "Thaddeus",
};
constexpr int cpu_name_count = sizeof(cpu_names) / sizeof(cpu_names[0]);
static_assert(cpu_name_count == 33, "the name list has 33 entries");

// The opener normally returns as soon as it has handed the address to the browser, and fails at
// once when there is none; a browser it starts directly may stay for its whole life. So the
// answer is awaited this long, and an opener still running then is taken to have succeeded.
constexpr int opener_wait_ms = 2000;

// Runs in a child of the game, which has threads: only async-signal-safe calls until exec. The
// child starts the opener as its own child, waits for it up to opener_wait_ms and ends with the
// opener's status, or 0 when the opener is still running. An opener left running then belongs to
// init, which reaps it; the game reaps only this short-lived child.
[[noreturn]] void run_opener(char* const argv[]) {
    const pid_t opener = fork();
    if (opener < 0) _exit(127);
    if (opener == 0) {
        // The opener and the browser it starts get the standard streams only, not the game's
        // window, speech and log descriptors.
        closefrom(3);
        execvp(argv[0], argv);
        _exit(127);
    }
    const timespec step = {0, 10 * 1000 * 1000};
    for (int waited = 0; waited < opener_wait_ms; waited += 10) {
        int status = 0;
        const pid_t done = waitpid(opener, &status, WNOHANG);
        if (done == opener) _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 126);
        if (done < 0 && errno != EINTR) _exit(126);
        nanosleep(&step, nullptr);
    }
    _exit(0);
}

} // namespace

bool open_url(std::string url) {
    // xdg-open takes any argument that starts with "-" for an option, and has no way to mark the
    // end of its options; no web address starts so.
    if (url.empty() || url[0] == '-') return false;
    char program[] = "xdg-open";
    char* argv[] = {program, url.data(), nullptr};
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) run_opener(argv);
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string get_cpu_name() {
    return cpu_names[std::rand() % cpu_name_count];
}
