/*
 * Reads workbooks back for tests in two ways: sheet cells through the external xlsx2csv tool,
 * parsed as CSV, and raw archive members through libzip. Sheet names come from the xl/workbook.xml
 * member, matched by pattern, with XML entities undone.
 */
#include "workbookreader.h"

#include <QFile>
#include <QRegularExpression>
#include <zip.h>

#include "testenv.h"

QList<QStringList> workbookSheet(const QString& path, int sheet) {
    return parseCsv(toolOutput(QStringLiteral("xlsx2csv"),
                              {QStringLiteral("-s"), QString::number(sheet), path}));
}

QByteArray workbookMember(const QString& path, const QString& member) {
    int error = 0;
    // A path that cannot be opened gives an empty array, the same as a missing member.
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return {};
    QByteArray data;
    if (zip_file_t* file = zip_fopen(archive, member.toUtf8().constData(), 0)) {
        char buffer[4096];
        zip_int64_t n = 0;
        // zip_fread returns 0 at the end and -1 on error; either stops the loop, keeping the bytes
        // read so far.
        while ((n = zip_fread(file, buffer, sizeof buffer)) > 0)
            data.append(buffer, static_cast<qsizetype>(n));
        zip_fclose(file);
    }
    zip_close(archive);
    return data;
}

QStringList workbookSheetNames(const QString& path) {
    const QString xml = QString::fromUtf8(workbookMember(path, QStringLiteral("xl/workbook.xml")));
    // Matches only a name attribute written right after "<sheet " in double quotes.
    static const QRegularExpression sheet(QStringLiteral("<sheet name=\"([^\"]*)\""));
    QStringList names;
    for (auto it = sheet.globalMatch(xml); it.hasNext();) {
        QString name = it.next().captured(1);
        // &amp; is undone last, so "&amp;lt;" becomes "&lt;", not "<".
        name.replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&apos;"), QStringLiteral("'"))
            .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        names << name;
    }
    return names;
}
