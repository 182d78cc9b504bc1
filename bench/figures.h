#pragma once
#include <functional>

// What every section of the benchmark measures with and prints through.

// The best of `runs` timings of `work`, in milliseconds.
double bestOf(int runs, const std::function<void()>& work);

// One line of figures: "bench <name> ms=<ms> ratio=<ratio> ref=<reference>", flushed at once so
// that a section that fails later still leaves what it measured.
void report(const char* name, double ms, double ratio, const char* reference);
