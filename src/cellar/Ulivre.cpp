/*
 * Shows the whole cellar in a grid over the shared query_livre and lets the user filter it by
 * colour, appellation, cellar, text and display mode, then open, add, take out, delete, duplicate,
 * import, export or print wines. The constructor builds the controls, and FormCreate then restores
 * the saved column layout and sort, opens the query and fills the three choice lists. Every filter
 * change runs through Cherch, which sets the r_* criteria and filters the query. After a record
 * window, afterRecordWindow reads the book again and returns to the wine whose key was kept in
 * indice_tri. While creating_ is set, filling the controls triggers no filtering.
 */
#include "Ulivre.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "base/Uglobale.h"
#include "base/helpers.h"
#include "base/vocabulary.h"
#include "base/windowopeners.h"
#include "base/windowstyle.h"
#include "cellarexchange.h"
#include "database/Udata.h"
#include "database/database.h"
#include "database/filters.h"
#include "database/querymodel.h"
#include "database/schema.h"
#include "livrelists.h"
#include "livremend.h"
#include "livreprint.h"
#include "livresort.h"
#include "livrewelcome.h"
#include "Uimportcave.h"
#include "platform/datagrid.h"
#include "platform/icons.h"
#include "platform/pageprint.h"
#include "platform/registry.h"
#include "platform/uisink.h"
#include "records/Unouveau.h"
#include "records/Usortie.h"
#include "records/Uzoom.h"

namespace {

// Name under which the grid saves its column layout; the layout saved under the obsolete name is
// deleted when the window opens.
const QString listName = QStringLiteral("List_CellarBook");
const QString obsoleteListName = QStringLiteral("CellarBook");

// Size the window is laid out for, handed to styleWindow at the end of buildControls.
constexpr QSize designedSize(800, 560);

// Captions and hints, French and English side by side. A null caption or hint is not set.
const ControlText controlTexts[] = {
    {"TForm_livre", "Livre de cave", "Cellar book", nullptr, nullptr},
    {"liste_vins", nullptr, nullptr, "Liste des vins", "List of wines"},
    {"BitBtn2", "Pas de Filtre", "No filter", "Supprime tous les critères de recherche",
     "Clear filters"},
    {"Label1", "Couleur :", "Colour :", nullptr, nullptr},
    {"Label2", "Appellation :", "Appellation :", nullptr, nullptr},
    {"Label3", "Cave :", "Cellar :", nullptr, nullptr},
    {"liste_coul", nullptr, nullptr, "Couleur recherchée", "Colour"},
    {"liste_appellation", nullptr, nullptr, "Appellation recherchée", "Appellation"},
    {"Ajouter1", "Entrer vin", "New wine", "Entrer un nouveau vin dans la cave", "Add new wine"},
    {"Sortievin1", "Sortir vin", "Exit wine", "Sortir un vin de la cave", "Exit the wine"},
    {"Modifier1", "Modifier", "Modify", "Modifier le vin", "Modify the wine"},
    {"Supprimer1", "Supprimer", "Remove", "Supprimer le vin", "Remove the wine"},
    {"Copier1", "Dupliquer", "Duplicate", "Dupliquer le vin", "Duplicate the wine"},
    {"Importer1", "Importer", "Import", "Importer des vins", "Import wines"},
    {"Exporter1", "Exporter", "Export", "Exporter le livre de cave", "Exporter cellar book"},
    {"importOtherProgram", "Importer d'un autre programme...", "Bring from another program...",
     "Importer une cave d'un fichier CSV ou d'un classeur",
     "Bring a cellar from a CSV file or a workbook"},
    {"LMDShapeButton1", "&OK", "&OK", "Retour au menu", "Return to main menu"},
    {"LMDShapeButton2", nullptr, nullptr, "Imprime le livre de cave", "Print cellar book"},
    {"LMDShapeButton3", "&Aide", "&Help", "Aide", "Help"},
    {"LMDShapeButton4", nullptr, nullptr, "Zoom sur un vin", "Zoom this wine"},
    {"LMDShapeButton5", nullptr, nullptr, "Entrer un vin dans la cave", "New wine"},
    {"LMDShapeButton6", nullptr, nullptr, "Sortir un vin de la cave", "Exit a wine"},
    {"LMDShapeButton7", nullptr, nullptr, "Statistiques sur le contenu de la cave",
     "Statistics on cellar content"},
    {"rechercheLabel", "Recherche :", "Text search :", nullptr, nullptr},
    {"recherche", nullptr, nullptr, "Texte à rechercher", "Text string"},
    {"select_cave", "Afficher :", "Display :", "Filtre sur l'affichage des vins",
     "Filter on wines list"},
};

// Pixel sizes go through scale() only while scale_ecran is set, so an unscaled screen keeps the
// designed values; the grid also receives this function to size its own parts.
int scaled(int a) {
    return scale_ecran ? scale(a) : a;
}

// The key column CLE always comes first, with an empty title, a zero width and a false flag; the
// real columns therefore start at index 1, which is why the saved-layout loop in FormCreate starts
// at 1.
QList<GridColumn> defaultColumns() {
    QList<GridColumn> columns{{QStringLiteral("CLE"), QString(), 0, false}};
    for (const LivreColumn& c : livreColumns())
        columns.append({c.field, anglais == 1 ? c.english : c.french, c.width, true});
    return columns;
}

// Every column of the cellar table a saved layout may name; memos and the picture stay out of
// the grid.
QList<QueryModel::Column> modelColumns() {
    QList<QueryModel::Column> columns;
    for (const ColumnDef& c : tableDef(QStringLiteral("VTRO_CAVE")).columns) {
        // BLOB columns, which hold memos and the picture, are the ones kept out of the grid model.
        if (c.type.startsWith(QLatin1String("BLOB")))
            continue;
        QueryModel::Column column{c.name, livreColumnTitle(c.name, anglais == 1)};
        // Quantities and prices are right aligned, and prices show two decimals; vintage and
        // drinking year are centred; every other column keeps the model's default alignment.
        if (c.name == QLatin1String("QUANTITE")) {
            column.alignment = Qt::AlignRight | Qt::AlignVCenter;
        } else if (c.name == QLatin1String("PRIX_ACHAT")) {
            column.alignment = Qt::AlignRight | Qt::AlignVCenter;
            column.decimals = 2;
        } else if (c.name == QLatin1String("MILLESIME") || c.name == QLatin1String("ANNEE_CONSO")) {
            column.alignment = Qt::AlignCenter;
        }
        columns.append(column);
    }
    return columns;
}

// Builds the buttons of the bottom row and the no-filter button; a null icon gives a text-only
// button, and the 64 by 40 minimum keeps picture buttons usable when they have no caption.
QPushButton* shapeButton(QWidget* parent, const char* name, const char* icon) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    // Enter belongs to the window (it opens the current wine), never to the focused button.
    button->setAutoDefault(false);
    if (icon) {
        button->setIcon(vintreloIcon(QString::fromLatin1(icon)));
        button->setIconSize(QSize(26, 26));
    }
    button->setMinimumSize(64, 40);
    return button;
}

// Builds a record window and shows it modally. A window reads its wine when it is built: a
// database that fails then (a lost connection) is told, and no window is shown.
template <class Window> bool openRecordWindow(QWidget* parent) {
    try {
        // Only fb::Error is caught here; false tells the caller to skip reading the book again,
        // since the window was never shown.
        Window window(parent);
        execModal(window);
        return true;
    } catch (const fb::Error& e) {
        showDatabaseError(e);
        return false;
    }
}

// The item's text stays empty here; setTexts later finds it by its object name and gives it the
// caption and hint from controlTexts.
QAction* popupItem(QMenu* menu, const char* name, const char* icon) {
    QAction* action = menu->addAction(vintreloIcon(QString::fromLatin1(icon)), QString());
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

} // namespace

// buildControls must run first, since FormCreate fills and reads the controls it creates.
TForm_livre::TForm_livre(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TForm_livre"));
    buildControls();
    FormCreate();
}

TForm_livre::~TForm_livre() = default;

// Object names set here are the keys that controlTexts uses to give each control its caption and
// hint, so renaming a control means changing its entry in that table too.
void TForm_livre::buildControls() {
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    liste_coul = new QComboBox(this);
    liste_coul->setObjectName(QStringLiteral("liste_coul"));
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    liste_appellation = new QComboBox(this);
    liste_appellation->setObjectName(QStringLiteral("liste_appellation"));
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    liste_cave = new QComboBox(this);
    liste_cave->setObjectName(QStringLiteral("liste_cave"));
    rechercheLabel = new QLabel(this);
    rechercheLabel->setObjectName(QStringLiteral("rechercheLabel"));
    recherche = new QLineEdit(this);
    recherche->setObjectName(QStringLiteral("recherche"));
    recherche->setClearButtonEnabled(true);
    noFilterButton = shapeButton(this, "BitBtn2", nullptr);
    Label1->setBuddy(liste_coul);
    Label2->setBuddy(liste_appellation);
    Label3->setBuddy(liste_cave);
    rechercheLabel->setBuddy(recherche);
    // The three lists size themselves to at least 18 characters rather than to their longest
    // entry, so long appellations do not widen the window.
    for (QComboBox* list : {liste_coul, liste_appellation, liste_cave}) {
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        list->setMinimumContentsLength(18);
    }

    select_cave = new QGroupBox(this);
    select_cave->setObjectName(QStringLiteral("select_cave"));
    select_caveItems = new QButtonGroup(this);
    auto* modes = new QVBoxLayout(select_cave);
    modes->setSpacing(2);
    // Bottles not placed in racks only mean something while places are managed.
    const int modeCount = select_loc ? 3 : 2;
    for (int i = 0; i < modeCount; ++i) {
        auto* item = new QRadioButton(select_cave);
        // Each button's id is the display mode that displayMode and Cherch read: 0 all wines, 1
        // ready to drink, 2 not in racks.
        item->setObjectName(QStringLiteral("select_cave%1").arg(i));
        select_caveItems->addButton(item, i);
        modes->addWidget(item);
    }

    auto* filters = new QGridLayout;
    filters->setHorizontalSpacing(8);
    filters->addWidget(Label1, 0, 0);
    filters->addWidget(liste_coul, 0, 1);
    filters->addWidget(Label2, 0, 2);
    filters->addWidget(liste_appellation, 0, 3);
    filters->addWidget(Label3, 1, 0);
    filters->addWidget(liste_cave, 1, 1);
    filters->addWidget(rechercheLabel, 1, 2);
    filters->addWidget(recherche, 1, 3);
    filters->addWidget(noFilterButton, 0, 4, 2, 1, Qt::AlignVCenter);
    filters->setColumnStretch(1, 1);
    filters->setColumnStretch(3, 1);
    auto* top = new QHBoxLayout;
    top->addLayout(filters, 1);
    top->addWidget(select_cave);

    liste_vins = new DataGrid(this);
    liste_vins->setObjectName(QStringLiteral("liste_vins"));
    liste_vins->setScale(scaled);
    liste_vins->setListHeights(scale_ecran);
    // The model reads its rows from Datamodule1->query_livre, the same query that the filtering,
    // sorting and key lookups of this window act on.
    model_ = new QueryModel(Datamodule1->query_livre, this);
    model_->setColumns(modelColumns());
    liste_vins->setModel(model_);
    liste_vins->setMinimumSize(scaled(680), scaled(300));

    livrepopup = new QMenu(this);
    livrepopup->setObjectName(QStringLiteral("livrepopup"));
    livrepopup->setToolTipsVisible(affiche_aide);
    Ajouter1 = popupItem(livrepopup, "Ajouter1", "new-bottle");
    Sortievin1 = popupItem(livrepopup, "Sortievin1", "glass");
    Modifier1 = popupItem(livrepopup, "Modifier1", "bottle");
    Supprimer1 = popupItem(livrepopup, "Supprimer1", "delete");
    Copier1 = popupItem(livrepopup, "Copier1", "duplicate");
    livrepopup->addSeparator();
    Importer1 = popupItem(livrepopup, "Importer1", "import");
    Exporter1 = popupItem(livrepopup, "Exporter1", "export");
    importOtherProgram = popupItem(livrepopup, "importOtherProgram", "import");
    // Right-clicking the grid opens livrepopup at the mouse position, mapped from viewport
    // coordinates to the screen.
    QTableView* view = liste_vins->view();
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& at) {
        livrepopup->popup(view->viewport()->mapToGlobal(at));
    });

    okButton = shapeButton(this, "LMDShapeButton1", nullptr);
    printButton = shapeButton(this, "LMDShapeButton2", "print");
    helpButton = shapeButton(this, "LMDShapeButton3", nullptr);
    openWineButton = shapeButton(this, "LMDShapeButton4", "bottle");
    newWineButton = shapeButton(this, "LMDShapeButton5", "new-bottle");
    takeOutButton = shapeButton(this, "LMDShapeButton6", "glass");
    statisticsButton = shapeButton(this, "LMDShapeButton7", "statistics");
    hintLine = new QLabel(this);
    hintLine->setObjectName(QStringLiteral("hintLine"));
    hintLine->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    hintLine->setMinimumWidth(0);
    hintLine->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(okButton);
    buttons->addWidget(printButton);
    buttons->addWidget(helpButton);
    buttons->addWidget(hintLine, 1);
    for (QPushButton* b : {openWineButton, newWineButton, takeOutButton, statisticsButton})
        buttons->addWidget(b);
    // Hovering over these picture buttons shows their hint in hintLine through eventFilter.
    for (QPushButton* b :
         {printButton, openWineButton, newWineButton, takeOutButton, statisticsButton})
        b->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(liste_vins, 1);
    // The welcome panel takes the same stretch as the grid, and followEmptyCellar shows exactly
    // one of the two; it must be called after model_ exists, since it connects to it.
    welcome = new LivreWelcome(this);
    layout->addWidget(welcome, 1);
    layout->addLayout(buttons);
    followEmptyCellar();

    // Any change to a filter control runs Cherch; code that sets several controls at once raises
    // creating_ first so that Cherch returns at once.
    connect(liste_coul, &QComboBox::currentIndexChanged, this, &TForm_livre::Cherch);
    connect(liste_appellation, &QComboBox::currentIndexChanged, this, &TForm_livre::Cherch);
    connect(liste_cave, &QComboBox::currentIndexChanged, this, &TForm_livre::Cherch);
    connect(recherche, &QLineEdit::textChanged, this, &TForm_livre::Cherch);
    connect(select_caveItems, &QButtonGroup::idClicked, this, &TForm_livre::Cherch);
    connect(noFilterButton, &QPushButton::clicked, this, &TForm_livre::BitBtn2Click);
    connect(liste_vins, &DataGrid::titleClicked, this,
            [this](int column) { liste_vinsTitleClick(column); });
    connect(okButton, &QPushButton::clicked, this, &TForm_livre::LMDShapeButton1Click);
    connect(printButton, &QPushButton::clicked, this, &TForm_livre::LMDShapeButton2Click);
    connect(helpButton, &QPushButton::clicked, this, &TForm_livre::LMDShapeButton3Click);
    connect(Supprimer1, &QAction::triggered, this, &TForm_livre::Supprimer1Click);
    connect(Copier1, &QAction::triggered, this, &TForm_livre::Copier1Click);
    connect(Importer1, &QAction::triggered, this, &TForm_livre::Importer1Click);
    connect(Exporter1, &QAction::triggered, this, &TForm_livre::Exporter1Click);
    connect(importOtherProgram, &QAction::triggered, this, &TForm_livre::importOtherProgramClick);
    wireRecordWindows();

    // Enter in the window opens the current wine, like the zoom button.
    styleWindow(this, designedSize, [this] { LMDShapeButton4Click(); });
}

// The record windows the list opens. The statistics window lives on a higher floor: its button
// works once the program has registered its opener.
void TForm_livre::wireRecordWindows() {
    // The statistics button stays disabled unless an opener has been registered under
    // opener::statistics.
    statisticsButton->setEnabled(hasWindowOpener(QString::fromLatin1(opener::statistics)));
    connect(statisticsButton, &QPushButton::clicked, this, &TForm_livre::LMDShapeButton7Click);
    connect(openWineButton, &QPushButton::clicked, this, &TForm_livre::LMDShapeButton4Click);
    connect(Modifier1, &QAction::triggered, this, &TForm_livre::LMDShapeButton4Click);
    // The zoom button, the Modify item and a double-click on a row all open the current wine the
    // same way.
    connect(liste_vins, &DataGrid::rowDoubleClicked, this, &TForm_livre::LMDShapeButton4Click);
    connect(newWineButton, &QPushButton::clicked, this, &TForm_livre::LMDShapeButton5Click);
    connect(Ajouter1, &QAction::triggered, this, &TForm_livre::LMDShapeButton5Click);
    connect(takeOutButton, &QPushButton::clicked, this, &TForm_livre::LMDShapeButton6Click);
    connect(Sortievin1, &QAction::triggered, this, &TForm_livre::LMDShapeButton6Click);
}

// Runs after each record window: the current appellation text is kept so that the list can be
// restored to it after it is refilled.
void TForm_livre::afterRecordWindow(bool keepAppellation) {
    WaitCursor busy; // the whole book is committed and read again
    const QString appellation = liste_appellation->currentText();
    // Read with the list, so that a database that could not be reopened is told once and the
    // list keeps the appellations it had.
    std::optional<QStringList> appellations;
    try {
        post_database();
        FbQuery& query = Datamodule1->query_livre;
        query.close();
        query.open();
        if (keepAppellation)
            appellations = distinctValues(QStringLiteral("APPELLATION"));
    } catch (const fb::Error& e) {
        showDatabaseError(e);
    }
    // appellations stays empty when the book could not be reopened or keepAppellation is false;
    // the list is then left as it was. creating_ stops each added item from running Cherch.
    if (appellations) {
        // A new wine may bring a new appellation into the list.
        creating_ = true;
        liste_appellation->clear();
        liste_appellation->addItem(lib_toutes[anglais]);
        for (const QString& value : *appellations) {
            if (!value.isEmpty())
                liste_appellation->addItem(value);
        }
        // When the kept appellation is no longer in the list (for example its only wine is gone),
        // findText gives -1 and the list falls back to the "all" entry at index 0.
        const int index = liste_appellation->findText(appellation);
        liste_appellation->setCurrentIndex(index < 0 ? 0 : index);
        creating_ = false;
    }
    // The rows were read anew, so Cherch must filter from scratch and not only narrow what an
    // older reading showed.
    lastCriteria_.reset();
    Cherch();
    if (indice_tri != -1)
        moveToKey(indice_tri);
}

void TForm_livre::LMDShapeButton4Click() {
    // The key of the current wine is kept in indice_tri so that the list can return to it
    // afterwards; -1 means no row is current.
    indice_tri = currentKey();
    if (indice_tri < 0) {
        err(QStringLiteral("Aucun vin n'est sélectionné"), 18);
        return;
    }
    // When the window could not be built, nothing changed and the book is not read again.
    if (!openRecordWindow<TForm_zoom>(this))
        return;
    afterRecordWindow(false);
}

void TForm_livre::LMDShapeButton5Click() {
    indice_tri = currentKey();
    // A new wine is the only case that reloads the appellation list, since it may bring an
    // appellation not yet offered.
    if (!openRecordWindow<TForm_new>(this))
        return;
    afterRecordWindow(true);
}

void TForm_livre::LMDShapeButton6Click() {
    indice_tri = currentKey();
    if (indice_tri < 0) {
        err(QStringLiteral("Aucun vin n'est sélectionné"), 18);
        return;
    }
    repere_cave = -1;
    if (!openRecordWindow<TForm_exit>(this))
        return;
    afterRecordWindow(false);
}

void TForm_livre::LMDShapeButton7Click() {
    // Statistics are refused on an empty book, with message code 68.
    if (Datamodule1->query_livre.recordCount() == 0) {
        err(QStringLiteral("Le livre de cave est vide"), 68);
        return;
    }
    // The current key is kept so that the list can return to the same wine after the statistics
    // window, whether or not it opened.
    indice_tri = currentKey();
    try {
        openRegisteredWindow(QString::fromLatin1(opener::statistics));
    } catch (const fb::Error& e) {
        showDatabaseError(e);
    }
    if (indice_tri != -1)
        moveToKey(indice_tri);
}

// Sets the captions and hints of every control from controlTexts, then gives each picture button
// its tooltip as its accessible name.
void TForm_livre::setTexts() {
    applyControlTexts(this, controlTexts, MissingControls::Forbidden);
    // The picture buttons are named by what they do, for screen readers too.
    for (QPushButton* b :
         {printButton, openWineButton, newWineButton, takeOutButton, statisticsButton})
        b->setAccessibleName(b->toolTip());
    for (const ControlText& t : controlTexts) {
        // Only entries with a French caption that name a push button are resized: each gets its
        // text width plus 36 pixels, at least 64; a text 50 pixels wide gives 86.
        auto* button = t.captionFr ? findChild<QPushButton*>(QString::fromLatin1(t.name)) : nullptr;
        // The face's border takes room the style does not count in the size hint.
        if (button)
            button->setMinimumWidth(
                std::max(64, button->fontMetrics().horizontalAdvance(button->text()) + 36));
    }
    // Texts are picked by the button's id; with only two buttons (select_loc off) the third text
    // is simply never used.
    const QStringList modes =
        anglais == 1 ? QStringList{QStringLiteral("All wines"), QStringLiteral("Ready to drink"),
                                   QStringLiteral("Wines not in racks")}
                     : QStringList{QStringLiteral("Tous les vins"),
                                   QStringLiteral("Les vins à boire dans l'année"),
                                   QStringLiteral("Les bouteilles non rangées")};
    for (QAbstractButton* item : select_caveItems->buttons())
        item->setText(modes.value(select_caveItems->id(item)));
}

// The event is always passed on; the filter only mirrors a button's tooltip into hintLine on Enter
// and clears it on Leave.
bool TForm_livre::eventFilter(QObject* watched, QEvent* event) {
    if (auto* button = qobject_cast<QPushButton*>(watched)) {
        if (event->type() == QEvent::Enter)
            hintLine->setText(button->toolTip());
        else if (event->type() == QEvent::Leave)
            hintLine->clear();
    }
    return QDialog::eventFilter(watched, event);
}

// The whole opening runs with creating_ set, so filling the lists and checking the first mode run
// no filtering until showFirstRow at the end.
void TForm_livre::FormCreate() {
    WaitCursor busy; // reading the whole cellar book
    creating_ = true;
    FbQuery& query = Datamodule1->query_livre;
    try {
        if (registry::keyExists(DataGrid::layoutKey(obsoleteListName)))
            registry::deleteKey(DataGrid::layoutKey(obsoleteListName));

        liste_vins->setColumns(defaultColumns());
        // The footer shows the sum of QUANTITE, computed by the query over its rows.
        liste_vins->setFooterSumField(QStringLiteral("QUANTITE"));
        liste_vins->setFooterSumProvider(
            [](const QString& field) { return Datamodule1->query_livre.sum(field); });

        const std::optional<SavedGridLayout> saved = DataGrid::readSavedLayout(listName);
        bool opened = false;
        // A saved layout counts its key column too, so only a count above 1 holds real columns to
        // restore.
        if (saved && saved->count > 1) {
            liste_vins->applySavedLayout(
                *saved, [](const QString& field) { return livreColumnTitle(field, anglais == 1); });
            // The query is reopened for each saved column that has a sort state, so the last such
            // column decides the order the book is read in; columns without a usable order line
            // lose any sort marker.
            for (int i = 1; i < saved->count; ++i) {
                const SavedGridColumn& c = saved->columns[i];
                const QString line = c.sortState == sortAscending
                                         ? livreOrderLine(c.field, LivreOrder::Ascending)
                                     : c.sortState == sortDescending
                                         ? livreOrderLine(c.field, LivreOrder::DescendingOnReopen)
                                         : QString();
                if (line.isEmpty()) {
                    if (liste_vins->sortState(i) != sortNone)
                        liste_vins->setSortState(i, sortNone);
                    continue;
                }
                openQuery(line);
                liste_vins->setSortState(i, c.sortState);
                opened = true;
            }
        }
        // Without a saved sorted column the book is opened unfiltered in its default order; the
        // default sort marker is set only when no layout was saved at all, so a saved unsorted
        // layout keeps no marker.
        if (!opened) {
            query.close();
            query.setSqlLines(livreDefaultQueryLines());
            query.setFiltered(false);
            query.open();
            if (!saved || saved->count <= 1)
                liste_vins->setSortState(
                    liste_vins->columnOfField(QString::fromLatin1(livre_default_sort_field)),
                    sortAscending);
        }

        // Inside the same try, so a failed read leaves the lists as far as they were filled and
        // reports the error once.
        fillLists();
    } catch (const fb::Error& e) {
        showDatabaseError(e);
    }

    setTexts();
    selection = false;
    // setChecked does not emit idClicked, so this selects "all wines" without running Cherch.
    select_caveItems->button(0)->setChecked(true);
    creating_ = false;
    showFirstRow();
}

// Rebuilds the cellar, colour and appellation lists, each starting with the "all" entry.
void TForm_livre::fillLists() {
    const QString& all = lib_toutes[anglais];

    liste_cave->clear();
    liste_cave->addItem(all);
    FbQuery& query = Datamodule1->query_livre;
    // The rows in memory hold every wine only while the query is open and unfiltered; otherwise
    // the places are read from the table in key order.
    if (query.active() && !query.filtered()) {
        // Every wine's places are already in the list's rows (read unfiltered when the window
        // opens), reduced there to distinct sets of cellar slices: no second fetch, and each
        // set is read once however many wines share it.
        const PlaceSlice slice = livrePlaceSlice();
        liste_cave->addItems(livreCellarNamesOfSlices(query.distinctSlices(
            QStringLiteral("PLACE"), slice.from, slice.width, QStringLiteral("CLE"))));
    } else {
        liste_cave->addItems(livreCellarNames(cellarPlacesInKeyOrder(), select_loc));
    }

    const auto fill = [&](QComboBox* list, const QString& column) {
        list->clear();
        list->addItem(all);
        // A wine without a colour or an appellation gives no choice of its own.
        for (const QString& value : distinctValues(column)) {
            if (!value.isEmpty())
                list->addItem(value);
        }
    };
    fill(liste_coul, QStringLiteral("COULEUR"));
    fill(liste_appellation, QStringLiteral("APPELLATION"));
    // Resetting the index emits currentIndexChanged; both callers set creating_ beforehand, so no
    // filtering runs from here.
    for (QComboBox* list : {liste_coul, liste_appellation, liste_cave})
        list->setCurrentIndex(0);
}

// Returns the distinct values of a column in sorted order; empty values are included, and the
// callers skip them.
QStringList TForm_livre::distinctValues(const QString& column) const {
    FbQuery& query = Datamodule1->query_livre;
    // A closed or filtered query does not hold every wine, so the values come from a grouped query
    // on the whole table instead of from the rows already read.
    if (!query.active() || query.filtered()) {
        // "select COLUMN from VTRO_CAVE group by COLUMN order by COLUMN"
        FbQuery& lists = Datamodule1->query_livrefiltre;
        lists.setSqlLines({QStringLiteral("select ") + column, QStringLiteral("from VTRO_CAVE"),
                           QStringLiteral("GROUP BY ") + column,
                           QStringLiteral("ORDER BY ") + column});
        lists.open();
        QStringList values;
        for (int r = 0; r < lists.recordCount(); ++r)
            values << lists.valueAt(r, 0).toString();
        lists.close();
        return values;
    }
    // The same distinct values from the rows already read.
    return query.distinctTexts(column);
}

// One PLACE value per wine, in key order, read with the second query so that query_livre's rows
// and filter are left as they are.
QStringList TForm_livre::cellarPlacesInKeyOrder() const {
    // "select PLACE from VTRO_CAVE order by CLE"
    FbQuery& lists = Datamodule1->query_livrefiltre;
    lists.setSqlLines({QStringLiteral("select PLACE"), QStringLiteral("from VTRO_CAVE"),
                       QStringLiteral("order by CLE")});
    lists.open();
    QStringList memos;
    for (int r = 0; r < lists.recordCount(); ++r)
        memos << lists.valueAt(r, 0).toString();
    lists.close();
    return memos;
}

// Reopens the book with the given ordering and clears any filter; FormCreate uses it to restore a
// saved sort.
void TForm_livre::openQuery(const QString& orderLine) {
    WaitCursor busy;
    FbQuery& query = Datamodule1->query_livre;
    query.close();
    query.setSqlLines(livreQueryLines(orderLine));
    query.setFiltered(false);
    query.open();
}

int TForm_livre::displayMode() const {
    // checkedId is -1 when no mode is checked; that case counts as mode 0, all wines.
    return std::max(0, select_caveItems->checkedId());
}

// Returns -1 when no row is current, the value callers test before opening or copying a wine.
int TForm_livre::currentKey() const {
    const int row = liste_vins->currentRow();
    if (row < 0)
        return -1;
    return Datamodule1->query_livre.valueAt(row, QStringLiteral("CLE")).toInt();
}

// When the key is no longer in the query (wine deleted or filtered out), the first row becomes
// current instead.
void TForm_livre::moveToKey(int key) {
    FbQuery& query = Datamodule1->query_livre;
    if (query.locate(QStringLiteral("CLE"), key))
        liste_vins->setCurrentRow(query.recNo());
    else
        showFirstRow();
}

// The footer sum is recomputed even when the book shows no row.
void TForm_livre::showFirstRow() {
    if (Datamodule1->query_livre.recordCount() > 0)
        liste_vins->setCurrentRow(0);
    liste_vins->recomputeFooter();
}

void TForm_livre::Cherch() {
    if (creating_)
        return;
    // Mode 1 puts the current year into r_datec, mode 2 puts -1 and mode 0 puts 0; with every list
    // on "all", an empty search text and mode 0, the query is unfiltered.
    const int mode = displayMode();
    r_datec = mode == 1 ? QDate::currentDate().year() : mode == 2 ? -1 : 0;
    r_coul = liste_coul->currentText();
    r_cave = liste_cave->currentText();
    r_appel = liste_appellation->currentText();
    r_chaine = recherche->text().trimmed();
    const QString& all = lib_toutes[anglais];
    const bool filtered =
        r_coul != all || r_cave != all || r_appel != all || !r_chaine.isEmpty() || mode != 0;
    FbQuery& query = Datamodule1->query_livre;
    const LivreCriteria criteria = currentLivreCriteria();
    // Typing one more letter can only hide wines: only those still shown are looked at again.
    if (filtered && query.filtered() && lastCriteria_ &&
        livreCriteriaNarrow(*lastCriteria_, criteria))
        query.narrowFilter();
    else
        query.setFiltered(filtered);
    // Kept for the next call to compare with; afterRecordWindow resets it when the rows are read
    // anew.
    lastCriteria_ = criteria;
    showFirstRow();
}

// Puts every filter back to "all" and an empty search, then filters once.
void TForm_livre::BitBtn2Click() {
    // One filtering for the whole reset, not one per control.
    creating_ = true;
    for (QComboBox* list : {liste_coul, liste_appellation, liste_cave})
        list->setCurrentIndex(0);
    recherche->clear();
    select_caveItems->button(0)->setChecked(true);
    Datamodule1->query_livre.setFiltered(false);
    creating_ = false;
    Cherch();
}

// The grid has already switched the column's sort state; a column left unsorted gives an empty
// order line and nothing is read again.
void TForm_livre::liste_vinsTitleClick(int column) {
    const int state = liste_vins->sortState(column);
    const QString field = liste_vins->columnField(column);
    const QString line = state == sortAscending ? livreOrderLine(field, LivreOrder::Ascending)
                         : state == sortDescending
                             ? livreOrderLine(field, LivreOrder::DescendingOnClick)
                             : QString();
    if (line.isEmpty())
        return;
    // The current key is taken before reopening, since the rows and their order change.
    const int key = currentKey();
    FbQuery& query = Datamodule1->query_livre;
    try {
        // The filter stays as the criteria left it: only the order changes.
        query.close();
        query.setSqlLines(livreQueryLines(line));
        query.open();
    } catch (const fb::Error& e) {
        showDatabaseError(e);
        return;
    }
    moveToKey(key);
}

void TForm_livre::LMDShapeButton1Click() {
    accept();
}

// An empty book prints nothing; database errors while building or printing are reported and end
// the print.
void TForm_livre::LMDShapeButton2Click() {
    FbQuery& query = Datamodule1->query_livre;
    if (query.recordCount() == 0)
        return;
    try {
        // The wait cursor ends at the close of the inner block, before printReport runs.
        std::optional<Report> report;
        {
            // Building the detailed list reads every place and rack: it is part of the wait.
            WaitCursor wait;
            report = livreReport(query, affiche_simple, livreRackLevels(*Datamodule1));
        }
        PrintOptions options;
        options.english = anglais == 1;
        options.parent = this;
        printReport(*report, affiche_preview, options);
    } catch (const fb::Error& e) {
        showDatabaseError(e);
    }
}

void TForm_livre::LMDShapeButton3Click() {
    openHelp();
}

// Deletes the marked rows, or the current wine when none is marked, after the user confirms.
void TForm_livre::Supprimer1Click() {
    FbQuery& query = Datamodule1->query_livre;
    if (query.recordCount() == 0)
        return;
    // A plain click marks the row it lands on, so one marked row is usually the current wine;
    // but the current row can move without marking (Ctrl and the arrow keys), and then the
    // marked row is the one the user chose.
    const QList<int> marked = liste_vins->markedRows();
    const bool several = marked.size() > 1;
    const QString question = several
                                 ? byLanguage(QStringLiteral("Voulez vous supprimer ces vins ?"),
                                              QStringLiteral("Do you want to delete these wines ?"))
                                 : byLanguage(QStringLiteral("Voulez vous supprimer ce vin ?"),
                                              QStringLiteral("Do you want to delete this wine ?"));
    if (confirm(question) != confirm_yes)
        return;

    // Keys are collected before deleting, since the row numbers no longer match the wines once the
    // query is refreshed.
    QList<int> keys;
    if (!marked.isEmpty()) {
        for (const int row : marked)
            keys << query.valueAt(row, QStringLiteral("CLE")).toInt();
    } else {
        indice_tri = currentKey();
        if (indice_tri < 0)
            return;
        keys << indice_tri;
    }
    // The row number is kept so that the cursor stays near its place: deleting the last of 5 wines
    // from row 4 leaves 4 rows and clamps the row to 3.
    const int row = liste_vins->currentRow();
    // Deletion and refresh have separate try blocks, so the list is still read again after a
    // failed deletion.
    try {
        livreDeleteWines(*Datamodule1, keys, select_loc);
    } catch (const fb::Error& e) {
        showDatabaseError(e);
    }
    try {
        query.refresh();
    } catch (const fb::Error& e) {
        showDatabaseError(e);
    }
    if (query.recordCount() > 0)
        liste_vins->setCurrentRow(std::clamp(row, 0, query.recordCount() - 1));
    liste_vins->recomputeFooter();
}

void TForm_livre::Copier1Click() {
    indice_tri = currentKey();
    if (indice_tri < 0) {
        err(QString(), 18);
        return;
    }
    try {
        // The copy gets the current date, and the list then returns to the original wine's key,
        // not to the copy.
        livreDuplicateWine(*Datamodule1, indice_tri, QDate::currentDate());
    } catch (const fb::Error& e) {
        showDatabaseError(e);
    }
    try {
        Datamodule1->query_livre.refresh();
    } catch (const fb::Error& e) {
        showDatabaseError(e);
    }
    moveToKey(indice_tri);
}

void TForm_livre::Importer1Click() {
    // A false return from the importer leaves the list as it was.
    if (!livreImporter(this))
        return;
    try {
        Datamodule1->query_livre.refresh();
    } catch (const fb::Error& e) {
        showDatabaseError(e);
    }
    showFirstRow();
}

void TForm_livre::importOtherProgramClick() {
    // openImportWindow returns true only when the cellar changed, by an import or an undo.
    if (openImportWindow(this))
        afterCellarReplaced();
}

// After an import or a restore: the book read again, its three lists filled anew.
void TForm_livre::afterCellarReplaced() {
    // afterRecordWindow reads the book again and returns to the kept key; fillLists then rebuilds
    // all three lists on "all", and the final Cherch filters once with the search text and mode as
    // they stand.
    indice_tri = currentKey();
    afterRecordWindow(false);
    creating_ = true;
    try {
        fillLists();
    } catch (const fb::Error& e) {
        showDatabaseError(e);
    }
    creating_ = false;
    Cherch();
}

// The panel follows the rows the book shows: it is there while the cellar is empty, gone with
// the first wine.
void TForm_livre::followEmptyCellar() {
    const auto update = [this] {
        // Which of the two is shown depends on the row count and on whether the query is filtered;
        // the connections use welcome as their context, so they end with the panel.
        const bool empty = LivreWelcome::cellarIsEmpty(model_->rowCount(),
                                                       Datamodule1->query_livre.filtered());
        welcome->setVisible(empty);
        liste_vins->setVisible(!empty);
    };
    connect(model_, &QAbstractItemModel::modelReset, welcome, update);
    connect(model_, &QAbstractItemModel::rowsInserted, welcome, update);
    connect(model_, &QAbstractItemModel::rowsRemoved, welcome, update);
    connect(welcome, &LivreWelcome::newWine, this, &TForm_livre::LMDShapeButton5Click);
    connect(welcome, &LivreWelcome::importCellar, this, &TForm_livre::importOtherProgramClick);
    connect(welcome, &LivreWelcome::cellarReplaced, this, &TForm_livre::afterCellarReplaced);
    // Run once now, so that the first state is right before any model signal arrives.
    update();
}

void TForm_livre::Exporter1Click() {
    livreExporter(this, lastExportName_);
}

void TForm_livre::FormClose() {
    // The column layout is saved under listName, the name FormCreate reads it back from.
    liste_vins->saveLayout(listName);
    // The whole book stays in memory only while its window is open.
    Datamodule1->query_livre.close();
}

void TForm_livre::done(int result) {
    // closed_ makes FormClose run only once, however many times the dialog is closed.
    if (!closed_) {
        closed_ = true;
        FormClose();
    }
    QDialog::done(result);
}
