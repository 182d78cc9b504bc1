#pragma once
// The reference data downloaded by the internet update ("vintrelo_ref.fdb", written in French)
// read through a connection of its own, and merged into the user's reference tables without
// overwriting anything the user entered.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "database/starterset.h"

class TDatamodule1;

struct ReferenceData {
    QStringList colours;
    QStringList notes;
    QStringList formats;
    QList<QPair<QString, QString>> regions; // (country, region)
    // Appellations with their advice, and maturities, as the starter set carries them.
    StarterSet set;
};

// Reads the reference tables of the database at `path` (every text trimmed). Throws fb::Error
// when the file cannot be connected or read; nothing of the user's is touched then.
ReferenceData readReferenceDatabase(const QString& path);

struct ReferenceMergeSummary {
    int listEntriesAdded = 0; // colours, marks, formats, regions, countries
    int appellationsAdded = 0;
    int appellationsCompleted = 0;
    int maturitiesAdded = 0;
};

// Merges as one action, in the language in force (the reference words pass through the word
// pairs): missing colours, marks, formats and (country, region) pairs are added; then the
// appellations and maturities as the starter set merges them (blank values filled, memos only
// gain lines, the user's values kept). Running it again adds nothing. Throws fb::Error, after
// which nothing of it is kept.
ReferenceMergeSummary mergeReferenceData(TDatamodule1& module, const ReferenceData& data);
