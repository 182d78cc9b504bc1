#pragma once
#include <QString>

class TDatamodule1;

// optimise_<size>: the optimisation's whole repair on the synthetic cellar, damaged the same
// way before each run (broken purchase links, a bottle listed twice, stray bottles in rack
// maps), against the raw fetch of the four tables it reads. Fails (false) when the rows it
// wrote are not exactly the rows that changed.
bool benchOptimise(TDatamodule1& module, const QString& path, int wines);
