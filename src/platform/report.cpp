/*
 * Turns a Report into painted pages. collectRows gathers the rows, either by pulling them from the
 * report's callback or by copying its list. ReportPainter then works in a fixed order: it places
 * the columns, fills the variable table, turns each row and group into a measured band, and splits
 * the bands into pages as lists of band indices. paint then draws each page: the title on the
 * first page only, the page header and column titles, the page's bands and a footer. Every height
 * comes from the painter of the target device, so the page breaks planned in paginate are the ones
 * that get painted.
 */
#include "report.h"

#include <QDate>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QRegularExpression>

#include "dates.h"

namespace {

// Kinds appear in body_ in reading order: an optional header, the group's data lines, an optional
// footer, repeated per group, then at most one summary.
enum class BandKind { GroupHeader, Data, GroupFooter, Summary };

// height includes the vertical padding above and below; cellsHeight is where the detail text
// starts, measured from the top padding.
struct Band {
    BandKind kind;
    QStringList texts; // the cells of a data line, the lines of the summary, else one text
    qreal height = 0;
    QString details;       // a data line's detail lines, joined by line breaks
    qreal cellsHeight = 0; // a data line's cells, above its details
    bool inColumns = false; // a group or summary band whose texts are one per column
};

// Blank or whitespace-only lines are dropped, so {"a", " ", "b"} gives "a\nb" and all-blank
// details give an empty string, which means no detail area at all.
QString detailText(const QStringList& details) {
    QStringList kept;
    for (const QString& line : details) {
        if (!line.trimmed().isEmpty())
            kept << line;
    }
    return kept.join(QLatin1Char('\n'));
}

// With nextRow set, a fresh ReportRow is filled per call until it returns false, so rows left in
// `rows` are ignored; otherwise the vector is copied.
std::vector<ReportRow> collectRows(const Report& report) {
    if (!report.nextRow)
        return report.rows;
    std::vector<ReportRow> rows;
    for (;;) {
        ReportRow row;
        if (!report.nextRow(row))
            break;
        rows.push_back(std::move(row));
    }
    return rows;
}

// Negative decimals are treated as zero.
QString formatAmount(double value, int decimals) {
    return QLocale().toString(value, 'f', std::max(0, decimals));
}

// Lays the bands out on pages and paints them. Everything is measured with the painter of the
// device that is printed on, so line breaks on paper are the ones the layout planned.
class ReportPainter {
public:
    // The order of the four build steps matters: the bands need columnW_ to measure cells and
    // variables_ to substitute texts, and paginate needs every band height.
    ReportPainter(const Report& report, const std::vector<ReportRow>& rows, QPainter& painter)
        : r_(report), rows_(rows), p_(painter) {
        QPaintDevice* device = p_.device();
        mmX_ = device->logicalDpiX() / 25.4;
        mmY_ = device->logicalDpiY() / 25.4;
        width_ = device->width();
        height_ = device->height();
        padX_ = 1.0 * mmX_;
        padY_ = 0.6 * mmY_;

        base_ = documentFont(QGuiApplication::font().family());
        base_.setPointSizeF(r_.fontSize > 0 ? r_.fontSize : 9.0);
        bold_ = base_;
        bold_.setBold(true);
        title_ = bold_;
        title_.setPointSizeF(base_.pointSizeF() * 1.6);
        small_ = base_;
        small_.setPointSizeF(base_.pointSizeF() * 0.9);

        layOutColumns();
        buildVariables();
        buildBody();
        paginate();
    }

    int pageCount() const { return int(pages_.size()); }

    // Pages after the first start with newPage; if that fails, painting stops and the result is
    // false. y runs down the page, and each band is drawn at the running total of the heights
    // before it.
    bool paint(QPagedPaintDevice& device) {
        for (int page = 0; page < pageCount(); ++page) {
            if (page > 0 && !device.newPage())
                return false;
            qreal y = 0;
            if (page == 0 && titleHeight_ > 0) {
                p_.setFont(title_);
                p_.drawText(QRectF(0, 0, width_, titleHeight_), Qt::AlignHCenter | Qt::AlignTop,
                            text(r_.title));
                y += titleHeight_;
            }
            y = paintPageHeader(y);
            for (int index : pages_[page]) {
                paintBand(body_[index], y);
                y += body_[index].height;
            }
            paintPageFooter(page);
        }
        return true;
    }

private:
    // Entries in extra override the report-wide variables for this one call only, which is how
    // group and page-number values reach their bands.
    QString text(const QString& t, const QHash<QString, QString>& extra = {}) const {
        if (extra.isEmpty())
            return substituteReportVariables(t, variables_);
        QHash<QString, QString> all = variables_;
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            all.insert(it.key(), it.value());
        return substituteReportVariables(t, all);
    }

    // Empty text still measures one line of the font, so an empty cell keeps a row's minimum
    // height. The width is clamped to at least 1, and the rectangle is very tall so that wrapping
    // is never cut off.
    qreal measure(const QFont& font, const QString& t, qreal width, int flags = 0) {
        p_.setFont(font);
        if (t.isEmpty())
            return QFontMetricsF(font, p_.device()).height();
        return p_
            .boundingRect(QRectF(0, 0, std::max<qreal>(width, 1), 1e7), flags | Qt::TextWordWrap, t)
            .height();
    }

    // Millimetre columns take their width first, and share columns split what remains by weight.
    // Example: a page 180 mm wide with columns mm 30, share 1 and share 2 leaves 150 mm, giving 50
    // mm and 100 mm. Negative weights count as 0. If the fixed widths exceed the page, or no
    // column has a positive weight, share columns get zero width.
    void layOutColumns() {
        qreal fixed = 0;
        qreal shares = 0;
        for (const ReportColumn& c : r_.columns) {
            if (c.widthInMm)
                fixed += c.width * mmX_;
            else
                shares += std::max(0.0, c.width);
        }
        const qreal rest = std::max<qreal>(0, width_ - fixed);
        qreal x = 0;
        for (const ReportColumn& c : r_.columns) {
            const qreal w = c.widthInMm  ? c.width * mmX_
                            : shares > 0 ? rest * std::max(0.0, c.width) / shares
                                         : 0;
            columnX_ << x;
            columnW_ << w;
            x += w;
        }
    }

    // Sums run over every collected row; a row with fewer amounts than the report adds 0 for the
    // missing ones.
    void buildVariables() {
        variables_.insert(QStringLiteral("Date"), shortDateText(QDate::currentDate()));
        variables_.insert(QStringLiteral("Count"), QString::number(rows_.size()));
        for (int a = 0; a < r_.amounts.size(); ++a) {
            double sum = 0;
            for (const ReportRow& row : rows_)
                sum += a < row.amounts.size() ? row.amounts[a] : 0.0;
            variables_.insert(QStringLiteral("Sum:") + r_.amounts[a].name,
                              formatAmount(sum, r_.amounts[a].decimals));
        }
        // The window's own variables win over the ready-made ones.
        for (auto it = r_.variables.cbegin(); it != r_.variables.cend(); ++it)
            variables_.insert(it.key(), it.value());
    }

    // begin and end are a half-open range of rows_. The label comes from the group's first row, or
    // falls back to the key.
    QHash<QString, QString> groupVariables(const QString& key, size_t begin, size_t end) const {
        QHash<QString, QString> g;
        g.insert(QStringLiteral("Group"), r_.groupLabel ? r_.groupLabel(rows_[begin]) : key);
        g.insert(QStringLiteral("GroupCount"), QString::number(end - begin));
        for (int a = 0; a < r_.amounts.size(); ++a) {
            double sum = 0;
            for (size_t i = begin; i < end; ++i)
                sum += a < rows_[i].amounts.size() ? rows_[i].amounts[a] : 0.0;
            g.insert(QStringLiteral("GroupSum:") + r_.amounts[a].name,
                     formatAmount(sum, r_.amounts[a].decimals));
        }
        return g;
    }

    // Text bands wrap across the full page width less the horizontal padding.
    void addTextBand(BandKind kind, const QString& t, const QFont& font) {
        body_.push_back({kind, {t}, measure(font, t, width_ - 2 * padX_) + 2 * padY_, {}, 0});
    }

    // The band is at least one bold line tall. Cells beyond the number of columns are dropped, and
    // each text is substituted with the group variables in extra.
    void addColumnsBand(BandKind kind, const QStringList& cells,
                        const QHash<QString, QString>& extra = {}) {
        QStringList texts;
        qreal tallest = QFontMetricsF(bold_, p_.device()).height();
        for (int c = 0; c < r_.columns.size() && c < cells.size(); ++c) {
            texts << text(cells[c], extra);
            tallest = std::max(tallest, measure(bold_, texts.back(), columnW_[c] - 2 * padX_,
                                                int(r_.columns[c].alignment)));
        }
        Band band{kind, texts, tallest + 2 * padY_, {}, tallest};
        band.inColumns = true;
        body_.push_back(band);
    }

    // Data cells are not substituted and keep their text as given. The height is the tallest cell
    // plus the detail block plus padding. Details wrap in the width that remains right of
    // detailIndent.
    void addDataBand(const ReportRow& row) {
        qreal tallest = QFontMetricsF(base_, p_.device()).height();
        for (int c = 0; c < r_.columns.size() && c < row.cells.size(); ++c) {
            tallest = std::max(tallest, measure(base_, row.cells[c], columnW_[c] - 2 * padX_,
                                                int(r_.columns[c].alignment)));
        }
        const QString details = detailText(row.details);
        const qreal detailsHeight =
            details.isEmpty() ? 0 : measure(base_, details, width_ - 2 * padX_ - detailIndent());
        body_.push_back(
            {BandKind::Data, row.cells, tallest + detailsHeight + 2 * padY_, details, tallest});
    }

    // Detail lines start under the second column, so that the first column's values stand out.
    qreal detailIndent() const { return columnX_.size() > 1 ? columnX_[1] : 0; }

    // Groups are runs of consecutive rows with equal keys, so the same key appearing again later
    // starts a new group. For header, footer and summary, the column-cell variant wins over the
    // single text when both are set.
    void buildBody() {
        size_t i = 0;
        while (i < rows_.size()) {
            if (!r_.groupKey) {
                addDataBand(rows_[i++]);
                continue;
            }
            const QString key = r_.groupKey(rows_[i]);
            size_t end = i + 1;
            while (end < rows_.size() && r_.groupKey(rows_[end]) == key)
                ++end;
            const size_t begin = i;
            const QHash<QString, QString> g = groupVariables(key, i, end);
            if (!r_.groupHeaderCells.isEmpty())
                addColumnsBand(BandKind::GroupHeader, r_.groupHeaderCells, g);
            else if (!r_.groupHeader.isEmpty())
                addTextBand(BandKind::GroupHeader, text(r_.groupHeader, g), bold_);
            for (; i < end; ++i)
                addDataBand(rows_[i]);
            // The minimum is raised to at least 1. Example: with groupFooterMinimumRows 2, a
            // one-row group gets no footer.
            if (end - begin >= size_t(std::max(1, r_.groupFooterMinimumRows))) {
                if (!r_.groupFooterCells.isEmpty())
                    addColumnsBand(BandKind::GroupFooter, r_.groupFooterCells, g);
                else if (!r_.groupFooter.isEmpty())
                    addTextBand(BandKind::GroupFooter, text(r_.groupFooter, g), bold_);
            }
        }
        if (!r_.summaryCells.isEmpty()) {
            addColumnsBand(BandKind::Summary, r_.summaryCells);
            // The extra 1.5 mm gives room for the 1 mm offset that paintBand adds above summary
            // text.
            body_.back().height += 1.5 * mmY_;
        } else if (!r_.summary.isEmpty()) {
            QStringList lines;
            for (const QString& line : r_.summary)
                lines << text(line);
            addTextBand(BandKind::Summary, lines.join(QLatin1Char('\n')), bold_);
            body_.back().height += 1.5 * mmY_;
        }

        // These fixed heights are used by paginate to know where the body starts and ends on each
        // page. The title adds 3 mm below itself, and the footer reserves one small line plus 3
        // mm.
        titleHeight_ = r_.title.isEmpty() ? 0 : measure(title_, text(r_.title), width_) + 3 * mmY_;
        pageHeaderHeight_ =
            r_.pageHeader.isEmpty() ? 0 : measure(base_, text(r_.pageHeader), width_) + 2 * padY_;
        columnTitlesHeight_ = 0;
        for (int c = 0; c < r_.columns.size(); ++c) {
            columnTitlesHeight_ =
                std::max(columnTitlesHeight_,
                         measure(bold_, text(r_.columns[c].title), columnW_[c] - 2 * padX_));
        }
        if (!r_.columns.isEmpty())
            columnTitlesHeight_ += 2 * padY_;
        footerHeight_ = QFontMetricsF(small_, p_.device()).height() + 3 * mmY_;
    }

    // The first page's body starts below the title, later pages start right below the header and
    // column titles. A band moves to a new page only when the current page already holds
    // something, so a band taller than a page is still placed rather than looping.
    void paginate() {
        const qreal top = pageHeaderHeight_ + columnTitlesHeight_;
        const qreal limit = height_ - footerHeight_;
        pages_.emplace_back();
        qreal y = titleHeight_ + top;
        for (size_t b = 0; b < body_.size(); ++b) {
            // A group header must fit together with the data line after it. Example: a 6 mm header
            // before an 8 mm line needs 14 mm, otherwise both go to the next page.
            qreal needed = body_[b].height;
            // A group title at the foot of a page, away from its first line, helps no one.
            if (body_[b].kind == BandKind::GroupHeader && b + 1 < body_.size() &&
                body_[b + 1].kind == BandKind::Data)
                needed += body_[b + 1].height;
            if (y + needed > limit && !pages_.back().empty()) {
                pages_.emplace_back();
                y = top;
            }
            pages_.back().push_back(int(b));
            y += body_[b].height;
        }
    }

    QPen line(qreal mm, const QColor& colour) const { return QPen(colour, mm * mmY_); }

    // Returns the y just below the column titles, where the page's first band goes. The shaded
    // title row and its rule are skipped when there are no columns.
    qreal paintPageHeader(qreal y) {
        if (pageHeaderHeight_ > 0) {
            p_.setFont(base_);
            p_.drawText(QRectF(0, y + padY_, width_, pageHeaderHeight_ - 2 * padY_),
                        Qt::AlignLeft | Qt::TextWordWrap, text(r_.pageHeader));
            y += pageHeaderHeight_;
        }
        if (columnTitlesHeight_ <= 0)
            return y;
        p_.fillRect(QRectF(0, y, width_, columnTitlesHeight_), QColor(0xec, 0xe4, 0xe4));
        p_.setFont(bold_);
        p_.setPen(Qt::black);
        for (int c = 0; c < r_.columns.size(); ++c) {
            const QRectF cell(columnX_[c] + padX_, y + padY_, columnW_[c] - 2 * padX_,
                              columnTitlesHeight_ - 2 * padY_);
            p_.drawText(cell, int(r_.columns[c].alignment) | Qt::AlignTop | Qt::TextWordWrap,
                        text(r_.columns[c].title));
        }
        y += columnTitlesHeight_;
        p_.setPen(line(0.3, QColor(0x5a, 0x12, 0x20)));
        p_.drawLine(QPointF(0, y), QPointF(width_, y));
        p_.setPen(Qt::black);
        return y;
    }

    // One text per column, in the column's alignment.
    void paintCells(const QStringList& texts, qreal top, qreal height) {
        for (int c = 0; c < r_.columns.size() && c < texts.size(); ++c) {
            const QRectF cell(columnX_[c] + padX_, top, columnW_[c] - 2 * padX_, height);
            p_.drawText(cell, int(r_.columns[c].alignment) | Qt::AlignTop | Qt::TextWordWrap,
                        texts[c]);
        }
    }

    // inner is the band without padding. Data lines end with a thin rule along their bottom edge,
    // while footer and summary bands draw a rule along their top edge.
    void paintBand(const Band& band, qreal y) {
        const QRectF inner(padX_, y + padY_, width_ - 2 * padX_, band.height - 2 * padY_);
        switch (band.kind) {
        case BandKind::Data:
            p_.setFont(base_);
            paintCells(band.texts, y + padY_, band.height - 2 * padY_);
            if (!band.details.isEmpty()) {
                const qreal indent = detailIndent();
                p_.drawText(QRectF(indent + padX_, y + padY_ + band.cellsHeight,
                                   width_ - indent - 2 * padX_,
                                   band.height - band.cellsHeight - 2 * padY_),
                            Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, band.details);
            }
            p_.setPen(line(0.1, QColor(0xc8, 0xc8, 0xc8)));
            p_.drawLine(QPointF(0, y + band.height), QPointF(width_, y + band.height));
            p_.setPen(Qt::black);
            break;
        case BandKind::GroupHeader:
            p_.fillRect(QRectF(0, y, width_, band.height), QColor(0xf6, 0xee, 0xe0));
            p_.setFont(bold_);
            if (band.inColumns)
                paintCells(band.texts, inner.top(), inner.height());
            else
                p_.drawText(inner, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, band.texts[0]);
            break;
        case BandKind::GroupFooter:
        case BandKind::Summary: {
            p_.setPen(line(band.kind == BandKind::Summary ? 0.4 : 0.2, Qt::black));
            p_.drawLine(QPointF(0, y), QPointF(width_, y));
            p_.setPen(Qt::black);
            p_.setFont(bold_);
            // Summary text sits 1 mm lower, inside the 1.5 mm added to its height in buildBody.
            const QRectF area =
                inner.adjusted(0, band.kind == BandKind::Summary ? 1.0 * mmY_ : 0, 0, 0);
            if (band.inColumns)
                paintCells(band.texts, area.top(), area.height());
            else
                p_.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, band.texts[0]);
            break;
        }
        }
    }

    // Page numbers exist only while painting, so [Page#] and [TotalPages#] resolve in the two
    // footer texts and nowhere else. Both texts share one area, aligned to opposite sides.
    void paintPageFooter(int page) {
        const QHash<QString, QString> numbers{
            {QStringLiteral("Page#"), QString::number(page + 1)},
            {QStringLiteral("TotalPages#"), QString::number(pageCount())}};
        const qreal top = height_ - footerHeight_ + 1.5 * mmY_;
        p_.setPen(line(0.2, Qt::black));
        p_.drawLine(QPointF(0, top - 0.8 * mmY_), QPointF(width_, top - 0.8 * mmY_));
        p_.setPen(Qt::black);
        p_.setFont(small_);
        const QRectF area(0, top, width_, footerHeight_ - 1.5 * mmY_);
        p_.drawText(area, Qt::AlignLeft | Qt::AlignTop, text(r_.pageFooterLeft, numbers));
        p_.drawText(area, Qt::AlignRight | Qt::AlignTop, text(r_.pageFooterRight, numbers));
    }

    const Report& r_;
    const std::vector<ReportRow>& rows_;
    QPainter& p_;
    qreal mmX_ = 1, mmY_ = 1, width_ = 0, height_ = 0, padX_ = 0, padY_ = 0;
    QFont base_, bold_, title_, small_;
    QList<qreal> columnX_, columnW_;
    QHash<QString, QString> variables_;
    std::vector<Band> body_;
    std::vector<std::vector<int>> pages_;
    qreal titleHeight_ = 0, pageHeaderHeight_ = 0, columnTitlesHeight_ = 0, footerHeight_ = 0;
};

// The layout is built after begin so that it measures with the device's real size and resolution.
// The result is false if begin, any newPage or end fails.
bool paintRows(const Report& report, const std::vector<ReportRow>& rows,
               QPagedPaintDevice& device) {
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    ReportPainter layout(report, rows, painter);
    const bool ok = layout.paint(device);
    return painter.end() && ok;
}

// The job name is substituted with the report's own variables only, so [Date] or [Count] stay
// literal there. The lambda holds references to report and rows, which therefore must outlive the
// job; both callers keep them in scope across the call that uses it.
PrintJob jobOf(const Report& report, const std::vector<ReportRow>& rows) {
    const QString name = substituteReportVariables(
        report.documentName.isEmpty() ? report.title : report.documentName, report.variables);
    return {name, name, report.orientation, [&report, &rows](QPagedPaintDevice& device) {
                return paintRows(report, rows, device);
            }};
}

} // namespace

// Only names found in variables are replaced; unknown ones stay as written. Example: "[Page#] of
// [X]" with only Page# known gives "3 of [X]". Names cannot contain brackets, so "[[a]]" can only
// match "[a]".
QString substituteReportVariables(const QString& text, const QHash<QString, QString>& variables) {
    static const QRegularExpression name(QStringLiteral(R"(\[([^\[\]]+)\])"));
    QString out;
    qsizetype last = 0;
    auto it = name.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const auto found = variables.constFind(m.captured(1));
        if (found == variables.cend())
            continue;
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += found.value();
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

bool renderReportToPdf(const Report& report, const QString& path) {
    const std::vector<ReportRow> rows = collectRows(report);
    return writeJobToPdf(jobOf(report, rows), path);
}

// The wait cursor covers only row collection, which may run the nextRow callback, and is gone
// before any preview or printer dialog appears.
bool printReport(const Report& report, bool preview, const PrintOptions& options) {
    std::vector<ReportRow> rows;
    {
        WaitCursor wait;
        rows = collectRows(report);
    }
    return printJob(jobOf(report, rows), preview, options);
}
