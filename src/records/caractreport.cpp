/*
 * Lays out and paints the characteristics sheet page by page for the report printer.
 * caractDocument shares one SheetLayout between its layout and paintPage callbacks, so layout must
 * run first: it picks the fonts, shrinks the title, measures the two advice texts and records in
 * firstRow_ the first list row of each page, returning the page count. paintPage then draws the
 * title and advice on page 0 only, the rows from its first row up to the next page's, and the
 * footer. Every text comes from substituting the report variables, plus the Date added when the
 * layout is built.
 */
#include "caractreport.h"

#include <QDate>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <memory>

#include "platform/dates.h"
#include "platform/report.h"

namespace {

const QColor kWine(0x7b, 0x1e, 0x2c);
// Measuring and drawing the advice use the same flags, so the height reserved in layout is the
// height painted.
constexpr int kAdviceFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

QFont font(const QString& family, double points, bool bold = false) {
    QFont f = documentFont(family);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

class SheetLayout {
public:
    explicit SheetLayout(QHash<QString, QString> variables) : vars_(std::move(variables)) {
        // Inserted after the caller's variables, so a Date among them is replaced by today's short
        // date.
        vars_.insert(QStringLiteral("Date"), shortDateText(QDate::currentDate()));
    }

    int layout(QPainter& p) {
        m_ = PageMetrics::of(p);
        title_ = font(QStringLiteral("Comic Sans MS"), 24, true);
        heading_ = font(QStringLiteral("Arial"), 12, true);
        body_ = font(QStringLiteral("Arial"), 11);
        footer_ = font(QStringLiteral("Arial"), 8);
        const QFontMetricsF bodyMetrics(body_, p.device());
        // Each list row is the body font's height plus a fifth; both the pagination and the
        // painting step by this height.
        lineHeight_ = bodyMetrics.height() * 1.2;
        headingHeight_ = QFontMetricsF(heading_, p.device()).height() + 2 * m_.mmY;
        footerTop_ = m_.height - QFontMetricsF(footer_, p.device()).height() - 2 * m_.mmY;
        titleHeight_ = 24 * m_.mmY;
        // A long appellation and colour would spill over the rule and the advice below: the
        // title gets smaller until it holds in its band.
        const QRectF band = titleBand();
        // The loop stops at 8 points even if the title still overflows; it measures with the
        // band's width and the whole page height, so only the wrapped height is compared with the
        // band.
        while (title_.pointSizeF() > 8 &&
               QFontMetricsF(title_, p.device())
                       .boundingRect(QRectF(0, 0, band.width(), m_.height),
                                     Qt::AlignCenter | Qt::TextWordWrap,
                                     text(QStringLiteral("[Titre]")))
                       .height() > band.height())
            title_.setPointSizeF(title_.pointSizeF() - 1);
        // The advice texts hold up to 255 characters: they wrap and push the lists down.
        auto adviceHeight = [&](const QString& advice) {
            const QRectF needed = bodyMetrics.boundingRect(
                QRectF(0, 0, m_.width, m_.height), kAdviceFlags, advice);
            // The wrapped height plus the same leading a row has, never less than one row, so a
            // one-line advice takes exactly lineHeight_.
            return std::max(lineHeight_, needed.height() + lineHeight_ - bodyMetrics.height());
        };
        tempHeight_ = adviceHeight(text(QStringLiteral("[imp_temp]")));
        gardeHeight_ = adviceHeight(text(QStringLiteral("[imp_garde]")));
        introHeight_ = tempHeight_ + gardeHeight_ + 6 * m_.mmY;

        dishes_ = text(QStringLiteral("[imp_listplat]")).split(u'\n', Qt::SkipEmptyParts);
        vintages_ = text(QStringLiteral("[imp_listannee]")).split(u'\n', Qt::SkipEmptyParts);
        const qsizetype rows = std::max(dishes_.size(), vintages_.size());

        // Each page holds as many rows of the two lists as fit above its footer.
        firstRow_.clear();
        qsizetype row = 0;
        double top = titleHeight_ + introHeight_;
        // The do-while gives at least one page even when both lists are empty; after the first
        // page the lists start at the top.
        do {
            firstRow_ << row;
            const double room = footerTop_ - 3 * m_.mmY - top - headingHeight_;
            // At least one row per page keeps the loop moving when a page has no room; for example
            // 100 units of room at a line height of 12 gives 8 rows.
            row += std::max<qsizetype>(1, qsizetype(room / lineHeight_));
            top = 0;
        } while (row < rows);
        return int(firstRow_.size());
    }

    void paintPage(QPainter& p, int page, int pages) {
        double y = 0;
        if (page == 0) {
            paintTitle(p);
            y = titleHeight_;
            p.setFont(body_);
            p.setPen(Qt::black);
            p.drawText(QRectF(0, y + 2 * m_.mmY, m_.width, tempHeight_), kAdviceFlags,
                       text(QStringLiteral("[imp_temp]")));
            p.drawText(QRectF(0, y + 2 * m_.mmY + tempHeight_, m_.width, gardeHeight_),
                       kAdviceFlags, text(QStringLiteral("[imp_garde]")));
            y += introHeight_;
        }
        const qsizetype first = firstRow_[page];
        const qsizetype end = page + 1 < firstRow_.size()
                                  ? firstRow_[page + 1]
                                  : std::max(dishes_.size(), vintages_.size());
        paintLists(p, y, first, end);
        paintFooter(p, page, pages);
    }

private:
    QString text(const QString& t) const { return substituteReportVariables(t, vars_); }

    double logoSide() const { return 20 * m_.mmY; }

    // Between the two logos, above the rule.
    QRectF titleBand() const {
        const double side = logoSide();
        return QRectF(side + 4 * m_.mmX, 0, m_.width - 2 * (side + 4 * m_.mmX),
                      titleHeight_ - 4 * m_.mmY);
    }

    void paintTitle(QPainter& p) {
        QSvgRenderer logo(QStringLiteral(":/pictures/label-logo.svg"));
        const double side = logoSide();
        // The logos are centred vertically in the band above the rule, which is drawn 2 mm above
        // the title height.
        const double top = (titleHeight_ - 4 * m_.mmY - side) / 2;
        logo.render(&p, QRectF(0, top, side, side));
        logo.render(&p, QRectF(m_.width - side, top, side, side));
        p.setFont(title_);
        p.setPen(kWine);
        p.drawText(titleBand(), Qt::AlignCenter | Qt::TextWordWrap, text(QStringLiteral("[Titre]")));
        p.setPen(QPen(kWine, 0.6 * m_.mmY));
        p.drawLine(QPointF(0, titleHeight_ - 2 * m_.mmY),
                   QPointF(m_.width, titleHeight_ - 2 * m_.mmY));
    }

    void paintLists(QPainter& p, double y, qsizetype first, qsizetype end) {
        const double dishX = 0;
        const double dishW = m_.width * 0.6;
        const double yearX = dishW + 6 * m_.mmX;
        const double yearW = m_.width - yearX;
        p.setFont(heading_);
        p.setPen(Qt::black);
        p.drawText(QRectF(dishX, y, dishW, headingHeight_), Qt::AlignLeft | Qt::AlignVCenter,
                   text(QStringLiteral("[imp_plat]")));
        p.drawText(QRectF(yearX, y, yearW, headingHeight_), Qt::AlignLeft | Qt::AlignVCenter,
                   text(QStringLiteral("[imp_annee]")));
        p.setPen(QPen(QColor(0xb0, 0xa0, 0xa0), 0.2 * m_.mmY));
        p.drawLine(QPointF(dishX, y + headingHeight_),
                   QPointF(dishX + dishW - 4 * m_.mmX, y + headingHeight_));
        p.drawLine(QPointF(yearX, y + headingHeight_), QPointF(m_.width, y + headingHeight_));
        y += headingHeight_ + m_.mmY;

        p.setFont(body_);
        p.setPen(Qt::black);
        const QFontMetricsF metrics(body_, p.device());
        // "type : dish" lines: the dishes line up after the widest type, as in the window.
        const QString separator = QStringLiteral(" : ");
        double typeWidth = 0;
        // The widest type is taken over every dish line, not only this page's, so the dish column
        // lines up the same way on every page.
        for (const QString& line : dishes_)
            typeWidth =
                std::max(typeWidth, metrics.horizontalAdvance(line.section(separator, 0, 0)));
        for (qsizetype row = first; row < end; ++row, y += lineHeight_) {
            if (row < dishes_.size()) {
                const QString& line = dishes_[row];
                // A line without the separator is drawn whole across the dish column, shortened
                // with an ellipsis.
                const qsizetype cut = line.indexOf(separator);
                if (cut < 0) {
                    p.drawText(QRectF(dishX, y, dishW, lineHeight_),
                               Qt::AlignLeft | Qt::AlignVCenter,
                               metrics.elidedText(line, Qt::ElideRight, dishW - 4 * m_.mmX));
                } else {
                    const double x = dishX + typeWidth + m_.mmX;
                    p.drawText(QRectF(dishX, y, typeWidth, lineHeight_),
                               Qt::AlignLeft | Qt::AlignVCenter, line.left(cut));
                    // The dish part starts at the colon of the separator, just after the type
                    // column plus 1 mm, and is elided 4 mm short of the vintage column.
                    p.drawText(QRectF(x, y, dishX + dishW - x, lineHeight_),
                               Qt::AlignLeft | Qt::AlignVCenter,
                               metrics.elidedText(line.mid(cut + 1), Qt::ElideRight,
                                                  dishX + dishW - x - 4 * m_.mmX));
                }
            }
            if (row < vintages_.size())
                p.drawText(QRectF(yearX, y, yearW, lineHeight_), Qt::AlignLeft | Qt::AlignVCenter,
                           vintages_[row]);
        }
    }

    void paintFooter(QPainter& p, int page, int pages) {
        p.setPen(QPen(Qt::black, 0.2 * m_.mmY));
        p.drawLine(QPointF(0, footerTop_), QPointF(m_.width, footerTop_));
        p.setFont(footer_);
        const QRectF area(0, footerTop_ + m_.mmY, m_.width, m_.height - footerTop_ - m_.mmY);
        p.drawText(area, Qt::AlignLeft | Qt::AlignTop, vars_.value(QStringLiteral("Date")));
        // Pages count from 1 for the reader, so page 0 of 3 prints "1 / 3".
        p.drawText(area, Qt::AlignRight | Qt::AlignTop,
                   QStringLiteral("%1 / %2").arg(page + 1).arg(pages));
    }

    QHash<QString, QString> vars_;
    PageMetrics m_;
    QFont title_, heading_, body_, footer_;
    double lineHeight_ = 0, headingHeight_ = 0, footerTop_ = 0, titleHeight_ = 0, introHeight_ = 0;
    double tempHeight_ = 0, gardeHeight_ = 0;
    QStringList dishes_, vintages_;
    QList<qsizetype> firstRow_;
};

} // namespace

PaintedDocument caractDocument(const QHash<QString, QString>& variables) {
    // The shared_ptr keeps the layout alive as long as either callback is held, including after
    // this function returns.
    auto sheet = std::make_shared<SheetLayout>(variables);
    PaintedDocument document;
    document.documentName = variables.value(QStringLiteral("Titre"));
    document.layout = [sheet](QPainter& p) { return sheet->layout(p); };
    document.paintPage = [sheet](QPainter& p, int page, int pages) {
        sheet->paintPage(p, page, pages);
    };
    return document;
}
