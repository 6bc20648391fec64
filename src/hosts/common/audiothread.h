// SPDX-License-Identifier: MIT
#pragma once
#include <pthread.h>
#include <sched.h>

namespace pw {

// Puts the calling audio device's thread at a real-time priority where the system allows it,
// as the sound server's own threads are: on a busy machine a late wake-up of this thread is the
// one gap the device can still make. Where it is not allowed nothing changes.
inline void raiseaudiopriority() {
    sched_param p{};
    p.sched_priority = 5;
    pthread_setschedparam(pthread_self(), SCHED_RR, &p);
}

} // namespace pw
