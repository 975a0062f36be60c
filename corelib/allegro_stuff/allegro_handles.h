// Owning holders for the Allegro handles of the input and timing objects.
#pragma once

#include <memory>

#include <allegro5/allegro.h>

struct event_queue_deleter {
    void operator()(ALLEGRO_EVENT_QUEUE* q) const { al_destroy_event_queue(q); }
};
using event_queue_ptr = std::unique_ptr<ALLEGRO_EVENT_QUEUE, event_queue_deleter>;

struct allegro_timer_deleter {
    void operator()(ALLEGRO_TIMER* t) const { al_destroy_timer(t); }
};
using allegro_timer_ptr = std::unique_ptr<ALLEGRO_TIMER, allegro_timer_deleter>;
