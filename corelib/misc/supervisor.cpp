// The game's supervisor: the process the player started forks the game before anything else is
// set up, then only waits. A game that crashes (a signal of a fault) or ends held by a minigame
// (the script watch's status) is started again, straight into the menus, with one sentence that
// names the minigame it was running. Signals that end the program are passed on to the game, and
// the game's own end is the supervisor's.
#include "corelib/misc/supervisor.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "corelib/misc/script_watch.h"

namespace supervisor {

namespace {

// A game that crashes as it starts is not started for ever: after this many ends in a row, each
// this soon after its start, the program ends with the game's status. A crash while playing
// comes later than this: the player has walked the menus to the game.
constexpr int restart_limit = 3;
constexpr double early_end_seconds = 5;

int note_fd = -1;
volatile sig_atomic_t child_pid = 0;
volatile sig_atomic_t passed_on = 0;

void pass_on(int sig) {
    passed_on = sig;
    if (child_pid > 0) kill(child_pid, sig);
}

void write_note(const std::string& line) {
    if (note_fd < 0) return;
    const std::string text = line + "\n";
    // One write of a short line to a pipe is atomic; a full or closed pipe loses the note only.
    ssize_t ignored = write(note_fd, text.data(), text.size());
    (void)ignored;
}

bool is_fault(int sig) {
    switch (sig) {
    case SIGSEGV:
    case SIGABRT:
    case SIGBUS:
    case SIGFPE:
    case SIGILL:
    case SIGSYS:
    case SIGTRAP:
        return true;
    default:
        return false;
    }
}

double seconds_now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// What the game said last: the minigame it runs, and whether it ended held (and by a leave).
struct notes {
    std::string playing;
    bool held = false;
    bool left = false;
};

void read_notes(int fd, notes& n) {
    std::string buffer;
    char chunk[512];
    for (;;) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        buffer.append(chunk, static_cast<size_t>(got));
        size_t end;
        while ((end = buffer.find('\n')) != std::string::npos) {
            const std::string line = buffer.substr(0, end);
            buffer.erase(0, end + 1);
            if (line.rfind("playing ", 0) == 0) n.playing = line.substr(8);
            if (line == "held left") n.held = n.left = true;
            if (line == "held") n.held = true;
        }
    }
}

// What the restarted game tells the player, as "KIND [GAME]": the shell words it, in the player's
// language (KIND is shell, left, held or crashed).
std::string sentence(const notes& n) {
    if (n.playing.empty()) return "shell";
    if (n.left) return "left " + n.playing;
    if (n.held) return "held " + n.playing;
    return "crashed " + n.playing;
}

void held_to_supervisor(const std::string& why, bool left) {
    script_watch::log_held(why);
    note_held(why, left);
}

} // namespace

int run(int, char**) {
    struct sigaction action {};
    action.sa_handler = pass_on;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        sigaction(sig, &action, nullptr);
    const pid_t supervisor_pid = getpid();
    int early_ends = 0;
    unsetenv(restarted_variable);
    for (;;) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) break;
        const pid_t pid = fork();
        if (pid < 0) {
            close(fds[0]);
            close(fds[1]);
            break;
        }
        if (pid == 0) {
            close(fds[0]);
            note_fd = fds[1];
            for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
                signal(sig, SIG_DFL);
            // The game goes with its supervisor, and leads a group of its own, so that a game
            // held for good takes the commands it started with it (script_watch.h).
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != supervisor_pid) _exit(1);
            setpgid(0, 0);
            script_watch::on_held(&held_to_supervisor);
            return -1;
        }
        child_pid = pid;
        const double started = seconds_now();
        close(fds[1]);
        notes n;
        read_notes(fds[0], n);
        close(fds[0]);
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        child_pid = 0;
        // What the game started and left behind goes with it.
        kill(-pid, SIGTERM);
        const bool faulted = WIFSIGNALED(status) && is_fault(WTERMSIG(status));
        const bool held =
            WIFEXITED(status) && WEXITSTATUS(status) == script_watch::held_exit_status;
        if (passed_on || !(faulted || held)) {
            if (WIFEXITED(status)) return WEXITSTATUS(status);
            const int sig = WTERMSIG(status);
            signal(sig, SIG_DFL);
            raise(sig);
            return 128 + sig;
        }
        early_ends = seconds_now() - started < early_end_seconds ? early_ends + 1 : 0;
        if (early_ends >= restart_limit) {
            std::fprintf(stderr,
                         "gloam-manor: the game failed %d times as it started; not "
                         "starting it again\n",
                         restart_limit);
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        setenv(restarted_variable, sentence(n).c_str(), 1);
    }
    // No pipe or no fork: the game runs unsupervised.
    return -1;
}

void note_playing(const std::string& game_name) {
    write_note("playing " + game_name);
}

void note_held(const std::string&, bool left) {
    write_note(left ? "held left" : "held");
}

} // namespace supervisor
