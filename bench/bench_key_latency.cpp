// Key latency: from a key event reaching the game window to keyboard::key_pressed reporting it,
// for a script polling in a tight loop and in loops paced like the scripts' (tqx.rest 5 or 10 ms).
// Keys are sent with xdotool; run under tests/rig/with-services.sh (see bench/input_latency.sh).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <allegro5/allegro.h>
#include <allegro5/allegro_x.h>
#include <spawn.h>
#include <sys/wait.h>

#include "corelib/allegro_stuff/keyboard.h"
#include "corelib/misc/game_window.h"

// posix_spawnp takes the child's environment as an argument. Handing on this process's own lets
// xdotool find the X server through DISPLAY.
extern char** environ;

namespace {

// Starts a program found on PATH and returns at once with its pid, or -1 if it could not be
// started. The argv pointers borrow the strings in args, which outlive the call. Whoever gets the
// pid has to waitpid it, or the ended child stays a zombie.
pid_t spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

// Blocks until the program has exited, so the focus, pointer and key-up commands have finished
// before the next step begins. The exit status is not looked at.
void run(const std::vector<std::string>& args) {
    const pid_t pid = spawn(args);
    if (pid > 0) waitpid(pid, nullptr, 0);
}

struct figures {
    std::vector<double> ms;
    // Sorts in place, then reads the percentiles by index: with 30 presses the median is ms[15]
    // and p90 is ms[27]. An empty set prints nothing, since back() needs at least one element.
    void print(const char* what) {
        std::sort(ms.begin(), ms.end());
        if (ms.empty()) return;
        std::printf("%-58s median %6.2f ms  p90 %6.2f ms  max %6.2f ms  (%zu presses)\n", what,
                    ms[ms.size() / 2], ms[ms.size() * 9 / 10], ms.back(), ms.size());
    }
};

} // namespace

int main(int argc, char** argv) {
    const int presses = argc > 1 ? std::atoi(argv[1]) : 30;
    ALLEGRO_DISPLAY* display = game_window("key latency", true, nullptr);
    if (!display) {
        std::fprintf(stderr, "no window: run under tests/rig/with-services.sh\n");
        return 1;
    }
    const std::string window = std::to_string(al_get_x_window_id(display));
    run({"xdotool", "windowfocus", "--sync", window});
    run({"xdotool", "mousemove", "--window", window, "320", "240"});
    al_rest(0.3);

    keyboard kb;
    // A queue of our own on the same source gives each key event's arrival time.
    ALLEGRO_EVENT_QUEUE* arrivals = al_create_event_queue();
    al_register_event_source(arrivals, al_get_keyboard_event_source());

    const double pacings[] = {0.0, 0.005, 0.010};
    for (double pacing : pacings) {
        figures from_arrival, from_sending;
        for (int i = 0; i < presses; ++i) {
            // Drops what the previous press left behind, such as its key-up, so the drain below
            // finds only this round's events.
            al_flush_event_queue(arrivals);
            const double sent = al_get_time();
            // Started without waiting, so that polling is already under way when the key arrives.
            // Waiting for xdotool here would count its remaining run time as key latency.
            const pid_t sender = spawn({"xdotool", "keydown", "--window", window, "a"});
            double reported = 0;
            // A press not reported within 5 s leaves reported at 0, and the round then adds no
            // figure.
            while (al_get_time() - sent < 5) {
                if (kb.key_pressed(ALLEGRO_KEY_A)) {
                    reported = al_get_time();
                    break;
                }
                if (pacing > 0) al_rest(pacing);
            }
            if (sender > 0) waitpid(sender, nullptr, 0);
            ALLEGRO_EVENT ev;
            double arrived = 0;
            // Reading the queue this late costs no accuracy, because the timestamp was set when
            // the event was generated. It is on the al_get_time clock, so the times can be
            // subtracted: sent at 10.000, arrived at 10.040 and reported at 10.045 gives 5 ms from
            // arrival and 45 ms from sending.
            while (al_get_next_event(arrivals, &ev)) {
                if (ev.type == ALLEGRO_EVENT_KEY_DOWN && ev.keyboard.keycode == ALLEGRO_KEY_A) {
                    arrived = ev.any.timestamp;
                }
            }
            if (reported > 0 && arrived > 0) {
                from_arrival.ms.push_back((reported - arrived) * 1000);
                from_sending.ms.push_back((reported - sent) * 1000);
            }
            run({"xdotool", "keyup", "--window", window, "a"});
            // The next round must not start until kb itself has seen the release, or the key would
            // still count as held when it is pressed again.
            while (kb.key_down(ALLEGRO_KEY_A))
                al_rest(0.001);
            // Desynchronise the next press from the polling loop's phase.
            al_rest(0.02 + 0.001 * (i % 7));
        }
        char what[128];
        if (pacing > 0)
            std::snprintf(what, sizeof what, "loop paced with rest(%.3f): arrival -> key_pressed",
                          pacing);
        else
            std::snprintf(what, sizeof what, "tight loop: arrival -> key_pressed");
        from_arrival.print(what);
        std::snprintf(what, sizeof what, "  same, from starting xdotool (includes its start-up)");
        from_sending.print(what);
    }
    al_destroy_event_queue(arrivals);
    return 0;
}
