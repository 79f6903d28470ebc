#pragma once

// The first processor this test may run on: a test that loads the machine
// puts the server, the program and a busy loop there, so that they contend
// as on a busy machine whatever the machine's size.

#include <QString>

#include <sched.h>

namespace testsupport {

inline QString OneCpu() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        for (int i = 0; i < CPU_SETSIZE; ++i)
            if (CPU_ISSET(i, &set))
                return QString::number(i);
    return "0";
}

} // namespace testsupport
