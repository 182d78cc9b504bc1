/*
 * Reads the built-in starter set from four tab-separated tables (profiles, vintage charts,
 * appellations and maturity) and merges it into a cellar database. parseStarterSet() checks every
 * line and records a "file:line: why" problem for each bad line, which it then skips; the rest of
 * the set is still read. Appellation lines name profiles and vintage charts, so those two tables
 * are read first. builtInStarterSet() parses the embedded resources once. mergeStarterSet()
 * compares every word in its French form, so either language's spelling matches. It then adds only
 * what the cellar lacks and fills gaps in existing appellation rows, all in one action.
 */
#include "starterset.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <vector>

#include "Udata.h"
#include "base/Uglobale.h"
#include "base/vocabulary.h"

namespace {

// The non-comment lines of a table, split at tabs, each with its line number.
struct TableLine {
    // The number counts every line of the text from 1, blank and comment lines included, so a
    // problem points at the file's real line.
    int number = 0;
    QStringList cells;
};

// A trailing carriage return is dropped, so files with Windows line ends read the same. Blank
// lines and lines starting with "#" are skipped. Empty cells are kept, so columns stay in place:
// "a\t\tb" gives the cells "a", "" and "b".
QList<TableLine> tableLines(const QString& text) {
    QList<TableLine> lines;
    int number = 0;
    for (QStringView line : QStringView(text).split(u'\n')) {
        ++number;
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(u'#'))
            continue;
        TableLine entry{number, {}};
        for (QStringView cell : line.split(u'\t'))
            entry.cells << cell.trimmed().toString();
        lines << entry;
    }
    return lines;
}

// couleur is the colour that the profile gives to every appellation row that uses it.
struct Profile {
    QString couleur;
    AppellationAdvice advice; // without the vintages
};

// "Plats: Agneau rôti, Canard; Fromage: Comté" in the words of one language.
bool parseDishes(const QString& text, bool english, QList<DishRow>& rows, QString& why) {
    for (const QString& group : text.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype colon = group.indexOf(u':');
        if (colon < 0) {
            why = QStringLiteral("no dish type in \"%1\"").arg(group.trimmed());
            return false;
        }
        const QString word = group.left(colon).trimmed();
        int kind = -1;
        for (int k = dishStarter; k <= dishDessert; ++k) {
            if (word == dishTypeWord(k, english))
                kind = k;
        }
        if (kind < 0) {
            why = QStringLiteral("unknown dish type \"%1\"").arg(word);
            return false;
        }
        for (const QString& name : group.mid(colon + 1).split(u',', Qt::SkipEmptyParts)) {
            const QString dish = name.trimmed();
            if (dish.isEmpty())
                continue;
            if (dish.size() > 30) {
                why = QStringLiteral("dish name longer than 30 characters: \"%1\"").arg(dish);
                return false;
            }
            rows.append({dishTypeWord(kind, english), dish});
        }
    }
    return true;
}

// "2019:18 2018:16".
bool parseVintages(const QString& text, QString& memo, QString& why) {
    QList<VintageRating> ratings;
    for (const QString& item : text.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(u':');
        bool yearOk = false, ratingOk = false;
        const int year = parts.value(0).toInt(&yearOk);
        const int rating = parts.value(1).toInt(&ratingOk);
        if (parts.size() != 2 || !yearOk || !ratingOk || parts[0].size() != 4 || year < 1900 ||
            rating < 0 || rating > 20) {
            why = QStringLiteral("bad vintage rating \"%1\"").arg(item);
            return false;
        }
        ratings.append({parts[0], ratingText(rating)});
    }
    std::stable_sort(
        ratings.begin(), ratings.end(),
        [](const VintageRating& a, const VintageRating& b) { return a.year > b.year; });
    memo = vintageMemo(ratings);
    return true;
}

// Reads from the program's Qt resources under ":/reference/". A resource that cannot be opened
// gives an empty text, which holds no lines, so that table adds nothing and reports no problem.
QString readResource(const QString& name) {
    QFile file(QStringLiteral(":/reference/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Stored words are the French ones, or their English pair while the program speaks English.
QString inLanguage(const QString& french) {
    return anglais == 1 ? traduct(french, 1) : french;
}

// The parts are joined with the control character U+001F. As long as no part holds that character,
// ("A", "B C") and ("A B", "C") give different keys.
QString joinKey(const QStringList& parts) {
    QStringList trimmed;
    for (const QString& p : parts)
        trimmed << p.trimmed();
    return trimmed.join(QChar(0x1f));
}

// A word and its pair in the other language are one word. A cellar holds whichever was in force
// when the word was written: "Burgundy" after a switch to English, "Genève" from the seed of an
// English cellar, "Bourgogne" from the set. Compared in their French form, they meet.
QString sameWord(const QString& word) {
    return traduct(word.trimmed(), 0);
}

QString sameWords(const QStringList& parts) {
    QStringList french;
    for (const QString& p : parts)
        french << sameWord(p);
    return joinKey(french);
}

} // namespace

// The profile lines hold a name, a colour, the French and English temperature, the French and
// English keeping time, then the French and English dishes. The vintage lines hold a chart name
// and its ratings. The appellation lines hold a country, a region, an appellation and its styles.
// The maturity lines hold a colour, a country, a region and a number of years.
StarterSet parseStarterSet(const QString& profiles, const QString& vintages,
                           const QString& appellations, const QString& maturity) {
    StarterSet set;
    const auto problem = [&](const char* file, int line, const QString& why) {
        set.problems << QStringLiteral("%1:%2: %3").arg(QLatin1String(file)).arg(line).arg(why);
    };

    QHash<QString, Profile> profileOf;
    for (const TableLine& line : tableLines(profiles)) {
        if (line.cells.size() != 8) {
            problem("profiles.tsv", line.number, QStringLiteral("8 columns expected"));
            continue;
        }
        Profile p;
        p.couleur = line.cells[1];
        p.advice.temperatureFr = line.cells[2];
        p.advice.temperatureUs = line.cells[3];
        p.advice.gardeFr = line.cells[4];
        p.advice.gardeUs = line.cells[5];
        QList<DishRow> fr, us;
        QString why;
        if (!parseDishes(line.cells[6], false, fr, why) ||
            !parseDishes(line.cells[7], true, us, why)) {
            problem("profiles.tsv", line.number, why);
            continue;
        }
        p.advice.metsFr = dishMemo(fr);
        p.advice.metsUs = dishMemo(us);
        // A profile named twice is reported, but the later line still takes that name's place.
        if (profileOf.contains(line.cells[0]))
            problem("profiles.tsv", line.number, QStringLiteral("profile named twice"));
        profileOf.insert(line.cells[0], p);
    }

    QHash<QString, QString> vintageOf;
    for (const TableLine& line : tableLines(vintages)) {
        QString memo, why;
        if (line.cells.size() != 2) {
            problem("vintages.tsv", line.number, QStringLiteral("2 columns expected"));
        } else if (!parseVintages(line.cells[1], memo, why)) {
            problem("vintages.tsv", line.number, why);
        } else {
            // A chart name given twice is not reported; the later line replaces the earlier one.
            vintageOf.insert(line.cells[0], memo);
        }
    }

    QSet<QString> rowsSeen;
    for (const TableLine& line : tableLines(appellations)) {
        if (line.cells.size() != 4) {
            problem("appellations.tsv", line.number, QStringLiteral("4 columns expected"));
            continue;
        }
        // Each style separated by commas is "profile/chart", and the chart part is optional.
        // "Rouge/Bordeaux" uses the profile "Rouge" and the chart "Bordeaux". A chart name is
        // checked only when one is given.
        for (const QString& style : line.cells[3].split(u',', Qt::SkipEmptyParts)) {
            const QString profileName = style.section(u'/', 0, 0).trimmed();
            const QString chartName = style.section(u'/', 1, 1).trimmed();
            const auto profile = profileOf.constFind(profileName);
            if (profile == profileOf.constEnd()) {
                problem("appellations.tsv", line.number,
                        QStringLiteral("unknown profile \"%1\"").arg(profileName));
                continue;
            }
            if (!chartName.isEmpty() && !vintageOf.contains(chartName)) {
                problem("appellations.tsv", line.number,
                        QStringLiteral("unknown vintage chart \"%1\"").arg(chartName));
                continue;
            }
            // The key is the appellation's name and colour as written, without its country or
            // region. So one name can appear only once in each colour, even under a different
            // region.
            const QString rowKey = joinKey({line.cells[2], profile->couleur});
            if (rowsSeen.contains(rowKey)) {
                problem("appellations.tsv", line.number,
                        QStringLiteral("\"%1\" named twice in one colour").arg(line.cells[2]));
                continue;
            }
            rowsSeen.insert(rowKey);
            StarterAppellation row{line.cells[0], line.cells[1], line.cells[2], profile->couleur,
                                   profile->advice};
            row.advice.millesime = vintageOf.value(chartName);
            set.appellations << row;
        }
    }

    for (const TableLine& line : tableLines(maturity)) {
        bool ok = false;
        const int years = line.cells.value(3).toInt(&ok);
        // value(3) gives an empty text on a short line, so the number is read safely before the
        // column count is checked.
        if (line.cells.size() != 4 || !ok || years < 1 || years > 99) {
            problem("maturity.tsv", line.number, QStringLiteral("colour, country, region, years"));
            continue;
        }
        set.maturities << StarterMaturity{line.cells[0], line.cells[1], line.cells[2], years};
    }
    return set;
}

// The resources are parsed on the first call only. Any problems found stay in the set's problems
// list for the caller to read.
const StarterSet& builtInStarterSet() {
    static const StarterSet set = parseStarterSet(readResource(QStringLiteral("profiles.tsv")),
                                                  readResource(QStringLiteral("vintages.tsv")),
                                                  readResource(QStringLiteral("appellations.tsv")),
                                                  readResource(QStringLiteral("maturity.tsv")));
    return set;
}

// Reads the cellar's lists and appellation rows, adds every colour, country, region, appellation
// and maturity of the set that is missing, and fills gaps in matching rows. The counts go into the
// summary. Everything runs in one action committed at the end.
StarterMergeSummary mergeStarterSet(TDatamodule1& dm, const StarterSet& set) {
    StarterMergeSummary summary;
    ActionScope action(dm);

    // Each list's words as stored, found by their French form.
    const auto stored = [&](const QString& sql) {
        FbQuery q(dm);
        q.setSql(sql);
        q.open();
        QHash<QString, QString> words;
        for (int r = 0; r < q.recordCount(); ++r) {
            const QString word = q.valueAt(r, 0).toString().trimmed();
            if (!words.contains(sameWord(word)))
                words.insert(sameWord(word), word);
        }
        return words;
    };
    QHash<QString, QString> colours = stored(QStringLiteral("select COULEUR from VTRO_COLOUR"));
    QHash<QString, QString> countries = stored(QStringLiteral("select PAYS from VTRO_COUNTRY"));
    QHash<QString, QString> regions = stored(QStringLiteral("select REGION from VTRO_REGION"));
    QSet<QString> maturities;
    {
        FbQuery q(dm);
        q.setSql(QStringLiteral("select COULEUR,PAYS,REGION from VTRO_MATURE"));
        q.open();
        for (int r = 0; r < q.recordCount(); ++r)
            maturities.insert(sameWords({q.valueAt(r, 0).toString(), q.valueAt(r, 1).toString(),
                                         q.valueAt(r, 2).toString()}));
    }

    // The user's rows, by their four names; and the place of each name (its first row's).
    const QStringList adviceColumns{"TEMPERATURE_FR", "GARDE_FR", "TEMPERATURE_US", "GARDE_US",
                                    "MILLESIME",      "METS_FR",  "METS_US"};
    // Read straight from the statement: the rows are looked at once, by their names.
    struct UserRow {
        QVariant key;
        AppellationAdvice advice;
    };
    // rowOf maps a row's four names, in their French form, to its place in rows; if two rows share
    // all four, the later one by CLE replaces the earlier. placeOf gives each appellation name the
    // country and region of its first row by CLE.
    std::vector<UserRow> rows;
    QHash<QString, int> rowOf;
    QHash<QString, QString> placeOf;
    {
        fb::Statement st(dm.transaction(),
                         QStringLiteral("select CLE,PAYS,REGION,APPELLATION,COULEUR,") +
                             adviceColumns.join(u',') +
                             QStringLiteral(" from VTRO_APPELLATION order by CLE"));
        while (st.fetch()) {
            const auto v = [&](int c) { return st.value(c).toString(); };
            const QString pays = v(1);
            const QString region = v(2);
            const QString appellation = v(3);
            rowOf.insert(sameWords({pays, region, appellation, v(4)}), int(rows.size()));
            rows.push_back({st.value(0), {v(5), v(6), v(7), v(8), v(9), v(10), v(11)}});
            const QString name = sameWord(appellation);
            if (!placeOf.contains(name))
                placeOf.insert(name, sameWords({pays, region}));
        }
    }

    // Every statement below runs in the action's own transaction, so the whole merge commits
    // together.
    fb::Transaction& tr = dm.transaction();
    fb::Statement addColour(tr, QStringLiteral("insert into VTRO_COLOUR (COULEUR) values (?)"));
    fb::Statement addCountry(tr, QStringLiteral("insert into VTRO_COUNTRY (PAYS) values (?)"));
    fb::Statement addRegion(tr,
                            QStringLiteral("insert into VTRO_REGION (REGION,PAYS) values (?,?)"));
    fb::Statement addRow(
        tr, QStringLiteral("insert into VTRO_APPELLATION (PAYS,REGION,APPELLATION,COULEUR,"
                           "TEMPERATURE_FR,GARDE_FR,TEMPERATURE_US,GARDE_US,MILLESIME,METS_FR,"
                           "METS_US) values (?,?,?,?,?,?,?,?,?,?,?)"));
    fb::Statement completeRow(
        tr, QStringLiteral("update VTRO_APPELLATION set TEMPERATURE_FR=?,GARDE_FR=?,"
                           "TEMPERATURE_US=?,GARDE_US=?,MILLESIME=?,METS_FR=?,METS_US=? "
                           "where CLE=?"));

    // The list's own spelling of a word of the set, the word added in the language in force
    // when the list lacks it.
    const auto ensure = [&](QHash<QString, QString>& known, fb::Statement& insert,
                            const QString& french, const QVariant& country = QVariant()) {
        const auto found = known.constFind(sameWord(french));
        if (found != known.constEnd())
            return *found;
        const QString word = inLanguage(french);
        insert.bindAll(country.isValid() ? QVariantList{word, country} : QVariantList{word});
        insert.execute();
        known.insert(sameWord(french), word);
        ++summary.listEntriesAdded;
        return word;
    };
    // This only finds a spelling and never adds to a list. A word the list lacks is written in the
    // language in force.
    const auto spelled = [&](const QHash<QString, QString>& known, const QString& french) {
        return known.value(sameWord(french), inLanguage(french));
    };

    for (const StarterAppellation& s : set.appellations) {
        const QString couleur = ensure(colours, addColour, s.couleur);
        const QString pays = ensure(countries, addCountry, s.pays);
        const QString region = ensure(regions, addRegion, s.region, pays);
        const QString& name = s.appellation;

        // The key is built from the set's words in their French form, so a row stored in either
        // language matches.
        const auto existing = rowOf.constFind(sameWords({s.pays, s.region, name, s.couleur}));
        if (existing != rowOf.constEnd()) {
            const int r = *existing;
            if (r < 0)
                continue; // added by this merge already
            AppellationAdvice mine = rows[size_t(r)].advice;
            // The row is updated, and counted, only when mergeAdvice() returns true for the row's
            // current advice.
            if (mergeAdvice(mine, s.advice)) {
                completeRow.bindAll({mine.temperatureFr, mine.gardeFr, mine.temperatureUs,
                                     mine.gardeUs, mine.millesime, mine.metsFr, mine.metsUs,
                                     rows[size_t(r)].key});
                completeRow.execute();
                ++summary.appellationsCompleted;
            }
            continue;
        }
        // An appellation name the cellar already places under another country or region is not
        // added. It is counted as skipped, and its name is listed once.
        const auto place = placeOf.constFind(sameWord(name));
        if (place != placeOf.constEnd() && *place != sameWords({s.pays, s.region})) {
            ++summary.appellationsSkipped;
            if (!summary.skippedNames.contains(name))
                summary.skippedNames << name;
            continue;
        }
        const AppellationAdvice& a = s.advice;
        // Empty memos are stored as NULL, while the temperature and keeping texts are stored as
        // they are, even when empty.
        const auto orNull = [](const QString& memo) {
            return memo.isEmpty() ? QVariant() : QVariant(memo);
        };
        addRow.bindAll({pays, region, name, couleur, a.temperatureFr, a.gardeFr, a.temperatureUs,
                        a.gardeUs, orNull(a.millesime), orNull(a.metsFr), orNull(a.metsUs)});
        addRow.execute();
        // Both maps are updated so that later rows of the set see this row: its name now has a
        // place, and its four names are marked with -1 as added by this merge.
        placeOf.insert(sameWord(name), sameWords({s.pays, s.region}));
        // A set naming the same row twice adds it once.
        rowOf.insert(sameWords({s.pays, s.region, name, s.couleur}), -1);
        ++summary.appellationsAdded;
    }

    fb::Statement addMaturity(
        tr,
        QStringLiteral("insert into VTRO_MATURE (COULEUR,PAYS,REGION,MATURITE) values (?,?,?,?)"));
    // A colour, country and region triple the cellar already has, in either language, is skipped.
    // Marking each added triple keeps a triple named twice in the set from being added twice. The
    // words are written with spelled(), so they are never added to their lists.
    for (const StarterMaturity& m : set.maturities) {
        const QString key = sameWords({m.couleur, m.pays, m.region});
        if (maturities.contains(key))
            continue;
        addMaturity.bindAll({spelled(colours, m.couleur), spelled(countries, m.pays),
                             spelled(regions, m.region), m.maturite});
        addMaturity.execute();
        maturities.insert(key);
        ++summary.maturitiesAdded;
    }
    action.commit();
    return summary;
}
