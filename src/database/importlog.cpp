#include "importlog.h"

#include <QCryptographicHash>

#include "Udata.h"

namespace {

// Not one of the cellar's twelve tables: no window shows it and no dataset reads it. Files made
// before it existed get it at their first import.
const QString table_exists =
    QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'VTRO_IMPORT'");
const QString create_table =
    QStringLiteral("CREATE TABLE VTRO_IMPORT (CLE INTEGER NOT NULL, EMPREINTE CHAR(64) NOT NULL, "
                   "FICHIER VARCHAR(255), DATE_IMPORT DATE, LIGNES INTEGER, PRIMARY KEY(CLE))");
const QString create_generator = QStringLiteral("CREATE GENERATOR GEN_VTRO_IMPORT_ID");

bool logExists(TDatamodule1& module) {
    const bool exists = module.scalar(table_exists).toInt() > 0;
    module.commitIfIdle();
    return exists;
}

} // namespace

QString importDigest(const QByteArray& fileBytes) {
    return QString::fromLatin1(
        QCryptographicHash::hash(fileBytes, QCryptographicHash::Sha256).toHex());
}

void prepareImportLog(TDatamodule1& module) {
    if (logExists(module))
        return;
    fb::Transaction ddl(module.attachment());
    fb::executeImmediate(ddl, create_table);
    fb::executeImmediate(ddl, create_generator);
    ddl.commit();
}

std::optional<ImportRecord> findImport(TDatamodule1& module, const QString& digest) {
    std::optional<ImportRecord> found;
    {
        fb::Statement st(module.transaction(),
                         QStringLiteral("SELECT FICHIER, DATE_IMPORT, LIGNES FROM VTRO_IMPORT "
                                        "WHERE EMPREINTE = ? ORDER BY CLE DESC"));
        st.bind(0, digest);
        if (st.fetch())
            found = ImportRecord{st.value(0).toString(), st.value(1).toDate(), st.value(2).toInt()};
    }
    module.commitIfIdle();
    return found;
}

int recordImport(TDatamodule1& module, const QString& digest, const ImportRecord& record) {
    // The file's name is only told back to the user: a name the database cannot hold whole is
    // kept as far as it can be.
    QString name = record.fileName.left(255);
    for (QChar& c : name) {
        if (c.unicode() > 0xFF)
            c = QLatin1Char('?');
    }
    fb::Statement st(module.transaction(),
                     QStringLiteral("INSERT INTO VTRO_IMPORT (CLE, EMPREINTE, FICHIER, DATE_IMPORT, "
                                    "LIGNES) VALUES (GEN_ID(GEN_VTRO_IMPORT_ID, 1), ?, ?, ?, ?) "
                                    "RETURNING CLE"));
    st.bindAll({digest, name, record.date, record.lines});
    st.execute();
    return st.value(0).toInt();
}
