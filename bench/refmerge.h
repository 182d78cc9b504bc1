#pragma once
#include <QString>

class TDatamodule1;

// refmerge_<n>: a downloaded reference database of n appellations merged into a cellar that has
// the same appellations with advice missing, against a raw read of the reference rows plus a
// raw update of the same rows. Fails (false) when a second merge still changes anything.
bool benchReferenceMerge(TDatamodule1& module, const QString& folder, int appellations);
