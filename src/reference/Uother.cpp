/*
 * Edits one of several short lists, chosen with the select_base radio buttons, with an optional
 * alphabetic sort chosen with select_tri. The chosen list is read into entries_, and liste_item
 * shows entries_ row for row, so a highlighted row is also an index into entries_. Adding,
 * removing, moving or sorting changes entries_ first, then savebase writes the whole list back at
 * once. When storing fails, savebase reads the stored list again so the window matches the
 * database. Region entries also carry a country taken from liste_pays.
 */
#include "Uother.h"

#include <QButtonGroup>
#include <QCollator>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "base/Uglobale.h"
#include "base/helpers.h"
#include "base/vocabulary.h"
#include "base/windowstyle.h"
#include "database/Udata.h"
#include "platform/waitcursor.h"
#include "referencekit.h"

namespace {

constexpr QSize designedSize(480, 400);

const ControlText controlTexts[] = {
    {"TForm_other", "Autres bases de données", "Other databases", nullptr, nullptr},
    {"LMDShapeButton1", "&OK", "&OK", "Retour au menu", "Return to main menu"},
    {"LMDShapeButton2", "A&nnuler", "&Cancel", "Annuler", "Cancel"},
    {"LMDShapeButton3", "&Aide", "&Help", "Aide", "Help"},
    {"Ajoute", "&Ajoute", "&Add", "Ajoute un élément dans la base", "Add new item"},
    {"Supprime", "&Supprime", "&Remove", "Supprime un élément de la base", "Remove item"},
    {"liste_item", nullptr, nullptr, "Liste des éléments de la base", "List of items"},
    {"nom_item", nullptr, nullptr, "Nom de l'élément à ajouter", "New item"},
    {"select_base", "Afficher :", "Display :", "Base à modifier", "Databases list"},
    {"select_tri", "Trier :", "Sort :", "Type de tri de la base", "Sorting type"},
    {"Type_tri", nullptr, nullptr, "Monte ou descend un élément", "Sort"},
    {"upButton", nullptr, nullptr, "Monte ou descend un élément", "Sort"},
    {"downButton", nullptr, nullptr, "Monte ou descend un élément", "Sort"},
    {"Label1", "Nouvelle entrée :", "New entry :", nullptr, nullptr},
    {"Label2", "Pays :", "Country :", nullptr, nullptr},
    {"liste_pays", nullptr, nullptr, "Pays", "Country"},
};

// Creates count radio buttons named after the group with their index, with ids 0 to count-1, so
// checkedId gives the list or sort number: "select_tri" with 2 gives select_tri0 and select_tri1.
// The button group is returned through items.
QGroupBox* radioGroup(const char* name, QWidget* parent, QButtonGroup*& items, int count) {
    auto* box = new QGroupBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    items = new QButtonGroup(box);
    auto* layout = new QVBoxLayout(box);
    layout->setSpacing(2);
    for (int i = 0; i < count; ++i) {
        auto* item = new QRadioButton(box);
        item->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(name)).arg(i));
        items->addButton(item, i);
        layout->addWidget(item);
    }
    return box;
}

} // namespace

TForm_other::TForm_other(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TForm_other"));
    buildControls();
    // FormCreate checks the first buttons, so it must follow buildControls.
    FormCreate();
    // Enter acts as OK and Escape as Cancel: both only close, every change being stored.
    styleWindow(
        this, designedSize, [this] { LMDShapeButton1Click(); }, [this] { LMDShapeButton2Click(); });
}

void TForm_other::buildControls() {
    select_base = radioGroup("select_base", this, select_baseItems, otherListCount);
    // Id 0 is no sort and id 1 the alphabetic sort, as read by sorted().
    select_tri = radioGroup("select_tri", this, select_triItems, 2);

    liste_item = new QListWidget(this);
    liste_item->setObjectName(QStringLiteral("liste_item"));
    liste_item->setMinimumSize(designed(220), designed(220));

    Type_tri = new QWidget(this);
    Type_tri->setObjectName(QStringLiteral("Type_tri"));
    upButton = new QToolButton(Type_tri);
    upButton->setObjectName(QStringLiteral("upButton"));
    upButton->setArrowType(Qt::UpArrow);
    downButton = new QToolButton(Type_tri);
    downButton->setObjectName(QStringLiteral("downButton"));
    downButton->setArrowType(Qt::DownArrow);
    auto* arrows = new QVBoxLayout(Type_tri);
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->addStretch();
    arrows->addWidget(upButton);
    arrows->addWidget(downButton);
    arrows->addStretch();

    Label1 = referenceLabel("Label1", this);
    nom_item = new QLineEdit(this);
    nom_item->setObjectName(QStringLiteral("nom_item"));
    // Every list keeps 50 characters per entry.
    nom_item->setMaxLength(50);
    Label1->setBuddy(nom_item);
    Label2 = referenceLabel("Label2", this);
    liste_pays = new QComboBox(this);
    liste_pays->setObjectName(QStringLiteral("liste_pays"));
    Label2->setBuddy(liste_pays);
    addButton = referenceButton("Ajoute", this);
    removeButton = referenceButton("Supprime", this);

    okButton = referenceButton("LMDShapeButton1", this);
    cancelButton = referenceButton("LMDShapeButton2", this);
    helpButton = referenceButton("LMDShapeButton3", this);

    auto* listRow = new QHBoxLayout;
    listRow->addWidget(liste_item, 1);
    listRow->addWidget(Type_tri);
    auto* side = new QVBoxLayout;
    side->addWidget(select_base);
    side->addWidget(select_tri);
    side->addStretch();
    listRow->addLayout(side);

    auto* entry = new QGridLayout;
    entry->addWidget(Label1, 0, 0);
    entry->addWidget(nom_item, 0, 1);
    entry->addWidget(addButton, 0, 2);
    entry->addWidget(Label2, 1, 0);
    entry->addWidget(liste_pays, 1, 1);
    entry->addWidget(removeButton, 1, 2);
    entry->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    buttons->addWidget(helpButton);
    buttons->addStretch();

    auto* main = new QVBoxLayout(this);
    main->addLayout(listRow, 1);
    main->addLayout(entry);
    main->addLayout(buttons);

    connect(select_baseItems, &QButtonGroup::idClicked, this, [this] { affiche_base(); });
    connect(select_triItems, &QButtonGroup::idClicked, this, [this] { select_triClick(); });
    connect(addButton, &QPushButton::clicked, this, &TForm_other::AjouteClick);
    connect(removeButton, &QPushButton::clicked, this, &TForm_other::SupprimeClick);
    connect(upButton, &QToolButton::clicked, this, [this] { Type_triClick(true); });
    connect(downButton, &QToolButton::clicked, this, [this] { Type_triClick(false); });
    connect(okButton, &QPushButton::clicked, this, &TForm_other::LMDShapeButton1Click);
    connect(cancelButton, &QPushButton::clicked, this, &TForm_other::LMDShapeButton2Click);
    connect(helpButton, &QPushButton::clicked, this, &TForm_other::LMDShapeButton3Click);
}

void TForm_other::setTexts() {
    applyControlTexts(this, controlTexts, MissingControls::Forbidden);
    // Texts are taken by button id; an id past the five names gets an empty text.
    const QStringList lists =
        anglais == 1 ? QStringList{"Colours", "Countries", "Regions", "Opinions", "Formats"}
                     : QStringList{"Couleurs", "Pays", QStringLiteral("Régions"),
                                   QStringLiteral("Appréciations"), "Volumes"};
    for (QAbstractButton* item : select_baseItems->buttons())
        item->setText(lists.value(select_baseItems->id(item)));
    const QStringList sorts = anglais == 1
                                  ? QStringList{"No sort", "Alphabetic sort"}
                                  : QStringList{"Pas de tri", QStringLiteral("Tri alphabétique")};
    for (QAbstractButton* item : select_triItems->buttons())
        item->setText(sorts.value(select_triItems->id(item)));
}

void TForm_other::FormCreate() {
    setTexts();
    // The first list and no sort are checked before affiche_base, so currentList and sorted read
    // set ids.
    select_baseItems->button(0)->setChecked(true);
    select_triItems->button(0)->setChecked(true);
    affiche_base();
}

int TForm_other::currentList() const {
    // checkedId is -1 when no button is checked, and that falls back to list 0.
    return std::max(0, select_baseItems->checkedId());
}

bool TForm_other::sorted() const {
    return select_triItems->checkedId() == 1;
}

void TForm_other::showEntries(int selected) {
    // The widget is rebuilt from entries_, so row i shows entries_[i]; a selected value out of
    // range, such as -1, leaves no row highlighted.
    const int list = currentList();
    liste_item->clear();
    for (const OtherEntry& entry : std::as_const(entries_))
        liste_item->addItem(entry.display(list));
    if (selected >= 0 && selected < liste_item->count())
        liste_item->setCurrentRow(selected);
}

void TForm_other::affiche_base() {
    const int list = currentList();
    // The country list shows only for regions and is refilled each time, with the "other" entry
    // first.
    const bool regions = list == otherRegions;
    liste_pays->setVisible(regions);
    Label2->setVisible(regions);
    try {
        if (regions) {
            liste_pays->clear();
            liste_pays->addItem(lib_autre[anglais]);
            FbQuery query(*Datamodule1);
            liste_pays->addItems(
                queryColumn(query, {"select PAYS", "from VTRO_COUNTRY", "ORDER BY PAYS"}));
            liste_pays->setCurrentIndex(0);
        }
        entries_ = readOtherList(*Datamodule1, list);
    } catch (const fb::Error& e) {
        // After a database error the list is shown empty.
        showDatabaseError(e);
        entries_.clear();
    }
    showEntries(-1);
}

bool TForm_other::savebase() {
    try {
        // The whole current list is written under a wait cursor; true means it was stored.
        WaitCursor busy;
        storeOtherList(*Datamodule1, currentList(), entries_);
        return true;
    } catch (const fb::Error& e) {
        showDatabaseError(e);
    }
    // Nothing of the change was kept: the window shows what is stored.
    affiche_base();
    return false;
}

void TForm_other::sortEntries() {
    // Stable and case-insensitive on the text each entry shows in the current list, so entries
    // equal apart from case keep their order.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const int list = currentList();
    std::stable_sort(entries_.begin(), entries_.end(),
                     [&](const OtherEntry& a, const OtherEntry& b) {
                         return collator.compare(a.display(list), b.display(list)) < 0;
                     });
}

void TForm_other::AjouteClick() {
    const QString name = nom_item->text().trimmed();
    // The name is trimmed, so a blank name is rejected too.
    if (name.isEmpty()) {
        err(QStringLiteral("Vous n'avez pas saisi l'élément à ajouter"), 52);
        return;
    }
    const int list = currentList();
    OtherEntry entry{name, QString()};
    if (list == otherRegions) {
        // A region with no country selected gets the "other" entry.
        entry.country = liste_pays->currentIndex() < 0 ? lib_autre[anglais]
                                                       : liste_pays->currentText().trimmed();
    }
    const QString shown = entry.display(list);
    // Duplicates are compared on the shown text, ignoring case: "rouge" is refused when "Rouge" is
    // listed.
    for (const OtherEntry& other : std::as_const(entries_)) {
        if (other.display(list).compare(shown, Qt::CaseInsensitive) == 0) {
            err(QStringLiteral("Elément déjà présent dans cette base"), 32);
            return;
        }
    }
    entries_.append(entry);
    // The new entry goes at the end, or the whole list is re-sorted in alphabetic mode.
    if (sorted())
        sortEntries();
    if (!savebase())
        return;
    // The new entry is found again with indexOf, since a sort may have moved it; the name field is
    // cleared only after a successful store.
    showEntries(int(entries_.indexOf(entry)));
    nom_item->clear();
}

int TForm_other::selectedRow() const {
    // The highlighted entry: the current row may have lost its highlight (Ctrl and a click).
    const QList<QListWidgetItem*> selected = liste_item->selectedItems();
    return selected.isEmpty() ? -1 : liste_item->row(selected.first());
}

void TForm_other::SupprimeClick() {
    const int row = selectedRow();
    if (row < 0 || row >= entries_.size()) {
        err(QStringLiteral("Aucun élément n'est sélectionné"), 30);
        return;
    }
    entries_.removeAt(row);
    if (!savebase())
        return;
    // An emptied list may have been refilled with its built-in entries.
    try {
        entries_ = readOtherList(*Datamodule1, currentList());
    } catch (const fb::Error& e) {
        showDatabaseError(e);
    }
    // The entry that moved into the removed place is highlighted, or the last one: removing row 2
    // of 3 gives min(2, 1), row 1; an emptied list gives -1 and no highlight.
    showEntries(std::min(row, int(entries_.size()) - 1));
}

void TForm_other::Type_triClick(bool up) {
    const int row = selectedRow();
    // Moving is ignored in alphabetic mode, where the sort decides the order.
    if (row < 0 || row >= entries_.size() || sorted())
        return;
    const int count = int(entries_.size());
    // Moves wrap around: up from row 0 of 4 gives (-1 + 4) % 4 = 3, the end; down from row 3 gives
    // 4 % 4 = 0.
    const int target = ((up ? row - 1 : row + 1) + count) % count;
    entries_.move(row, target);
    if (!savebase())
        return;
    showEntries(target);
}

void TForm_other::select_triClick() {
    // The highlighted entry, taken before the sort moves it, stays highlighted.
    const int row = selectedRow();
    const OtherEntry current = row >= 0 && row < entries_.size() ? entries_[row] : OtherEntry{};
    // Choosing no sort stores the current order as it stands, so a sorted order stays until
    // entries are moved.
    if (sorted())
        sortEntries();
    if (!savebase())
        return;
    showEntries(int(entries_.indexOf(current)));
}

void TForm_other::LMDShapeButton1Click() {
    // Each change is already stored, so OK and Cancel differ only in the result they give the
    // dialog.
    accept();
}

void TForm_other::LMDShapeButton2Click() {
    reject();
}

void TForm_other::LMDShapeButton3Click() {
    openHelp();
}
