/*
 * Shared timing and output for the benchmark sections: the fastest of several QElapsedTimer runs,
 * and one flushed line per figure.
 */
#include "figures.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

// A run count of zero or less returns 1e300.
double bestOf(int runs, const std::function<void()>& work) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

void report(const char* name, double ms, double ratio, const char* reference) {
    std::printf("bench %s ms=%.2f ratio=%.3f ref=%s\n", name, ms, ratio, reference);
    std::fflush(stdout);
}
