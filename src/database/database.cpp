#include "database.h"

#include <QFile>

#include "Udata.h"
#include "app/Uglobale.h"
#include "app/helpers.h"
#include "app/vocabulary.h"
#include "platform/registry.h"
#include "schema.h"

namespace {

const QString softwareKey = QStringLiteral("Software\\Vintrelo\\Software");

void writeSoftwareValue(const QString& name, const QString& value) {
    registry::Key key;
    if (key.open(softwareKey, true))
        key.writeString(name, value);
}

// Builds a new database file; false (with the file removed) when the engine refuses.
bool createDatabaseFile(const QString& path) {
    try {
        Datamodule1->createDatabase(path);
        {
            fb::Transaction ddl(Datamodule1->attachment());
            for (const QString& statement : creationStatements())
                fb::executeImmediate(ddl, statement);
            ddl.commit();
        }
        Datamodule1->disconnect();
    } catch (const fb::Error&) {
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

bool check_database() {
    const QString path = database_file_path();
    if (!QFile::exists(path)) {
        if (!createDatabaseFile(path)) {
            err(byLanguage(QStringLiteral("Erreur lors de la création de la base de données, répertoire : "),
                           QStringLiteral("Error during database creation, directory :")) +
                    database_path,
                0);
            writeSoftwareValue(QStringLiteral("Path_Database"), netdirpath);
            return false;
        }
    }
    if (!QFile::exists(path))
        return false;

    try {
        Datamodule1->connect(path);
    } catch (const fb::Error&) {
        err(byLanguage(QStringLiteral("Problème de connexion à la base de données, répertoire :"),
                       QStringLiteral("Error during database connection, directory :")) +
                database_path,
            0);
        writeSoftwareValue(QStringLiteral("Path_Database"), netdirpath);
        return false;
    }
    try {
        for (FbTable* t : Datamodule1->tables())
            t->open();
        rempli_base_vide();
    } catch (const fb::Error&) {
        // Connected, but the file does not hold the cellar's tables.
        Datamodule1->disconnect();
        err(byLanguage(QStringLiteral("Problème de connexion à la base de données, répertoire :"),
                       QStringLiteral("Error during database connection, directory :")) +
                database_path,
            0);
        writeSoftwareValue(QStringLiteral("Path_Database"), netdirpath);
        return false;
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
