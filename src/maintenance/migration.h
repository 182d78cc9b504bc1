#pragma once
// The migration of a set written by one of the two earlier generations of the program: Paradox
// tables and text lists, row by row into the current tables.
//
// All or nothing: every table is emptied and filled in one transaction, so a bad row (named by
// its file and row in the message) leaves the database as it was. The key generators, which
// no transaction undoes, are moved only after the commit, and put back in step with the keys
// in the tables after a failure. Place lines and rack maps are converted as they stand, whatever
// the place option, and never brought into step here.

#include <QString>
#include <QStringList>
#include <functional>

// The names of the files a set of the earlier generations may hold, as its archive names them.
const QStringList& earlierGenerationFiles();

// The converters, one line at a time.
// A place line of the earlier layout (rack name 1-20, position 21-24, free text 31-60) in the
// current one; an empty text for a line that is blank.
QString migratedPlaceLine(const QString& oldLine, const QString& mainCellar);
// A PLACE memo: every line converted, blank ones dropped, each ended by CR LF.
QString migratedPlaces(const QString& oldMemo, const QString& mainCellar);
// A rack map: each line "[rr][cc]s" becomes "[rr][cc][ 1]s"; blank lines are skipped.
QString migratedRackMap(const QString& oldMap);
// A picture's bytes as they came; an invalid QVariant for bytes that are no picture at all.
QVariant migratedPicture(const QByteArray& bytes);

struct MigrationResult {
    bool ok = false;
    QString error;
};

// Migrates the tables and lists found in `folder` (file names in any case). A missing source
// leaves its table untouched. `showing` is told each file's name before it is read.
MigrationResult migration5(const QString& folder,
                           const std::function<void(const QString& fileName)>& showing = {});
