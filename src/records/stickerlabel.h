#pragma once
// The wine labels: 190 x 97 mm each, one after another down A4 pages. Both kinds have a frame,
// a logo in the top-left and bottom-left corners and an ellipse in the left half; the text label
// has the vintage in the ellipse and the wine's texts in columns turned a quarter-turn in the
// right half, the picture label the wine's picture there, its white left transparent.

#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "platform/pageprint.h"

class QPainter;

struct StickerContent {
    QString millesime;
    QString couleur;
    QString pays;
    QString region;
    QString appellation;
    QString domaine;
    QString proprietaire;
    QVariant prixAchat; // null or empty: the price line has no amount
    QString anneeConso;
    // The report variables: the captions of the price and drinking lines, the currency.
    QString impPrix;
    QString impDev;
    QString impConso;

    bool withPicture = false;
    // Already with its white transparent (whiteAsTransparent): made once, the same picture is
    // stored once in a printed document however many labels carry it.
    QImage picture;
};

// The price with two decimals in the user's notation; empty when there is none.
QString stickerPrice(const QVariant& prix);
// The columns of the text label, left to right: colour, country, region, appellation, domain,
// owner, "[imp_prix] price [imp_dev]", "[imp_conso] year".
QStringList stickerTexts(const StickerContent& content);
// The picture with its pure white made transparent.
QImage whiteAsTransparent(const QImage& picture);

inline constexpr double stickerWidthMm = 190;
inline constexpr double stickerHeightMm = 97;
// How many labels one page holds.
int stickersPerPage(const PageMetrics& page);

// Paints one label into `frame` (190 x 97 mm in the units of `page`); fonts follow the
// millimetres, so a label looks the same on paper and scaled down on screen.
void paintSticker(QPainter& painter, const PageMetrics& page, const QRectF& frame,
                  const StickerContent& content);

// `count` identical labels.
PaintedDocument stickerDocument(const StickerContent& content, int count);
