/*
 * Administers the appellation table: a filter page lists appellation names narrowed by colour,
 * country and region, and highlighting a name fills an edit strip and three advice pages (detail,
 * dishes, vintages) from the table, which Apply writes back. The table's key columns are read once
 * into rows_, with each row's dish memo in dishMemos_ at the same index, and both are reloaded
 * after every write. The advice pages are only built by ensureAdvicePages, the first time anything
 * needs them. While the code itself refills or reselects controls it sets filling_, and every
 * signal handler returns early on it. creating_ marks the entry of a new or duplicated name,
 * during which country and region can be edited; browse style locks them again, and shown_ records
 * the row the strip shows so a deletion knows its place.
 */
#include "Uadmin.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

#include "base/Uglobale.h"
#include "base/helpers.h"
#include "base/vocabulary.h"
#include "base/windowstyle.h"
#include "database/Udata.h"
#include "database/database.h"
#include "database/distinctbytes.h"
#include "database/starterset.h"
#include "platform/headerlist.h"
#include "platform/icons.h"
#include "platform/textrows.h"
#include "platform/waitcursor.h"
#include "platform/windowkit.h"
#include "referencekit.h"

namespace {

// The size the window's layout is drawn for, handed to styleWindow when the window opens.
constexpr QSize designedSize(560, 470);

// Each entry names a control by its object name, then its French and English caption and its
// French and English tip, with nullptr where the control has none; the advice pages' controls are
// listed here too but only exist once those pages are built, which is why setTexts runs again
// then.
const ControlText controlTexts[] = {
    {"TForm_admin", "Administration des appellations", "Appellations Management", nullptr, nullptr},
    {"LMDShapeButton2", "A&nnuler", "&Cancel", "Annuler", "Cancel"},
    {"LMDShapeButton3", "&Aide", "&Help", "Aide", "Help"},
    {"applique", "A&ppliquer", "A&pply", "Applique les modifications", "Apply modifications"},
    {"TabSheet1", "Appellation", "Appellation", nullptr, nullptr},
    {"TabSheet2", "Mets", "Dishes", nullptr, nullptr},
    {"TabSheet3", "Millésimes", "Vintage", nullptr, nullptr},
    {"TabSheet4", "Caractéristiques", "Detail", nullptr, nullptr},
    {"filtreLabel", "Filtre :", "Filter :", nullptr, nullptr},
    {"filtre_paysLabel", "Pays :", "Country :", nullptr, nullptr},
    {"filtre_regionLabel", "Région :", "Region :", nullptr, nullptr},
    {"filtre_coulLabel", "Couleur :", "Colour :", nullptr, nullptr},
    {"nom_coul", "Couleur :", "Colour :", nullptr, nullptr},
    {"nom_pays", "Pays :", "Country :", nullptr, nullptr},
    {"nom_region", "Région :", "Region :", nullptr, nullptr},
    {"liste_appelLabel", "Appellation :", "Appellation :", nullptr, nullptr},
    {"noteLabel", "Note :", "Rating :", nullptr, nullptr},
    {"surVingt", "/ 20", "/ 20", nullptr, nullptr},
    {"TemperatureLabel", "Température :", "Temperature :", nullptr, nullptr},
    {"GardeLabel", "Garde :", "Aging :", nullptr, nullptr},
    {"liste_des_platsLabel", "Plats :", "Dish :", nullptr, nullptr},
    {"millesimeLabel", "Année :", "Year :", nullptr, nullptr},
    {"filtre_coul", nullptr, nullptr, "Couleur", "Colour"},
    {"liste_coul", nullptr, nullptr, "Couleur", "Colour"},
    {"filtre_pays", nullptr, nullptr, "Pays", "Country"},
    {"liste_pays", nullptr, nullptr, "Pays", "Country"},
    {"filtre_region", nullptr, nullptr, "Région", "Region"},
    {"liste_region", nullptr, nullptr, "Région", "Region"},
    {"filtre_appel", nullptr, nullptr, "Liste des appellations", "List of appellations"},
    {"Temperature", nullptr, nullptr, "Température de service", "Serving temperature"},
    {"Garde", nullptr, nullptr, "Période de garde", "Aging period"},
    {"liste_des_plats", nullptr, nullptr, "Liste des plats", "Dish name"},
    {"select_plat", nullptr, nullptr, "Filtre sur l'affichage des plats", "Filter on dishes"},
    {"liste_plats", nullptr, nullptr, "Liste des mets", "List of dishes"},
    {"Ajout_plat", "A&joute", "&Add", "Ajoute un nouveau plat", "Add a new dish"},
    {"supprime_plat", "&Supprime", "&Remove", "Supprime le plat sélectionné",
     "Remove the selected dish"},
    {"millesime", nullptr, nullptr, "Année du millésime", "Vintage"},
    {"note", nullptr, nullptr, "Note sur 20", "Rating from 0 to 20"},
    {"ajoute_annee", "A&joute", "A&dd", "Ajoute le nouveau millésime", "Add a new rating"},
    {"supprime_annee", "&Supprime", "R&emove", "Supprime le millésime sélectionné",
     "Remove the selected rating"},
    {"liste_annee", nullptr, nullptr, "Note des millésimes", "Vintage rating"},
    {"Nouveau1", "&Nouveau", "&New", "Ajoute une nouvelle appellation", "New appellation"},
    {"Copier1", "&Copier", "D&uplicate", "Copie l'appellation sélectionnée",
     "Duplicate appellation"},
    {"Supprimer1", "S&upprimer", "Remo&ve", "Supprimé l'appellation sélectionnée",
     "Remove appellation"},
    {"starterSet", "Ajouter le &jeu de départ", "Add the &starter set",
     "Ajoute les appellations livrées avec Vintrelo, sans changer les vôtres",
     "Adds the appellations shipped with Vintrelo, leaving yours as they are"},
};

// Named so setTexts can find it; the box is sized for 14 characters rather than its longest entry,
// so long names do not widen the layout.
QComboBox* comboBox(const char* name, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(14);
    return box;
}

// Named so its tip can be found; the length limit caps what the user can type.
QLineEdit* lineEdit(const char* name, QWidget* parent, int maxLength) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(maxLength);
    return edit;
}

// The label goes in the buddy's parent, so the buddy must already have one; as the buddy, that
// control takes the focus from the label's shortcut letter.
QLabel* buddyLabel(const char* name, QWidget* buddy) {
    QLabel* label = referenceLabel(name, buddy->parentWidget());
    label->setBuddy(buddy);
    return label;
}

// The highlighted line of a list; the current line may have lost its highlight (Ctrl and a
// click), and nothing is taken away then.
int highlightedLine(const HeaderList* list) {
    // Callers treat any negative result as "no line" and check it against the size of the list
    // they index.
    const QList<int> lines = list->selectedLines();
    return lines.isEmpty() ? -1 : lines.first();
}

// The trimmed text of a short text column whose values repeat from row to row: each distinct
// value is decoded once and its copies share it.
class RepeatedTexts {
public:
    // A failed read returns a null text. A new byte value gets the next id and its decoded text is
    // appended, so texts_ stays indexed by id; for example PAYS values "France", "France",
    // "Italie" are decoded twice and the second "France" returns the first one's text.
    QString read(const fb::Statement& st, int column) {
        QByteArrayView bytes;
        if (!st.textBytes(column, bytes))
            return QString();
        bool added = false;
        const int id = ids_.id(bytes, added);
        if (added)
            texts_ << QString::fromLatin1(bytes.data(), bytes.size()).trimmed();
        return texts_[id];
    }

private:
    // Hands out one id per distinct byte value.
    DistinctBytes ids_;
    // One trimmed text per id, in the order the ids were handed out.
    QStringList texts_;
};

} // namespace

// Named before its controls are built so the first entry of controlTexts applies to the window
// itself.
TForm_admin::TForm_admin(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TForm_admin"));
    buildControls();
    // Scaled as it opens, browsing without the strip; the lists are filled afterwards, once, in
    // their final font rather than laid out again for the window's look.
    setTexts();
    // Until a name is highlighted only the filter page and its list are shown.
    showStrip(false);
    // The last argument closes the window the way Cancel does.
    styleWindow(this, designedSize, {}, [this] { LMDShapeButton2Click(); });
    // Reads the database and fills the lists; this runs after setTexts so the "all" entries take
    // the window's language.
    FormCreate();
}

// ---------------------------------------------------------------- controls

QWidget* TForm_admin::buildFilterPage() {
    // A panel: the window's background shows through it, under its white captions.
    auto* page = new QFrame;
    page->setObjectName(QStringLiteral("TabSheet1"));
    filtre_coul = comboBox("filtre_coul", page);
    filtre_pays = comboBox("filtre_pays", page);
    filtre_region = comboBox("filtre_region", page);
    filtre_appel = new QListWidget(page);
    filtre_appel->setObjectName(QStringLiteral("filtre_appel"));
    // The context menu is asked for by the list, then opened by the handler connected below.
    filtre_appel->setContextMenuPolicy(Qt::CustomContextMenu);
    // Thousands of names: laid out from one measured row.
    useUniformTextRows(filtre_appel);
    starterSetButton = referenceButton("starterSet", page, "appellation");

    // Owned by the window rather than the page, since its actions are shared with the command
    // buttons.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->setToolTipsVisible(affiche_aide);
    // Each action starts without text; setTexts gives it its caption and tip by object name.
    const auto item = [this](const char* name, const char* icon) {
        QAction* action = PopupMenu1->addAction(vintreloIcon(QString::fromLatin1(icon)), QString());
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    Nouveau1 = item("Nouveau1", "appellation");
    Copier1 = item("Copier1", "duplicate");
    Supprimer1 = item("Supprimer1", "delete");
    // The requested position is in the viewport's coordinates, so it is mapped from the viewport
    // to the screen.
    connect(filtre_appel, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        PopupMenu1->popup(filtre_appel->viewport()->mapToGlobal(at));
    });

    auto* filters = new QGridLayout;
    filters->addWidget(referenceLabel("filtreLabel", page), 0, 0, 1, 2);
    filters->addWidget(buddyLabel("filtre_coulLabel", filtre_coul), 1, 0);
    filters->addWidget(filtre_coul, 1, 1);
    filters->addWidget(buddyLabel("filtre_paysLabel", filtre_pays), 2, 0);
    filters->addWidget(filtre_pays, 2, 1);
    filters->addWidget(buddyLabel("filtre_regionLabel", filtre_region), 3, 0);
    filters->addWidget(filtre_region, 3, 1);
    filters->setRowStretch(4, 1);
    // The list's commands as buttons too, so they are found without the right button.
    auto* commands = new QVBoxLayout;
    // Each button mirrors one action, and clicking it triggers that action, so both run the same
    // slot.
    for (QAction* action : {Nouveau1, Copier1, Supprimer1}) {
        auto* button =
            referenceButton((action->objectName() + QStringLiteral("Button")).toLatin1(), page);
        button->setIcon(action->icon());
        // Connected before the first setTexts, so the text and tip given to the action also reach
        // its button, in either language.
        connect(action, &QAction::changed, button, [button, action] {
            button->setText(action->text());
            button->setToolTip(action->toolTip());
        });
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
        commands->addWidget(button);
    }
    commands->addStretch();
    commands->addWidget(starterSetButton);
    // The command buttons sit below the filters, spanning both columns.
    filters->addLayout(commands, 4, 0, 1, 2);

    auto* layout = new QHBoxLayout(page);
    layout->addLayout(filters);
    // The list takes all the width the filters leave.
    layout->addWidget(filtre_appel, 1);
    return page;
}

void TForm_admin::buildDetailPage(QWidget* page) {
    // Both fields hold free text of up to 50 characters.
    Temperature = lineEdit("Temperature", page, 50);
    Garde = lineEdit("Garde", page, 50);
    auto* grid = new QGridLayout(page);
    grid->addWidget(buddyLabel("TemperatureLabel", Temperature), 0, 0);
    grid->addWidget(Temperature, 0, 1);
    grid->addWidget(buddyLabel("GardeLabel", Garde), 1, 0);
    grid->addWidget(Garde, 1, 1);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(1, 1);
}

void TForm_admin::buildDishPage(QWidget* page) {
    // Four radio buttons with ids 0 to 3; the id is the index of the dish kind used by setTexts,
    // cherche_plat and Ajout_platClick.
    select_plat = new QGroupBox(page);
    select_plat->setObjectName(QStringLiteral("select_plat"));
    select_platItems = new QButtonGroup(select_plat);
    auto* kinds = new QHBoxLayout(select_plat);
    for (int i = 0; i < 4; ++i) {
        auto* radio = new QRadioButton(select_plat);
        radio->setObjectName(QStringLiteral("select_plat%1").arg(i));
        select_platItems->addButton(radio, i);
        kinds->addWidget(radio);
    }
    liste_des_plats = comboBox("liste_des_plats", page);
    // Editable so a dish outside the suggestions can be typed; NoInsert keeps typed text out of
    // the list, and Ajout_platClick reads it from the edit text.
    liste_des_plats->setEditable(true);
    liste_des_plats->setInsertPolicy(QComboBox::NoInsert);
    // The memo keeps 30 characters of a dish name.
    liste_des_plats->lineEdit()->setMaxLength(30);
    liste_des_plats->setMinimumContentsLength(24);
    addDishButton = referenceButton("Ajout_plat", page);
    removeDishButton = referenceButton("supprime_plat", page);
    // A two-column list, type then dish, whose lines keep the order of dishes_.
    liste_plats = new HeaderList(page);
    liste_plats->setObjectName(QStringLiteral("liste_plats"));
    liste_plats->header()->setStretchLastSection(true);

    auto* entry = new QHBoxLayout;
    entry->addWidget(buddyLabel("liste_des_platsLabel", liste_des_plats));
    entry->addWidget(liste_des_plats, 1);
    entry->addWidget(addDishButton);
    entry->addWidget(removeDishButton);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(select_plat);
    layout->addLayout(entry);
    layout->addWidget(liste_plats, 1);
}

void TForm_admin::buildVintagePage(QWidget* page) {
    millesime = lineEdit("millesime", page, 4);
    // Digits only, up to four, and empty is allowed so the field can be cleared; whether a year
    // and rating are accepted is decided by vintageRatingRefusal.
    millesime->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), page));
    note = lineEdit("note", page, 2);
    note->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")), page));
    // Both fields are made wide enough for five digits plus a margin, rather than stretching
    // across the page.
    for (QLineEdit* edit : {millesime, note})
        edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);
    addVintageButton = referenceButton("ajoute_annee", page);
    removeVintageButton = referenceButton("supprime_annee", page);
    liste_annee = new HeaderList(page);
    liste_annee->setObjectName(QStringLiteral("liste_annee"));

    auto* entry = new QGridLayout;
    entry->addWidget(buddyLabel("millesimeLabel", millesime), 0, 0);
    entry->addWidget(millesime, 0, 1);
    entry->addWidget(buddyLabel("noteLabel", note), 1, 0);
    entry->addWidget(note, 1, 1);
    entry->addWidget(referenceLabel("surVingt", page), 1, 2);
    // The add and remove buttons each span the label, field and "/ 20" columns.
    entry->addWidget(addVintageButton, 2, 0, 1, 3);
    entry->addWidget(removeVintageButton, 3, 0, 1, 3);
    entry->setRowStretch(4, 1);
    auto* layout = new QHBoxLayout(page);
    layout->addLayout(entry);
    layout->addWidget(liste_annee, 1);
}

void TForm_admin::buildControls() {
    // Tab order is Appellation, Detail, Dishes, Vintage, which is not the order of the TabSheet
    // numbers.
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = buildFilterPage();
    // The pages of one appellation's advice are only panels until the first appellation is
    // shown or entered: a window opened to look up a name never makes their controls.
    const auto panel = [](const char* name) {
        // A panel: the window's background shows through it, under its white captions.
        auto* page = new QFrame;
        page->setObjectName(QString::fromLatin1(name));
        return page;
    };
    TabSheet4 = panel("TabSheet4");
    TabSheet2 = panel("TabSheet2");
    TabSheet3 = panel("TabSheet3");
    for (QWidget* page : {TabSheet1, TabSheet4, TabSheet2, TabSheet3})
        PageControl1->addTab(page, QString());

    // The strip under the pages holds the key of one appellation row: colour, name, country and
    // region, with Apply.
    editStrip = new QWidget(this);
    editStrip->setObjectName(QStringLiteral("editStrip"));
    liste_coul = comboBox("liste_coul", editStrip);
    liste_pays = comboBox("liste_pays", editStrip);
    liste_region = comboBox("liste_region", editStrip);
    liste_appel = lineEdit("liste_appel", editStrip, 50);
    applyButton = referenceButton("applique", editStrip);
    auto* strip = new QGridLayout(editStrip);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->addWidget(buddyLabel("nom_coul", liste_coul), 0, 0);
    strip->addWidget(liste_coul, 0, 1);
    strip->addWidget(buddyLabel("liste_appelLabel", liste_appel), 0, 2);
    strip->addWidget(liste_appel, 0, 3);
    strip->addWidget(buddyLabel("nom_pays", liste_pays), 1, 0);
    strip->addWidget(liste_pays, 1, 1);
    strip->addWidget(buddyLabel("nom_region", liste_region), 1, 2);
    strip->addWidget(liste_region, 1, 3);
    // Apply spans both rows of the strip.
    strip->addWidget(applyButton, 0, 4, 2, 1);
    strip->setColumnStretch(1, 1);
    strip->setColumnStretch(3, 1);

    cancelButton = referenceButton("LMDShapeButton2", this);
    helpButton = referenceButton("LMDShapeButton3", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancelButton);
    buttons->addWidget(helpButton);
    buttons->addStretch();

    auto* main = new QVBoxLayout(this);
    main->addWidget(PageControl1, 1);
    main->addWidget(editStrip);
    main->addLayout(buttons);

    // fillLists clears and refills these boxes, which emits index changes; filling_ keeps those
    // from refiltering midway.
    for (QComboBox* filter : {filtre_coul, filtre_pays, filtre_region})
        connect(filter, &QComboBox::currentIndexChanged, this, [this] {
            if (!filling_)
                filtre_appellation();
        });
    // The name shown is the name selected. A mouse press makes the row current before it
    // selects it, the keys select as they move: the selection is the one signal that comes
    // after both. A click on the highlighted name while entering a new one returns to it.
    connect(filtre_appel, &QListWidget::itemSelectionChanged, this, [this] {
        if (!filling_)
            filtre_appelClick();
    });
    // Clicking the name that is already highlighted changes no selection; while a new name is
    // being entered this click is what brings the highlighted one back.
    connect(filtre_appel, &QListWidget::itemClicked, this, [this] {
        if (!filling_ && creating_)
            filtre_appelClick();
    });
    connect(liste_coul, &QComboBox::currentIndexChanged, this, &TForm_admin::liste_coulChange);
    connect(liste_pays, &QComboBox::currentIndexChanged, this, &TForm_admin::liste_paysChange);
    connect(Nouveau1, &QAction::triggered, this, &TForm_admin::Nouveau1Click);
    connect(Copier1, &QAction::triggered, this, &TForm_admin::Copier1Click);
    connect(Supprimer1, &QAction::triggered, this, &TForm_admin::Supprimer1Click);
    connect(starterSetButton, &QPushButton::clicked, this, &TForm_admin::starterSetClick);
    // Leaving the filter page needs the advice pages; dish suggestions marked stale are rebuilt
    // only when the dish page is opened.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        if (PageControl1->currentWidget() != TabSheet1)
            ensureAdvicePages();
        if (dishChoicesStale_ && PageControl1->currentWidget() == TabSheet2)
            cherche_plat();
    });
    connect(applyButton, &QPushButton::clicked, this, &TForm_admin::appliqueClick);
    connect(cancelButton, &QPushButton::clicked, this, &TForm_admin::LMDShapeButton2Click);
    connect(helpButton, &QPushButton::clicked, this, &TForm_admin::LMDShapeButton3Click);
    // textEdited comes from typing only, not from setText, so showing a row never enables Apply.
    connect(liste_appel, &QLineEdit::textEdited, this, [this] {
        if (!filling_)
            setChanged(true);
    });
}

// Builds the three advice pages once; every caller may call it again and it returns at once.
void TForm_admin::ensureAdvicePages() {
    if (advicePagesBuilt_)
        return;
    // Set before setTexts runs below, so that call goes on to caption the dish kinds and the list
    // columns.
    advicePagesBuilt_ = true;
    buildDetailPage(TabSheet4);
    buildDishPage(TabSheet2);
    buildVintagePage(TabSheet3);
    // One kind is always checked, so checkedId starts at 0.
    select_platItems->button(0)->setChecked(true);
    connect(select_platItems, &QButtonGroup::idClicked, this, &TForm_admin::cherche_plat);
    connect(addDishButton, &QPushButton::clicked, this, &TForm_admin::Ajout_platClick);
    connect(removeDishButton, &QPushButton::clicked, this, &TForm_admin::supprime_platClick);
    connect(liste_annee, &QTreeWidget::itemClicked, this, &TForm_admin::liste_anneeClick);
    connect(addVintageButton, &QPushButton::clicked, this, &TForm_admin::ajoute_anneeClick);
    connect(removeVintageButton, &QPushButton::clicked, this, &TForm_admin::supprime_anneeClick);
    for (QLineEdit* edit : {Temperature, Garde})
        connect(edit, &QLineEdit::textEdited, this, [this] {
            if (!filling_)
                setChanged(true);
        });
    // The new controls take their captions and tips from controlTexts by name.
    setTexts();
    for (QWidget* page : {TabSheet4, TabSheet2, TabSheet3})
        adoptLateControls(page);
    // Measured in the lists' final font: the dish types read whole.
    liste_plats->resizeColumnToContents(0);
    // The type column is the widest of its content, the designed 60 and "Fromage" plus a margin.
    liste_plats->setColumnWidth(
        0,
        std::max({liste_plats->columnWidth(0), designed(60),
                  liste_plats->fontMetrics().horizontalAdvance(QStringLiteral("Fromage")) + 16}));
    // Tab goes through a page's controls, then the name's strip and the window's buttons, as
    // though the pages had been there from the start.
    QWidget* last = liste_annee;
    for (QWidget* next : {static_cast<QWidget*>(liste_coul), static_cast<QWidget*>(liste_pays),
                          static_cast<QWidget*>(liste_region), static_cast<QWidget*>(liste_appel),
                          static_cast<QWidget*>(applyButton), static_cast<QWidget*>(cancelButton),
                          static_cast<QWidget*>(helpButton)}) {
        setTabOrder(last, next);
        last = next;
    }
}

// Callable any number of times; it gives every existing control its text in the current language.
void TForm_admin::setTexts() {
    applyControlTexts(this, controlTexts);
    // Tabs are found by their widget, since their positions do not follow the TabSheet numbers.
    const QWidget* pages[] = {TabSheet1, TabSheet4, TabSheet2, TabSheet3};
    const char* const fr[] = {"Appellation", "Caractéristiques", "Mets", "Millésimes"};
    const char* const en[] = {"Appellation", "Detail", "Dishes", "Vintage"};
    for (int i = 0; i < 4; ++i)
        PageControl1->setTabText(PageControl1->indexOf(const_cast<QWidget*>(pages[i])),
                                 byLanguage(fr[i], en[i]));
    // The controls below do not exist yet.
    if (!advicePagesBuilt_)
        return;
    // Indexed by button id, so id 0 is starters and id 3 desserts.
    const QStringList kinds =
        anglais == 1 ? QStringList{"Starters", "Mains", "Cheeses", "Desserts"}
                     : QStringList{QStringLiteral("Entrées"), "Plats", "Fromages", "Desserts"};
    for (QAbstractButton* radio : select_platItems->buttons())
        radio->setText(kinds.value(select_platItems->id(radio)));
    // Column widths are given at the designed size and scaled with the window.
    liste_plats->setScale(designScale());
    liste_plats->setTitles(QStringList{QStringLiteral("Type"), byLanguage("Plats", "Dishes")});
    liste_plats->setColumnWidths({60, 200});
    liste_annee->setScale(designScale());
    liste_annee->setTitles(QStringList{byLanguage("Année", "Year"), byLanguage("Note", "Rating")});
    liste_annee->setColumnWidths({50, 60});
}

// ---------------------------------------------------------------- opening and lists

void TForm_admin::FormCreate() {
    // The busy cursor lasts until the method returns.
    WaitCursor busy;
    setTexts();
    // Held while controls are cleared and refilled, so none of their signals refilters or shows a
    // row.
    filling_ = true;
    if (advicePagesBuilt_) {
        Temperature->clear();
        Garde->clear();
    }
    filtre_appel->clear();
    dishes_.clear();
    vintages_.clear();
    // On a database error the message is shown and the window opens with whatever was read.
    try {
        fillLists();
        loadRows();
    } catch (const fb::Error& e) {
        showDatabaseError(e);
    }
    if (advicePagesBuilt_)
        select_platItems->button(0)->setChecked(true);
    filling_ = false;
    // The name list is built here, once, from the rows just read.
    filtre_appellation();
    // The rows were reloaded, so the dish suggestions are rebuilt or marked stale.
    refreshDishChoices();
    showStrip(false);
    setBrowseStyle(true);
}

void TForm_admin::fillLists() {
    // Index 0 of a filter is its "all" entry, kept as an empty text; for example a filter set to
    // "Rouge" is kept as "Rouge" and found again after the refill.
    const auto keep = [](QComboBox* box) {
        return box->currentIndex() > 0 ? box->currentText() : QString();
    };
    const QString coul = keep(filtre_coul), pays = keep(filtre_pays), region = keep(filtre_region);
    FbQuery& query = Datamodule1->query_appel;
    const QStringList colours =
        queryColumn(query, {"select COULEUR", "from VTRO_COLOUR", "ORDER BY COULEUR"});
    QStringList regions =
        queryColumn(query, {"select REGION", "from VTRO_REGION", "ORDER BY REGION"});
    // The "other" entry is added to the table's regions, duplicates dropped in case the table
    // already holds it, and the list sorted for display.
    regions << lib_autre[anglais];
    regions.removeDuplicates();
    sortForDisplay(regions);
    QStringList countries =
        queryColumn(query, {"select PAYS", "from VTRO_COUNTRY", "ORDER BY PAYS"});
    countries << lib_autre[anglais];
    countries.removeDuplicates();
    sortForDisplay(countries);

    // The filters start with an "all" entry; the strip's lists hold only real values. Callers must
    // hold filling_, since these changes emit index changes.
    filtre_coul->clear();
    filtre_coul->addItem(lib_toutes[anglais]);
    filtre_coul->addItems(colours);
    liste_coul->clear();
    liste_coul->addItems(colours);
    // The full region list, restored when a new name is entered and narrowed by country while it
    // is.
    regionEntries_ = regions;
    filtre_region->clear();
    filtre_region->addItem(lib_toutes[anglais]);
    filtre_region->addItems(regions);
    liste_region->clear();
    liste_region->addItems(regions);
    filtre_pays->clear();
    filtre_pays->addItem(lib_tous[anglais]);
    filtre_pays->addItems(countries);
    liste_pays->clear();
    liste_pays->addItems(countries);
    // A kept value no longer present gives findText -1, so the filter falls back to "all".
    filtre_coul->setCurrentIndex(std::max(0, filtre_coul->findText(coul)));
    filtre_pays->setCurrentIndex(std::max(0, filtre_pays->findText(pays)));
    filtre_region->setCurrentIndex(std::max(0, filtre_region->findText(region)));
}

// Rereads every row's key and dish memo; the dish suggestions are dropped and only rebuilt when
// suggestions() is next asked.
void TForm_admin::loadRows() {
    rows_.clear();
    dishMemos_.clear();
    suggestions_ = DishSuggestions();
    suggestionsRead_ = false;
    // One walk of the table: the names for the filters, the dishes for the suggestions. The rows
    // are kept here rather than in a dataset, so they are read straight from the statement, and
    // the few countries, regions and colours are made into texts once each.
    fb::Statement st(
        Datamodule1->transaction(),
        QStringLiteral("select CLE,PAYS,REGION,APPELLATION,COULEUR,%1 from "
                       "VTRO_APPELLATION order by CLE")
            .arg(anglais == 1 ? QStringLiteral("METS_US") : QStringLiteral("METS_FR")));
    RepeatedTexts pays, region, couleur;
    // Rows come in CLE order, and dishMemos_ gets one memo per row so the two stay index for
    // index.
    while (st.fetch()) {
        rows_.append({st.value(0).toInt(), pays.read(st, 1), region.read(st, 2),
                      st.value(3).toString().trimmed(), couleur.read(st, 4)});
        dishMemos_ << st.value(5).toString();
    }
    // The names ranked once here are what filteredNames draws each filtered list from.
    names_ = rankNames(rows_);
}

// Const, so the cached suggestions and their flag are changed through mutable members.
const DishSuggestions& TForm_admin::suggestions() const {
    // The dish memos are read with the names, but only the dish page offers what they name:
    // the window opens without working through them.
    if (!suggestionsRead_) {
        for (const QString& memo : dishMemos_)
            suggestions_.addMemo(memo);
        // Called once, after every memo has been added.
        suggestions_.finish();
        suggestionsRead_ = true;
    }
    return suggestions_;
}

// Rebuilds the dish choices now if the dish page is showing; otherwise the page-change handler
// rebuilds them when it opens.
void TForm_admin::refreshDishChoices() {
    if (PageControl1->currentWidget() == TabSheet2)
        cherche_plat();
    else
        dishChoicesStale_ = true;
}

// Index 0 is the "all" entry, given as an empty text, which the filtering reads as no filter.
QString TForm_admin::filterValue(QComboBox* filter) const {
    return filter->currentIndex() > 0 ? filter->currentText() : QString();
}

QString TForm_admin::selectedName() const {
    // The highlighted name, which the current row need not be (a mouse press moves the current
    // row first; Ctrl with the keys moves it alone).
    const QList<QListWidgetItem*> selected = filtre_appel->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

// With no colour filter the first row of that name in CLE order wins. If no row matches, the
// result holds the name alone, and its empty colour, country and region leave the strip's lists
// with no selection.
AdminRow TForm_admin::rowToShow(const QString& name) const {
    // affiche_region: the first row of that name in the filter's colour.
    const QString filterColour = filterValue(filtre_coul);
    const auto row = std::find_if(rows_.begin(), rows_.end(), [&](const AdminRow& r) {
        return r.appellation == name && (filterColour.isEmpty() || r.couleur == filterColour);
    });
    AdminRow shown;
    if (row != rows_.end())
        shown = *row;
    shown.appellation = name;
    return shown;
}

// The highlighted name is looked for again in the rebuilt list; for example with "Chablis"
// highlighted and the country filter set to "Italie", it is no longer listed, nothing is
// highlighted, and the strip is hidden.
void TForm_admin::filtre_appellation() {
    const QString selected = selectedName();
    // Clearing and refilling the list changes its selection; filling_ keeps that from showing or
    // hiding a row.
    filling_ = true;
    filtre_appel->clear();
    filtre_appel->addItems(filteredNames(rows_, names_, filterValue(filtre_pays),
                                         filterValue(filtre_region), filterValue(filtre_coul)));
    filling_ = false;
    if (!selected.isEmpty())
        selectName(selected);
    // A name being entered keeps its strip whatever the filters now list.
    if (creating_)
        return;
    if (selectedName().isEmpty()) {
        showStrip(false);
        setChanged(false);
        shown_ = AdminRow();
    } else if (stripShown()) {
        // The name stays highlighted: the strip shows its row as the filters now choose it, not
        // the row of another colour it showed before.
        affiche_appellation();
    }
}

// Highlights the exact name, or leaves no current row when it is not listed, without running the
// selection handler.
void TForm_admin::selectName(const QString& name) {
    const QList<QListWidgetItem*> found = filtre_appel->findItems(name, Qt::MatchExactly);
    filling_ = true;
    if (found.isEmpty()) {
        filtre_appel->setCurrentRow(-1);
    } else {
        filtre_appel->setCurrentItem(found.first());
        found.first()->setSelected(true);
    }
    filling_ = false;
}

// ---------------------------------------------------------------- states

bool TForm_admin::stripShown() const {
    return !editStrip->isHidden();
}

// Showing the strip builds the advice pages; hiding it also hides their tabs and returns to the
// filter page, since those tabs are hidden.
void TForm_admin::showStrip(bool shown) {
    if (shown)
        ensureAdvicePages();
    editStrip->setVisible(shown);
    for (QWidget* page : {TabSheet4, TabSheet2, TabSheet3})
        PageControl1->setTabVisible(PageControl1->indexOf(page), shown);
    if (!shown)
        PageControl1->setCurrentWidget(TabSheet1);
}

// liste_coulChange reads an enabled country list as "not browsing", so the two must change
// together.
void TForm_admin::setBrowseStyle(bool browse) {
    // While browsing, country and region belong to the name and cannot change.
    liste_pays->setEnabled(!browse);
    liste_region->setEnabled(!browse);
    liste_appel->setReadOnly(browse);
    if (browse)
        creating_ = false;
}

// The state of Apply is the window's only mark of unsaved changes.
void TForm_admin::setChanged(bool changed) {
    applyButton->setEnabled(changed);
}

// Builds the pages first, since it touches their controls.
void TForm_admin::clearAdvice() {
    ensureAdvicePages();
    Temperature->clear();
    Garde->clear();
    dishes_.clear();
    vintages_.clear();
    showDishes();
    showVintages();
}

// dishes_ itself is sorted, so line i of the list is always dishes_[i], which supprime_platClick
// relies on.
void TForm_admin::showDishes() {
    sortDishes(dishes_);
    liste_plats->clearLines();
    for (const DishRow& dish : std::as_const(dishes_)) {
        // Cell by cell: a dish name may hold the "|" that separates the cells of a line.
        QTreeWidgetItem* item = liste_plats->topLevelItem(liste_plats->addLine(QString()));
        item->setText(0, dish.type);
        item->setText(1, dish.dish);
    }
}

// Newest year first, compared as text, so "2019" comes before "2005"; the stable sort keeps equal
// years in the order they were entered.
void TForm_admin::showVintages() {
    std::stable_sort(
        vintages_.begin(), vintages_.end(),
        [](const VintageRating& a, const VintageRating& b) { return a.year > b.year; });
    liste_annee->clearLines();
    for (const VintageRating& v : std::as_const(vintages_))
        liste_annee->addLine(v.year + u'|' + v.rating + QStringLiteral("/20"));
}

// An empty value leaves the box with no selection; a value missing from the box is appended, so a
// row whose country, region or colour is missing from its lookup table still shows it.
void TForm_admin::selectInList(QComboBox* list, const QString& value) {
    if (value.isEmpty()) {
        list->setCurrentIndex(-1);
        return;
    }
    int index = list->findText(value);
    if (index < 0) {
        list->addItem(value);
        index = list->count() - 1;
    }
    list->setCurrentIndex(index);
}

// ---------------------------------------------------------------- browsing

void TForm_admin::filtre_appelClick() {
    if (selectedName().isEmpty()) {
        // Nothing highlighted any more (Ctrl and a click): nothing is shown either.
        if (!creating_) {
            showStrip(false);
            setChanged(false);
            shown_ = AdminRow();
        }
        return;
    }
    // Browsing locks country and region and ends any entry of a new name.
    setBrowseStyle(true);
    affiche_appellation();
}

// Fills the strip and the advice pages for one row. The row is found either from the highlighted
// name through rowToShow, or, when liste_coulChange sets colourChanged_, from what the strip now
// holds.
void TForm_admin::affiche_appellation() {
    filling_ = true;
    // Held through the fill so the strip's lists and fields raise no change handlers.
    clearAdvice();
    QString name, couleur, pays, region;
    // For example, browsing "Chablis" in white and choosing red in the strip keeps the name,
    // country and region and looks for the red row; with none, the advice pages stay empty.
    if (colourChanged_) {
        name = liste_appel->text().trimmed();
        couleur = liste_coul->currentText();
        pays = liste_pays->currentText();
        region = liste_region->currentText();
    } else {
        name = selectedName();
        if (!name.isEmpty()) {
            const AdminRow row = rowToShow(name);
            couleur = row.couleur;
            pays = row.pays;
            region = row.region;
            selectInList(liste_coul, couleur);
            selectInList(liste_pays, pays);
            selectInList(liste_region, region);
            liste_appel->setText(name);
        }
    }
    if (name.isEmpty()) {
        liste_appel->clear();
        filling_ = false;
        showStrip(false);
        setChanged(false);
        shown_ = AdminRow();
        return;
    }
    // Key 0: only the place, name and colour of shown_ are read.
    shown_ = AdminRow{0, pays, region, name, couleur};
    FbTable& table = Datamodule1->base_appellation;
    try {
        // With no such row the advice stays cleared, and saving the strip would append it.
        if (table.locate({QStringLiteral("PAYS"), QStringLiteral("REGION"),
                          QStringLiteral("APPELLATION"), QStringLiteral("COULEUR")},
                         {pays, region, name, couleur})) {
            const bool en = anglais == 1;
            vintages_ = vintageRatings(table.text(QStringLiteral("MILLESIME")));
            Garde->setText(
                table.text(en ? QStringLiteral("GARDE_US") : QStringLiteral("GARDE_FR")));
            Temperature->setText(table.text(en ? QStringLiteral("TEMPERATURE_US")
                                               : QStringLiteral("TEMPERATURE_FR")));
            dishes_ =
                dishRows(table.text(en ? QStringLiteral("METS_US") : QStringLiteral("METS_FR")));
        }
    } catch (const fb::Error& e) {
        showDatabaseError(e);
    }
    // Shown even after a database error, with whatever was read.
    showDishes();
    showVintages();
    filling_ = false;
    showStrip(true);
    setChanged(false);
}

// Only while browsing with the strip open: during a fill, while entering a new name, or with
// country unlocked, a colour change is only part of editing the strip.
void TForm_admin::liste_coulChange() {
    if (filling_ || creating_ || liste_pays->isEnabled() || !stripShown())
        return;
    colourChanged_ = true;
    affiche_appellation();
    // Reset so the next display goes back to the highlighted name.
    colourChanged_ = false;
}

// While entering a new name the regions are narrowed to the chosen country. The region typed or
// chosen before is kept if still offered, and otherwise findText gives -1 and leaves none chosen.
void TForm_admin::liste_paysChange() {
    if (filling_ || !creating_ || liste_pays->currentIndex() < 0)
        return;
    const QString region = liste_region->currentText();
    filling_ = true;
    liste_region->clear();
    liste_region->addItems(regionsForCountry(regionEntries_, rows_, liste_pays->currentText()));
    liste_region->setCurrentIndex(liste_region->findText(region));
    filling_ = false;
}

// ---------------------------------------------------------------- new, duplicate, delete

void TForm_admin::startCreating(bool keepAdvice) {
    // Nothing is on show, so Supprimer1Click finds its target through rowToShow.
    shown_ = AdminRow();
    filling_ = true;
    liste_region->clear();
    // Any region may be chosen until a country narrows the list.
    liste_region->addItems(regionEntries_);
    creating_ = true;
    liste_pays->setEnabled(true);
    liste_region->setEnabled(true);
    liste_appel->setReadOnly(false);
    liste_appel->clear();
    for (QComboBox* list : {liste_coul, liste_pays, liste_region})
        list->setCurrentIndex(-1);
    if (!keepAdvice)
        clearAdvice();
    filling_ = false;
    showStrip(true);
    setChanged(false);
    liste_appel->setFocus();
}

void TForm_admin::Nouveau1Click() {
    startCreating(false);
}

void TForm_admin::Copier1Click() {
    if (selectedName().isEmpty()) {
        err(QStringLiteral("Aucune appellation n'est sélectionnée"), 25);
        return;
    }
    // The highlighted name stays highlighted while its copy is entered.
    startCreating(true);
}

void TForm_admin::Supprimer1Click() {
    const QString name = selectedName().trimmed();
    if (name.isEmpty()) {
        err(QStringLiteral("Aucune appellation n'est sélectionnée"), 25);
        return;
    }
    // With a colour chosen in the filter only that colour's row is deleted, otherwise every row of
    // the name.
    const bool oneColour = filtre_coul->currentIndex() > 0;
    // The row on show when the strip shows the highlighted name; otherwise (a new name being
    // entered) the row that showing the name would show.
    const AdminRow target = shown_.appellation == name ? shown_ : rowToShow(name);
    const QString question =
        oneColour ? byLanguage(QStringLiteral("Voulez vous supprimer la couleur de cette "
                                              "appellation ?"),
                               QStringLiteral("Do you want to remove this colour of this "
                                              "appellation ?"))
                  : byLanguage(QStringLiteral("Voulez vous supprimer toutes les couleurs de cette "
                                              "appellation ?"),
                               QStringLiteral("Do you want to remove all the colours of this "
                                              "appellation ?"));
    if (confirm(question) == confirm_yes) {
        // The busy cursor lasts through the deletion and the reload.
        WaitCursor busy;
        try {
            {
                ActionScope action(*Datamodule1);
                if (oneColour)
                    Datamodule1->execSql(
                        QStringLiteral("delete from VTRO_APPELLATION where COULEUR=? and PAYS=? "
                                       "and REGION=? and APPELLATION=?"),
                        {target.couleur, target.pays, target.region, name});
                else
                    Datamodule1->execSql(
                        QStringLiteral("delete from VTRO_APPELLATION where APPELLATION=?"), {name});
                action.commit();
            }
            // The rows are reloaded so the rebuilt name list drops the deleted name.
            post_database();
            loadRows();
        } catch (const fb::Error& e) {
            showDatabaseError(e);
        }
    }
    // Yes or No, the window returns to browsing with nothing shown.
    filling_ = true;
    filtre_appel->setCurrentRow(-1);
    filtre_appel->clearSelection();
    filling_ = false;
    shown_ = AdminRow();
    setBrowseStyle(true);
    liste_appel->clear();
    clearAdvice();
    showStrip(false);
    setChanged(false);
    // Rebuilds the name list from the reloaded rows; with nothing highlighted the strip stays
    // hidden.
    filtre_appellation();
}

// ---------------------------------------------------------------- dishes

void TForm_admin::cherche_plat() {
    ensureAdvicePages();
    // With no kind checked checkedId is -1, so the first kind is used.
    const int kind = std::max(0, select_platItems->checkedId());
    dishChoicesStale_ = false;
    liste_des_plats->clear();
    liste_des_plats->addItems(suggestions().kinds[size_t(kind)]);
    // The box starts empty rather than on the first suggestion.
    liste_des_plats->setCurrentIndex(-1);
    liste_des_plats->clearEditText();
}

void TForm_admin::Ajout_platClick() {
    const QString name = liste_des_plats->currentText().trimmed();
    if (name.isEmpty()) {
        err(QStringLiteral("Vous n'avez saisi aucun plat"), 51);
        return;
    }
    // The type word comes from the checked kind and the window's language.
    const QString type = dishTypeWord(std::max(0, select_platItems->checkedId()), anglais == 1);
    for (const DishRow& dish : std::as_const(dishes_)) {
        // Stored types went through longueur, so they are compared trimmed; the dish name is
        // compared exactly.
        if (dish.type.trimmed() == type && dish.dish == name) {
            err(QStringLiteral("Ce plat est déjà présent dans la liste"), 23);
            return;
        }
    }
    // The list is sorted again as it is shown, so the new dish takes its sorted place.
    dishes_.append({longueur(type, 7), name});
    showDishes();
    setChanged(true);
}

void TForm_admin::supprime_platClick() {
    // The highlighted line, which after showDishes is the same index in dishes_.
    const int line = highlightedLine(liste_plats);
    if (line < 0 || line >= dishes_.size()) {
        err(QStringLiteral("Aucun plat n'est sélectionné"), 19);
        return;
    }
    dishes_.removeAt(line);
    showDishes();
    setChanged(true);
}

// ---------------------------------------------------------------- vintages

void TForm_admin::liste_anneeClick() {
    // Copies the clicked year and the first two characters of its rating back into the fields.
    const int line = liste_annee->currentLine();
    if (line < 0 || line >= vintages_.size())
        return;
    millesime->setText(vintages_[line].year);
    note->setText(vintages_[line].rating.left(2));
}

void TForm_admin::ajoute_anneeClick() {
    // A nonzero refusal is the error number passed to err, with no text of its own.
    if (const int refusal = vintageRatingRefusal(millesime->text(), note->text(), vintages_)) {
        err(QString(), refusal);
        return;
    }
    // The rating is stored as ratingText makes it from the typed number.
    vintages_.append({millesime->text().trimmed(), ratingText(note->text().trimmed().toInt())});
    showVintages();
    setChanged(true);
}

void TForm_admin::supprime_anneeClick() {
    // The highlighted line, which after showVintages is the same index in vintages_.
    const int line = highlightedLine(liste_annee);
    if (line < 0 || line >= vintages_.size()) {
        err(QStringLiteral("Vous n'avez saisi aucune année"), 22);
        return;
    }
    vintages_.removeAt(line);
    showVintages();
    setChanged(true);
}

// ---------------------------------------------------------------- apply

void TForm_admin::appliqueClick() {
    // Apply can come before any advice page was opened, and their fields are read below.
    ensureAdvicePages();
    if (!placeChosen(liste_coul, liste_pays, liste_region))
        return;
    const QString name = liste_appel->text().trimmed();
    if (name.isEmpty()) {
        err(QStringLiteral("L'appellation d'origine n'est pas sélectionnée"), 6);
        return;
    }
    const QString couleur = liste_coul->currentText().trimmed();
    const QString pays = liste_pays->currentText().trimmed();
    const QString region = liste_region->currentText().trimmed();
    // One place per name: every colour of an appellation has its country and region.
    const auto first = std::find_if(rows_.begin(), rows_.end(),
                                    [&](const AdminRow& r) { return r.appellation == name; });
    // For example, with "Chablis" stored in France and Burgundy, saving a "Chablis" in the Loire
    // is refused.
    if (first != rows_.end() && (first->region != region || first->pays != pays)) {
        err(QStringLiteral("L'appellation existe déjà dans un autre pays ou une autre région"), 61);
        return;
    }
    const bool en = anglais == 1;
    FbTable& table = Datamodule1->base_appellation;
    try {
        // The four key columns find the row to edit; without one a row is appended with those
        // keys.
        if (table.locate({QStringLiteral("COULEUR"), QStringLiteral("PAYS"),
                          QStringLiteral("REGION"), QStringLiteral("APPELLATION")},
                         {couleur, pays, region, name})) {
            table.edit();
        } else {
            table.append();
            table.setField(QStringLiteral("COULEUR"), couleur);
            table.setField(QStringLiteral("REGION"), region);
            table.setField(QStringLiteral("PAYS"), pays);
            table.setField(QStringLiteral("APPELLATION"), name);
        }
        // The other language's columns keep what they hold.
        table.setField(en ? QStringLiteral("TEMPERATURE_US") : QStringLiteral("TEMPERATURE_FR"),
                       Temperature->text().trimmed());
        table.setField(en ? QStringLiteral("GARDE_US") : QStringLiteral("GARDE_FR"),
                       Garde->text().trimmed());
        table.setField(en ? QStringLiteral("METS_US") : QStringLiteral("METS_FR"),
                       dishMemo(dishes_));
        table.setField(QStringLiteral("MILLESIME"), vintageMemo(vintages_));
        // One statement: the row is stored whole or not at all.
        table.post();
        // Reloaded so the new or changed row is in rows_ for the next checks and filters.
        loadRows();
    } catch (const fb::Error& e) {
        // Drops the pending edit or insert so the table is not left in it.
        table.cancel();
        showDatabaseError(e);
        return;
    }
    // The saved row is browsed: country and region lock and entry of a new name ends.
    setBrowseStyle(true);
    filling_ = true;
    // A new name is inserted at its display place among the names listed, whatever the filters;
    // for example "Bandol" goes between "Alsace" and "Chablis".
    if (filtre_appel->findItems(name, Qt::MatchExactly).isEmpty()) {
        QStringList names;
        for (int i = 0; i < filtre_appel->count(); ++i)
            names << filtre_appel->item(i)->text();
        filtre_appel->insertItem(displayPosition(names, name), name);
    }
    filling_ = false;
    selectName(name);
    // The strip now shows the row just saved.
    shown_ = AdminRow{0, pays, region, name, couleur};
    setChanged(false);
}

// ---------------------------------------------------------------- starter set, buttons

void TForm_admin::starterSetClick() {
    if (confirm(byLanguage(QStringLiteral("Ajouter les appellations du jeu de départ livré avec "
                                          "Vintrelo ?\nLes valeurs que vous avez saisies sont "
                                          "conservées ; seuls les vides sont complétés."),
                           QStringLiteral("Add the appellations of the starter set shipped with "
                                          "Vintrelo?\nThe values you entered are kept; only "
                                          "blanks are completed."))) != confirm_yes)
        return;
    // Counts of what the merge did, reported after the reload.
    StarterMergeSummary summary;
    try {
        // Declared in the try block, so the busy cursor ends before any message is shown.
        WaitCursor busy;
        summary = mergeStarterSet(*Datamodule1, builtInStarterSet());
        // The refill changes the filters and lists, so their handlers are held off until the rows
        // are reloaded.
        filling_ = true;
        fillLists();
        loadRows();
        filling_ = false;
    } catch (const fb::Error& e) {
        // An error may come while filling_ is set, so it is cleared here.
        filling_ = false;
        showDatabaseError(e);
        return;
    }
    // Rebuilt once, after both reloads, keeping the filters' choices.
    filtre_appellation();
    refreshDishChoices();
    QString report = byLanguage(QStringLiteral("Jeu de départ ajouté : %1 appellations "
                                               "nouvelles, %2 complétées, %3 maturités."),
                                QStringLiteral("Starter set added: %1 new appellations, %2 "
                                               "completed, %3 maturities."))
                         .arg(summary.appellationsAdded)
                         .arg(summary.appellationsCompleted)
                         .arg(summary.maturitiesAdded);
    if (!summary.skippedNames.isEmpty()) {
        // Named, so the user knows which of theirs the set left alone; a long list is cut.
        constexpr int named = 20;
        // At most 20 names are listed; for example with 23 skipped, 20 names are followed by "and
        // 3 more".
        QString names = summary.skippedNames.mid(0, named).join(QStringLiteral(", "));
        if (summary.skippedNames.size() > named)
            names += byLanguage(QStringLiteral(" et %1 autres"), QStringLiteral(" and %1 more"))
                         .arg(summary.skippedNames.size() - named);
        report += u'\n' + byLanguage(QStringLiteral("Laissées comme vous les avez, dans un autre "
                                                    "pays ou une autre région : %1."),
                                     QStringLiteral("Left as you keep them, in another country "
                                                    "or region: %1."))
                              .arg(names);
    }
    inform(report);
}

// Closes the window; changes not applied are not written.
void TForm_admin::LMDShapeButton2Click() {
    reject();
}

// Opens the help.
void TForm_admin::LMDShapeButton3Click() {
    openHelp();
}
