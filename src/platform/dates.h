#pragma once
// The one way a date is written for a person to read, wherever it appears (grids, printed
// lists, record views, date fields, exports): the user's short date format with the year in
// full, so that 1 March 2020 reads "01/03/2020" in France and "3/1/2020" in the United States,
// and no year is ever left ambiguous. A place whose format a file or setting fixes (the backup
// set's date, for one) writes its own.

#include <QDate>
#include <QLocale>
#include <QString>

// The locale's short date format with a two-digit year made four-digit ("M/d/yy" ->
// "M/d/yyyy").
QString shortDateFormat(const QLocale& locale = QLocale());

// The date in that format; empty for an invalid date.
QString shortDateText(const QDate& date, const QLocale& locale = QLocale());
