/*
 * Sets up the cellar's data module as the global Datamodule1 for one case and offers small query
 * and row helpers over it. The helpers use Datamodule1, so they need an OpenDatabase or TestCellar
 * alive and connected.
 */
#include "testcellar.h"

#include "database/database.h"
#include "database/fbclient.h"

OpenDatabase::OpenDatabase() {
    // Turned off before the case calls check_database(), so a newly created database starts
    // without the starter set.
    module.setStarterSetOnCreation(false);
    Datamodule1 = &module;
}

OpenDatabase::~OpenDatabase() {
    Datamodule1 = nullptr;
}

TestCellar::TestCellar() {
    module.setStarterSetOnCreation(false);
    // env is declared before module, so the settings and folders exist before the module is built,
    // and they outlive it.
    Datamodule1 = &module;
}

TestCellar::~TestCellar() {
    Datamodule1 = nullptr;
}

int addRow(FbTable& table, const QVariantMap& fields) {
    table.append();
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        table.setField(it.key(), it.value());
    table.post();
    // The key is read back after post(), so it is the value the row got when it was stored.
    return table.field(QStringLiteral("CLE")).toInt();
}

QVariant scalar(const QString& sql, const QVariantList& params) {
    return Datamodule1->scalar(sql, params);
}

int count(const QString& table) {
    // The name is pasted into the SQL as it stands, so it must be a plain table name.
    return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
}

QStringList column(const QString& sql) {
    FbQuery q(*Datamodule1);
    q.setSql(sql);
    q.open();
    QStringList values;
    for (int r = 0; r < q.recordCount(); ++r)
        values << q.valueAt(r, 0).toString().trimmed();
    return values;
}

QStringList rows(const QString& sql) {
    FbQuery q(*Datamodule1);
    q.setSql(sql);
    q.open();
    QStringList out;
    for (int r = 0; r < q.recordCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < q.fieldNames().size(); ++c)
            cells << q.valueAt(r, c).toString().trimmed();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

void dropTheConnection() {
    fb::ConnectionParams p;
    p.path = database_file_path();
    p.user = database_user;
    p.password = database_password;
    fb::Attachment other = fb::Attachment::attach(p);
    fb::Transaction tr(other);
    // A second attachment with the same credentials deletes every other attachment from the
    // engine's monitoring table. This ends the program's own connection while this one survives
    // until it goes out of scope.
    fb::executeImmediate(tr, QStringLiteral("DELETE FROM MON$ATTACHMENTS "
                                            "WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION"));
    tr.commit();
}

placement::CellMap storedRackMap(const QString& rack) {
    FbQuery q(*Datamodule1);
    q.setSql(QStringLiteral("SELECT RANGEMENT, LIGNE, COLONNE, PROFONDEUR FROM VTRO_LOCATION WHERE "
                            "CASIER = ?"));
    q.setParams({rack});
    q.open();
    return placement::CellMap::parse(q.valueAt(0, 0).toString(), q.valueAt(0, 1).toInt(),
                                     q.valueAt(0, 2).toInt(), q.valueAt(0, 3).toInt());
}
