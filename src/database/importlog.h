#pragma once
// The record of the files imported into the cellar, kept in the database itself: each import
// writes the digest of its file in the same transaction as its wines, so that whatever moment a
// crash comes, the database says whether that file's wines are in, and a second import of the
// same file can be asked about first.

#include <QByteArray>
#include <QDate>
#include <QString>
#include <optional>

class TDatamodule1;

// The digest by which an imported file is known (SHA-256 of its bytes, in hexadecimal).
QString importDigest(const QByteArray& fileBytes);

struct ImportRecord {
    QString fileName;
    QDate date;
    int lines = 0; // wines added
};

// The table that holds the records is made the first time, in a transaction of its own: call
// prepareImportLog() before findImport() and before the import's action begins. Throws
// fb::Error.
void prepareImportLog(TDatamodule1& module);

// The last import of a file with that digest, when there was one. Throws fb::Error.
std::optional<ImportRecord> findImport(TDatamodule1& module, const QString& digest);

// Records an import in the transaction under way (the import's own action) and returns the
// record's key. Throws fb::Error.
int recordImport(TDatamodule1& module, const QString& digest, const ImportRecord& record);
