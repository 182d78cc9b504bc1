/*
 * Builds the two placement pages of a wine window and keeps their lists in step with the stock and
 * the racks table. The rack page has the free-slot list, the placed list and arrow buttons between
 * them. The free-text page has a cellar combo, a location edit and the list of cellar/location
 * lines. showPlaces parses a PLACE text into list lines and remembers it in memo_location, and
 * listFreeSlots offers the free cells of every rack row. The handlers move or add lines, then
 * calcule_nbbout trims them to the stock. writePlaces frees the remembered slots through
 * setSlotState, takes the listed ones and joins the lines into the new PLACE text. rackMode_,
 * fixed at construction, decides which page every shared routine works on.
 */
#include "wineplacement.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "base/Uglobale.h"
#include "base/helpers.h"
#include "base/vocabulary.h"
#include "database/Udata.h"
#include "platform/headerlist.h"
#include "platform/registry.h"
#include "storage/placement.h"

using placement::Cell;
using placement::CellMap;
using placement::CellState;

namespace {

// The first field of each entry is an object name that build() gives a control, followed by
// French/English text pairs. An entry only reaches its control while the two names match, so a
// control renamed in build() needs its entry renamed here.
const ControlText placementTexts[] = {
    {"Label14", "Liste des emplacements libres :", "Free bottles racks :", nullptr, nullptr},
    {"Label15", "Bouteilles rangées :", "Bottles stored :", nullptr, nullptr},
    {"Label1", "Bouteilles rangées :", "Number of bottles stored :", nullptr, nullptr},
    {"Label18", "Nom de la cave :", "Cellar Name :", nullptr, nullptr},
    {"emplacementLabel", "Emplacement :", "Rack :", nullptr, nullptr},
    {"nb_bout1Label", "Nombre de bouteilles à ranger :", "Number of bottles to store :", nullptr,
     nullptr},
    {"nb_bout2Label", "Nombre de bouteilles à ranger :", "Number of bottles to store :", nullptr,
     nullptr},
    {"nb_bout1", nullptr, nullptr, "Nombre de bouteilles restant à ranger",
     "Number of bottles to store"},
    {"nb_bout2", nullptr, nullptr, "Nombre de bouteilles restant à ranger",
     "Number of bottles to store"},
    {"BitBtn4", nullptr, nullptr, "Range une bouteille", "Store a bottle"},
    {"BitBtn6", nullptr, nullptr, "Range une bouteille", "Store a bottle"},
    {"BitBtn5", nullptr, nullptr, "Supprime une bouteille rangée", "Undo"},
    {"BitBtn7", nullptr, nullptr, "Supprime une bouteille rangée", "Undo"},
    {"liste_location", nullptr, nullptr, "Liste des bouteilles rangées", "List of bottles stored"},
    {"liste_location_libre", nullptr, nullptr, "Liste des emplacements libres",
     "List of empty bottles racks"},
    {"liste_emplacement_range", nullptr, nullptr, "Liste des bouteilles rangées",
     "List of bottles stored"},
    {"liste_cave", nullptr, nullptr, "Nom de la cave", "Cellar name"},
    {"emplacement", nullptr, nullptr, "Emplacement dans la cave", "Name of bottles rack"},
};

// The widget is created with a parent, so Qt's parent deletes it; callers never delete what this
// returns.
template <class W> W* named(QWidget* parent, const char* name) {
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// autoDefault is off so that Enter pressed in a dialog does not fire an arrow button that merely
// had focus; Enter in the location edit is handled by enterAddsLocation instead.
QPushButton* arrowButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon) {
    auto* b = named<QPushButton>(parent, name);
    b->setAutoDefault(false);
    b->setIcon(QApplication::style()->standardIcon(icon));
    b->setMinimumSize(44, 32);
    return b;
}

// A read-only display of the bottles still to place; only calcule_nbbout writes it.
QLineEdit* counter(QWidget* parent, const char* name) {
    auto* e = named<QLineEdit>(parent, name);
    e->setReadOnly(true);
    e->setMaximumWidth(60);
    e->setAlignment(Qt::AlignCenter);
    return e;
}

// Turns a row cell back into a number through ligne_1, so a row shown in letters sorts and saves
// by value; toInt gives 0 for text it cannot read.
int rowNumber(const QString& cell) {
    return ligne_1(cell).trimmed().toInt();
}

// Cellar, rack, then row, column and level by value.
bool rackLineBefore(const QStringList& x, const QStringList& y) {
    // Cellar and rack come first, compared trimmed, case-folded and locale-aware, so "cave A" and
    // "Cave A " count as the same cellar.
    for (int i = 0; i < 2; ++i) {
        const int c = QString::localeAwareCompare(x.value(i).trimmed().toCaseFolded(),
                                                  y.value(i).trimmed().toCaseFolded());
        if (c != 0)
            return c < 0;
    }
    // Rows are compared as numbers, so row 9 comes before row 10 even if the cells sort the other
    // way as text.
    const int rx = rowNumber(x.value(2));
    const int ry = rowNumber(y.value(2));
    if (rx != ry)
        return rx < ry;
    for (int i = 3; i < 5; ++i) {
        const int vx = x.value(i).trimmed().toInt();
        const int vy = y.value(i).trimmed().toInt();
        if (vx != vy)
            return vx < vy;
    }
    // Equal lines must give false: std::stable_sort needs a strict weak order, and answering true
    // here would break its ordering.
    return false;
}

// Cellar, then location.
bool textLineBefore(const QStringList& x, const QStringList& y) {
    // Unlike rackLineBefore, cells are not trimmed here; rackListCells and the callers trim them
    // before they reach the list.
    for (int i = 0; i < 2; ++i) {
        const int c =
            QString::localeAwareCompare(x.value(i).toCaseFolded(), y.value(i).toCaseFolded());
        if (c != 0)
            return c < 0;
    }
    return false;
}

using LineOrder = bool (*)(const QStringList&, const QStringList&);

// Reads every line out, sorts the copies and rebuilds the list. The sort is stable, so lines that
// compare equal keep the order they were added in.
void sortList(HeaderList* list, LineOrder before) {
    QList<QStringList> lines;
    for (int i = 0; i < list->lineCount(); ++i)
        lines << list->cells(i);
    std::stable_sort(lines.begin(), lines.end(), before);
    list->clearLines();
    for (const QStringList& line : lines)
        list->addCells(line);
    keepNamesVisible(list, list->columnCount() - 1);
}

// Without scale_ecran an empty std::function is passed, so the list gets no scale function; with
// it, rows are also given a scaled height of 16.
void setupList(HeaderList* list, const QString& titles, const QList<int>& widths) {
    list->setTitles(titles);
    list->setScale(scale_ecran ? std::function<int(int)>(scale) : std::function<int(int)>());
    list->setColumnWidths(widths);
    list->header()->setStretchLastSection(true);
    if (scale_ecran)
        list->setStyleSheet(QStringLiteral("QTreeView::item { height: %1px; }").arg(scale(16)));
}

// The cells of a rack line of the lists: cellar, rack, row, column, level, the row in letters
// when the option asks for them. Names are kept whole, whatever they hold (a "|" too).
QStringList rackListCells(const QString& cellar, const QString& rack, int row, int col, int level) {
    // Cellar and rack are trimmed here so that placed lines compare equal to free lines and to the
    // lookups made in setSlotState.
    return {cellar.trimmed(), rack.trimmed(), ligne_aa(deuxcar(QString::number(row))),
            deuxcar(QString::number(col)), deuxcar(QString::number(level))};
}

} // namespace

bool setSlotState(const QString& cellar, const QString& rack, Cell cell, CellState state) {
    FbTable& racks = Datamodule1->base_location;
    // The rack row is found by its cellar and rack names; when it is gone nothing is changed and
    // the caller drops the line.
    if (!racks.locate({QStringLiteral("CAVE"), QStringLiteral("CASIER")}, {cellar, rack}))
        return false;
    CellMap map = CellMap::parse(racks.text(QStringLiteral("RANGEMENT")),
                                 racks.field(QStringLiteral("LIGNE")).toInt(),
                                 racks.field(QStringLiteral("COLONNE")).toInt(),
                                 racks.field(QStringLiteral("PROFONDEUR")).toInt());
    // setState refuses a cell outside the map, and in that case the row is left untouched.
    if (!map.setState(cell, state))
        return false;
    // edit() has to come before setField and post() writes the row; the whole write stays inside
    // whatever transaction the caller holds.
    racks.edit();
    racks.setField(QStringLiteral("RANGEMENT"), map.text());
    racks.post();
    return true;
}

std::span<const ControlText> WinePlacement::texts() {
    return placementTexts;
}

// rackMode_ is copied from select_loc once, so changing that option later does not switch an
// existing editor. Texts are applied after build() because they find the controls by the names
// build() set.
WinePlacement::WinePlacement(QWidget* window, bool emptyStockCountsAsZero)
    : QObject(window), rackMode_(select_loc), emptyStockCountsAsZero_(emptyStockCountsAsZero) {
    build(window);
    applyControlTexts(window, texts());
}

void WinePlacement::build(QWidget* window) {
    const QString rackTitles = byLanguage(QStringLiteral("Cave|Casier|Lig|Col|Indice"),
                                          QStringLiteral("Cellar|Rack|Row|Col|Indice"));

    // ---- rack mode
    gest_loc = named<QFrame>(window, "gest_loc");
    {
        // The free list sits in column 0, the arrows in column 1 and the placed list in column 2;
        // equal stretch on columns 0 and 2 keeps both lists the same width.
        auto* grid = new QGridLayout(gest_loc);
        liste_location_libre = named<HeaderList>(gest_loc, "liste_location_libre");
        liste_location = named<HeaderList>(gest_loc, "liste_location");
        setupList(liste_location_libre, rackTitles, {100, 100, 34, 34, 34});
        setupList(liste_location, rackTitles, {100, 100, 34, 34, 34});
        placeBottleButton = arrowButton(gest_loc, "BitBtn4", QStyle::SP_ArrowRight);
        takeBackBottleButton = arrowButton(gest_loc, "BitBtn5", QStyle::SP_ArrowLeft);
        auto* arrows = new QVBoxLayout;
        arrows->addStretch();
        arrows->addWidget(placeBottleButton);
        arrows->addWidget(takeBackBottleButton);
        arrows->addStretch();
        grid->addWidget(named<QLabel>(gest_loc, "Label14"), 0, 0);
        grid->addWidget(named<QLabel>(gest_loc, "Label15"), 0, 2);
        grid->addWidget(liste_location_libre, 1, 0);
        grid->addLayout(arrows, 1, 1);
        grid->addWidget(liste_location, 1, 2);
        nb_bout1 = counter(gest_loc, "nb_bout1");
        auto* count = new QHBoxLayout;
        count->addStretch();
        count->addWidget(named<QLabel>(gest_loc, "nb_bout1Label"));
        count->addWidget(nb_bout1);
        grid->addLayout(count, 2, 0, 1, 3);
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(2, 1);
    }

    // ---- free-text mode
    gest_no_loc = named<QFrame>(window, "gest_no_loc");
    {
        auto* grid = new QGridLayout(gest_no_loc);
        liste_cave = named<QComboBox>(gest_no_loc, "liste_cave");
        // The combo is editable but NoInsert, so a typed cellar name is used through currentText
        // without being added to the offered names.
        liste_cave->setEditable(true);
        liste_cave->setInsertPolicy(QComboBox::NoInsert);
        liste_cave->lineEdit()->setMaxLength(50);
        emplacement = named<QLineEdit>(gest_no_loc, "emplacement");
        emplacement->setMaxLength(30);
        placeTextButton = arrowButton(gest_no_loc, "BitBtn6", QStyle::SP_ArrowDown);
        takeBackTextButton = arrowButton(gest_no_loc, "BitBtn7", QStyle::SP_ArrowUp);
        liste_emplacement_range = named<HeaderList>(gest_no_loc, "liste_emplacement_range");
        setupList(liste_emplacement_range,
                  byLanguage(QStringLiteral("Cave|Emplacement"), QStringLiteral("Cellar|Location")),
                  {100, 100});
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(placeTextButton);
        buttons->addWidget(takeBackTextButton);
        buttons->addStretch();
        grid->addWidget(named<QLabel>(gest_no_loc, "Label18"), 0, 0);
        grid->addWidget(liste_cave, 0, 1);
        grid->addWidget(named<QLabel>(gest_no_loc, "emplacementLabel"), 1, 0);
        grid->addWidget(emplacement, 1, 1);
        grid->addLayout(buttons, 2, 1);
        grid->addWidget(named<QLabel>(gest_no_loc, "Label1"), 3, 0, 1, 2);
        grid->addWidget(liste_emplacement_range, 4, 0, 1, 2);
        nb_bout2 = counter(gest_no_loc, "nb_bout2");
        auto* count = new QHBoxLayout;
        count->addStretch();
        count->addWidget(named<QLabel>(gest_no_loc, "nb_bout2Label"));
        count->addWidget(nb_bout2);
        grid->addLayout(count, 5, 0, 1, 2);
        grid->setColumnStretch(1, 1);
        grid->setRowStretch(4, 1);
    }

    // A double click reaches the same handlers as the buttons, which is why those handlers check
    // whether their button is hidden.
    connect(placeBottleButton, &QPushButton::clicked, this, &WinePlacement::BitBtn4Click);
    connect(takeBackBottleButton, &QPushButton::clicked, this, &WinePlacement::BitBtn5Click);
    connect(placeTextButton, &QPushButton::clicked, this, &WinePlacement::BitBtn6Click);
    connect(takeBackTextButton, &QPushButton::clicked, this, &WinePlacement::BitBtn7Click);
    connect(liste_location_libre, &QTreeWidget::itemDoubleClicked, this,
            &WinePlacement::BitBtn4Click);
    connect(liste_location, &QTreeWidget::itemDoubleClicked, this, &WinePlacement::BitBtn5Click);
    // A single click copies the clicked line's location into the edit (see
    // liste_emplacement_rangeClick).
    connect(liste_emplacement_range, &QTreeWidget::itemClicked, this,
            &WinePlacement::liste_emplacement_rangeClick);
}

void WinePlacement::loadWidths(const PlacementWidthKeys& keys) {
    liste_location_libre->loadWidths(keys.free);
    liste_location->loadWidths(keys.placed);
    liste_emplacement_range->loadWidths(keys.freeText);
}

void WinePlacement::saveWidths(const PlacementWidthKeys& keys) const {
    // The batch object is kept alive across all three saves.
    registry::WriteBatch once;
    liste_location_libre->saveWidths(keys.free);
    liste_location->saveWidths(keys.placed);
    liste_emplacement_range->saveWidths(keys.freeText);
}

void WinePlacement::fillCellars() {
    // The main cellar's name comes first, in the current language, and stays selected by
    // setCurrentIndex(0).
    QStringList cellars{lib_cave_principale[anglais]};
    FbQuery places(*Datamodule1);
    places.setSql(QStringLiteral("select PLACE from VTRO_CAVE"));
    places.open();
    // Every PLACE text of the table is scanned. Cellar names are added in order of first
    // appearance and contains() is case-sensitive, so "Cave" and "cave" both appear.
    for (int r = 0; r < places.recordCount(); ++r) {
        for (const QString& line : placement::splitPlaces(places.valueAt(r, 0).toString())) {
            const QString cellar = placement::readFreeText(line).cellar;
            if (!cellar.isEmpty() && !cellars.contains(cellar))
                cellars << cellar;
        }
    }
    liste_cave->clear();
    liste_cave->addItems(cellars);
    liste_cave->setCurrentIndex(0);
}

void WinePlacement::listFreeSlots() {
    // The list is emptied even in free-text mode, where it simply stays empty.
    liste_location_libre->clearLines();
    if (!rackMode_)
        return;
    FbQuery racks(*Datamodule1);
    racks.setSql(QStringLiteral("select CAVE, CASIER, LIGNE, COLONNE, PROFONDEUR, RANGEMENT from "
                                "VTRO_LOCATION order by CLE"));
    racks.open();
    QList<QStringList> lines;
    for (int r = 0; r < racks.recordCount(); ++r) {
        const int rows = racks.valueAt(r, 2).toInt();
        const int cols = racks.valueAt(r, 3).toInt();
        const int levels = racks.valueAt(r, 4).toInt();
        const CellMap map = CellMap::parse(racks.valueAt(r, 5).toString(), rows, cols, levels);
        for (const Cell& cell : map.freeCells()) {
            // A slot is offered only when its line exists.
            if (indiceloc(cell.row, cell.col, cell.level, rows, cols, levels) >= map.lineCount())
                continue;
            lines << rackListCells(racks.valueAt(r, 0).toString(), racks.valueAt(r, 1).toString(),
                                   cell.row, cell.col, cell.level);
        }
    }
    // Lines are collected across all racks and sorted once, rather than each list insert being
    // sorted.
    std::stable_sort(lines.begin(), lines.end(), rackLineBefore);
    for (const QStringList& line : lines)
        liste_location_libre->addCells(line);
    keepNamesVisible(liste_location_libre, liste_location_libre->columnCount() - 1);
}

void WinePlacement::showPlaces(const QString& place) {
    // Whatever is shown here is what writePlaces will free at the next save.
    memo_location = place;
    liste_location->clearLines();
    liste_emplacement_range->clearLines();
    for (const QString& line : placement::splitPlaces(place)) {
        if (rackMode_) {
            const placement::PlaceLine p = placement::readPlaceLine(line);
            // A rack line with neither cellar nor rack is skipped; free-text lines are always
            // added, even when empty.
            if (p.cellar.isEmpty() && p.rack.isEmpty())
                continue;
            liste_location->addCells(
                rackListCells(p.cellar, p.rack, p.cell.row, p.cell.col, p.cell.level));
        } else {
            const placement::FreeTextPlace p = placement::readFreeText(line);
            liste_emplacement_range->addCells({p.cellar, p.location});
        }
    }
    // Both lists are sorted whatever the mode; the one that was not filled is simply empty.
    sortList(liste_location, rackLineBefore);
    sortList(liste_emplacement_range, textLineBefore);
}

void WinePlacement::clearLists() {
    // Forgetting memo_location means a following save frees no rack slots.
    memo_location.clear();
    liste_location->clearLines();
    liste_location_libre->clearLines();
    liste_emplacement_range->clearLines();
}

HeaderList* WinePlacement::placedList() const {
    return rackMode_ ? liste_location : liste_emplacement_range;
}

void WinePlacement::calcule_nbbout() {
    HeaderList* list = placedList();
    QPushButton* place = rackMode_ ? placeBottleButton : placeTextButton;
    QPushButton* takeBack = rackMode_ ? takeBackBottleButton : takeBackTextButton;
    // Without a quantityText callback the text counts as empty.
    const QString text = quantityText ? quantityText().trimmed() : QString();
    // With an empty stock and the flag off, the buttons and the counter are left exactly as they
    // were.
    if (text.isEmpty()) {
        if (emptyStockCountsAsZero_) {
            place->setVisible(false);
            takeBack->setVisible(list->lineCount() > 0);
        }
        return;
    }
    // Text that is not a number reads as 0, and then every listed line is removed.
    const int stock = text.toInt();
    int remainder = 0;
    if (list->lineCount() > stock) {
        while (list->lineCount() > std::max(stock, 0))
            list->removeLine(list->lineCount() - 1);
    } else {
        remainder = stock - list->lineCount();
    }
    (rackMode_ ? nb_bout1 : nb_bout2)->setText(QString::number(remainder));
    // The place button is hidden once the stock is reached, and its handler then refuses double
    // clicks too.
    place->setVisible(remainder != 0);
    takeBack->setVisible(list->lineCount() > 0);
}

void WinePlacement::BitBtn4Click() {
    // This guard also stops a double click on the free list once the stock is placed.
    if (placeBottleButton->isHidden())
        return;
    const int line = liste_location_libre->currentLine();
    // currentLine can point at a line that is not selected, so the selection is checked as well.
    if (line < 0 || !liste_location_libre->topLevelItem(line)->isSelected()) {
        err(QStringLiteral("Aucun emplacement libre n'est sélectionné"), 49);
        return;
    }
    // Only the placed list is re-sorted; removing a line leaves the free list in order.
    liste_location->addCells(liste_location_libre->cells(line));
    liste_location_libre->removeLine(line);
    sortList(liste_location, rackLineBefore);
    calcule_nbbout();
}

void WinePlacement::BitBtn5Click() {
    if (takeBackBottleButton->isHidden())
        return;
    const int line = liste_location->currentLine();
    if (line < 0 || !liste_location->topLevelItem(line)->isSelected()) {
        err(QStringLiteral("Aucun emplacement n'est sélectionné"), 50);
        return;
    }
    // The slot goes back to the free list unsaved; the racks table changes only in writePlaces.
    liste_location_libre->addCells(liste_location->cells(line));
    liste_location->removeLine(line);
    sortList(liste_location_libre, rackLineBefore);
    calcule_nbbout();
}

void WinePlacement::BitBtn6Click() {
    // There is no hidden-button guard here. A line added beyond the stock is trimmed by
    // calcule_nbbout from the end of the sorted list, which may be a different line: with stock 2
    // and 2 lines, adding a third that sorts first drops the old second line.
    const QString location = emplacement->text().trimmed();
    if (location.isEmpty())
        return;
    // The cellar may be empty; only an empty location is ignored.
    liste_emplacement_range->addCells({liste_cave->currentText().trimmed(), location});
    sortList(liste_emplacement_range, textLineBefore);
    emplacement->clear();
    calcule_nbbout();
}

void WinePlacement::BitBtn7Click() {
    if (takeBackTextButton->isHidden())
        return;
    const int line = liste_emplacement_range->currentLine();
    if (line >= 0 && liste_emplacement_range->topLevelItem(line)->isSelected())
        liste_emplacement_range->removeLine(line);
    // The counts are recalculated even when nothing was selected to remove.
    calcule_nbbout();
}

bool WinePlacement::enterAddsLocation() {
    // This applies only in free-text mode, only while the location edit has focus, and only when
    // it holds text.
    if (rackMode_ || !emplacement->hasFocus() || emplacement->text().trimmed().isEmpty())
        return false;
    BitBtn6Click();
    return true;
}

void WinePlacement::liste_emplacement_rangeClick() {
    const int line = liste_emplacement_range->currentLine();
    // Only the location is copied; the cellar combo keeps its current text.
    if (line >= 0)
        emplacement->setText(liste_emplacement_range->cellText(line, 1).trimmed());
}

QString WinePlacement::writePlaces(int stock) const {
    QStringList lines;
    if (rackMode_) {
        // Every managed slot of the former placement is freed first, so a slot that stays placed
        // is freed and then taken again below. Failures to free are ignored.
        for (const QString& line : placement::splitPlaces(memo_location)) {
            const placement::PlaceLine p = placement::readPlaceLine(line);
            if (p.managed)
                setSlotState(p.cellar, p.rack, p.cell, CellState::Free);
        }
        // With a stock of 0 or less, the old slots are freed and the returned text has no rack
        // lines.
        if (stock > 0) {
            for (int i = 0; i < liste_location->lineCount(); ++i) {
                const QString cellar = liste_location->cellText(i, 0).trimmed();
                const QString rack = liste_location->cellText(i, 1).trimmed();
                const Cell cell{rowNumber(liste_location->cellText(i, 2)),
                                liste_location->cellText(i, 3).trimmed().toInt(),
                                liste_location->cellText(i, 4).trimmed().toInt()};
                // A line whose rack or slot no longer exists is left out of the new PLACE text.
                if (setSlotState(cellar, rack, cell, CellState::Bottle))
                    lines << placement::placeLine(cellar, rack, cell);
            }
        }
    } else {
        // Free-text mode writes no rack rows and keeps every listed line without checking the
        // stock.
        for (int i = 0; i < liste_emplacement_range->lineCount(); ++i)
            lines << placement::freeTextLine(liste_emplacement_range->cellText(i, 0).trimmed(),
                                             liste_emplacement_range->cellText(i, 1).trimmed());
    }
    return placement::joinPlaces(lines);
}
