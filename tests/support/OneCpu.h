#pragma once

// The processor this test may run on where a test that loads the machine
// puts the server, the program and a busy loop, so that they contend as on a
// busy machine whatever the machine's size.  Chosen by the test process's id
// among those it may run on: test programs run side by side (ctest's jobs, a
// whole run beside a shuffled one) would otherwise all load the first one,
// each starving the others far beyond the one busy loop it means.

#include <QString>

#include <sched.h>
#include <unistd.h>

#include <vector>

namespace testsupport {

inline QString OneCpu() {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> allowed;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        for (int i = 0; i < CPU_SETSIZE; ++i)
            if (CPU_ISSET(i, &set))
                allowed.push_back(i);
    if (allowed.empty())
        return "0";
    return QString::number(allowed[static_cast<std::size_t>(getpid()) % allowed.size()]);
}

} // namespace testsupport
