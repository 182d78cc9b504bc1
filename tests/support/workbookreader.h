#pragma once
// Workbooks read back by a real third-party reader (xlsx2csv) for their cells, and opened as the
// ZIP archives they are for what no reader shows (sheet names, fills).

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The cells of sheet `sheet` (counted from 1) as xlsx2csv gives them, row by row; empty when
// the reader cannot be run.
QList<QStringList> workbookSheet(const QString& path, int sheet);
// The sheet names in workbook order.
QStringList workbookSheetNames(const QString& path);
// One member of the archive ("xl/styles.xml"); empty when missing.
QByteArray workbookMember(const QString& path, const QString& member);
