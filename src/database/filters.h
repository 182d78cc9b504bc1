#pragma once
// The record filters of the three history lists. Each looks at one record and says whether the
// list shows it, from the criteria the list windows set in the globals r_* (Uglobale.h).

#include "dataset.h"

bool Query_livreFilterRecord(const RecordView& record);
bool query_achatFilterRecord(const RecordView& record);
bool query_consoFilterRecord(const RecordView& record);

// Where a place line of the cellar book names its cellar: the cellar and rack names of a managed
// line, or the cellar part of a free-text line. The search text and the cellar list look there.
struct PlaceSlice {
    int from;
    int width;
};
PlaceSlice livrePlaceSlice();

// Builds, right after the cellar book's list is read, the search indexes its filter needs, so
// that the first letter typed costs no more than the next ones.
void prepareLivreSearch(FbQuery& query);

// The same for the purchase and consumption lists: the search text also looks in their remarks.
void prepareHistorySearch(FbQuery& query);

// The cellar book's criteria, to tell whether a change can only hide more wines.
struct LivreCriteria {
    QString colour, appellation, cellar, search;
    int mode = 0;
    bool operator==(const LivreCriteria&) const = default;
};
LivreCriteria currentLivreCriteria();
// True when every wine hidden under `before` stays hidden under `after`: only the search text
// changed, and it grew from a text it still contains. A number changes which fields count (the
// vintage and the apogee), so a search text that is a number never narrows.
bool livreCriteriaNarrow(const LivreCriteria& before, const LivreCriteria& after);
