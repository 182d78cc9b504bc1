/*
 * Filters the wine list, the purchases and the consumption lists record by record, with criteria
 * read from shared globals: r_appel, r_coul, r_cave, r_datec, the r_dateb/r_datef period, r_invite
 * and the search text r_chaine. The prepare functions tell an FbQuery which memos, and which slice
 * of PLACE, the search text will look at. livreCriteriaNarrow compares two criteria snapshots from
 * currentLivreCriteria and says whether the second can only keep fewer wines. Each filter reads a
 * field only when a criterion needs it, and tries the cheaper search matches before the memos.
 */
#include "filters.h"

#include "base/Uglobale.h"
#include "base/vocabulary.h"

namespace {

// The search text, upper-cased once per change rather than once per record.
const QString& upperCriterion() {
    // The cache survives across calls. On the first call, upper is still null, so it is computed
    // even when the search text is empty.
    static QString source;
    static QString upper;
    if (source != r_chaine || upper.isNull()) {
        source = r_chaine;
        upper = upperAscii(r_chaine);
    }
    return upper;
}

bool isNull(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

// A line of a memo holds a one-line search text exactly when the whole memo does, since such a
// text cannot run across a line break.
bool memoContains(const RecordView& record, const QString& field, const QString& needle) {
    if (needle.contains(QLatin1Char('\n')))
        return false;
    return record.contains(field, needle);
}

// True only when the whole search text parses as an integer, for example "2015".
bool integerCriterion(int& value) {
    bool ok = false;
    value = r_chaine.toInt(&ok);
    return ok;
}

// The field is compared as trimmed text, so " 2015 " equals 2015. A null or non-numeric field
// never matches.
bool numericEquals(const QVariant& field, int value) {
    if (isNull(field))
        return false;
    bool ok = false;
    const int v = field.toString().trimmed().toInt(&ok);
    return ok && v == value;
}

bool anyContains(const RecordView& record, std::initializer_list<QString> fields, const QString& needle) {
    for (const QString& f : fields) {
        if (record.contains(f, needle))
            return true;
    }
    return false;
}

// Field names as literals that live for the whole run (the datasets cache them by address).
#define F(name) QStringLiteral(name)

// A row without a date always passes. Both bounds are inclusive, and an invalid bound leaves that
// side open.
bool inPeriod(const QVariant& date) {
    if (isNull(date))
        return true;
    const QDate d = date.toDate();
    if (r_dateb.isValid() && d < r_dateb)
        return false;
    if (r_datef.isValid() && d > r_datef)
        return false;
    return true;
}

} // namespace

LivreCriteria currentLivreCriteria() {
    return {r_coul, r_appel, r_cave, r_chaine, r_datec};
}

// Text search keeps a record when the field contains the search, so a longer search that contains
// the earlier one can only drop records. For example, "BOR" then "bord" is true. A numeric search
// also matches by equality on years, so "201" then "2015" would let in wines of 2015 that 201 did
// not keep. Any number on either side therefore returns false.
bool livreCriteriaNarrow(const LivreCriteria& before, const LivreCriteria& after) {
    if (before.colour != after.colour || before.appellation != after.appellation ||
        before.cellar != after.cellar || before.mode != after.mode)
        return false;
    if (before.search.isEmpty() || before.search == after.search)
        return false;
    bool number = false;
    before.search.toInt(&number);
    if (number)
        return false;
    after.search.toInt(&number);
    if (number)
        return false;
    return upperAscii(after.search).contains(upperAscii(before.search));
}

PlaceSlice livrePlaceSlice() {
    // The slice starts at column 106 of each place line when select_loc is false, and at column 0
    // when it is true. It is 100 characters wide.
    return {select_loc ? 0 : 106, 100};
}

void prepareLivreSearch(FbQuery& query) {
    query.prepareSearch(QStringLiteral("REMARQUES"));
    const PlaceSlice slice = livrePlaceSlice();
    query.prepareSearch(QStringLiteral("PLACE"), slice.from, slice.width);
}

void prepareHistorySearch(FbQuery& query) {
    // Only the memos present in the query are registered, since the purchases and consumption
    // queries carry different ones.
    for (const QString& memo : {QStringLiteral("REMARQUE"), QStringLiteral("REMARQUE_ACHAT"),
                                QStringLiteral("REMARQUE_CONSO")}) {
        if (query.fieldIndex(memo) >= 0)
            query.prepareSearch(memo);
    }
}

bool Query_livreFilterRecord(const RecordView& record) {
    const QString& all = lib_toutes[anglais];
    bool accept = true;
    // Each field is read only when a criterion looks at it: the filter runs over every wine at
    // each letter typed in the search text.

    if (r_appel != all) {
        const QVariant appellation = record.value(F("APPELLATION"));
        // Plain assignment is enough here because this is the first criterion, so accept is still
        // true. A null appellation passes.
        if (!isNull(appellation))
            accept = appellation.toString() == r_appel;
    }

    if (r_coul != all) {
        const QVariant colour = record.value(F("COULEUR"));
        if (!isNull(colour) && colour.toString() != r_coul)
            accept = false;
    }

    if (r_datec > 0) {
        // Rejects a wine whose peak year is past r_datec. For example, with r_datec 2025, "2030"
        // is rejected. A null or unparseable year passes.
        const QVariant apogee = record.value(F("ANNEE_CONSO"));
        bool ok = false;
        const int year = isNull(apogee) ? 0 : apogee.toString().trimmed().toInt(&ok);
        if (ok && year > r_datec)
            accept = false;
    }

    if (r_cave != all || r_datec < 0) {
        const QVariant place = record.value(F("PLACE"));
        // A wine with no places passes the cellar criterion. Otherwise, some line must hold the
        // cellar in the 50 characters starting at the slice start, compared trimmed.
        if (r_cave != all && !isNull(place)) {
            const QString wanted = r_cave.trimmed();
            const qsizetype from = livrePlaceSlice().from;
            bool found = false;
            // Read in place: this runs for every wine at each letter typed.
            forEachMemoLine(place.toString(), [&](QStringView line) {
                found = found || line.mid(from, 50).trimmed() == wanted;
            });
            accept = accept && found;
        }
        // With a negative r_datec, a wine is dropped when its number of place lines equals
        // QUANTITE. For example, 3 lines and a quantity of 3 is dropped.
        if (r_datec < 0 && !isNull(place)) {
            int lines = 0;
            forEachMemoLine(place.toString(), [&lines](QStringView) { ++lines; });
            if (lines == record.value(F("QUANTITE")).toInt())
                accept = false;
        }
    }

    if (!r_chaine.isEmpty() && accept) {
        const QString& needle = upperCriterion();
        bool found = anyContains(record, {F("COULEUR"), F("REGION"), F("PAYS"), F("APPELLATION"), F("DOMAINE"), F("NOTE"), F("PROPRIETAIRE"), F("LIEU")},
                                 needle);
        int number = 0;
        // Each further test runs only while nothing has matched: the years, then the PLACE slice,
        // then the REMARQUES memo.
        if (!found && integerCriterion(number))
            found = numericEquals(record.value(QStringLiteral("MILLESIME")), number) ||
                    numericEquals(record.value(QStringLiteral("ANNEE_CONSO")), number);
        if (!found) { // a wine without places holds no slice
            const PlaceSlice slice = livrePlaceSlice();
            found = record.lineSliceContains(QStringLiteral("PLACE"), needle, slice.from, slice.width);
        }
        if (!found)
            found = memoContains(record, QStringLiteral("REMARQUES"), needle);
        accept = accept && found;
    }
    return accept;
}

namespace {

// The purchases and the consumption lists filter alike; they differ in the date that places a
// row in the period and in the fields the search text looks at.
struct HistoryFilter {
    QString dateField;
    std::initializer_list<QString> textFields;
    std::initializer_list<QString> memoFields;
};

// Unlike the wine list, this reads appellation and colour for every record. Each criterion is
// combined with &&, so a null value passes its criterion.
bool historyFilterRecord(const RecordView& record, const HistoryFilter& f) {
    const QString& all = lib_toutes[anglais];
    bool accept = true;

    const QVariant appellation = record.value(F("APPELLATION"));
    if (r_appel != all && !isNull(appellation))
        accept = appellation.toString() == r_appel;

    const QVariant colour = record.value(F("COULEUR"));
    if (r_coul != all && !isNull(colour))
        accept = accept && colour.toString() == r_coul;

    accept = accept && inPeriod(record.value(f.dateField));

    if (!r_chaine.isEmpty() && accept) {
        const QString& needle = upperCriterion();
        bool found = anyContains(record, f.textFields, needle);
        int number = 0;
        if (!found && integerCriterion(number))
            found = numericEquals(record.value(F("MILLESIME")), number);
        // The memos are tried in the listed order, and the loop stops testing once one matches.
        for (const QString& memo : f.memoFields) {
            if (!found)
                found = memoContains(record, memo, needle);
        }
        accept = accept && found;
    }
    return accept;
}

} // namespace

bool query_achatFilterRecord(const RecordView& record) {
    return historyFilterRecord(
        record, {F("DATE_ACHAT"),
                 {F("COULEUR"), F("REGION"), F("PAYS"), F("APPELLATION"), F("DOMAINE"), F("PROPRIETAIRE"), F("LIEU")},
                 {F("REMARQUE")}});
}

bool query_consoFilterRecord(const RecordView& record) {
    // A guest's name alone decides: the other criteria do not count.
    if (!r_invite.isEmpty()) {
        const QVariant guest = record.value(F("INVITE"));
        return !isNull(guest) && guest.toString() == r_invite;
    }
    return historyFilterRecord(record, {F("DATE_CONSO"),
                                        {F("COULEUR"), F("REGION"), F("PAYS"), F("APPELLATION"), F("DOMAINE"),
                                         F("PROPRIETAIRE"), F("LIEU"), F("INVITE")},
                                        {F("REMARQUE_ACHAT"), F("REMARQUE_CONSO")}});
}
