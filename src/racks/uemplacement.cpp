/*
 * The rack view dialog: a cellar and a rack are chosen from combo boxes, the shown level's cells
 * appear in liste_place, and the bottles still to store appear in liste_libre. readContent reads
 * everything into content_, and affiche, affiche_casier and fillColumn draw the grids from it. A
 * drop writes the move at once through the racks move functions, then patches the grids in place,
 * and rereads everything only when the move is not Done. Bcol, Brow and Bsource remember the last
 * hovered cell, so hints and menu items are recomputed only when the cell changes. The source
 * fields remember the last pressed cell, which drags, drops and menu commands act on. Database
 * errors are shown instead of leaving a handler.
 */
#include "uemplacement.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "base/Uglobale.h"
#include "base/helpers.h"
#include "base/vocabulary.h"
#include "base/windowstyle.h"
#include "database/Udata.h"
#include "database/database.h"
#include "platform/filechooser.h"
#include "platform/headerlist.h"
#include "platform/icons.h"
#include "platform/pageprint.h"
#include "platform/uisink.h"
#include "platform/waitcursor.h"
#include "rackgrid.h"
#include "rackmoves.h"
#include "rackreport.h"
#include "rackstore.h"
#include "rackworkbook.h"
#include "records/Unouveau.h"
#include "records/Usortie.h"
#include "records/Uzoom.h"
#include "storage/placement.h"

// Set by the constructor and cleared by the destructor only when it still points to this window.
TForm_zoomcasier* Form_zoomcasier = nullptr;

using placement::Cell;
using racks::BottleGridView;
using racks::GridCell;
using racks::MoveOutcome;
using racks::Picture;

namespace {

// Each row gives an object name, its French and English captions, then its French and English
// hints. Every name here is given to a control or menu action in buildControls.
const ControlText zoomcasierTexts[] = {
    {"TForm_zoomcasier", "Emplacements des bouteilles", "Bottles racks", nullptr, nullptr},
    {"Label1", "Cave", "Cellar", nullptr, nullptr},
    {"Label2", "Casier", "Rack :", nullptr, nullptr},
    {"Label3", "A ranger", "To store", nullptr, nullptr},
    {"Label4", "Indice :", "Indice :", nullptr, nullptr},
    {"liste_casier", nullptr, nullptr, "Casier à détailler", "Rack to view"},
    {"liste_indice", nullptr, nullptr, "Indice bouteille", "Bottle index in rack"},
    {"liste_libre", nullptr, nullptr, "Bouteilles à ranger", "Bottles to store"},
    {"LMDShapeButton1", "&OK", "&OK", "Retour au menu", "Return to main menu"},
    {"LMDShapeButton2", nullptr, nullptr, "Imprime le contenu du casier", "Print the rack content"},
    {"LMDShapeButton3", "&Aide", "&Help", "Aide", "Help"},
    {"Nouveau1", "&Nouveau", "New wine", "Entrée un vin de la cave", "Enter new wine on cellar"},
    {"Sortie1", "&Sortir", "Exit wine", "Sortir un vin de la cave", "Exit wine from cellar"},
    {"Zoom1", "&Modifier", "Modify wine", "Modifier le vin", "Modify the wine"},
    {"Dsactiver1", "&Désactiver", "&Disable", "&Désactiver l'emplacement", "Disable location"},
    {"Activer1", "&Activer", "&Enable", "Ac&tiver l'emplacement", "Enable location"},
    {"Exporter1", "&Exporter", "E&xport", "Exporter vers Excel", "Export to excel file"},
};

// The values of source_liste and Bsource, telling which grid a press or hover came from.
const QString kRack = QStringLiteral("casier");
const QString kColumn = QStringLiteral("libre");

template <class W> W* named(QWidget* parent, const char* name) {
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// Neither default nor auto-default, so no button takes the Enter key.
QPushButton* windowButton(QWidget* parent, const char* name, const char* icon) {
    auto* b = named<QPushButton>(parent, name);
    b->setAutoDefault(false);
    b->setDefault(false);
    if (icon) {
        b->setIcon(vintreloIcon(QString::fromLatin1(icon)));
        b->setIconSize(QSize(24, 24));
    }
    b->setMinimumSize(90, 36);
    return b;
}

QString replaceQuestion(const QString& name) {
    return byLanguage(QStringLiteral("Voulez vous remplacer "),
                      QStringLiteral("Do you want to erase ")) +
           name + QStringLiteral(" ?");
}

// "export.xlsx" picked from the list means the file export.xlsx, not export.xlsx.xlsx.
QString withoutWorkbookEnding(const QString& name) {
    // Trace: "export.XLSX" gives "export". ".xlsx" on its own is kept whole, because the name must
    // be longer than the ending.
    for (const QLatin1String ending : {QLatin1String(".xlsx"), QLatin1String(".xls")})
        if (name.endsWith(ending, Qt::CaseInsensitive) && name.size() > ending.size())
            return name.left(name.size() - ending.size());
    return name;
}

// Runs what reads or writes the database from a handler: a failure is told, not thrown out of
// the event loop.
template <class Work> void told(Work&& work) {
    try {
        work();
    } catch (const fb::Error& e) {
        showDatabaseError(e);
    }
}

// "Casier 2" before "Casier 10".
void sortRackNames(QStringList& names) {
    // Names that naturalCompare finds equal are ordered by plain comparison, and stable_sort keeps
    // exact duplicates in place.
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = naturalCompare(a, b);
        return c != 0 ? c < 0 : QString::compare(a, b) < 0;
    });
}

} // namespace

// buildControls must come first, because FormCreate applies the texts to the controls and fills
// the combo boxes.
TForm_zoomcasier::TForm_zoomcasier(QWidget* parent) : QDialog(parent) {
    Form_zoomcasier = this;
    setObjectName(QStringLiteral("TForm_zoomcasier"));
    buildControls();
    FormCreate();
    // Enter and Escape close the view; every change is already written.
    styleWindow(
        this, QSize(820, 600), [this] { accept(); }, [this] { reject(); });
}

TForm_zoomcasier::~TForm_zoomcasier() {
    if (Form_zoomcasier == this)
        Form_zoomcasier = nullptr;
}

void TForm_zoomcasier::buildControls() {
    auto* main = new QVBoxLayout(this);
    main->setSpacing(8);

    auto* choices = new QHBoxLayout;
    choices->setSpacing(8);
    liste_cave = named<QComboBox>(this, "liste_cave");
    liste_casier = named<QComboBox>(this, "liste_casier");
    liste_indice = named<QComboBox>(this, "liste_indice");
    for (QComboBox* combo : {liste_cave, liste_casier})
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    liste_cave->setMinimumWidth(180);
    liste_casier->setMinimumWidth(140);
    liste_indice->setMinimumWidth(60);
    Label4 = named<QLabel>(this, "Label4");
    choices->addWidget(named<QLabel>(this, "Label1"));
    choices->addWidget(liste_cave);
    choices->addSpacing(16);
    choices->addWidget(named<QLabel>(this, "Label2"));
    choices->addWidget(liste_casier);
    choices->addSpacing(16);
    choices->addWidget(Label4);
    choices->addWidget(liste_indice);
    choices->addStretch();
    main->addLayout(choices);

    // One cell side is used for both grids, scaled when screen scaling is on.
    const int side = scale_ecran ? scale(32) : 32;
    liste_place = new BottleGridView(this, true);
    liste_place->setObjectName(QStringLiteral("liste_place"));
    liste_place->setCellSize(side);
    liste_libre = new BottleGridView(this, false);
    liste_libre->setObjectName(QStringLiteral("liste_libre"));
    liste_libre->setCellSize(side);
    liste_libre->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    liste_libre->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The column grid shows one cell plus its frame and an always-shown scroll bar, so its width
    // never changes.
    liste_libre->setFixedWidth(side + 2 + 2 * liste_libre->frameWidth() +
                               liste_libre->verticalScrollBar()->sizeHint().width());

    auto* grids = new QHBoxLayout;
    grids->setSpacing(12);
    grids->addWidget(liste_place, 1);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    auto* toStore = named<QLabel>(this, "Label3");
    toStore->setAlignment(Qt::AlignHCenter);
    column->addWidget(toStore);
    column->addWidget(liste_libre, 1, Qt::AlignHCenter);
    grids->addLayout(column);
    main->addLayout(grids, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    okButton = windowButton(this, "LMDShapeButton1", nullptr);
    printButton = windowButton(this, "LMDShapeButton2", "print");
    helpButton = windowButton(this, "LMDShapeButton3", nullptr);
    buttons->addWidget(okButton);
    buttons->addWidget(printButton);
    buttons->addWidget(helpButton);
    main->addLayout(buttons);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto item = [this](const char* name, const char* icon) {
        QAction* a = PopupMenu1->addAction(QString());
        a->setObjectName(QString::fromLatin1(name));
        a->setIcon(vintreloIcon(QString::fromLatin1(icon)));
        return a;
    };
    Nouveau1 = item("Nouveau1", "new-bottle");
    Sortie1 = item("Sortie1", "consumed");
    Zoom1 = item("Zoom1", "book");
    Dsactiver1 = item("Dsactiver1", "delete");
    Activer1 = item("Activer1", "rack");
    Exporter1 = item("Exporter1", "export");

    // The rack grid's handlers take 1-based column and row, matching the cells they write. The
    // column grid's handlers take the 0-based row.
    liste_place->onPress = [this](const QModelIndex& at, Qt::MouseButton button) {
        liste_placeMouseDown(at.column() + 1, at.row() + 1, button);
    };
    liste_libre->onPress = [this](const QModelIndex& at, Qt::MouseButton button) {
        liste_libreMouseDown(at.row(), button);
    };
    // The drag's source grid must match the list of the last press. Otherwise a drag would carry
    // the wine of a cell pressed in the other grid.
    liste_place->acceptsDrop = [this](BottleGridView* source, const QModelIndex& to) {
        return (source == liste_place) == (source_liste == kRack) &&
               liste_placeDragOver(to.column() + 1, to.row() + 1);
    };
    liste_libre->acceptsDrop = [this](BottleGridView* source, const QModelIndex& to) {
        return (source == liste_place) == (source_liste == kRack) && liste_libreDragOver(to.row());
    };
    liste_place->onDrop = [this](BottleGridView*, const QModelIndex& to) {
        liste_placeDragDrop(to.column() + 1, to.row() + 1);
    };
    liste_libre->onDrop = [this](BottleGridView*, const QModelIndex& to) {
        liste_libreDragDrop(to.row());
    };
    liste_place->onDoubleClick = [this](const QModelIndex&) { Zoom1Click(); };
    liste_libre->onDoubleClick = [this](const QModelIndex&) { Zoom1Click(); };
    // Hints come from the hover handlers, which also set the menu items for the cell under the
    // pointer.
    liste_place->gridModel()->hint = [this](int row, int col) {
        return liste_placeMouseMove(col + 1, row + 1);
    };
    liste_libre->gridModel()->hint = [this](int row, int) { return liste_libreMouseMove(row); };

    connect(liste_cave, &QComboBox::activated, this, &TForm_zoomcasier::liste_caveChange);
    connect(liste_casier, &QComboBox::activated, this, &TForm_zoomcasier::Liste_casier2Change);
    connect(liste_indice, &QComboBox::activated, this, &TForm_zoomcasier::liste_indiceChange);
    connect(Nouveau1, &QAction::triggered, this, &TForm_zoomcasier::Nouveau1Click);
    connect(Sortie1, &QAction::triggered, this, &TForm_zoomcasier::Sortie1Click);
    connect(Zoom1, &QAction::triggered, this, &TForm_zoomcasier::Zoom1Click);
    connect(Dsactiver1, &QAction::triggered, this, &TForm_zoomcasier::Dsactiver1Click);
    // Both actions run the same handler: toggleCell switches the cell either way.
    connect(Activer1, &QAction::triggered, this, &TForm_zoomcasier::Dsactiver1Click);
    connect(Exporter1, &QAction::triggered, this, &TForm_zoomcasier::Exporter1Click);
    connect(okButton, &QPushButton::clicked, this, &TForm_zoomcasier::LMDShapeButton1Click);
    connect(printButton, &QPushButton::clicked, this, &TForm_zoomcasier::LMDShapeButton2Click);
    connect(helpButton, &QPushButton::clicked, this, &TForm_zoomcasier::LMDShapeButton3Click);
}

// The cellars are the distinct cellars of the stored racks. When there is none, the main cellar's
// name for the current language is shown instead. Both lists use the natural order.
void TForm_zoomcasier::FormCreate() {
    applyControlTexts(this, zoomcasierTexts, MissingControls::Forbidden);
    PopupMenu1->setToolTipsVisible(affiche_aide);

    QStringList cellars;
    for (const racks::RackRow& rack : racks::readRacks(*Datamodule1))
        if (!cellars.contains(rack.cellar))
            cellars << rack.cellar;
    Datamodule1->commitIfIdle();
    if (cellars.isEmpty())
        cellars << lib_cave_principale[anglais];
    sortRackNames(cellars);
    liste_cave->clear();
    liste_cave->addItems(cellars);
    liste_cave->setCurrentIndex(0);
    Bcol = Brow = 0;
    Bsource.clear();
    fillRacks();
    if (liste_casier->count() > 0)
        liste_casier->setCurrentIndex(0);
    affiche();
}

// The distinct names of the shown cellar's racks, in natural order.
void TForm_zoomcasier::fillRacks() {
    QStringList names;
    for (const racks::RackRow& rack : racks::readRacks(*Datamodule1))
        if (rack.cellar == cellarShown() && !names.contains(rack.name))
            names << rack.name;
    Datamodule1->commitIfIdle();
    sortRackNames(names);
    liste_casier->clear();
    liste_casier->addItems(names);
}

QString TForm_zoomcasier::cellarShown() const {
    return liste_cave->currentText().trimmed();
}

QString TForm_zoomcasier::rackShown() const {
    return liste_casier->currentText().trimmed();
}

// An empty or non-numeric level text reads as level 1.
int TForm_zoomcasier::shownLevel() const {
    return std::max(1, liste_indice->currentText().toInt());
}

// The hint cache is dropped, since the wines may have changed since it was filled.
void TForm_zoomcasier::readContent() {
    WaitCursor busy; // every wine's places are read
    content_ = racks::readCellarContent(*Datamodule1, cellarShown(), rackShown());
    Datamodule1->commitIfIdle();
    hints_.clear();
}

// The level list always holds at least "1". When the rack has no levels, the grid is emptied
// instead. The level chooser shows only for more than one level, and the column of bottles to
// store is always rebuilt.
void TForm_zoomcasier::affiche() {
    readContent();
    liste_indice->clear();
    liste_indice->addItem(QStringLiteral("1"));
    if (content_.levels > 0) {
        liste_indice->clear();
        for (int l = 1; l <= content_.levels; ++l)
            liste_indice->addItem(QString::number(l));
        liste_indice->setCurrentIndex(0);
        affiche_casier();
    } else {
        liste_place->gridModel()->clear();
    }
    Label4->setVisible(content_.levels > 1);
    liste_indice->setVisible(content_.levels > 1);
    fillColumn();
}

void TForm_zoomcasier::affiche_casier() {
    if (content_.levels == 0)
        return;
    // The level is clamped, so a choice beyond the rack's levels shows its last level.
    const int level = std::min(shownLevel(), content_.levels);
    const int rows = content_.rows;
    const int cols = content_.cols;
    std::vector<GridCell> cells(static_cast<size_t>(rows) * static_cast<size_t>(cols));
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= cols; ++c) {
            const int at = content_.cellIndex({r, c, level});
            // Cells are row-major: row r, column c is slot (r - 1) * cols + (c - 1). A key of 0
            // means no wine. A wine is drawn even when the cell is also marked disabled.
            GridCell& cell = cells[static_cast<size_t>(r - 1) * cols + (c - 1)];
            if (const int key = content_.wineAt[static_cast<size_t>(at)]) {
                cell = {content_.pictures.value(key).inRack, key};
            } else if (content_.disabled[static_cast<size_t>(at)]) {
                cell.picture = Picture::Disabled;
            }
        }
    }
    QStringList columnTitles;
    for (int c = 1; c <= cols; ++c)
        columnTitles << QString::number(c);
    QStringList rowTitles;
    for (int r = 1; r <= rows; ++r)
        rowTitles << ligne_aa(QString::asprintf("%.2d", r));
    liste_place->gridModel()->setCells(rows, cols, std::move(cells), columnTitles, rowTitles);
    // -1 matches no cell, so the next hover recomputes the hint and the menu items.
    Bcol = Brow = -1;
    hint_.clear();
}

void TForm_zoomcasier::fillColumn() {
    std::vector<GridCell> cells;
    cells.reserve(content_.toStore.size() + 10);
    for (int key : content_.toStore)
        cells.push_back({content_.pictures.value(key).inColumn, key});
    const size_t filled = cells.size();
    // Leaves empty rows as drop targets: at least 10 rows, and five spare rows once there are more
    // than 9 bottles. 9 bottles give 10 rows and 12 bottles give 17.
    cells.resize(filled > 9 ? filled + 5 : 10);
    const int rows = static_cast<int>(cells.size());
    liste_libre->gridModel()->setCells(rows, 1, std::move(cells));
    Bcol = Brow = -1;
    hint_.clear();
}

void TForm_zoomcasier::liste_caveChange() {
    told([this] {
        fillRacks();
        if (liste_casier->count() > 0)
            liste_casier->setCurrentIndex(0);
        affiche();
    });
}

void TForm_zoomcasier::Liste_casier2Change() {
    told([this] { affiche(); });
}

void TForm_zoomcasier::liste_indiceChange() {
    // The bottles may have moved since the level before was drawn.
    told([this] {
        readContent();
        affiche_casier();
    });
}

// Takes a 1-based column and row. It returns an empty text outside the grid.
QString TForm_zoomcasier::placeText(int col, int row) const {
    if (row < 1 || row > placeRows() || col < 1 || col > placeCols())
        return {};
    return liste_place->gridModel()->cell(row - 1, col - 1).text();
}

QString TForm_zoomcasier::libreText(int row) const {
    if (row < 0 || row >= libreRows())
        return {};
    return liste_libre->gridModel()->cell(row, 0).text();
}

int TForm_zoomcasier::placeRows() const {
    return liste_place->gridModel()->rowCount();
}

int TForm_zoomcasier::placeCols() const {
    return liste_place->gridModel()->columnCount();
}

int TForm_zoomcasier::libreRows() const {
    return liste_libre->gridModel()->rowCount();
}

// The modify action shows exactly when the exit action does, and the export action always shows.
void TForm_zoomcasier::showMenuItems(bool newWine, bool takeOut, bool disable, bool enable) {
    Nouveau1->setVisible(newWine);
    Sortie1->setVisible(takeOut);
    Zoom1->setVisible(takeOut);
    Dsactiver1->setVisible(disable);
    Activer1->setVisible(enable);
    Exporter1->setVisible(true);
}

// Each wine's hint is cached until the next readContent. After a failure nothing is cached, so a
// default hint is returned and the next hover tries again.
racks::WineHint TForm_zoomcasier::wineHint(int key) {
    if (!hints_.contains(key)) {
        try {
            hints_.insert(key, racks::readWineHint(*Datamodule1, key));
            Datamodule1->commitIfIdle();
        } catch (const fb::Error&) {
            // A hint is no place for a database message; the next action will show it.
        }
    }
    return hints_.value(key);
}

// Hovering the same cell again returns the kept hint without touching the menu. A bottle offers
// exit and modify, a disabled cell offers enable, and an empty cell offers disable. Outside the
// grid the hint is empty and the menu is left as it was.
QString TForm_zoomcasier::liste_placeMouseMove(int col, int row) {
    if (col == Bcol && row == Brow && Bsource == kRack)
        return hint_;
    Bcol = col;
    Brow = row;
    Bsource = kRack;
    hint_.clear();
    if (row < 1 || row > placeRows() || col < 1 || col > placeCols())
        return hint_;
    const GridCell& cell = liste_place->gridModel()->cell(row - 1, col - 1);
    if (cell.isBottle()) {
        hint_ = wineHint(cell.key).rackText();
        showMenuItems(false, true, false, false);
    } else if (cell.picture == Picture::Disabled) {
        hint_ = byLanguage(QStringLiteral("Désactivé"), QStringLiteral("Disable"));
        showMenuItems(false, false, false, true);
    } else {
        showMenuItems(false, false, true, false);
    }
    return hint_;
}

// A bottle offers exit and modify, and an empty row offers a new wine.
QString TForm_zoomcasier::liste_libreMouseMove(int row) {
    if (Bcol == 0 && row == Brow && Bsource == kColumn)
        return hint_;
    Bcol = 0;
    Brow = row;
    Bsource = kColumn;
    hint_.clear();
    if (row < 0 || row >= libreRows())
        return hint_;
    const GridCell& cell = liste_libre->gridModel()->cell(row, 0);
    if (cell.isBottle()) {
        hint_ = wineHint(cell.key).columnText();
        showMenuItems(false, true, false, false);
    } else {
        showMenuItems(true, false, false, false);
    }
    return hint_;
}

// Every button records the press, which drags and menu commands use. A right press inside the grid
// first runs the hover handler, so the menu items match this cell even without a hover.
void TForm_zoomcasier::liste_placeMouseDown(int col, int row, Qt::MouseButton button) {
    source_col = col;
    source_lig = row;
    source_liste = kRack;
    if (button == Qt::RightButton && row >= 1 && row <= placeRows() && col >= 1 &&
        col <= placeCols()) {
        liste_placeMouseMove(col, row);
        PopupMenu1->popup(QCursor::pos());
    }
}

void TForm_zoomcasier::liste_libreMouseDown(int row, Qt::MouseButton button) {
    source_col = 0;
    source_lig = row;
    source_liste = kColumn;
    if (button == Qt::RightButton && row >= 0 && row < libreRows()) {
        liste_libreMouseMove(row);
        PopupMenu1->popup(QCursor::pos());
    }
}

// Returns 0 when nothing was pressed, when the press lies outside its grid, or when the pressed
// cell is empty.
int TForm_zoomcasier::pressedWine() const {
    if (source_liste == kRack) {
        if (source_lig < 1 || source_lig > placeRows() || source_col < 1 ||
            source_col > placeCols())
            return 0;
        return liste_place->gridModel()->cell(source_lig - 1, source_col - 1).key;
    }
    if (source_liste == kColumn) {
        if (source_lig < 0 || source_lig >= libreRows())
            return 0;
        return liste_libre->gridModel()->cell(source_lig, 0).key;
    }
    return 0;
}

// A drop is refused when no wine is held, when the target lies outside the grid or is the pressed
// cell itself, or when the target is not empty.
bool TForm_zoomcasier::liste_placeDragOver(int col, int row) const {
    if (pressedWine() == 0 || row < 1 || row > placeRows() || col < 1 || col > placeCols())
        return false;
    if (source_liste == kRack && source_col == col && source_lig == row)
        return false;
    return liste_place->gridModel()->cell(row - 1, col - 1).isEmpty();
}

bool TForm_zoomcasier::liste_libreDragOver(int row) const {
    if (pressedWine() == 0 || row < 0 || row >= libreRows())
        return false;
    if (source_liste == kColumn && source_lig == row)
        return false;
    return liste_libre->gridModel()->cell(row, 0).isEmpty();
}

void TForm_zoomcasier::redraw() {
    told([this] {
        // affiche resets the level to the first, so the index is kept here and restored when the
        // rack still has that level.
        const int level = liste_indice->currentIndex();
        affiche();
        // The view stays on the level the user was working on.
        if (level > 0 && level < liste_indice->count()) {
            liste_indice->setCurrentIndex(level);
            affiche_casier();
        }
    });
}

bool TForm_zoomcasier::moveHeld(const std::function<MoveOutcome()>& move) {
    // Starts as Stale, so a move that never sets the outcome also leads to a reread. Any outcome
    // but Done rereads the view and tells the caller to leave the grids alone.
    MoveOutcome outcome = MoveOutcome::Stale;
    guardedCommand([&] { outcome = move(); });
    if (outcome != MoveOutcome::Done) {
        redraw();
        return false;
    }
    return true;
}

void TForm_zoomcasier::liste_placeDragDrop(int col, int row) {
    // The target is checked again here, since the grid may have changed since the drag was
    // accepted.
    if (!liste_placeDragOver(col, row))
        return;
    dest_col = col;
    dest_lig = row;
    const int key = pressedWine();
    const int level = shownLevel();
    const racks::RackName rack{cellarShown(), rackShown()};
    const Cell to{row, col, level};
    if (!moveHeld([&] {
            // A bottle pressed in the rack moves between two cells of the shown level. A bottle
            // pressed in the column is stored in the target cell.
            return source_liste == kRack ? racks::moveBottle(*Datamodule1, rack, key,
                                                             {source_lig, source_col, level}, to)
                                         : racks::storeBottle(*Datamodule1, rack, key, to);
        }))
        return;
    // The move is written already, so the grids are patched instead of reread.
    racks::BottleGridModel* place = liste_place->gridModel();
    place->setCell(row - 1, col - 1, {content_.pictures.value(key).inRack, key});
    if (source_liste == kRack)
        place->setCell(source_lig - 1, source_col - 1, {});
    else
        liste_libre->gridModel()->setCell(source_lig, 0, {});
    // The bottle now lies where it was dropped: a further drag starts from there.
    source_liste = kRack;
    source_col = col;
    source_lig = row;
    Bcol = Brow = -1;
}

void TForm_zoomcasier::liste_libreDragDrop(int row) {
    if (!liste_libreDragOver(row))
        return;
    dest_col = 0;
    dest_lig = row;
    const int key = pressedWine();
    racks::BottleGridModel* column = liste_libre->gridModel();
    // Within the column, only the two rows swap their contents.
    if (source_liste == kColumn) {
        // Reordering the bottles to store writes nothing.
        column->setCell(row, 0, column->cell(source_lig, 0));
        column->setCell(source_lig, 0, {});
    } else {
        const int level = shownLevel();
        // Takes the bottle out of its cell in the shown level and puts it back among the bottles
        // to store.
        if (!moveHeld([&] {
                return racks::unstoreBottle(*Datamodule1, {cellarShown(), rackShown()}, key,
                                            {source_lig, source_col, level});
            }))
            return;
        column->setCell(row, 0, {content_.pictures.value(key).inColumn, key});
        liste_place->gridModel()->setCell(source_lig - 1, source_col - 1, {});
    }
    source_liste = kColumn;
    source_col = 0;
    source_lig = row;
    Bcol = Brow = -1;
}

// The view is redrawn after the child closes, even after an error, since the child may have
// changed bottles.
template <class Window> void TForm_zoomcasier::openChild() {
    // The view stays shown under the child window: hiding a dialog inside its own modal loop
    // would end that loop and close the view.
    try {
        Window window(this);
        execModal(window);
    } catch (const fb::Error& e) {
        showDatabaseError(e);
    }
    redraw();
}

void TForm_zoomcasier::Nouveau1Click() {
    openChild<TForm_new>();
}

void TForm_zoomcasier::Sortie1Click() {
    // Both are reset first, so a press on no wine leaves them at -1.
    indice_tri = -1;
    repere_cave = -1;
    const int key = pressedWine();
    if (key == 0)
        return;
    indice_tri = key;
    // Only a press in the rack locates one of the wine's place lines. From the column, repere_cave
    // stays -1.
    if (source_liste == kRack) {
        try {
            const QStringList lines = placement::splitPlaces(
                Datamodule1
                    ->scalar(QStringLiteral("SELECT PLACE FROM VTRO_CAVE WHERE CLE = ?"), {key})
                    .toString());
            Datamodule1->commitIfIdle();
            repere_cave = placement::indexOfCell(lines, cellarShown(), rackShown(),
                                                 {source_lig, source_col, shownLevel()});
        } catch (const fb::Error& e) {
            showDatabaseError(e);
            return;
        }
    }
    openChild<TForm_exit>();
}

void TForm_zoomcasier::Zoom1Click() {
    const int key = pressedWine();
    indice_tri = key != 0 ? key : -1;
    if (indice_tri == -1)
        return;
    openChild<TForm_zoom>();
}

// Only an empty or disabled cell pressed in the rack can be toggled.
void TForm_zoomcasier::Dsactiver1Click() {
    if (source_liste != kRack || source_lig < 1 || source_lig > placeRows() || source_col < 1 ||
        source_col > placeCols())
        return;
    const GridCell cell = liste_place->gridModel()->cell(source_lig - 1, source_col - 1);
    if (cell.isBottle())
        return;
    told([this] {
        racks::toggleCell(*Datamodule1, {cellarShown(), rackShown()},
                          {source_lig, source_col, shownLevel()});
    });
    // This runs in its own told call, so the view is reread even when the toggle fails.
    told([this] { affiche(); });
}

void TForm_zoomcasier::Exporter1Click() {
    const QString folder = QDir::currentPath();
    const SaveChoice choice =
        fileChooser().saveFile(this,
                               byLanguage(QStringLiteral("Export de la cave vers excel"),
                                          QStringLiteral("Export cellar book to excel")),
                               filterList(byLanguage(QStringLiteral("Fichier Excel|*.xls;*.xlsx"),
                                                     QStringLiteral("Excel Files|*.xls;*.xlsx"))),
                               QStringLiteral("export"));
    // The save dialog may move the current directory, so it is set back.
    QDir::setCurrent(folder);
    if (choice.cancelled())
        return;
    const QString base = withoutWorkbookEnding(choice.path);
    const QString xls = base + QStringLiteral(".xls");
    // A "yes" deletes an old .xls of the same name, since only the .xlsx is written. A "no" keeps
    // the .xls and the export goes on.
    if (QFileInfo::exists(xls) && confirm(replaceQuestion(xls)) == confirm_yes) {
        QFile old(xls);
        if (!old.remove()) {
            err(old.errorString(), 0);
            return;
        }
    }
    const QString xlsx = base + QStringLiteral(".xlsx");
    // A "yes" lets the new workbook replace the old one once it is complete.
    if (QFileInfo::exists(xlsx) && confirm(replaceQuestion(xlsx)) != confirm_yes)
        return;
    QString error;
    racks::WorkbookOutcome outcome = racks::WorkbookOutcome::Nothing;
    {
        WaitCursor busy;
        try {
            // A database error releases the wait cursor before it is shown. A Nothing outcome
            // writes no file and shows no message.
            outcome = racks::writeRackWorkbook(*Datamodule1, xlsx, error);
        } catch (const fb::Error& e) {
            busy.release();
            showDatabaseError(e);
            return;
        }
    }
    if (outcome == racks::WorkbookOutcome::Failed)
        err(error, 0);
}

void TForm_zoomcasier::LMDShapeButton1Click() {
    try {
        // The window closes even when the database refuses to post.
        post_database();
    } catch (const fb::Error& e) {
        showDatabaseError(e);
    }
    accept();
}

void TForm_zoomcasier::LMDShapeButton2Click() {
    // With no rack shown there is nothing to print.
    if (content_.levels == 0)
        return;
    // A second press while the document is prepared must not start a second one.
    printButton->setEnabled(false);
    try {
        QStringList lines;
        {
            WaitCursor busy;
            lines = racks::rackPrintLines(*Datamodule1, cellarShown(), rackShown());
        }
        PrintOptions options;
        options.english = anglais == 1;
        options.parent = this;
        printDocument(racks::rackDocument(cellarShown() + QStringLiteral(" (") + rackShown() +
                                              QLatin1Char(')'),
                                          lines),
                      affiche_preview, options);
    } catch (const fb::Error& e) {
        showDatabaseError(e);
    }
    // Reached after both success and a database error, so the button never stays disabled.
    printButton->setEnabled(true);
}

void TForm_zoomcasier::LMDShapeButton3Click() {
    openHelp();
}
