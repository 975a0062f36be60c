// Owning holders for the Allegro handles of the input objects.
#pragma once

#include <allegro5/allegro.h>

#include "corelib/platform/platform_system.h"

// An Allegro handle that dies with the core system. A failed start-up uninstalls the system, and
// with it every event queue, even while scripts still hold objects that use them; a holder
// whose system has gone since lets go of its pointer instead of using or freeing it again.
template <class T, void (*destroy)(T*)> class platform_handle {
  public:
    platform_handle() = default;
    ~platform_handle() { reset(nullptr); }
    platform_handle(const platform_handle&) = delete;
    platform_handle& operator=(const platform_handle&) = delete;

    void reset(T* p) {
        // At exit the system may be gone before a static holder (exit() runs Allegro's own
        // uninstall first): what it held went with it.
        if (T* old = get())
            if (al_is_system_installed()) destroy(old);
        p_ = p;
        generation_ = platform_generation();
    }
    // The handle, or null when there is none or the system it belonged to is gone.
    T* get() {
        if (p_ && generation_ != platform_generation()) p_ = nullptr;
        return p_;
    }

  private:
    T* p_ = nullptr;
    unsigned generation_ = 0;
};

using event_queue_ptr = platform_handle<ALLEGRO_EVENT_QUEUE, al_destroy_event_queue>;
