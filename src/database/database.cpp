#include "database.h"

#include <QFile>
#include <QFileInfo>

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

// Builds a new database file; false (with the engine's words in `engineText`) when the engine
// refuses. A file this call did not make is never removed: the engine refuses to create over
// an existing file, which may be another program's, or a cellar.
bool createDatabaseFile(const QString& path, QString& engineText) {
    bool created = false;
    try {
        Datamodule1->createDatabase(path);
        created = true;
        {
            fb::Transaction ddl(Datamodule1->attachment());
            for (const QString& statement : creationStatements())
                fb::executeImmediate(ddl, statement);
            ddl.commit();
        }
        Datamodule1->disconnect();
    } catch (const fb::Error& e) {
        engineText = e.text();
        try {
            Datamodule1->disconnect();
        } catch (const fb::Error&) {
        }
        // A half-built file would be opened as if it were complete at the next start.
        if (created)
            QFile::remove(path);
        return false;
    }
    writeSoftwareValue(QStringLiteral("Databases"), QStringLiteral("None"));
    return true;
}

} // namespace

namespace {

// One message, in the user's language, with the folder and the engine's own words.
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
}

} // namespace

bool check_database() {
    const QString path = database_file_path();
    const bool creating = !QFile::exists(path);
    if (creating) {
        QString engineText;
        if (!createDatabaseFile(path, engineText)) {
            reportDatabaseFailure(true, engineText);
            // No cellar was there: the next start looks in the per-user folder instead of
            // failing again on the same one.
            writeSoftwareValue(QStringLiteral("Path_Database"), netdirpath);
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
        // Held by another program, on a folder that cannot be written now, damaged, or not a
        // database at all: the file is the user's cellar or the user's file, so the setting
        // keeps naming it and nothing is created elsewhere. The user reads why and can act.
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

QString working_database_file() {
    // The file this run opened, even when the options have since named another folder: a
    // folder without a database file takes effect at the next start.
    const QString opened = Datamodule1 ? Datamodule1->databaseName() : QString();
    return opened.isEmpty() ? database_file_path() : opened;
}

QString working_database_folder() {
    const QString file = working_database_file();
    return file == database_file_path() ? database_path : QFileInfo(file).path();
}

void ouvre_database() {
    ouvre_database(working_database_file());
}

void ouvre_database(const QString& file) {
    Datamodule1->connect(file);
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
