#pragma once
// The reference and statistics windows' figures: stat_open, stat_axis_switch,
// appellation_open, appellation_filter, pairing_click, choixv_cherche.

#include <QString>
#include <functional>

class TDatamodule1;

// Runs the sections `wanted` asks for ("stats", "appellation", "pairing", "choixv") on the
// synthetic cellar at `path`, first bringing its appellation table to 3,000 rows with dishes and
// vintages. False when a window showed other figures than the database holds.
bool runReferenceBench(TDatamodule1& module, const QString& path,
                       const std::function<bool(const char*)>& wanted);
