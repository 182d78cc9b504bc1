#include "database.h"

#include <QFile>

#include "Udata.h"
#include "base/Uglobale.h"
#include "base/helpers.h"
#include "base/vocabulary.h"
#include "platform/registry.h"
#include "schema.h"
#include "starterset.h"

namespace {

const QString softwareKey = QStringLiteral("Software\\Vintrelo\\Software");

void writeSoftwareValue(const QString& name, const QString& value) {
    registry::Key key;
    if (key.open(softwareKey, true))
        key.writeString(name, value);
}

// Builds a new database file; false (with the file removed and the engine's words in
// `engineText`) when the engine refuses.
bool createDatabaseFile(const QString& path, QString& engineText) {
    try {
        Datamodule1->createDatabase(path);
        {
            fb::Transaction ddl(Datamodule1->attachment());
            for (const QString& statement : creationStatements())
                fb::executeImmediate(ddl, statement);
            ddl.commit();
        }
        Datamodule1->disconnect();
    } catch (const fb::Error& e) {
        engineText = e.text();
        // A half-built file would be opened as if it were complete at the next start.
        try {
            Datamodule1->disconnect();
        } catch (const fb::Error&) {
        }
        QFile::remove(path);
        return false;
    }
    writeSoftwareValue(QStringLiteral("Databases"), QStringLiteral("None"));
    return true;
}

} // namespace

namespace {

// One message, in the user's language, with the folder and the engine's own words; the next
// start then looks in the per-user folder instead of failing again on the same one.
void reportDatabaseFailure(bool creating, const QString& engineText) {
    const QString text =
        creating
            ? byLanguage(
                  QStringLiteral("Erreur lors de la création de la base de données, répertoire : "),
                  QStringLiteral("Error during database creation, directory :"))
            : byLanguage(QStringLiteral("Problème de connexion à la base de données, répertoire :"),
                         QStringLiteral("Error during database connection, directory :"));
    err(text + database_path +
            (engineText.isEmpty() ? QString() : QStringLiteral("\n\n") + engineText),
        0);
    writeSoftwareValue(QStringLiteral("Path_Database"), netdirpath);
}

} // namespace

bool check_database() {
    const QString path = database_file_path();
    const bool creating = !QFile::exists(path);
    if (creating) {
        QString engineText;
        if (!createDatabaseFile(path, engineText)) {
            reportDatabaseFailure(true, engineText);
            return false;
        }
    }
    if (!QFile::exists(path))
        return false;

    try {
        Datamodule1->connect(path);
        for (FbTable* t : Datamodule1->tables())
            t->open();
        rempli_base_vide();
    } catch (const fb::Error& e) {
        // Not a database, or a file that does not hold the cellar's tables.
        try {
            Datamodule1->disconnect();
        } catch (const fb::Error&) {
        }
        reportDatabaseFailure(false, e.text());
        return false;
    }
    if (creating && Datamodule1->starterSetOnCreation()) {
        // The cellar works without it: a failure is told and the program goes on.
        try {
            mergeStarterSet(*Datamodule1, builtInStarterSet());
        } catch (const fb::Error& e) {
            showDatabaseError(e);
        }
    }
    return true;
}

void ouvre_database() {
    Datamodule1->connect(database_file_path());
    for (FbTable* t : Datamodule1->tables())
        t->open();
}

void ferme_database() {
    for (FbTable* t : Datamodule1->tables())
        t->close();
    Datamodule1->disconnect();
}

void post_database() {
    ferme_database();
    ouvre_database();
}

int compte_cave() {
    FbQuery& q = Datamodule1->Query_compte;
    q.setSql(QStringLiteral("SELECT COUNT(*) AS CPT FROM VTRO_CAVE"));
    q.open();
    int count = 0;
    if (q.first() && q.field(QStringLiteral("CPT")).isValid())
        count = q.field(QStringLiteral("CPT")).toInt();
    q.close();
    return count;
}
