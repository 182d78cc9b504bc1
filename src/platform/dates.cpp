/*
 * Writes dates in the locale's short format, with the year always in full.
 */
#include "dates.h"

#include <QRegularExpression>

QString shortDateFormat(const QLocale& locale) {
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // Only a lone "yy" matches, so "dd/MM/yy" becomes "dd/MM/yyyy" and an existing "yyyy" is left
    // alone.
    static const QRegularExpression shortYear(QStringLiteral("(?<!y)yy(?!y)"));
    format.replace(shortYear, QStringLiteral("yyyy"));
    return format;
}

QString shortDateText(const QDate& date, const QLocale& locale) {
    return date.isValid() ? locale.toString(date, shortDateFormat(locale)) : QString();
}
