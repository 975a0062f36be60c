// Helpers that reach outside the game: the desktop's browser and a name for a computer player.
#include "corelib/misc/desktop.h"

#include <cerrno>
#include <cstdlib>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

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

} // namespace

bool open_url(std::string url) {
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    // The opener and the browser it starts get the standard streams only, not the game's window,
    // speech and log descriptors.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    char program[] = "xdg-open";
    char* argv[] = {program, url.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string get_cpu_name() {
    return cpu_names[std::rand() % cpu_name_count];
}
