/*
 * Builds the printed content of one rack and paints it page by page. rackPrintLines reads the rack
 * and its map, scans every wine's place list for lines that name a cell of that rack, groups the
 * wines by cell index, then walks the cells row by row, column by column and level by level,
 * giving two lines for each wine in a cell whose map state is Bottle. rackDocument wraps those
 * lines in a RackSheet that is shared by the document's two callbacks. The layout callback must
 * run before paintPage, because it sets the fonts, the metrics and the page breaks that paintPage
 * reads.
 */
#include "rackreport.h"

#include <QDate>
#include <QFontMetricsF>
#include <QHash>
#include <QLocale>
#include <QPainter>
#include <QSvgRenderer>
#include <QVariant>
#include <algorithm>
#include <memory>

#include "base/Uglobale.h"
#include "base/helpers.h"
#include "database/Udata.h"
#include "platform/dates.h"
#include "rackstore.h"
#include "storage/placement.h"

namespace racks {

namespace {

const QColor kWine(0x7b, 0x1e, 0x2c);
// Between a bottle's cell and its description on its first line.
const QString kGap = QStringLiteral("     ");

// Trace without letters: row 1, column 12, level 1 gives "1-12(1)". With letters, the row goes
// through ligne_aa and is trimmed before the column is appended.
QString cellLabel(placement::Cell cell) {
    const QString row = QString::number(cell.row);
    const QString col = QString::number(cell.col);
    // Without letters, row 1 column 12 and row 11 column 2 would both read "112".
    const QString at =
        affiche_letter ? ligne_aa(row).trimmed() + col : row + QLatin1Char('-') + col;
    return at + QLatin1Char('(') + QString::number(cell.level) + QLatin1Char(')');
}

// Every font of the sheet comes from here, so all four share documentFont's Arial and differ only
// in size and weight.
QFont font(double points, bool bold = false) {
    QFont f = documentFont(QStringLiteral("Arial"));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// Keeps the title and the lines between the two callbacks. Each call to layout recomputes every
// measure for the painter's device, so a preview and a printer each get their own page breaks.
class RackSheet {
public:
    RackSheet(QString title, QStringList lines)
        : title_(std::move(title)), lines_(std::move(lines)),
          date_(shortDateText(QDate::currentDate())) {}

    // Returns the page count. Fonts, line height, title band, footer position, label column and
    // page breaks are all set here before any page is painted.
    int layout(QPainter& p) {
        m_ = PageMetrics::of(p);
        titleFont_ = font(20, true);
        body_ = font(10);
        label_ = font(10, true);
        footer_ = font(8);
        // Lines are spaced at 1.15 times the body font's height.
        lineHeight_ = QFontMetricsF(body_, p.device()).height() * 1.15;
        // The 22 mm title band is reserved only on the first page.
        titleHeight_ = 22 * m_.mmY;
        // The footer rule sits 2 mm above the footer text, which ends at the bottom of the page.
        footerTop_ = m_.height - QFontMetricsF(footer_, p.device()).height() - 2 * m_.mmY;
        // A long cellar and rack name gets a smaller title rather than running over the pictures.
        while (titleFont_.pointSizeF() > 8 &&
               QFontMetricsF(titleFont_, p.device()).horizontalAdvance(title_) >
                   titleBand().width())
            titleFont_.setPointSizeF(titleFont_.pointSizeF() - 1);
        // The label column is as wide as the widest cell label. Only first lines are measured,
        // because second lines start with a blank. It also gets a 5 mm gap before the text.
        const QFontMetricsF labels(label_, p.device());
        indent_ = 0;
        for (const QString& text : lines_)
            if (!text.startsWith(QLatin1Char(' ')))
                indent_ = std::max(indent_, labels.horizontalAdvance(text.section(kGap, 0, 0)));
        indent_ += 5 * m_.mmX;
        firstLine_.clear();
        // The first page starts below the title and later pages start at the top. Trace: if 45.7
        // lines fit, fit becomes 45, is rounded down to 44, and the next page starts 44 lines on.
        // At least 2 lines always go on a page. The do-while gives an empty list one page, so
        // layout returns 1.
        qsizetype line = 0;
        double top = titleHeight_;
        do {
            firstLine_ << line;
            // Whole bottles per page: both lines of one stay together.
            qsizetype fit = qsizetype((footerTop_ - 2 * m_.mmY - top) / lineHeight_);
            fit = std::max<qsizetype>(2, fit - fit % 2);
            line += fit;
            top = 0;
        } while (line < lines_.size());
        return int(firstLine_.size());
    }

    // Pages are 0-based here. The lines run from this page's first line up to the next page's
    // first line, or to the end of the list on the last page.
    void paintPage(QPainter& p, int page, int pages) {
        double y = 0;
        if (page == 0) {
            paintTitle(p);
            y = titleHeight_;
        }
        const qsizetype first = firstLine_[page];
        const qsizetype end = page + 1 < firstLine_.size() ? firstLine_[page + 1] : lines_.size();
        p.setPen(Qt::black);
        for (qsizetype i = first; i < end; ++i, y += lineHeight_) {
            const QString& text = lines_[i];
            // The text column runs from the label column to the right edge.
            const double rest = m_.width - indent_;
            // A bottle's first line starts with its cell, its second line with blanks: the texts
            // after the cells line up.
            if (text.startsWith(QLatin1Char(' '))) {
                p.setFont(body_);
                p.drawText(QRectF(indent_, y, rest, lineHeight_), Qt::AlignLeft | Qt::AlignVCenter,
                           text.trimmed());
                continue;
            }
            // The label is the text before the first five-blank gap that rackPrintLines puts after
            // the cell. The rest of the line is drawn in the text column, also in bold.
            p.setFont(label_);
            p.drawText(QRectF(0, y, indent_, lineHeight_), Qt::AlignLeft | Qt::AlignVCenter,
                       text.section(kGap, 0, 0));
            p.drawText(QRectF(indent_, y, rest, lineHeight_), Qt::AlignLeft | Qt::AlignVCenter,
                       text.section(kGap, 1).trimmed());
        }
        paintFooter(p, page, pages);
    }

private:
    // The picture is square: both sides are measured in vertical millimetres.
    double pictureSide() const { return 16 * m_.mmY; }

    // The title is centred between the two pictures, with a 4 mm margin beside each, and is also
    // used to decide how far the title font shrinks.
    QRectF titleBand() const {
        const double side = pictureSide() + 4 * m_.mmX;
        return QRectF(side, 0, m_.width - 2 * side, titleHeight_ - 4 * m_.mmY);
    }

    // The same picture is drawn at the left and right edges, centred in the band above the rule.
    // The rule is 2 mm above the end of the title band.
    void paintTitle(QPainter& p) {
        QSvgRenderer picture(QStringLiteral(":/pictures/rack-red.svg"));
        const double side = pictureSide();
        const double top = (titleHeight_ - 4 * m_.mmY - side) / 2;
        picture.render(&p, QRectF(0, top, side, side));
        picture.render(&p, QRectF(m_.width - side, top, side, side));
        p.setFont(titleFont_);
        p.setPen(kWine);
        p.drawText(titleBand(), Qt::AlignCenter, title_);
        p.setPen(QPen(kWine, 0.5 * m_.mmY));
        p.drawLine(QPointF(0, titleHeight_ - 2 * m_.mmY),
                   QPointF(m_.width, titleHeight_ - 2 * m_.mmY));
    }

    // Writes the print date on the left and "page / pages" on the right, with the page numbered
    // from 1.
    void paintFooter(QPainter& p, int page, int pages) {
        p.setPen(QPen(Qt::black, 0.2 * m_.mmY));
        p.drawLine(QPointF(0, footerTop_), QPointF(m_.width, footerTop_));
        p.setFont(footer_);
        const QRectF area(0, footerTop_ + m_.mmY, m_.width, m_.height - footerTop_ - m_.mmY);
        p.drawText(area, Qt::AlignLeft | Qt::AlignTop, date_);
        p.drawText(area, Qt::AlignRight | Qt::AlignTop,
                   QStringLiteral("%1 / %2").arg(page + 1).arg(pages));
    }

    QString title_;
    QStringList lines_;
    QString date_;
    PageMetrics m_;
    QFont titleFont_, body_, label_, footer_;
    double lineHeight_ = 0, titleHeight_ = 0, footerTop_ = 0, indent_ = 0;
    // Index of the first line of each page; its size is the page count.
    QList<qsizetype> firstLine_;
};

// The texts of one wine, read once even when the wine fills several cells of the rack.
struct PrintedWine {
    QString colour, country, appellation, domain, vintage, ready;
};

} // namespace

// Returns an empty list when no rack has these names. A line counts only when it names this rack
// and a cell the map contains.
QStringList rackPrintLines(TDatamodule1& dm, const QString& cellar, const QString& rackName) {
    const std::optional<StoredRack> rack = readRack(dm, cellar, rackName);
    if (!rack)
        return {};
    const int rows = rack->row.rows;
    const int cols = rack->row.cols;
    const int levels = rack->row.levels;
    // Per cell, the wines whose lines name it.
    QHash<int, QList<int>> winesAt;
    std::vector<PrintedWine> wines;
    {
        fb::Statement st(dm.transaction(),
                         QStringLiteral("SELECT COULEUR, PAYS, APPELLATION, DOMAINE, MILLESIME, "
                                        "ANNEE_CONSO, PLACE FROM VTRO_CAVE ORDER BY CLE"));
        while (st.fetch()) {
            // This is reset for each fetched wine, so a wine is added to wines at most once, on
            // its first matching line. Its later cells reuse the same index.
            int wine = -1;
            placement::forEachPlaceLine(st.value(6).toString(), [&](QStringView line) {
                const placement::PlaceLineRef ref = placement::readPlaceLineRef(line);
                if (!ref.isCell(rack->row.cellar, rack->row.name, ref.cell) ||
                    !rack->map.contains(ref.cell))
                    return;
                if (wine < 0) {
                    auto text = [&st](int c) { return st.value(c).toString().trimmed(); };
                    wines.push_back({text(0), text(1), text(2), text(3), text(4), text(5)});
                    wine = static_cast<int>(wines.size()) - 1;
                }
                // Cells are keyed by their indiceloc index. A cell named by several wines keeps
                // them all, in CLE order.
                winesAt[indiceloc(ref.cell.row, ref.cell.col, ref.cell.level, rows, cols, levels)]
                    << wine;
            });
        }
    }
    // The block above ends the statement's life before commitIfIdle is called.
    dm.commitIfIdle();
    QStringList lines;
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c)
            for (int l = 1; l <= levels; ++l) {
                // A wine whose line names a cell that the map does not mark as Bottle is not
                // printed.
                if (rack->map.state({r, c, l}) != placement::CellState::Bottle)
                    continue;
                for (int w : winesAt.value(indiceloc(r, c, l, rows, cols, levels))) {
                    const PrintedWine& wine = wines[static_cast<size_t>(w)];
                    lines << cellLabel({r, c, l}) + spaces(5) + wine.colour + QLatin1Char(' ') +
                                 wine.country + QLatin1Char(' ') + wine.appellation;
                    // The second line starts with ten blanks, so paintPage draws it in the text
                    // column without a label.
                    lines << spaces(10) + wine.domain + QLatin1Char(' ') + wine.vintage +
                                 QLatin1Char(' ') + wine.ready;
                }
            }
    return lines;
}

PaintedDocument rackDocument(const QString& title, const QStringList& lines) {
    // Both lambdas hold the same sheet, so the page breaks computed by layout are the ones that
    // paintPage uses.
    auto sheet = std::make_shared<RackSheet>(title, lines);
    PaintedDocument document;
    document.documentName = title;
    document.orientation = PageOrientation::Portrait;
    document.layout = [sheet](QPainter& p) { return sheet->layout(p); };
    document.paintPage = [sheet](QPainter& p, int page, int pages) {
        sheet->paintPage(p, page, pages);
    };
    return document;
}

} // namespace racks
