/*
 * Builds the history of one purchase from three tables and shows it as a three-column list. The
 * lines come from the purchase row, its consumptions in key order and the lowest-keyed cellar row.
 * purchaseHistoryLines runs the three reads in the data module's transaction and orders the lines
 * by style. showHistory writes them into a HeaderList and keeps each line's source and key on its
 * item, so historyLineAt and the double-click handler can rebuild the line. openHistoryRecord then
 * passes that key to the window it opens through the global indice_tri.
 */
#include "winehistory.h"

#include <QApplication>
#include <QHeaderView>
#include <QLocale>
#include <optional>

#include "Uzoom.h"
#include "base/Uglobale.h"
#include "base/helpers.h"
#include "base/vocabulary.h"
#include "base/windowopeners.h"
#include "database/Udata.h"
#include "platform/dates.h"
#include "platform/headerlist.h"
#include "platform/uisink.h"
#include "winewindow.h"

namespace {

// Source and key are stored on column 0 under their own user roles, apart from the display text;
// historyLineAt reads them back by the same roles.
constexpr int sourceRole = Qt::UserRole + 1;
constexpr int keyRole = Qt::UserRole + 2;

// An invalid QVariant and a database null both count as empty.
bool isNull(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

QString shortDate(const QDate& date) {
    return shortDateText(date);
}

// An integer as stored; nothing for an empty value.
QString number(const QVariant& value) {
    return isNull(value) ? QString() : QString::number(value.toInt());
}

} // namespace

QString HistoryLine::text() const {
    return date + QLatin1Char('|') + quantity + QLatin1Char('|') + comment;
}

std::vector<HistoryLine> purchaseHistoryLines(int indiceAchete, HistoryStyle style,
                                              const QDate& today) {
    std::vector<HistoryLine> lines;
    // A key of 0 or less gives no lines without touching the database.
    if (indiceAchete <= 0)
        return lines;
    TDatamodule1& dm = *Datamodule1;
    // Both styles run the same three reads; only the purchase view drops an undated purchase and
    // puts placeholder text in for null consumption values.
    const bool placeholders = style == HistoryStyle::PurchaseView;
    using Source = HistoryLine::Source;

    std::optional<HistoryLine> purchaseLine;
    {
        fb::Statement st(dm.transaction(), QStringLiteral("SELECT CLE, DATE_ACHAT, QUANTITE FROM "
                                                          "VTRO_PURCHASE WHERE CLE = ?"));
        st.bind(0, indiceAchete);
        // In the purchase view an undated purchase has no line, though its consumptions are still
        // listed. The quantity gets a "+": QUANTITE 6 gives "+6", and a null quantity gives "+"
        // alone.
        if (st.fetch() && !(placeholders && isNull(st.value(1))))
            purchaseLine = HistoryLine{
                Source::Purchase, st.value(0).toInt(), shortDate(st.value(1).toDate()),
                QStringLiteral("+") + number(st.value(2)), byLanguage("Achat", "Acquired")};
    }

    std::vector<HistoryLine> consumed;
    {
        fb::Statement st(dm.transaction(),
                         QStringLiteral("SELECT CLE, DATE_CONSO, QUANTITE, INVITE FROM "
                                        "VTRO_CONSUME WHERE INDICE_ACHETE = ? ORDER BY CLE"));
        st.bind(0, indiceAchete);
        while (st.fetch()) {
            // Consumed quantities get a "-": 2 gives "-2". In the recorded style a null quantity
            // stays "-" alone and a null date an empty cell.
            HistoryLine line{Source::Consumption, st.value(0).toInt(),
                             shortDate(st.value(1).toDate()),
                             QStringLiteral("-") + number(st.value(2)), QString()};
            // In the recorded style a null INVITE reads as empty text, so the comment is "Consumed
            // ()".
            QString guests = st.value(3).toString().trimmed();
            if (placeholders) {
                if (isNull(st.value(1)))
                    line.date = QStringLiteral("--/--/--");
                if (isNull(st.value(2)))
                    line.quantity = QStringLiteral("---");
                if (isNull(st.value(3)))
                    guests = QStringLiteral("-");
            }
            line.comment = byLanguage("Consommé (", "Consumed (") + guests + QLatin1Char(')');
            consumed.push_back(std::move(line));
        }
    }

    std::optional<HistoryLine> cellarLine;
    {
        // Only the first cellar row by key is read. Its date is today rather than a stored date,
        // and its quantity has no sign.
        fb::Statement st(dm.transaction(), QStringLiteral("SELECT FIRST 1 CLE, QUANTITE FROM "
                                                          "VTRO_CAVE WHERE INDICE_ACHETE = ? "
                                                          "ORDER BY CLE"));
        st.bind(0, indiceAchete);
        if (st.fetch())
            cellarLine =
                HistoryLine{Source::Cellar, st.value(0).toInt(), shortDate(today),
                            number(st.value(1)), byLanguage("Toujours en cave", "Still in cellar")};
    }
    // Each statement lives in its own block, so all three are finished before commitIfIdle runs.
    dm.commitIfIdle();

    // Order of the lines: the purchase view puts the cellar first, then the purchase and the
    // consumptions; the recorded style puts the purchase, then the consumptions, then the cellar.
    if (placeholders && cellarLine)
        lines.push_back(*cellarLine);
    if (purchaseLine)
        lines.push_back(*purchaseLine);
    lines.insert(lines.end(), consumed.begin(), consumed.end());
    if (!placeholders && cellarLine)
        lines.push_back(*cellarLine);
    return lines;
}

QStringList purchaseHistory(int indiceAchete, const QDate& today) {
    QStringList texts;
    for (const HistoryLine& line :
         purchaseHistoryLines(indiceAchete, HistoryStyle::AsRecorded, today))
        texts << line.text();
    return texts;
}

HeaderList* makeHistoryList(QWidget* parent, const QString& widthsKey) {
    auto* list = new HeaderList(parent);
    list->setObjectName(QStringLiteral("liste_history"));
    list->setTitles(byLanguage(QStringLiteral("Date|Quantité|Commentaires"),
                               QStringLiteral("Date|Quantity|Comments")));
    list->header()->setStretchLastSection(true);
    list->headerItem()->setTextAlignment(1, Qt::AlignCenter);
    list->headerItem()->setTextAlignment(2, Qt::AlignCenter);
    // On a scaled screen only the comment column's default is narrower, 180 instead of 230.
    if (scale_ecran) {
        list->setScale(scale);
        list->setColumnWidths({100, 70, 180});
    } else {
        list->setColumnWidths({100, 70, 230});
    }
    // Widths saved under widthsKey take the place of the defaults just set.
    list->loadWidths(widthsKey);
    return list;
}

void showHistory(HeaderList* list, int indiceAchete, HistoryStyle style) {
    // The list is emptied first, so calling this again replaces the lines rather than adding to
    // them.
    list->clearLines();
    for (const HistoryLine& line : purchaseHistoryLines(indiceAchete, style)) {
        const int at = list->addLine(line.text());
        QTreeWidgetItem* item = list->topLevelItem(at);
        for (int column : {1, 2})
            item->setTextAlignment(column, Qt::AlignCenter);
        item->setData(0, sourceRole, static_cast<int>(line.source));
        item->setData(0, keyRole, line.key);
    }
    // Dates longer than the column (in some locales) widen it rather than being cut.
    keepNamesVisible(list, 2);
}

HistoryLine historyLineAt(const HeaderList* list, int line) {
    // An index outside the list gives source Cellar with key 0, which openHistoryRecord refuses,
    // so such a line opens nothing.
    HistoryLine h{HistoryLine::Source::Cellar, 0, {}, {}, {}};
    if (line < 0 || line >= list->lineCount())
        return h;
    const QTreeWidgetItem* item = list->topLevelItem(line);
    h.source = static_cast<HistoryLine::Source>(item->data(0, sourceRole).toInt());
    h.key = item->data(0, keyRole).toInt();
    h.date = list->cellText(line, 0);
    h.quantity = list->cellText(line, 1);
    h.comment = list->cellText(line, 2);
    return h;
}

void onHistoryLineOpened(HeaderList* list, std::function<void(const HistoryLine&)> open) {
    QObject::connect(list, &QTreeWidget::itemDoubleClicked, list,
                     [list, open = std::move(open)](QTreeWidgetItem* item) {
                         const int line = list->indexOfTopLevelItem(item);
                         if (line >= 0)
                             open(historyLineAt(list, line));
                     });
}

bool openHistoryRecord(const HistoryLine& line) {
    using Source = HistoryLine::Source;
    // The table is chosen only to ask whether an open window already shows this record.
    const QString table = line.source == Source::Purchase      ? QStringLiteral("VTRO_PURCHASE")
                          : line.source == Source::Consumption ? QStringLiteral("VTRO_CONSUME")
                                                               : QStringLiteral("VTRO_CAVE");
    // A key of 0 or less, or a record already on screen, returns false without opening anything.
    if (line.key <= 0 || isRecordShown(table, line.key))
        return false;
    // The opened window reads its record key from the global indice_tri. The caller's value is
    // saved here and put back afterwards, also after a database error, which is caught before the
    // restore.
    const int handedOver = indice_tri;
    indice_tri = line.key;
    bool shown = false;
    try {
        if (line.source == Source::Cellar) {
            // A cellar line opens the zoom window modally over the active window, and counts as
            // shown once that window closes.
            TForm_zoom window(QApplication::activeWindow());
            execModal(window);
            shown = true;
        } else {
            // Purchases and consumptions go through the openers registered under these names;
            // their result decides the return value.
            shown = openRegisteredWindow(QString::fromLatin1(
                line.source == Source::Purchase ? opener::purchaseView : opener::consumptionView));
        }
    } catch (const fb::Error& e) {
        // The error is shown and shown stays false.
        showDatabaseError(e);
    }
    indice_tri = handedOver;
    return shown;
}
