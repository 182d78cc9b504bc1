#pragma once
// Writing a planned import (importplan.h) into the cellar, and taking the last one back.
//
// The whole import is one transaction: the list additions, the wines, the rack cells they take,
// the record of the imported file and what Undo needs. A database failure or a Cancel leaves
// the cellar as it was.
//
// Undo takes back the last import of this kind while none of its wines was changed since. A
// wine's record version is the transaction that wrote it last; the import keeps the number of
// its own transaction, so a wine edited, moved, taken out or deleted since shows at once.

#include <QString>
#include <functional>
#include <optional>

#include "importplan.h"

class TDatamodule1;

// Told how far the writing went (wines written, of total); false asks to stop.
using ImportProgress = std::function<bool(int done, int total)>;

struct ImportRunResult {
    enum class Outcome { Written, Cancelled, Failed };
    Outcome outcome = Outcome::Failed;
    int wines = 0;
    int bottles = 0;
    QString error; // the engine's text, when Failed
};

// Prepares the tables the import keeps its records in (made the first time, in a transaction of
// their own). Throws fb::Error.
void prepareImportTables(TDatamodule1& module);

// Writes the plan. `fileName` and `digest` go to the record of imported files.
ImportRunResult runImport(TDatamodule1& module, const ImportPlan& plan,
                          const ImportReferences& references, const QString& fileName,
                          const QString& digest, const ImportProgress& progress = {});

struct UndoableImport {
    int key = 0; // of the record of imported files
    QString fileName;
    QDate date;
    int wines = 0;
    int changed = 0; // wines changed or removed since
};
// The last import that can still be asked to be taken back. Throws fb::Error.
std::optional<UndoableImport> lastImport(TDatamodule1& module);

enum class UndoOutcome { Done, Changed, Nothing };
// Takes the last import back (its wines, their rack cells, its record), unless a wine changed.
// Throws fb::Error.
UndoOutcome undoLastImport(TDatamodule1& module, bool placesManaged);
