/*
 * Builds and runs the rack management window. The constructor lays out the controls, then
 * FormCreate sets their texts, sets up the list's columns and loads the stored rack entries and
 * the cellar names. The entries are held in entries_, a working copy whose line i is always list
 * line i. Add and Remove change only that copy and redraw it with showEntries; Rename writes to
 * the database at once through racks::renameEntry; OK hands the whole copy to racks::applyEntries.
 * Clicking a line copies its entry into the input fields, and typedNames reads those fields back
 * for Add and Rename.
 */
#include "Ulocation.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "base/Uglobale.h"
#include "base/helpers.h"
#include "base/vocabulary.h"
#include "base/windowstyle.h"
#include "database/Udata.h"
#include "platform/headerlist.h"
#include "platform/icons.h"
#include "platform/waitcursor.h"
#include "rackstore.h"
#include "records/winewindow.h"

// Set by the constructor and cleared by the destructor, but only while it still points at that
// window.
TForm_location* Form_location = nullptr;

using racks::RackEntry;

namespace {

// Each row gives an object name, the French and English caption, then the French and English
// tooltip. FormCreate applies this table with MissingControls::Forbidden, so each name here
// matches an object name set in the constructor or in buildControls.
const ControlText locationTexts[] = {
    {"TForm_location", "Gestion des Emplacements", "Bottles Rack management", nullptr, nullptr},
    {"Label6", "Nom de la cave", "Name of cellar", nullptr, nullptr},
    {"Label1", "Nom du casier :", "Name of the rack :", nullptr, nullptr},
    {"Label2", "Nombre rangées :", "Number of rows :", nullptr, nullptr},
    {"Label3", "Nombre colonnes :", "Number of columns :", nullptr, nullptr},
    {"Label5", "Nombre bouteilles par emplacement :", "Number of bottles per space :", nullptr,
     nullptr},
    {"Label4", "Casiers :", "Racks :", nullptr, nullptr},
    {"bt_ajoute", "A&joute", "&Add", "Ajoute le nouveau casier", "Add this bottles rack"},
    {"bt_renomme", "Re&nomme", "&Re&name", "Renomme le nouveau casier", "Rename this bottles rack"},
    {"bt_supprime", "&Supprime", "&Remove", "Supprime le casier", "Remove the bottles rack"},
    {"Supprimer1", "S&upprimer", "Remo&ve", "Supprime le casier", "Remove the bottles rack"},
    {"liste_emplacement", nullptr, nullptr, "Liste des emplacements", "List of racks"},
    {"nb_col", nullptr, nullptr, "Nombre de colonnes", "Number of columns"},
    {"nb_rang", nullptr, nullptr, "Nombre de rangées", "Number of rows"},
    {"nb_haut", nullptr, nullptr, "Nombre de bouteilles par emplacement",
     "Number of bottles per space"},
    {"nom_emplacement", nullptr, nullptr, "Nom du casier", "Name of the rack"},
    {"liste_cave", nullptr, nullptr, "Nom de la cave", "Name of cellar"},
};

// Settings key under which the list's column widths are loaded in FormCreate and saved by OK.
const QString kWidthsKey = QStringLiteral("List_Location");
constexpr int kMaxCellar = 50; // CAVE
// Longest rack name; the line edit enforces it and typedNames cuts to it again.
constexpr int kMaxRack = 20;

// Creates a W owned by parent and gives it the object name that locationTexts and
// applyControlTexts look it up by.
template <class W> W* named(QWidget* parent, const char* name) {
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A rack dimension runs from 1 to 99 and starts at 1, the same value resetInputs puts back.
QSpinBox* dimension(QWidget* parent, const char* name) {
    auto* spin = named<QSpinBox>(parent, name);
    spin->setRange(1, 99);
    spin->setValue(1);
    spin->setAlignment(Qt::AlignRight);
    spin->setMinimumWidth(64);
    return spin;
}

} // namespace

// The controls must exist before FormCreate, which writes texts into them and fills them.
// styleWindow is given the OK and Cancel handlers.
TForm_location::TForm_location(QWidget* parent) : QDialog(parent) {
    Form_location = this;
    setObjectName(QStringLiteral("TForm_location"));
    buildControls();
    FormCreate();
    styleWindow(
        this, QSize(600, 500), [this] { LMDShapeButton1Click(); },
        [this] { LMDShapeButton2Click(); });
}

TForm_location::~TForm_location() {
    if (Form_location == this)
        Form_location = nullptr;
}

// A grid of fields on the left, a column of action buttons on the right, then the racks list, then
// the OK, Cancel and Help row.
void TForm_location::buildControls() {
    auto* main = new QVBoxLayout(this);
    main->setSpacing(10);

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(10);
    fields->setVerticalSpacing(8);
    liste_cave = named<QComboBox>(this, "liste_cave");
    liste_cave->setEditable(true);
    // With NoInsert, a typed cellar name is not added to the drop-down. Names enter it only
    // through FormCreate or a successful rename.
    liste_cave->setInsertPolicy(QComboBox::NoInsert);
    liste_cave->lineEdit()->setMaxLength(kMaxCellar);
    nom_emplacement = named<QLineEdit>(this, "nom_emplacement");
    nom_emplacement->setMaxLength(kMaxRack);
    nb_rang = dimension(this, "nb_rang");
    nb_col = dimension(this, "nb_col");
    nb_haut = dimension(this, "nb_haut");
    // Labels get only their object name here; their captions come from locationTexts in
    // FormCreate.
    auto label = [this](const char* name) { return named<QLabel>(this, name); };
    fields->addWidget(label("Label6"), 0, 0);
    fields->addWidget(liste_cave, 0, 1, 1, 2);
    fields->addWidget(label("Label1"), 1, 0);
    fields->addWidget(nom_emplacement, 1, 1, 1, 2);
    fields->addWidget(label("Label2"), 2, 0);
    fields->addWidget(nb_rang, 2, 1);
    fields->addWidget(label("Label3"), 3, 0);
    fields->addWidget(nb_col, 3, 1);
    fields->addWidget(label("Label5"), 4, 0);
    fields->addWidget(nb_haut, 4, 1);
    // Column 2 takes the spare width, so the spin boxes stay narrow while the combo and the name
    // field, which span columns 1 and 2, stretch.
    fields->setColumnStretch(2, 1);

    auto* actions = new QVBoxLayout;
    actions->setSpacing(8);
    auto button = [this, actions](const char* name, const char* icon) {
        auto* b = named<QPushButton>(this, name);
        // Keeps these buttons from becoming the dialog's default button, which pressing Enter in a
        // field would trigger.
        b->setAutoDefault(false);
        b->setIcon(vintreloIcon(QString::fromLatin1(icon)));
        b->setIconSize(QSize(20, 20));
        b->setMinimumSize(130, 36);
        actions->addWidget(b);
        return b;
    };
    addButton = button("bt_ajoute", "rack-management");
    renameButton = button("bt_renomme", "options");
    removeButton = button("bt_supprime", "delete");
    actions->addStretch();

    auto* top = new QHBoxLayout;
    top->setSpacing(24);
    top->addLayout(fields, 1);
    top->addLayout(actions);
    main->addLayout(top);

    main->addWidget(label("Label4"));
    liste_emplacement = named<HeaderList>(this, "liste_emplacement");
    liste_emplacement->setContextMenuPolicy(Qt::CustomContextMenu);
    main->addWidget(liste_emplacement, 1);
    listMenu = new QMenu(this);
    listMenu->setObjectName(QStringLiteral("PopupMenu1"));
    // Created without text; FormCreate gives it the Supprimer1 captions.
    Supprimer1 = listMenu->addAction(QString());
    Supprimer1->setObjectName(QStringLiteral("Supprimer1"));
    Supprimer1->setIcon(vintreloIcon(QStringLiteral("delete")));

    RecordButtons buttons = makeRecordButtons(this, false);
    okButton = buttons.okButton;
    cancelButton = buttons.cancelButton;
    helpButton = buttons.helpButton;
    main->addLayout(buttons.row);

    setTabOrder(liste_cave, nom_emplacement);
    setTabOrder(nom_emplacement, nb_rang);
    setTabOrder(nb_rang, nb_col);
    setTabOrder(nb_col, nb_haut);
    setTabOrder(nb_haut, addButton);

    connect(addButton, &QPushButton::clicked, this, &TForm_location::bt_ajouteClick);
    connect(renameButton, &QPushButton::clicked, this, &TForm_location::bt_renommeClick);
    connect(removeButton, &QPushButton::clicked, this, &TForm_location::bt_supprimeClick);
    // The context menu's action runs the same handler as the Remove button, so it acts on the
    // selected line, not the line under the cursor.
    connect(Supprimer1, &QAction::triggered, this, &TForm_location::bt_supprimeClick);
    connect(liste_emplacement, &QTreeWidget::itemClicked, this,
            &TForm_location::liste_emplacementClick);
    connect(liste_emplacement, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) {
                // The menu opens only over a line; the point is in viewport coordinates and is
                // mapped to the screen.
                if (liste_emplacement->itemAt(at))
                    listMenu->popup(liste_emplacement->viewport()->mapToGlobal(at));
            });
    connect(okButton, &QPushButton::clicked, this, &TForm_location::LMDShapeButton1Click);
    connect(cancelButton, &QPushButton::clicked, this, &TForm_location::LMDShapeButton2Click);
    connect(helpButton, &QPushButton::clicked, this, &TForm_location::LMDShapeButton3Click);
}

void TForm_location::FormCreate() {
    applyControlTexts(this, locationTexts, MissingControls::Forbidden);
    applyControlTexts(this, recordButtonTexts());
    // Tooltips in the menu appear only when affiche_aide is set.
    listMenu->setToolTipsVisible(affiche_aide);

    // There are six titles separated by '|'. byLanguage picks the French or English string.
    // Columns 2 to 5 hold numbers and are centred below.
    liste_emplacement->setTitles(
        byLanguage(QStringLiteral("Cave|Nom|Rangées|Colonnes|Bt/emplacement|Libres"),
                   QStringLiteral("Cellar|Name|Rows|Columns|Bottles/space|Free cells")));
    liste_emplacement->setScale(scale_ecran ? std::function<int(int)>(scale)
                                            : std::function<int(int)>());
    // Stored widths win; the defaults below apply only when nothing was saved under kWidthsKey.
    if (!liste_emplacement->loadWidths(kWidthsKey)) {
        if (scale_ecran)
            liste_emplacement->setColumnWidths({90, 90, 50, 50, 50, 50});
        else
            liste_emplacement->setColumnWidths({110, 130, 50, 50, 50, 50});
    }
    if (scale_ecran)
        liste_emplacement->setStyleSheet(
            QStringLiteral("QTreeView::item { height: %1px; }").arg(scale(16)));
    for (int c = 2; c < 6; ++c)
        liste_emplacement->headerItem()->setTextAlignment(c, Qt::AlignCenter);
    keepNamesVisible(liste_emplacement, 6);
    liste_emplacement->header()->setStretchLastSection(true);

    entries_ = racks::storedEntries(*Datamodule1);
    Datamodule1->commitIfIdle();
    racks::sortEntries(entries_);
    showEntries();

    // Each cellar name from the stored racks is kept once, in the order read. With no racks, the
    // list holds only lib_cave_principale[anglais], so index 0 below always exists.
    QStringList cellars;
    for (const racks::RackRow& rack : racks::readRacks(*Datamodule1))
        if (!cellars.contains(rack.cellar))
            cellars << rack.cellar;
    Datamodule1->commitIfIdle();
    if (cellars.isEmpty())
        cellars << lib_cave_principale[anglais];
    liste_cave->clear();
    liste_cave->addItems(cellars);
    liste_cave->setCurrentIndex(0);
}

// Rebuilds every line from entries_, which keeps list line i matched to entries_[i]. Only a
// current line inside the list is selected; -1, the default used after Remove, leaves no line
// selected.
void TForm_location::showEntries(int current) {
    liste_emplacement->clearLines();
    for (const RackEntry& entry : entries_) {
        const int line = liste_emplacement->addCells(entry.cells());
        for (int c = 2; c < 6; ++c)
            liste_emplacement->topLevelItem(line)->setTextAlignment(c, Qt::AlignCenter);
    }
    if (current >= 0 && current < liste_emplacement->lineCount()) {
        liste_emplacement->setCurrentLine(current);
        // The line is made selected as well as current, because selectedEntry accepts a line only
        // when it is both.
        liste_emplacement->topLevelItem(current)->setSelected(true);
    }
}

// Puts the inputs back to an empty name and a 1 × 1 × 1 rack, the spin boxes' minimum.
void TForm_location::resetInputs() {
    nom_emplacement->clear();
    nb_rang->setValue(1);
    nb_col->setValue(1);
    nb_haut->setValue(1);
}

// A line that is still current but no longer selected, for example after a Ctrl+click, counts as
// no selection.
int TForm_location::selectedEntry() {
    const int line = liste_emplacement->currentLine();
    if (line < 0 || line >= static_cast<int>(entries_.size()) ||
        !liste_emplacement->topLevelItem(line)->isSelected()) {
        err(QStringLiteral("Aucun casier n'est sélectionné"), 59);
        return -1;
    }
    return line;
}

bool TForm_location::typedNames(RackEntry& entry) {
    // Text is trimmed first and then cut, so "  Cave  " gives "Cave". The cut matters for the
    // combo, whose list items are not limited by the edit field's maximum length.
    entry.cellar = liste_cave->currentText().trimmed().left(kMaxCellar);
    entry.name = nom_emplacement->text().trimmed().left(kMaxRack);
    entry.rows = nb_rang->value();
    entry.cols = nb_col->value();
    entry.levels = nb_haut->value();
    if (entry.cellar.isEmpty()) {
        err(QStringLiteral("Le nom de la cave n'est pas précisé"), 86);
        return false;
    }
    if (entry.name.isEmpty()) {
        err(QStringLiteral("Le nom du casier n'est pas précisé"), 58);
        return false;
    }
    // Refused now rather than at OK, where it would stop the whole list from being written.
    for (const QString& text : {entry.cellar, entry.name}) {
        // A null QChar means every character fits; otherwise the first one that does not is named
        // in the error.
        const QChar bad = fb::firstNonLatin1(text);
        if (!bad.isNull()) {
            showDatabaseError(fb::EncodingError(text, bad));
            return false;
        }
    }
    return true;
}

// racks::addEntry returns the index the entry took in entries_, and that line is selected after
// the redraw. Nothing reaches the database until OK.
void TForm_location::bt_ajouteClick() {
    RackEntry entry;
    if (!typedNames(entry))
        return;
    const int at = racks::addEntry(entries_, entry);
    showEntries(at);
    resetInputs();
}

void TForm_location::bt_renommeClick() {
    const int selected = selectedEntry();
    if (selected < 0)
        return;
    RackEntry renamed;
    if (!typedNames(renamed))
        return;
    // This value is only read after renameEntry has returned; a thrown error leaves the handler
    // first, with the typed fields kept.
    racks::RenameOutcome outcome = racks::RenameOutcome::Renamed;
    try {
        WaitCursor busy; // every wine's places are read and the rack's rewritten
        outcome = racks::renameEntry(*Datamodule1, entries_, selected, renamed);
    } catch (const fb::Error& e) {
        showDatabaseError(e);
        return;
    }
    if (outcome == racks::RenameOutcome::AlreadyExists) {
        err(QStringLiteral("Ce casier existe déjà"), 89);
        return;
    }
    // The renamed entry is looked up by cellar and name instead of reusing selected. If it is not
    // found, at stays -1 and no line is selected.
    int at = -1;
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].is(renamed.cellar, renamed.name))
            at = static_cast<int>(i);
    showEntries(at);
    resetInputs();
    // A new cellar name is added to the drop-down. The match is exact and case-sensitive, so
    // "Cave" and "cave" both appear.
    if (liste_cave->findText(renamed.cellar, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        liste_cave->addItem(renamed.cellar);
}

void TForm_location::bt_supprimeClick() {
    const int selected = selectedEntry();
    if (selected < 0)
        return;
    // Only the working list changes; the redraw leaves no line selected, so a second Remove first
    // asks for a selection.
    entries_.erase(entries_.begin() + selected);
    showEntries();
    resetInputs();
}

// An empty or stale click is ignored. setEditText is used because the entry's cellar may not be
// one of the combo's items.
void TForm_location::liste_emplacementClick() {
    const int line = liste_emplacement->currentLine();
    if (line < 0 || line >= static_cast<int>(entries_.size()))
        return;
    const RackEntry& entry = entries_[static_cast<size_t>(line)];
    liste_cave->setEditText(entry.cellar);
    nom_emplacement->setText(entry.name);
    nb_rang->setValue(entry.rows);
    nb_col->setValue(entry.cols);
    nb_haut->setValue(entry.levels);
}

// The column widths are saved and the window is closed only after the whole list has been applied
// without error.
void TForm_location::LMDShapeButton1Click() {
    try {
        WaitCursor busy; // a resized rack rewrites its map and every wine's places are read
        racks::applyEntries(*Datamodule1, entries_);
    } catch (const fb::Error& e) {
        // Nothing of the list was written: the window stays open with it.
        showDatabaseError(e);
        return;
    }
    liste_emplacement->saveWidths(kWidthsKey);
    accept();
}

void TForm_location::LMDShapeButton2Click() {
    reject();
}

void TForm_location::LMDShapeButton3Click() {
    openHelp();
}
