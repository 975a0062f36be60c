// A scope in which writing to a speech service that has gone away fails instead of ending the game.
#pragma once

#include <csignal>
#include <ctime>

#include <pthread.h>

// While alive, a write to a service that has gone away fails with an error instead of raising
// SIGPIPE, which would end the game. The signal is blocked for this thread only and a SIGPIPE it
// caused is taken off the pending set before the old mask returns.
class sigpipe_guard {
  public:
    sigpipe_guard() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        was_pending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
    }
    ~sigpipe_guard() {
        sigset_t pending;
        sigpending(&pending);
        if (!was_pending_ && sigismember(&pending, SIGPIPE) == 1) {
            const timespec none = {0, 0};
            sigtimedwait(&pipe_, nullptr, &none);
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    sigpipe_guard(const sigpipe_guard&) = delete;
    sigpipe_guard& operator=(const sigpipe_guard&) = delete;

  private:
    sigset_t pipe_, old_;
    bool was_pending_;
};
