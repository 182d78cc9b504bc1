/*
 * A dialog for choosing a wine. It lists the results of query_choixv in a grid, filtered by
 * colour, by country and by whether all wines or only the cellar's are shown. The constructor
 * builds the controls, and FormCreate then fills the filter lists from the reference tables,
 * restores any saved grid layout and runs the first search. Each later change of filter, mode or
 * sort runs cherche again. The features command copies the current line's fields into shared
 * globals and opens TForm_caract modally. FormClose closes the query and saves the layout, and
 * runs only once, whether through done or the destructor.
 */
#include "Uchoixv.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include "base/Uglobale.h"
#include "base/helpers.h"
#include "base/vocabulary.h"
#include "base/windowstyle.h"
#include "choixvquery.h"
#include "database/Udata.h"
#include "database/querymodel.h"
#include "platform/datagrid.h"
#include "platform/savedlayout.h"
#include "platform/uisink.h"
#include "platform/waitcursor.h"
#include "records/Ucaract.h"
#include "referencekit.h"

namespace {

constexpr QSize designedSize(600, 440);
// The key under which the grid's column layout is saved in FormClose and looked up in FormCreate.
const QString listName = QStringLiteral("WineChoice");

// Each entry pairs an object name with its French and English text and tool tip; a null leaves
// that part untouched. applyControlTexts applies them in FormCreate.
const ControlText controlTexts[] = {
    {"TForm_choixv", "Choix d'un vin", "Choose a wine", nullptr, nullptr},
    {"Label1", "Couleur :", "Colour :", nullptr, nullptr},
    {"Label2", "Pays :", "Country :", nullptr, nullptr},
    {"Liste_coul", nullptr, nullptr, "Couleur sélectionnée", "Filter on wines colour"},
    {"liste_pays", nullptr, nullptr, "Pays sélectionné", "Filter on country"},
    {"liste_vins", nullptr, nullptr, "Liste des vins", "List of wines"},
    {"LMDShapeButton1", "&OK", "&OK", "Retour au menu", "Return to main menu"},
    {"LMDShapeButton2", "&Caractéristiques", "&Features", "Caractéristique du vin",
     "Wine features"},
    {"LMDShapeButton3", "&Aide", "&Help", "Aide", "Help"},
    {"select_cave", "Afficher :", "Display :", "Filtre sur l'affichage des vins",
     "Filter on wines"},
};

// The grid's fields in their default column order. They are also handed to usableSavedLayout so
// that a saved layout is checked against them.
const QStringList fields{"APPELLATION", "COULEUR", "PAYS", "REGION"};

// A restored layout uses the accented French "Région", while the default columns use "Region". For
// example, titleOf("region", true) gives the accented form in French, and titleOf("region", false)
// gives "Region". An unknown field comes back unchanged as its own title.
QString titleOf(const QString& field, bool restored) {
    const QString f = field.toUpper();
    if (f == u"APPELLATION")
        return QStringLiteral("Appellation");
    if (f == u"COULEUR")
        return byLanguage("Couleur", "Colour");
    if (f == u"PAYS")
        return byLanguage("Pays", "Country");
    if (f == u"REGION")
        return restored ? byLanguage("Région", "Region") : byLanguage("Region", "Region");
    return field;
}

} // namespace

// The controls must exist before FormCreate fills them, and FormCreate decides restoredLayout_
// before the sizing below reads it.
TForm_choixv::TForm_choixv(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TForm_choixv"));
    buildControls();
    FormCreate();
    // Enter opens the characteristics of the current line; Escape closes.
    styleWindow(this, designedSize, [this] { LMDShapeButton2Click(); });
    fitGridRows(liste_vins);
    // Column widths are fitted only when no saved layout was restored, so restored widths are
    // kept.
    if (!restoredLayout_)
        fitGridColumns(liste_vins);
}

TForm_choixv::~TForm_choixv() {
    // FormClose may already have run through done; closed_ keeps it from running twice.
    if (!closed_)
        FormClose();
}

void TForm_choixv::buildControls() {
    Liste_coul = new QComboBox(this);
    Liste_coul->setObjectName(QStringLiteral("Liste_coul"));
    liste_pays = new QComboBox(this);
    liste_pays->setObjectName(QStringLiteral("liste_pays"));
    for (QComboBox* box : {Liste_coul, liste_pays}) {
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(16);
    }
    select_cave = new QGroupBox(this);
    select_cave->setObjectName(QStringLiteral("select_cave"));
    select_caveItems = new QButtonGroup(select_cave);
    auto* modes = new QVBoxLayout(select_cave);
    modes->setSpacing(2);
    // The button ids 0 and 1 index the mode texts in FormCreate, and cherche treats a checked id
    // of 1 as cellar mode.
    for (int i = 0; i < 2; ++i) {
        auto* radio = new QRadioButton(select_cave);
        radio->setObjectName(QStringLiteral("select_cave%1").arg(i));
        select_caveItems->addButton(radio, i);
        modes->addWidget(radio);
    }

    liste_vins = referenceGrid("liste_vins", this);
    // The model reads query_choixv, so each reopening of that query in cherche refreshes the grid.
    model_ = new QueryModel(Datamodule1->query_choixv, this);
    model_->setColumns(
        keyedModelColumns(fields, [](const QString& f) { return titleOf(f, false); }));
    liste_vins->setModel(model_);
    liste_vins->setMinimumSize(designed(540), designed(260));

    okButton = referenceButton("LMDShapeButton1", this);
    featuresButton = referenceButton("LMDShapeButton2", this, "glass");
    helpButton = referenceButton("LMDShapeButton3", this);

    auto* filters = new QGridLayout;
    filters->addWidget(referenceLabel("Label1", this), 0, 0);
    filters->addWidget(Liste_coul, 0, 1);
    filters->addWidget(referenceLabel("Label2", this), 1, 0);
    filters->addWidget(liste_pays, 1, 1);
    filters->setColumnStretch(1, 1);
    auto* top = new QHBoxLayout;
    top->addLayout(filters, 1);
    top->addWidget(select_cave);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(featuresButton);
    buttons->addWidget(helpButton);
    buttons->addStretch();
    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(liste_vins, 1);
    main->addLayout(buttons);

    // Filling the lists in FormCreate changes the combo boxes' indexes. Without the filling_
    // guard, each of those changes would run a query against half-filled filters.
    const auto search = [this] {
        if (!filling_)
            cherche();
    };
    connect(Liste_coul, &QComboBox::currentIndexChanged, this, search);
    connect(liste_pays, &QComboBox::currentIndexChanged, this, search);
    connect(select_caveItems, &QButtonGroup::idClicked, this, search);
    // The clicked column is not used; cherche reads the new sort column and direction from the
    // grid itself.
    connect(liste_vins, &DataGrid::titleClicked, this,
            [this](int column) { liste_vinsTitleClick(column); });
    connect(liste_vins, &DataGrid::rowDoubleClicked, this, &TForm_choixv::LMDShapeButton2Click);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(featuresButton, &QPushButton::clicked, this, &TForm_choixv::LMDShapeButton2Click);
    connect(helpButton, &QPushButton::clicked, this, [] { openHelp(); });
}

void TForm_choixv::FormCreate() {
    WaitCursor busy;
    applyControlTexts(this, controlTexts);
    // The texts are picked by button id, so id 0 gets "all wines" and id 1 gets "cellar wines".
    const QStringList modes = anglais == 1 ? QStringList{"All wines", "Cellar wines"}
                                           : QStringList{"Tous les vins", "Les vins de la cave"};
    for (QAbstractButton* radio : select_caveItems->buttons())
        radio->setText(modes.value(select_caveItems->id(radio)));
    selection = false;
    filling_ = true;
    try {
        FbQuery lists(*Datamodule1);
        // The leading "all" entry stands for no colour filter; cherche compares the current text
        // with it. The country list also gets an "other" entry at the end, which is passed on as
        // an ordinary country.
        Liste_coul->addItem(lib_toutes[anglais]);
        Liste_coul->addItems(
            queryColumn(lists, {"select COULEUR", "from VTRO_COLOUR", "ORDER BY COULEUR"}));
        liste_pays->addItem(lib_tous[anglais]);
        liste_pays->addItems(
            queryColumn(lists, {"select PAYS", "from VTRO_COUNTRY", "ORDER BY PAYS"}));
        liste_pays->addItem(lib_autre[anglais]);
    } catch (const fb::Error& e) {
        // After a database error the dialog still opens, with whatever entries were added before
        // the failure.
        showDatabaseError(e);
    }
    // This selects the "all" entries. Because filling_ is still set, no search runs here.
    Liste_coul->setCurrentIndex(0);
    liste_pays->setCurrentIndex(0);
    select_caveItems->button(0)->setChecked(true);

    liste_vins->setColumns(keyedGridColumns(
        fields, [](const QString& f) { return titleOf(f, false); }, {160, 80, 140, 140}));
    // A saved layout is applied only when usableSavedLayout accepts it. restoredLayout_ then stops
    // the constructor from refitting the columns.
    if (const auto saved = usableSavedLayout(listName, 5, fields)) {
        restoredLayout_ = true;
        liste_vins->applySavedLayout(*saved, [](const QString& f) { return titleOf(f, true); });
    }
    // With no sort column from a saved layout, the grid is sorted by appellation in ascending
    // order.
    if (liste_vins->sortedColumn() < 0)
        liste_vins->setSortState(liste_vins->columnOfField(QStringLiteral("APPELLATION")),
                                 sortAscending);
    filling_ = false;
    cherche();
}

void TForm_choixv::cherche() {
    // The trimmed filter texts are also kept in the shared r_coul and r_pays.
    r_coul = Liste_coul->currentText().trimmed();
    r_pays = liste_pays->currentText().trimmed();
    const bool cellar = select_caveItems->checkedId() == 1;
    // An "all" entry becomes an empty string, which means no filter on that field when passed to
    // choixvQuery.
    const QString couleur = r_coul == lib_toutes[anglais] ? QString() : r_coul;
    const QString pays = r_pays == lib_tous[anglais] ? QString() : r_pays;
    // Only columns from 1 onward are retitled. Column 0 keeps its title.
    if (cellar) {
        // The cellar's lines take the titles of the restored layout.
        for (int c = 1; c < liste_vins->columnCount(); ++c)
            liste_vins->setColumnTitle(c, titleOf(liste_vins->columnField(c), true));
    }
    // A sort field is passed only for a column above 0. Column 0, or no sort at all (-1), passes
    // an empty field and leaves the order to choixvQuery.
    const int sorted = liste_vins->sortedColumn();
    const ChoixvQuery q =
        choixvQuery(cellar, couleur, pays, sorted > 0 ? liste_vins->columnField(sorted) : QString(),
                    sorted > 0 && liste_vins->sortState(sorted) == sortDescending);
    FbQuery& query = Datamodule1->query_choixv;
    try {
        WaitCursor busy;
        // The query is closed before it is given its new SQL and parameters. On a database error
        // the message is shown and the grid keeps whatever the query then holds.
        query.close();
        query.setSqlLines(q.lines);
        query.setParams(q.params);
        query.open();
    } catch (const fb::Error& e) {
        showDatabaseError(e);
    }
    // The first line is made current so that the features command has a line to work on.
    if (query.recordCount() > 0)
        liste_vins->setCurrentRow(0);
}

void TForm_choixv::liste_vinsTitleClick(int) {
    cherche();
}

void TForm_choixv::LMDShapeButton2Click() {
    FbQuery& query = Datamodule1->query_choixv;
    const int row = liste_vins->currentRow();
    if (query.recordCount() == 0 || row < 0)
        return;
    // The cells by the first four letters of their field, as the design hands them over.
    for (const QString& field : query.fieldNames()) {
        // Matching ignores case and looks only at the first four letters. For example, "COULEUR"
        // gives "COUL" and fills coulg, and "REGION" gives "REGI" and fills regig. Any other field
        // is skipped.
        const QString value = query.valueAt(row, field).toString();
        const QString head = field.left(4).toUpper();
        if (head == u"COUL")
            coulg = value;
        else if (head == u"APPE")
            appelg = value;
        else if (head == u"PAYS")
            paysg = value;
        else if (head == u"REGI")
            regig = value;
    }
    // anneeg is cleared, so the characteristics window is opened with no vintage.
    anneeg.clear();
    try {
        // The window is built inside the try block, so a database error raised while building or
        // running it is reported instead of escaping.
        TForm_caract window(this);
        execModal(window);
    } catch (const fb::Error& e) {
        showDatabaseError(e);
    }
}

void TForm_choixv::FormClose() {
    // closed_ is set first so that neither done nor the destructor runs this again.
    closed_ = true;
    Datamodule1->query_choixv.close();
    liste_vins->saveLayout(listName);
}

// Both OK and Escape end here, so the query is closed and the layout saved before the dialog
// closes.
void TForm_choixv::done(int result) {
    if (!closed_)
        FormClose();
    QDialog::done(result);
}
