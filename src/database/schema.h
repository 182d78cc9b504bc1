#pragma once
// The twelve tables of the cellar database, described once: the creation statements, the
// columns each dataset reads and writes, and which columns are pictures.

#include <QString>
#include <QStringList>
#include <vector>

struct ColumnDef {
    QString name;
    QString type; // exactly as written in CREATE TABLE
    bool isPicture() const { return type.startsWith(QLatin1String("BLOB SUB_TYPE 0")); }
    bool isMemo() const { return type.startsWith(QLatin1String("BLOB")) && !isPicture(); }
};

struct TableDef {
    QString name;      // "VTRO_CAVE"
    QString generator; // "GEN_VTRO_CAVE_ID"
    QString trigger;   // "VTRO_CAVE_BI"
    std::vector<ColumnDef> columns;
    const ColumnDef* column(const QString& name) const;
    QStringList columnNames() const;
};

// Every table, in the order of the CREATE TABLE statements.
const std::vector<TableDef>& schemaTables();
const TableDef& tableDef(const QString& name);

// The statements that build a new database, in the order they run: tables, generators, triggers,
// then the indexes VTRO_CAVE_INDICE_ACHETE and VTRO_CONSUME_INDICE_ACHETE on the purchase links.
QStringList creationStatements();
