/*
 * Reads the lists, regions, appellations and maturities of a separate reference database, through
 * a connection and transaction of its own. It then merges them into the user's database through
 * the module's transaction. readReferenceDatabase only reads. mergeReferenceData inserts only list
 * words and (country, region) pairs whose trimmed key is not already present, and hands
 * appellations and maturities to mergeStarterSet. Every incoming word first passes through
 * inLanguage, so what is compared and stored is the word in the language in force.
 */
#include "maintenance/referencemerge.h"

#include <QSet>

#include "base/Uglobale.h"
#include "base/vocabulary.h"
#include "database/Udata.h"
#include "database/fbclient.h"

namespace {

// Trimmed string form of a column; every short field read below goes through it.
QString text(const fb::Statement& st, int column) {
    return st.value(column).toString().trimmed();
}

// Stored words are French, or their English pair while the program speaks English.
QString inLanguage(const QString& french) {
    // Only anglais == 1 takes the pair through traduct; any other value keeps the French word
    // unchanged.
    return anglais == 1 ? traduct(french, 1) : french;
}

QString key(const QStringList& parts) {
    QStringList trimmed;
    for (const QString& p : parts)
        trimmed << p.trimmed();
    // Parts are joined with the control character U+001F, so a space or comma inside a part cannot
    // make two different tuples collide. ("Val de Loire", "Anjou") and ("Val", "de Loire Anjou")
    // give different keys.
    return trimmed.join(QChar(0x1f));
}

// Keys every row from all its selected columns. key trims each part, so stored values with
// trailing padding still match the trimmed incoming words.
QSet<QString> present(TDatamodule1& module, const QString& sql) {
    QSet<QString> values;
    fb::Statement st(module.transaction(), sql);
    while (st.fetch()) {
        QStringList parts;
        for (int c = 0; c < st.columnCount(); ++c)
            parts << st.value(c).toString();
        values.insert(key(parts));
    }
    return values;
}

} // namespace

ReferenceData readReferenceDatabase(const QString& path) {
    fb::ConnectionParams params;
    params.path = path;
    params.user = database_user;
    params.password = database_password;
    params.charset = QStringLiteral("ISO8859_1");
    fb::Attachment attachment = fb::Attachment::attach(params);
    fb::Transaction tr(attachment);
    ReferenceData data;

    // Reads column 0 of every row, trimmed, in CLE order; used for the three single-column lists.
    const auto column = [&tr](const QString& sql) {
        QStringList values;
        fb::Statement st(tr, sql);
        while (st.fetch())
            values << text(st, 0);
        return values;
    };
    data.colours = column(QStringLiteral("SELECT COULEUR FROM VTRO_COLOUR ORDER BY CLE"));
    data.notes = column(QStringLiteral("SELECT NOTE FROM VTRO_NOTE ORDER BY CLE"));
    data.formats = column(QStringLiteral("SELECT FORMAT FROM VTRO_FORMAT ORDER BY CLE"));
    {
        fb::Statement st(tr, QStringLiteral("SELECT PAYS, REGION FROM VTRO_REGION ORDER BY CLE"));
        while (st.fetch())
            data.regions.append({text(st, 0), text(st, 1)});
    }
    {
        fb::Statement st(tr, QStringLiteral("SELECT COULEUR, PAYS, REGION, MATURITE FROM "
                                            "VTRO_MATURE ORDER BY CLE"));
        while (st.fetch())
            data.set.maturities << StarterMaturity{text(st, 0), text(st, 1), text(st, 2),
                                                   st.value(3).toInt()};
    }
    {
        fb::Statement st(
            tr, QStringLiteral("SELECT PAYS, REGION, APPELLATION, COULEUR, TEMPERATURE_FR, "
                               "GARDE_FR, TEMPERATURE_US, GARDE_US, MILLESIME, METS_FR, METS_US "
                               "FROM VTRO_APPELLATION ORDER BY CLE"));
        while (st.fetch()) {
            StarterAppellation a;
            a.pays = text(st, 0);
            a.region = text(st, 1);
            a.appellation = text(st, 2);
            a.couleur = text(st, 3);
            a.advice.temperatureFr = text(st, 4);
            a.advice.gardeFr = text(st, 5);
            a.advice.temperatureUs = text(st, 6);
            a.advice.gardeUs = text(st, 7);
            // Memos as they are: their lines are read by the memo merge.
            a.advice.millesime = st.value(8).toString();
            a.advice.metsFr = st.value(9).toString();
            a.advice.metsUs = st.value(10).toString();
            data.set.appellations << a;
        }
    }
    tr.commit();
    return data;
}

ReferenceMergeSummary mergeReferenceData(TDatamodule1& module, const ReferenceData& data) {
    ReferenceMergeSummary summary;
    // Everything below runs inside this one action, which is committed only at the end, after the
    // starter-set merge.
    ActionScope action(module);
    fb::Transaction& tr = module.transaction();

    const auto addMissing = [&](const QString& table, const QString& column,
                                const QStringList& values) {
        // The set of existing values is read once per table. The insert is prepared once and
        // rebound for each value.
        QSet<QString> known =
            present(module, QStringLiteral("SELECT %1 FROM %2").arg(column, table));
        fb::Statement insert(tr,
                             QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(table, column));
        for (const QString& value : values) {
            const QString word = inLanguage(value);
            // Empty words are skipped. Adding each inserted key to known means a word listed twice
            // in the incoming data is inserted once: {"Rouge", "Rouge"} adds one row and counts 1.
            if (word.isEmpty() || known.contains(key({word})))
                continue;
            insert.bindAll({word});
            insert.execute();
            known.insert(key({word}));
            ++summary.listEntriesAdded;
        }
    };
    addMissing(QStringLiteral("VTRO_COLOUR"), QStringLiteral("COULEUR"), data.colours);
    addMissing(QStringLiteral("VTRO_NOTE"), QStringLiteral("NOTE"), data.notes);
    addMissing(QStringLiteral("VTRO_FORMAT"), QStringLiteral("FORMAT"), data.formats);

    QSet<QString> pairs = present(module, QStringLiteral("SELECT PAYS, REGION FROM VTRO_REGION"));
    fb::Statement addRegion(tr,
                            QStringLiteral("INSERT INTO VTRO_REGION (PAYS, REGION) VALUES (?, ?)"));
    for (const auto& [pays, region] : data.regions) {
        const QString p = inLanguage(pays);
        const QString r = inLanguage(region);
        // A pair is skipped when its region is empty, but an empty country is still inserted with
        // its region.
        if (r.isEmpty() || pairs.contains(key({p, r})))
            continue;
        addRegion.bindAll({p, r});
        addRegion.execute();
        pairs.insert(key({p, r}));
        ++summary.listEntriesAdded;
    }

    const StarterMergeSummary merged = mergeStarterSet(module, data.set);
    // List entries added by the starter set are added to this function's own count. The three
    // appellation and maturity counts are taken as they are.
    summary.listEntriesAdded += merged.listEntriesAdded;
    summary.appellationsAdded = merged.appellationsAdded;
    summary.appellationsCompleted = merged.appellationsCompleted;
    summary.maturitiesAdded = merged.maturitiesAdded;
    action.commit();
    return summary;
}
