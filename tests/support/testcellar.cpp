#include "testcellar.h"

OpenDatabase::OpenDatabase() {
    Datamodule1 = &module;
}

OpenDatabase::~OpenDatabase() {
    Datamodule1 = nullptr;
}

TestCellar::TestCellar() {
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
    return table.field(QStringLiteral("CLE")).toInt();
}

QVariant scalar(const QString& sql, const QVariantList& params) {
    return Datamodule1->scalar(sql, params);
}

int count(const QString& table) {
    return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
}
