/*
 * Paints wine labels with QPainter and stacks copies of one label down the pages of a painted
 * document. stickerDocument captures the content in two closures. layout measures the printer's
 * page, stores how many labels fit and returns the page count. paintPage draws that page's labels
 * through paintSticker, which places every shape in millimetres scaled by the page metrics.
 * stickerTexts gives the label's text columns, and stickerPrice formats the price line within
 * them. paintPage reads the per-page count that the last layout call stored.
 */
#include "stickerlabel.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>
#include <memory>

namespace {

const QColor kWine(0x7b, 0x1e, 0x2c);

// Points become pixels through millimetres: 9.75 pt × 25.4 / 72 ≈ 3.44 mm, and at 4 pixels per mm
// that rounds to 14 pixels. The max keeps a tiny scale from giving a zero pixel size.
QFont arial(const PageMetrics& m, double points, bool bold = false) {
    QFont f = documentFont(QStringLiteral("Arial"));
    f.setPixelSize(std::max(1, int(std::lround(points * 25.4 / 72 * m.mmY))));
    f.setBold(bold);
    return f;
}

} // namespace

void paintSticker(QPainter& p, const PageMetrics& m, const QRectF& frame, const StickerContent& c) {
    // Maps millimetres from the label's top-left corner to device units, so every shape below
    // stays inside `frame` whatever the scale.
    auto mm = [&](double x, double y) {
        return QPointF(frame.left() + x * m.mmX, frame.top() + y * m.mmY);
    };
    auto box = [&](double x, double y, double w, double h) {
        return QRectF(mm(x, y), QSizeF(w * m.mmX, h * m.mmY));
    };
    const double w = stickerWidthMm;
    const double h = stickerHeightMm;

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::black, 0.5 * m.mmY));
    p.drawRect(box(0.5, 0.5, w - 1, h - 1));
    p.setPen(QPen(kWine, 0.2 * m.mmY));
    p.drawRect(box(2, 2, w - 4, h - 4));

    // The logo fills a 15 mm square 4 mm from the top-left corner and another at h − 19, which
    // ends 4 mm above the bottom edge.
    QSvgRenderer logo(QStringLiteral(":/pictures/label-logo.svg"));
    logo.render(&p, box(4, 4, 15, 15));
    logo.render(&p, box(4, h - 19, 15, 15));

    // The ellipse is 64 mm wide and leaves 20 mm above and below, so it is 57 mm tall at h = 97.
    // The inner ring is inset 1.5 mm on every side.
    const QRectF ellipse = box(24, 20, 64, h - 40);
    p.setPen(QPen(kWine, 0.6 * m.mmY));
    p.drawEllipse(ellipse);
    p.setPen(QPen(kWine, 0.2 * m.mmY));
    p.drawEllipse(ellipse.adjusted(1.5 * m.mmX, 1.5 * m.mmY, -1.5 * m.mmX, -1.5 * m.mmY));

    // With w = 190 and h = 97, the right half runs from 98 to 185 mm and from 5 to 92 mm, so it is
    // an 87 mm square.
    const QRectF right = box(w / 2 + 3, 5, w / 2 - 8, h - 10);
    // A picture label without a picture ends here and shows only the frame, the logos and the
    // ellipse.
    if (c.withPicture) {
        if (c.picture.isNull())
            return;
        const QImage& picture = c.picture;
        QSizeF size = picture.size();
        // The picture is scaled to the largest size that keeps its aspect ratio and still fits,
        // then centred. For example, 400 × 200 pixels becomes 87 × 43.5 mm.
        size.scale(right.size(), Qt::KeepAspectRatio);
        QRectF target(QPointF(), size);
        target.moveCenter(right.center());
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, picture);
        return;
    }

    p.setPen(kWine);
    p.setFont(arial(m, 30, true));
    p.drawText(ellipse, Qt::AlignCenter, c.millesime.trimmed());

    // Each text is a column read from bottom to top; turned upright, the label reads the colour
    // first and the drinking year last.
    const QStringList texts = stickerTexts(c);
    const QFont font = arial(m, 9.75); // 13 pixels on a 96-dpi screen
    const QFontMetricsF metrics(font, p.device());
    // With the eight texts, each column is 87 / 8 ≈ 10.9 mm wide.
    const double column = right.width() / double(texts.size());
    p.setPen(Qt::black);
    p.setFont(font);
    for (int i = 0; i < texts.size(); ++i) {
        p.save();
        // After the translate and rotate, `line` lies along the column: the label's height is its
        // length and the column width its thickness. save and restore undo the transform before
        // the next column.
        p.translate(right.left() + (i + 0.5) * column, right.center().y());
        p.rotate(-90);
        const QRectF line(-right.height() / 2, -column / 2, right.height(), column);
        // A long domain or owner takes a second line within its column; only what would not
        // fit even so is cut short.
        const int wrapped = Qt::AlignCenter | Qt::TextWordWrap;
        if (metrics.horizontalAdvance(texts[i]) > right.height() &&
            metrics.boundingRect(line, wrapped, texts[i]).height() <= column)
            p.drawText(line, wrapped, texts[i]);
        else
            p.drawText(line, Qt::AlignCenter,
                       metrics.elidedText(texts[i], Qt::ElideRight, right.height()));
        p.restore();
    }
}

// Blank or non-numeric values give an empty string. Otherwise 12.5 becomes "12.50", or "12,50"
// where the decimal mark is a comma.
QString stickerPrice(const QVariant& prix) {
    if (prix.isNull() || !prix.isValid() || prix.toString().trimmed().isEmpty())
        return QString();
    bool ok = false;
    const double value = prix.toDouble(&ok);
    if (!ok)
        return QString();
    // Two decimals and the user's decimal mark, without thousands separators.
    return QString::number(value, 'f', 2).replace(u'.', QLocale().decimalPoint());
}

// Blank fields still take a column, so the count stays eight. The price and drinking lines keep
// their spaces even when a part is empty.
QStringList stickerTexts(const StickerContent& c) {
    return {c.couleur.trimmed(),
            c.pays.trimmed(),
            c.region.trimmed(),
            c.appellation.trimmed(),
            c.domaine.trimmed(),
            c.proprietaire.trimmed(),
            c.impPrix + u' ' + stickerPrice(c.prixAchat) + u' ' + c.impDev,
            c.impConso + u' ' + c.anneeConso.trimmed()};
}

// In ARGB32 each pixel reads as one QRgb. The mask ignores alpha, so white of any opacity becomes
// fully transparent.
QImage whiteAsTransparent(const QImage& picture) {
    QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((line[x] & 0x00ffffff) == 0x00ffffff)
                line[x] = 0;
        }
    }
    return image;
}

// Whole labels only: 297 mm / 97 mm gives 3. The minimum of one keeps the page-count division in
// layout from dividing by zero.
int stickersPerPage(const PageMetrics& page) {
    return std::max(1, int(page.height / (stickerHeightMm * page.mmY)));
}

PaintedDocument stickerDocument(const StickerContent& content, int count) {
    auto shared = std::make_shared<StickerContent>(content);
    auto perPage = std::make_shared<int>(1);
    PaintedDocument document;
    document.documentName = content.appellation.trimmed().isEmpty() ? QStringLiteral("Vintrelo")
                                                                    : content.appellation.trimmed();
    document.layout = [perPage, count](QPainter& p) {
        *perPage = stickersPerPage(PageMetrics::of(p));
        // Ceiling division: 7 labels at 3 per page gives (7 + 2) / 3 = 3 pages. A count of zero or
        // less gives no pages.
        return count <= 0 ? 0 : (count + *perPage - 1) / *perPage;
    };
    document.paintPage = [shared, perPage, count](QPainter& p, int page, int) {
        const PageMetrics m = PageMetrics::of(p);
        const int first = page * *perPage;
        // This page takes the labels numbered first to first + perPage − 1, stopping at count.
        // Each label sits one label height below the previous one.
        for (int i = first; i < std::min(count, first + *perPage); ++i) {
            const QRectF frame(0, (i - first) * stickerHeightMm * m.mmY, stickerWidthMm * m.mmX,
                               stickerHeightMm * m.mmY);
            paintSticker(p, m, frame, *shared);
        }
    };
    return document;
}
