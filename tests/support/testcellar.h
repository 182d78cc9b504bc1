#pragma once
// A fresh world with the cellar's data module in place, and the row helpers the cases that
// fill a database share.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include "base/Uglobale.h"
#include "database/Udata.h"
#include "storage/placement.h"
#include "testenv.h"

// The data module of one test case, in place as Datamodule1 while it lives; check_database()
// connects it to a fresh or existing file of the case's folder. A database it creates starts
// without the starter reference set unless the case turns it on.
struct OpenDatabase {
    TDatamodule1 module;
    OpenDatabase();
    ~OpenDatabase();
    OpenDatabase(const OpenDatabase&) = delete;
    OpenDatabase& operator=(const OpenDatabase&) = delete;
};

// One case's world: settings and folders (TestEnv), then the data module in place. The case
// calls check_database() itself, so that it can first set up what the opening should meet.
struct TestCellar {
    TestEnv env;
    TDatamodule1 module;
    TestCellar();
    ~TestCellar();
    TestCellar(const TestCellar&) = delete;
    TestCellar& operator=(const TestCellar&) = delete;
};

// Appends one row with these field values, posts it and returns its key (CLE).
int addRow(FbTable& table, const QVariantMap& fields);
// The first value of the first row of a query, its parameters bound.
QVariant scalar(const QString& sql, const QVariantList& params = {});
// The number of rows of a table.
int count(const QString& table);
// The first column of every row of a query, trimmed.
QStringList column(const QString& sql);
// Every row of a query, its trimmed cells joined by "|".
QStringList rows(const QString& sql);
// The engine drops the program's connection under it, as a server-side kill or an engine
// shutdown would: the next use of the connection fails.
void dropTheConnection();
// The slot map stored for the rack of that name (its first row when several share it).
placement::CellMap storedRackMap(const QString& rack);
