#include "winehistory.h"

#include <QHeaderView>
#include <QLocale>

#include "base/Uglobale.h"
#include "base/helpers.h"
#include "base/vocabulary.h"
#include "database/Udata.h"
#include "platform/headerlist.h"
#include "winewindow.h"

namespace {

QString shortDate(const QVariant& value) {
    const QDate date = value.toDate();
    return date.isValid() ? QLocale::system().toString(date, QLocale::ShortFormat) : QString();
}

QString line(const QString& date, const QString& quantity, const QString& comment) {
    return date + QLatin1Char('|') + quantity + QLatin1Char('|') + comment;
}

} // namespace

QStringList purchaseHistory(int indiceAchete, const QDate& today) {
    QStringList lines;
    if (indiceAchete <= 0)
        return lines;
    TDatamodule1& dm = *Datamodule1;

    FbQuery purchase(dm);
    purchase.setSql(QStringLiteral("SELECT DATE_ACHAT, QUANTITE FROM VTRO_PURCHASE WHERE CLE = ?"));
    purchase.setParams({indiceAchete});
    purchase.open();
    if (purchase.recordCount() > 0)
        lines << line(shortDate(purchase.valueAt(0, 0)),
                      QStringLiteral("+") + QString::number(purchase.valueAt(0, 1).toInt()),
                      byLanguage(QStringLiteral("Achat"), QStringLiteral("Acquired")));

    FbQuery consumed(dm);
    consumed.setSql(QStringLiteral("SELECT DATE_CONSO, QUANTITE, INVITE FROM VTRO_CONSUME WHERE "
                                   "INDICE_ACHETE = ? ORDER BY CLE"));
    consumed.setParams({indiceAchete});
    consumed.open();
    for (int r = 0; r < consumed.recordCount(); ++r)
        lines << line(shortDate(consumed.valueAt(r, 0)),
                      QStringLiteral("-") + QString::number(consumed.valueAt(r, 1).toInt()),
                      byLanguage(QStringLiteral("Consommé ("), QStringLiteral("Consumed (")) +
                          consumed.valueAt(r, 2).toString().trimmed() + QLatin1Char(')'));

    FbQuery cellar(dm);
    cellar.setSql(QStringLiteral(
        "SELECT FIRST 1 QUANTITE FROM VTRO_CAVE WHERE INDICE_ACHETE = ? ORDER BY CLE"));
    cellar.setParams({indiceAchete});
    cellar.open();
    if (cellar.recordCount() > 0)
        lines << line(
            QLocale::system().toString(today, QLocale::ShortFormat),
            QString::number(cellar.valueAt(0, 0).toInt()),
            byLanguage(QStringLiteral("Toujours en cave"), QStringLiteral("Still in cellar")));
    return lines;
}

HeaderList* makeHistoryList(QWidget* parent, const QString& widthsKey) {
    auto* list = new HeaderList(parent);
    list->setObjectName(QStringLiteral("liste_history"));
    list->setTitles(byLanguage(QStringLiteral("Date|Quantité|Commentaires"),
                               QStringLiteral("Date|Quantity|Comments")));
    list->header()->setStretchLastSection(true);
    list->headerItem()->setTextAlignment(1, Qt::AlignCenter);
    list->headerItem()->setTextAlignment(2, Qt::AlignCenter);
    if (scale_ecran) {
        list->setScale(scale);
        list->setColumnWidths({100, 70, 180});
    } else {
        list->setColumnWidths({100, 70, 230});
    }
    list->loadWidths(widthsKey);
    return list;
}

void showHistory(HeaderList* list, int indiceAchete) {
    list->clearLines();
    for (const QString& text : purchaseHistory(indiceAchete)) {
        const int at = list->addLine(text);
        for (int column : {1, 2})
            list->topLevelItem(at)->setTextAlignment(column, Qt::AlignCenter);
    }
    // Dates longer than the column (in some locales) widen it rather than being cut.
    keepNamesVisible(list, 2);
}
