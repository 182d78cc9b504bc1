#pragma once
// The cellar book's import and export commands, for the window to call. The logic behind them
// (line reader, field checks, text and workbook writers) lives in plain files of this folder.

#include <QString>

class QWidget;

// "Importer": asks for the file, imports it, shows the summary. True when wines may have been
// added (the caller refreshes its list).
bool livreImporter(QWidget* parent);

// "Exporter": asks for the name and the format, then writes the cellar. `lastName` is the name
// the dialog proposes; it keeps the last name chosen while the window is open.
void livreExporter(QWidget* parent, QString& lastName);
