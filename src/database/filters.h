#pragma once
// The record filters of the three history lists. Each looks at one record and says whether the
// list shows it, from the criteria the list windows set in the globals r_* (Uglobale.h).

#include "dataset.h"

bool Query_livreFilterRecord(const RecordView& record);
bool query_achatFilterRecord(const RecordView& record);
bool query_consoFilterRecord(const RecordView& record);

// Lines of a memo (CR LF or LF separated; a final line break ends the last line).
QStringList memoLines(const QString& memo);
