/*
 * Edits the maturity table. Three lists pick the colour, country and region, a spin box sets the
 * years, and a grid shows every stored row through the data module's shared query_livrefiltre. The
 * constructor builds the controls, then FormCreate fills the lists, restores the saved grid layout
 * and opens the query. showRow copies a stored row into the controls while filling_ is set, so the
 * list change handler does not react to it. Add and remove write straight to base_mature, refresh
 * the query and highlight the row again by its CLE key; closing saves the layout and closes the
 * query once, guarded by closed_.
 */
#include "Umature.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include "base/Uglobale.h"
#include "base/helpers.h"
#include "base/vocabulary.h"
#include "base/windowstyle.h"
#include "database/Udata.h"
#include "database/querymodel.h"
#include "platform/datagrid.h"
#include "platform/savedlayout.h"
#include "referencekit.h"

namespace {

constexpr QSize designedSize(520, 420);
// Key under which FormClose saves the grid layout and FormCreate restores it; both must use the
// same name.
const QString listName = QStringLiteral("List_Maturity");

const ControlText controlTexts[] = {
    {"TForm_Maturite", "Maturités des vins", "Maturity management", nullptr, nullptr},
    {"LMDShapeButton1", "&OK", "&OK", "Retour au menu", "Return to main menu"},
    {"LMDShapeButton2", "A&nnuler", "&Cancel", "Annuler", "Cancel"},
    {"LMDShapeButton3", "&Aide", "&Help", "Aide", "Help"},
    {"ajoute", "&Ajoute", "&Add", "Ajoute ou modifie la maturité d'un vin", "Add this maturity"},
    {"supprime", "&Supprime", "&Remove", "Supprime la maturité ", "Remove this maturity"},
    {"Label1", "Arrive à maturité dans :", "Will be mature in :", nullptr, nullptr},
    {"Label2", "Couleur :", "Colour :", nullptr, nullptr},
    {"Label3", "Pays :", "Country :", nullptr, nullptr},
    {"Label4", "An(s)", "Year(s)", nullptr, nullptr},
    {"Label5", "Région :", "Region :", nullptr, nullptr},
    {"Liste_couleur", nullptr, nullptr, "Couleur du vin", "Colour"},
    {"liste_pays", nullptr, nullptr, "Pays du vin", "Country"},
    {"liste_region", nullptr, nullptr, "Région du vin", "Region"},
    {"liste_mature", nullptr, nullptr, "Liste des maturités saisies", "Maturity"},
    {"mature", nullptr, nullptr, "Nombre d'années", "Number of years"},
};

// Column order of the grid: the widths {50, 80, 80, 50} in FormCreate and the centred last column
// in buildControls follow this order.
const QStringList fields{"COULEUR", "PAYS", "REGION", "MATURITE"};

QString titleOf(const QString& field) {
    // The match ignores case, so "pays" also gets the Country title; any other field name is its
    // own title.
    const QString f = field.toUpper();
    if (f == u"COULEUR")
        return byLanguage("Couleur", "Colour");
    if (f == u"PAYS")
        return byLanguage("Pays", "Country");
    if (f == u"REGION")
        return byLanguage("Région", "Region");
    if (f == u"MATURITE")
        return byLanguage("Maturité", "Maturity");
    return field;
}

// The order lines of a title click and of a restored sort mark.
QString orderLine(const QString& field, int state) {
    // Only sortAscending gives "asc", and any other state gives "desc": field "Pays" ascending
    // becomes "order by PAYS asc", descending "order by PAYS desc".
    const QString f = field.toUpper();
    if (state == sortAscending)
        return f == u"MATURITE" ? QStringLiteral("order by maturite asc")
                                : QStringLiteral("order by %1 asc").arg(f);
    return QStringLiteral("order by %1 desc").arg(f);
}

} // namespace

TForm_Maturite::TForm_Maturite(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TForm_Maturite"));
    buildControls();
    // FormCreate fills the controls, so it must run after buildControls has created them.
    FormCreate();
    // Enter, like Escape, closes the window: every change is already stored.
    styleWindow(this, designedSize, [this] { accept(); });
    fitGridRows(liste_mature);
    // Columns are fitted only without a restored layout, so saved widths are kept.
    if (!restoredLayout_)
        fitGridColumns(liste_mature);
}

TForm_Maturite::~TForm_Maturite() {
    // FormClose runs once whether the window is closed through done or destroyed directly; closed_
    // prevents saving the layout and closing the query twice.
    if (!closed_)
        FormClose();
}

void TForm_Maturite::buildControls() {
    const auto list = [this](const char* name) {
        auto* box = new QComboBox(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setMinimumContentsLength(14);
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        return box;
    };
    Liste_couleur = list("Liste_couleur");
    liste_pays = list("liste_pays");
    liste_region = list("liste_region");
    mature = new QSpinBox(this);
    mature->setObjectName(QStringLiteral("mature"));
    // Stored years outside this range are clamped to it when shown: a stored 0 shows as 1 and 150
    // as 99.
    mature->setRange(1, 99);
    mature->setWrapping(true);
    mature->setValue(1);
    addButton = referenceButton("ajoute", this);
    deleteButton = referenceButton("supprime", this, "delete");

    liste_mature = referenceGrid("liste_mature", this);
    // The model reads the shared query, so each openGrid that reopens it with new SQL changes what
    // the grid shows.
    model_ = new QueryModel(Datamodule1->query_livrefiltre, this);
    QList<QueryModel::Column> columns = keyedModelColumns(fields, titleOf);
    columns.last().alignment = Qt::AlignCenter;
    model_->setColumns(columns);
    liste_mature->setModel(model_);
    liste_mature->setMinimumHeight(designed(220));

    okButton = referenceButton("LMDShapeButton1", this);
    cancelButton = referenceButton("LMDShapeButton2", this);
    helpButton = referenceButton("LMDShapeButton3", this);

    auto* entry = new QGridLayout;
    entry->addWidget(referenceLabel("Label2", this), 0, 0);
    entry->addWidget(Liste_couleur, 0, 1);
    entry->addWidget(referenceLabel("Label3", this), 1, 0);
    entry->addWidget(liste_pays, 1, 1);
    entry->addWidget(referenceLabel("Label5", this), 2, 0);
    entry->addWidget(liste_region, 2, 1);
    auto* years = new QHBoxLayout;
    years->addWidget(mature);
    years->addWidget(referenceLabel("Label4", this));
    years->addStretch();
    entry->addWidget(referenceLabel("Label1", this), 0, 2);
    entry->addLayout(years, 0, 3);
    entry->addWidget(addButton, 1, 3);
    entry->addWidget(deleteButton, 2, 3);
    entry->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    buttons->addWidget(helpButton);
    buttons->addStretch();

    auto* main = new QVBoxLayout(this);
    main->addLayout(entry);
    main->addWidget(liste_mature, 1);
    main->addLayout(buttons);

    // All three lists share one handler, so a change to any of them looks up the new combination.
    for (QComboBox* box : {Liste_couleur, liste_pays, liste_region})
        connect(box, &QComboBox::currentIndexChanged, this, &TForm_Maturite::liste_couleurChange);
    connect(liste_mature->view(), &QTableView::clicked, this,
            [this](const QModelIndex& index) { liste_matureCellClick(index.row()); });
    connect(liste_mature, &DataGrid::titleClicked, this,
            [this](int column) { liste_matureTitleClick(column); });
    connect(addButton, &QPushButton::clicked, this, &TForm_Maturite::ajouteClick);
    connect(deleteButton, &QPushButton::clicked, this, &TForm_Maturite::liste_matureDeleteRecord);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(helpButton, &QPushButton::clicked, this, [] { openHelp(); });
}

void TForm_Maturite::FormCreate() {
    applyControlTexts(this, controlTexts);
    // Set while the lists are refilled, so the index changes from clear, addItems and
    // setCurrentIndex do not start lookups.
    filling_ = true;
    try {
        FbQuery lists(*Datamodule1);
        Liste_couleur->clear();
        // Colour and country lists begin with the "all" entry; the region list has none, so its
        // index 0 is the first stored region.
        Liste_couleur->addItem(lib_toutes[anglais]);
        Liste_couleur->addItems(
            queryColumn(lists, {"select COULEUR", "from VTRO_COLOUR", "ORDER BY COULEUR"}));
        liste_region->clear();
        liste_region->addItems(
            queryColumn(lists, {"select REGION", "from VTRO_REGION", "ORDER BY REGION"}));
        liste_pays->clear();
        liste_pays->addItem(lib_toutes[anglais]);
        liste_pays->addItems(
            queryColumn(lists, {"select PAYS", "from VTRO_COUNTRY", "ORDER BY PAYS"}));
        for (QComboBox* box : {Liste_couleur, liste_pays, liste_region})
            box->setCurrentIndex(0);

        liste_mature->setColumns(keyedGridColumns(fields, titleOf, {50, 80, 80, 50}));

        const RestoredLayout saved =
            restoreSavedLayout(liste_mature, listName, 5, fields, titleOf, orderLine);
        restoredLayout_ = saved.restored;
        if (!saved.restored)
            liste_mature->setSortState(1, sortAscending);
        openGrid(saved.orderLine.isEmpty() ? QStringLiteral("order by Couleur,Pays")
                                           : saved.orderLine);
    } catch (const fb::Error& e) {
        // On a database error the lists stay as far as they were filled; filling_ is still reset
        // below.
        showDatabaseError(e);
    }
    filling_ = false;
    // The first row is highlighted and shown only when the query holds records.
    if (Datamodule1->query_livrefiltre.recordCount() > 0) {
        liste_mature->setCurrentRow(0);
        showRow(currentKey());
    }
}

void TForm_Maturite::openGrid(const QString& orderLine) {
    FbQuery& query = Datamodule1->query_livrefiltre;
    // Parameters and filter left on the shared query by other windows are cleared before the SQL
    // is set: order line "order by PAYS desc" gives select * from VTRO_MATURE order by PAYS desc.
    query.close();
    query.setParams({});
    query.setFiltered(false);
    query.setSqlLines({QStringLiteral("select *"), QStringLiteral("from VTRO_MATURE"), orderLine});
    query.open();
}

int TForm_Maturite::currentKey() const {
    const int row = liste_mature->currentRow();
    // -1 stands for no current row; showRow and the delete handler treat it as nothing to show or
    // remove.
    if (row < 0)
        return -1;
    return Datamodule1->query_livrefiltre.valueAt(row, QStringLiteral("CLE")).toInt();
}

void TForm_Maturite::moveToKey(int cle) {
    FbQuery& query = Datamodule1->query_livrefiltre;
    // The query's record number is used as the grid row; when the key is not found the highlighted
    // row stays as it was.
    if (query.locate(QStringLiteral("CLE"), cle))
        liste_mature->setCurrentRow(query.recNo());
}

void TForm_Maturite::showRow(int cle) {
    FbTable& table = Datamodule1->base_mature;
    // The row is read from base_mature, not the query; a negative or unknown key leaves the
    // controls unchanged.
    try {
        if (cle < 0 || !table.locateKey(cle))
            return;
    } catch (const fb::Error& e) {
        showDatabaseError(e);
        return;
    }
    filling_ = true;
    // A value absent from its list leaves that list without a selection.
    Liste_couleur->setCurrentIndex(Liste_couleur->findText(table.text("COULEUR").trimmed()));
    liste_pays->setCurrentIndex(liste_pays->findText(table.text("PAYS").trimmed()));
    liste_region->setCurrentIndex(liste_region->findText(table.text("REGION").trimmed()));
    mature->setValue(std::clamp(table.field("MATURITE").toInt(), 1, 99));
    filling_ = false;
}

void TForm_Maturite::liste_couleurChange() {
    // Ignored while the controls are being filled by code, so only a user's choice triggers the
    // lookup.
    if (filling_)
        return;
    FbTable& table = Datamodule1->base_mature;
    try {
        // Exact match on the three texts: when found, its years are shown and its grid row
        // highlighted; when not found or on an error, the years fall back to 1.
        if (table.locate(
                {QStringLiteral("COULEUR"), QStringLiteral("PAYS"), QStringLiteral("REGION")},
                {Liste_couleur->currentText(), liste_pays->currentText(),
                 liste_region->currentText()})) {
            mature->setValue(std::clamp(table.field("MATURITE").toInt(), 1, 99));
            moveToKey(table.field("CLE").toInt());
            return;
        }
    } catch (const fb::Error& e) {
        showDatabaseError(e);
    }
    mature->setValue(1);
}

void TForm_Maturite::liste_matureCellClick(int row) {
    if (row < 0)
        return;
    // A click outside any row gives -1 and is ignored above.
    showRow(Datamodule1->query_livrefiltre.valueAt(row, QStringLiteral("CLE")).toInt());
}

void TForm_Maturite::ajouteClick() {
    // Nothing is stored when placeChosen rejects the three lists.
    if (!placeChosen(Liste_couleur, liste_pays, liste_region))
        return;
    FbTable& table = Datamodule1->base_mature;
    const QString couleur = Liste_couleur->currentText();
    const QString pays = liste_pays->currentText();
    const QString region = liste_region->currentText();
    int cle = -1;
    try {
        // One combination keeps one row: if red, France, Bordeaux is stored with 5 years and the
        // box shows 8, that row is edited to 8 rather than a second row being appended.
        if (table.locate(
                {QStringLiteral("COULEUR"), QStringLiteral("PAYS"), QStringLiteral("REGION")},
                {couleur, pays, region})) {
            table.edit();
        } else {
            table.append();
            table.setField(QStringLiteral("COULEUR"), couleur);
            table.setField(QStringLiteral("REGION"), region);
            table.setField(QStringLiteral("PAYS"), pays);
        }
        table.setField(QStringLiteral("MATURITE"), mature->value());
        table.post();
        // The key is read after post, then the query is refreshed so the grid shows the change and
        // moveToKey can find the row.
        cle = table.field(QStringLiteral("CLE")).toInt();
        Datamodule1->query_livrefiltre.refresh();
    } catch (const fb::Error& e) {
        // Cancel takes the table out of its edit or append state before the error is shown.
        table.cancel();
        showDatabaseError(e);
        return;
    }
    moveToKey(cle);
}

void TForm_Maturite::liste_matureDeleteRecord() {
    const int cle = currentKey();
    if (cle < 0)
        return;
    // The row position is kept so that the row now in that place is highlighted: deleting row 4 of
    // 5 leaves 4 rows, and the clamp selects row 3.
    const int row = liste_mature->currentRow();
    FbQuery& query = Datamodule1->query_livrefiltre;
    try {
        FbTable& table = Datamodule1->base_mature;
        // A key no longer in the table deletes nothing, but the query is still refreshed.
        if (table.locateKey(cle))
            table.deleteRecord();
        query.refresh();
    } catch (const fb::Error& e) {
        showDatabaseError(e);
        return;
    }
    if (query.recordCount() > 0) {
        liste_mature->setCurrentRow(std::clamp(row, 0, query.recordCount() - 1));
        showRow(currentKey());
    }
}

void TForm_Maturite::liste_matureTitleClick(int column) {
    // The key is taken before reopening, so the same record stays highlighted once the new order
    // moves it.
    const int key = currentKey();
    try {
        openGrid(orderLine(liste_mature->columnField(column), liste_mature->sortState(column)));
    } catch (const fb::Error& e) {
        showDatabaseError(e);
        return;
    }
    moveToKey(key);
}

void TForm_Maturite::FormClose() {
    closed_ = true;
    // The layout is saved before the query closes.
    liste_mature->saveLayout(listName);
    Datamodule1->query_livrefiltre.close();
}

void TForm_Maturite::done(int result) {
    // OK, Cancel, Enter and Escape all end in done, so the layout is saved however the window
    // closes.
    if (!closed_)
        FormClose();
    QDialog::done(result);
}
