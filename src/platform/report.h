#pragma once
// Printed lists. A report is a title band, a page header with the column titles, one data line
// per row (each line as tall as its tallest cell), optional group header and footer bands, a
// summary band and a page footer. Band texts name report variables as [name]; besides the
// report's own variables they can use [Date], [Page#], [TotalPages#], [Count], [Sum:amount] and,
// in group bands, [Group], [GroupCount] and [GroupSum:amount]. Data cells are printed as given.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "pageprint.h"

struct ReportColumn {
    QString title;
    // Millimetres when widthInMm, else a share of the width the millimetre columns leave.
    double width = 1.0;
    bool widthInMm = false;
    Qt::Alignment alignment = Qt::AlignLeft;

    static ReportColumn mm(const QString& title, double millimetres,
                           Qt::Alignment alignment = Qt::AlignLeft) {
        return {title, millimetres, true, alignment};
    }
    static ReportColumn share(const QString& title, double fraction,
                              Qt::Alignment alignment = Qt::AlignLeft) {
        return {title, fraction, false, alignment};
    }
};

struct ReportRow {
    QStringList cells;     // one per column; "\n" starts a new line, long texts wrap
    QList<double> amounts; // values totalled for the report's amounts, in the same order
    // Lines printed under the cells across the whole width (a record on several lines: the
    // domain and its owner, a place and a remark); empty lines are left out, long ones wrap.
    QStringList details = {};
};

// A value totalled over the rows, printed with this many decimals.
struct ReportAmount {
    QString name;
    int decimals = 0;
};

struct Report {
    QString title;      // first page only
    QString pageHeader; // every page, above the column titles; may be empty
    QList<ReportColumn> columns;

    // The rows: `nextRow` when it is set (called until it returns false, once per printing),
    // else `rows`.
    std::vector<ReportRow> rows;
    std::function<bool(ReportRow&)> nextRow;

    // Groups: a group starts whenever the key of a row differs from the key of the row before.
    std::function<QString(const ReportRow&)> groupKey;
    // What [Group] shows, from the group's first row; the key itself when unset.
    std::function<QString(const ReportRow&)> groupLabel;
    QString groupHeader;
    QString groupFooter;
    // Groups of fewer rows than this are printed without their footer (a sub-total of one row
    // repeats that row).
    int groupFooterMinimumRows = 1;

    QStringList summary; // one line each, after the last row

    // Group and summary bands laid out like a data line instead: one text per column, printed in
    // bold under that column's title with its alignment, so that sub-totals and totals stand
    // under the figures they add up. When set, they take the place of groupHeader, groupFooter
    // and summary.
    QStringList groupHeaderCells;
    QStringList groupFooterCells;
    QStringList summaryCells;
    QString pageFooterLeft = QStringLiteral("[Date]");
    QString pageFooterRight = QStringLiteral("[Page#] / [TotalPages#]");

    QList<ReportAmount> amounts;
    QHash<QString, QString> variables;
    PageOrientation orientation = PageOrientation::Portrait;
    double fontSize = 9.0; // points, data lines
    QString documentName;
};

// Previews the report (through the modal sink) or sends it to the default printer. With no
// printer installed, offers to save it as a PDF. True when the report was shown, printed or saved.
bool printReport(const Report& report, bool preview, const PrintOptions& options = {});

// Writes the report as an A4 PDF; the file appears under `path` only once it is complete.
bool renderReportToPdf(const Report& report, const QString& path);

// The text with every [name] that `variables` knows replaced; other brackets are kept.
QString substituteReportVariables(const QString& text, const QHash<QString, QString>& variables);
