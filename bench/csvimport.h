#pragma once
#include <QString>

// The CSV figures on the cellar at `path` (connected as Datamodule1), files in `folder`:
// export_csv (the whole cellar as "CSV (UTF-8)", against the raw fetch of the columns it
// writes), import_preview (the import window's preview of that file shown again after a column's
// field is changed, against a budget of 200 ms) and import_csv (the file read, planned and
// written, against the same rows inserted by one prepared statement). `size` names the figures
// ("20k"); false when a figure could not be taken.
bool runCsvBench(const QString& path, const QString& folder, int wines, const QString& size);
