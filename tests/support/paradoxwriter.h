#pragma once
// Paradox tables written with pxlib's own writer, for the fixtures of the tests and the
// benchmark: the sets of the earlier generations are made here, never taken from elsewhere.

#include <QList>
#include <QString>
#include <QVariant>

struct ParadoxColumn {
    QString name;
    int type = 0; // paradox::FieldType
    int length = 0;
};

// Writes the table (and its .mb beside it when a column holds memos or pictures). Values by
// kind: texts and memos QString (written in `codePage`), numbers int or double, dates QDate,
// pictures and blobs QByteArray; an invalid QVariant writes a blank. False when pxlib refuses.
bool writeParadoxTable(const QString& path, const QList<ParadoxColumn>& columns,
                       const QList<QVariantList>& rows, int codePage = 1252);

// A text list as the earlier generations wrote it: one value per line, Windows code page, CR LF.
bool writeTextList(const QString& path, const QStringList& values);
