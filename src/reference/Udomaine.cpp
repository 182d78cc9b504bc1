/*
 * A dialog for managing domains. A grid lists VTRO_DOMAINE through query_domaine, and the edit
 * controls below it show the base_domaine record whose CLE matches the clicked row. New clears the
 * controls and sets inserting_. Apply checks the input, then appends a record or edits the shown
 * one, posts it, refreshes the grid and shows the stored record again. Remove deletes the
 * highlighted row after confirmation. shownKey_ and inserting_ decide what Apply writes, and
 * filling_ keeps the dialog's own filling of controls from enabling Apply. Clicking a column title
 * reopens the query in a new order and keeps the current domain highlighted.
 */
#include "Udomaine.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "base/Uglobale.h"
#include "base/helpers.h"
#include "base/vocabulary.h"
#include "base/windowstyle.h"
#include "database/Udata.h"
#include "database/querymodel.h"
#include "platform/datagrid.h"
#include "platform/icons.h"
#include "platform/savedlayout.h"
#include "referencekit.h"

namespace {

constexpr QSize designedSize(820, 520);
// The key under which the grid's layout is saved in FormClose and restored in FormCreate.
const QString listName = QStringLiteral("Domain");

// Each entry gives an object name its French and English text and tool tip; a null leaves that
// part unset. The "…Label" names match the labels that labelledEdit and labelledList create.
const ControlText controlTexts[] = {
    {"TForm_domaine", "Gestion des domaines", "Domains management", nullptr, nullptr},
    {"LMDShapeButton1", "&OK", "&OK", "Retour au menu", "Return to main menu"},
    {"LMDShapeButton2", "A&nnuler", "&Cancel", "Annuler", "Cancel"},
    {"LMDShapeButton3", "&Aide", "&Help", "Aide", "Help"},
    {"applique", "&Applique", "A&pply", "Applique les modifications", "Apply modifications"},
    {"nom_domaineLabel", "Domaine ou Château :", "Domain or Chateau :", nullptr, nullptr},
    {"propLabel", "Propriétaire :", "Producer :", nullptr, nullptr},
    {"liste_appelLabel", "Appellation :", "Appellation :", nullptr, nullptr},
    {"webLabel", "Site Web :", "Web site :", nullptr, nullptr},
    {"liste_paysLabel", "Pays :", "Country :", nullptr, nullptr},
    {"liste_regionLabel", "Région :", "Region :", nullptr, nullptr},
    {"infoLabel", "Commentaires :", "Comments :", nullptr, nullptr},
    {"nom_domaine", nullptr, nullptr, "Nom du domaine ou château", "name of domain or chateau"},
    {"prop", nullptr, nullptr, "Nom du propriétaire", "Producer name"},
    {"liste_vins", nullptr, nullptr, "Liste des domaines", "List of domains"},
    {"liste_appel", nullptr, nullptr, "Appellation", "Appellation"},
    {"liste_pays", nullptr, nullptr, "Pays", "Country"},
    {"liste_region", nullptr, nullptr, "Région", "Region"},
    {"info", nullptr, nullptr, "Commentaires", "Comments"},
    {"web", nullptr, nullptr, "Site internet", "Web site"},
    {"Nouveau1", "&Nouveau", "&New", "Nouveau domaine", "New domain"},
    {"Supprimer1", "&Supprime", "Remo&ve", "Supprime le domaine", "Remove domain"},
};

// The grid's fields in their default column order. They are also passed to restoreSavedLayout to
// check a saved layout.
const QStringList fields{"PAYS", "REGION", "APPELLATION", "DOMAINE", "PROPRIETAIRE"};

// The default titles use the unaccented "Region" and a lowercase English "owner". Any field not
// listed comes back unchanged.
QString defaultTitle(const QString& field) {
    const QString f = field.toUpper();
    if (f == u"PAYS")
        return byLanguage("Pays", "Country");
    if (f == u"REGION")
        return byLanguage("Region", "Region");
    if (f == u"APPELLATION")
        return QStringLiteral("Appellation");
    if (f == u"DOMAINE")
        return byLanguage("Domaine ou Château", "Domain or Chateau");
    if (f == u"PROPRIETAIRE")
        return byLanguage("Propriétaire", "owner");
    return field;
}

// This differs from defaultTitle only for the region and owner columns. For example, in English,
// restoredTitle("proprietaire") gives "Owner", while defaultTitle gives "owner".
QString restoredTitle(const QString& field) {
    const QString f = field.toUpper();
    if (f == u"REGION")
        return byLanguage("Région", "Region");
    if (f == u"PROPRIETAIRE")
        return byLanguage("Propriétaire", "Owner");
    return defaultTitle(field);
}

// For example, orderLine("domaine", sortDescending) gives "order by DOMAINE desc", and any other
// state gives "asc". The field name is put into the SQL text as it stands.
QString orderLine(const QString& field, int state) {
    return QStringLiteral("order by %1 %2")
        .arg(field.toUpper(),
             state == sortDescending ? QStringLiteral("desc") : QStringLiteral("asc"));
}

QLineEdit* labelledEdit(const char* name, QWidget* parent, QGridLayout* grid, int row, int column,
                        int maxLength) {
    // The label's object name is the edit's name plus "Label", which is how applyControlTexts
    // finds the label's text. The label sits at the given column and the edit just to its right.
    auto* label = referenceLabel((QByteArray(name) + "Label").constData(), parent);
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    // The maximum length limits what the user can type in the edit.
    edit->setMaxLength(maxLength);
    label->setBuddy(edit);
    grid->addWidget(label, row, column);
    grid->addWidget(edit, row, column + 1);
    return edit;
}

QComboBox* labelledList(const char* name, QWidget* parent, QGridLayout* grid, int row, int column) {
    // The same arrangement as labelledEdit, with a combo box at least 16 characters wide in place
    // of the line edit.
    auto* label = referenceLabel((QByteArray(name) + "Label").constData(), parent);
    auto* list = new QComboBox(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    list->setMinimumContentsLength(16);
    label->setBuddy(list);
    grid->addWidget(label, row, column);
    grid->addWidget(list, row, column + 1);
    return list;
}

// Selects the value, adding it when the list lacks it (a stored value is never lost by
// showing it); no selection for an empty value.
void selectValue(QComboBox* list, const QString& value) {
    // A value that is blank after trimming leaves the list with no selection, at index -1. Appello
    // then sees that index and refuses to store the domain while the appellation is unselected.
    const QString v = value.trimmed();
    if (v.isEmpty()) {
        list->setCurrentIndex(-1);
        return;
    }
    int index = list->findText(v);
    // A stored value missing from the list is added to the end of it. It stays in the list for
    // every domain shown afterward, not only this one.
    if (index < 0) {
        list->addItem(v);
        index = list->count() - 1;
    }
    list->setCurrentIndex(index);
}

} // namespace

TForm_domaine::TForm_domaine(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TForm_domaine"));
    buildControls();
    FormCreate();
    // OK and Cancel both leave what was not applied.
    styleWindow(
        this, designedSize, [this] { accept(); }, [this] { reject(); });
    // The row heights are always fitted. The column widths are fitted only when no saved layout
    // was restored.
    fitGridRows(liste_vins);
    if (!restoredLayout_)
        fitGridColumns(liste_vins);
}

TForm_domaine::~TForm_domaine() {
    // FormClose may already have run through done; closed_ keeps it from running twice.
    if (!closed_)
        FormClose();
}

void TForm_domaine::buildControls() {
    liste_vins = referenceGrid("liste_vins", this);
    model_ = new QueryModel(Datamodule1->query_domaine, this);
    model_->setColumns(keyedModelColumns(fields, defaultTitle));
    liste_vins->setModel(model_);
    liste_vins->setMinimumSize(designed(700), designed(220));

    domaine_menu = new QMenu(this);
    domaine_menu->setObjectName(QStringLiteral("domaine_menu"));
    // The menu shows tool tips only when affiche_aide is set.
    domaine_menu->setToolTipsVisible(affiche_aide);
    Nouveau1 = domaine_menu->addAction(vintreloIcon(QStringLiteral("domain")), QString());
    Nouveau1->setObjectName(QStringLiteral("Nouveau1"));
    Supprimer1 = domaine_menu->addAction(vintreloIcon(QStringLiteral("delete")), QString());
    Supprimer1->setObjectName(QStringLiteral("Supprimer1"));
    QTableView* view = liste_vins->view();
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // The requested point is relative to the viewport, so it is mapped to screen coordinates from
    // the viewport before the menu pops up.
    connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& at) {
        domaine_menu->popup(view->viewport()->mapToGlobal(at));
    });

    // The left pair of columns holds the name, owner, appellation and web site on rows 0 to 3. The
    // right pair holds the country and region, with the comments box spanning rows 2 and 3.
    auto* edits = new QGridLayout;
    nom_domaine = labelledEdit("nom_domaine", this, edits, 0, 0, 255);
    prop = labelledEdit("prop", this, edits, 1, 0, 255);
    liste_appel = labelledList("liste_appel", this, edits, 2, 0);
    web = labelledEdit("web", this, edits, 3, 0, 255);
    liste_pays = labelledList("liste_pays", this, edits, 0, 2);
    liste_region = labelledList("liste_region", this, edits, 1, 2);
    auto* infoLabel = referenceLabel("infoLabel", this);
    info = new QPlainTextEdit(this);
    info->setObjectName(QStringLiteral("info"));
    info->setMaximumHeight(designed(70));
    infoLabel->setBuddy(info);
    edits->addWidget(infoLabel, 2, 2, Qt::AlignTop);
    edits->addWidget(info, 2, 3, 2, 1);
    edits->setColumnStretch(1, 1);
    edits->setColumnStretch(3, 1);

    applyButton = referenceButton("applique", this);
    okButton = referenceButton("LMDShapeButton1", this);
    cancelButton = referenceButton("LMDShapeButton2", this);
    helpButton = referenceButton("LMDShapeButton3", this);
    // These two buttons have no entry in controlTexts. FormCreate copies the actions' texts onto
    // them, so they must be created here first.
    auto* newButton = referenceButton("newButton", this, "domain");
    auto* removeButton = referenceButton("removeButton", this, "delete");
    newButton->setToolTip(QString());
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(newButton);
    buttons->addWidget(removeButton);
    buttons->addWidget(applyButton);
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    buttons->addWidget(helpButton);

    auto* main = new QVBoxLayout(this);
    main->addWidget(liste_vins, 1);
    main->addLayout(edits);
    main->addLayout(buttons);

    // Any click on a cell reloads the controls from that row's domain, dropping edits that were
    // not applied.
    connect(view, &QTableView::clicked, this,
            [this](const QModelIndex& index) { liste_vinsCellClick(index.row()); });
    connect(liste_vins, &DataGrid::titleClicked, this,
            [this](int column) { liste_vinsTitleClick(column); });
    connect(Nouveau1, &QAction::triggered, this, &TForm_domaine::Nouveau1Click);
    connect(Supprimer1, &QAction::triggered, this, &TForm_domaine::Supprimer1Click);
    // The menu's two commands as buttons too, so they are found without the right button.
    connect(newButton, &QPushButton::clicked, Nouveau1, &QAction::trigger);
    connect(removeButton, &QPushButton::clicked, Supprimer1, &QAction::trigger);
    connect(applyButton, &QPushButton::clicked, this, &TForm_domaine::appliqueClick);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(helpButton, &QPushButton::clicked, this, [] { openHelp(); });
    // textEdited fires only on typing, but currentIndexChanged and textChanged also fire when the
    // code itself sets a value. filling_ keeps those changes from enabling Apply.
    const auto edited = [this] {
        if (!filling_)
            setEdited(true);
    };
    for (QLineEdit* edit : {nom_domaine, prop, web})
        connect(edit, &QLineEdit::textEdited, this, edited);
    for (QComboBox* list : {liste_pays, liste_region, liste_appel})
        connect(list, &QComboBox::currentIndexChanged, this, edited);
    // A comment typed alone can be applied like any other change.
    connect(info, &QPlainTextEdit::textChanged, this, edited);
}

void TForm_domaine::FormCreate() {
    applyControlTexts(this, controlTexts);
    // findChild finds these buttons by the object names given in buildControls, so renaming them
    // there breaks these lines.
    findChild<QPushButton*>(QStringLiteral("newButton"))->setText(Nouveau1->text());
    findChild<QPushButton*>(QStringLiteral("removeButton"))->setText(Supprimer1->text());
    // filling_ is kept set while the lists are filled, so that the index changes they cause do not
    // enable Apply.
    filling_ = true;
    try {
        liste_vins->setColumns(keyedGridColumns(fields, defaultTitle, {83, 131, 145, 224, 224}));
        // When the layout was restored, its order line is used to open the query. Otherwise the
        // grid is marked as sorted on DOMAINE in ascending order, matching the default "order by
        // domaine".
        const RestoredLayout saved =
            restoreSavedLayout(liste_vins, listName, 6, fields, restoredTitle, orderLine);
        restoredLayout_ = saved.restored;
        if (!saved.restored)
            liste_vins->setSortState(liste_vins->columnOfField(QStringLiteral("DOMAINE")),
                                     sortAscending);
        openGrid(saved.orderLine.isEmpty() ? QStringLiteral("order by domaine") : saved.orderLine);

        FbQuery lists(*Datamodule1);
        liste_pays->addItems(
            queryColumn(lists, {"select distinct PAYS", "from VTRO_COUNTRY", "order by PAYS"}));
        liste_region->addItems(
            queryColumn(lists, {"select distinct REGION", "from VTRO_REGION", "order by REGION"}));
        liste_appel->addItems(
            queryColumn(lists, {"select distinct APPELLATION", "from VTRO_APPELLATION",
                                "order by APPELLATION"}));
        // The lists hold distinct names in alphabetical order, and the appellation list ends with
        // an "other" entry.
        liste_appel->addItem(lib_autre_appel[anglais]);
    } catch (const fb::Error& e) {
        // After a database error, the lists or the grid that were not reached stay empty, and the
        // dialog still opens.
        showDatabaseError(e);
    }
    filling_ = false;
    // The first row's domain is shown. With no rows, showDomain(-1) leaves the controls blank and
    // shownKey_ at -1.
    const bool rows = Datamodule1->query_domaine.recordCount() > 0;
    if (rows)
        liste_vins->setCurrentRow(0);
    showDomain(rows ? keyOfRow(0) : -1);
}

// This clears any parameters, then reopens the query with "select *" and the given order line.
// Errors are left to the caller to catch.
void TForm_domaine::openGrid(const QString& orderLine) {
    FbQuery& query = Datamodule1->query_domaine;
    query.close();
    query.setParams({});
    query.setSqlLines({QStringLiteral("select *"), QStringLiteral("from VTRO_DOMAINE"), orderLine});
    query.open();
}

// A row outside the query, including -1 for no current row, gives -1, which means no domain
// throughout this file. Any other row gives that row's CLE.
int TForm_domaine::keyOfRow(int row) const {
    if (row < 0 || row >= Datamodule1->query_domaine.recordCount())
        return -1;
    return Datamodule1->query_domaine.valueAt(row, QStringLiteral("CLE")).toInt();
}

void TForm_domaine::showDomain(int cle) {
    // Any New in progress is dropped here, and shownKey_ is set again only when the key is found.
    inserting_ = false;
    shownKey_ = -1;
    FbTable& table = Datamodule1->base_domaine;
    bool found = false;
    try {
        // A negative key is never looked up. A key that is missing or fails to load leaves every
        // control empty and every list unselected.
        found = cle >= 0 && table.locateKey(cle);
    } catch (const fb::Error& e) {
        showDatabaseError(e);
    }
    filling_ = true;
    const auto text = [&](const char* field) {
        return found ? table.text(QString::fromLatin1(field)) : QString();
    };
    nom_domaine->setText(text("DOMAINE"));
    prop->setText(text("PROPRIETAIRE"));
    web->setText(text("WEB"));
    info->setPlainText(text("INFO"));
    selectValue(liste_pays, text("PAYS"));
    selectValue(liste_region, text("REGION"));
    selectValue(liste_appel, text("APPELLATION"));
    filling_ = false;
    // With found false, shownKey_ stays at -1, so Apply refuses to edit until a domain is shown or
    // New is chosen.
    if (found)
        shownKey_ = cle;
    // Apply is disabled because the controls now match the table.
    setEdited(false);
}

void TForm_domaine::setEdited(bool edited) {
    // The enabled state of Apply is the only record kept of changes not yet applied.
    applyButton->setEnabled(edited);
}

void TForm_domaine::moveToKey(int cle) {
    FbQuery& query = Datamodule1->query_domaine;
    // Nothing moves when the key is -1 or the query no longer holds it.
    if (cle >= 0 && query.locate(QStringLiteral("CLE"), cle))
        liste_vins->setCurrentRow(query.recNo());
}

void TForm_domaine::liste_vinsCellClick(int row) {
    // What was typed and not applied, a new domain included, is left.
    showDomain(keyOfRow(row));
}

void TForm_domaine::Nouveau1Click() {
    // inserting_ is set after showDomain because showDomain clears it. Apply stays disabled until
    // the user edits something.
    showDomain(-1);
    inserting_ = true;
    nom_domaine->setFocus();
}

void TForm_domaine::appliqueClick() {
    const QString name = nom_domaine->text().trimmed();
    // The checks run in order: name, appellation selected, owner, then something to write. Nothing
    // is stored when any of them fails.
    if (name.isEmpty()) {
        err(QStringLiteral("Vous n''avez saisi aucun nom de domaine"), 37);
        return;
    }
    // The index is -1 after New, or when the shown domain had an empty appellation.
    if (liste_appel->currentIndex() < 0) {
        err(QStringLiteral("L'appellation d'origine n'est pas sélectionnée"), 6);
        return;
    }
    const QString owner = prop->text().trimmed();
    if (owner.isEmpty()) {
        err(QStringLiteral("Vous n'avez saisi le nom du propriétaire"), 38);
        return;
    }
    // Editing needs a shown domain. This check fails, for example, after showDomain could not find
    // the clicked key.
    if (!inserting_ && shownKey_ < 0) {
        err(QStringLiteral("Vous n'avez pas sélectionné le domaine"), 60);
        return;
    }
    FbTable& table = Datamodule1->base_domaine;
    int cle = -1;
    try {
        if (inserting_) {
            table.append();
        } else {
            // The record is located again so that the edit lands on the shown key. If the record
            // is gone, a message is shown and nothing is written.
            if (!table.locateKey(shownKey_)) {
                err(QStringLiteral("Vous n'avez pas sélectionné le domaine"), 60);
                return;
            }
            table.edit();
        }
        table.setField(QStringLiteral("DOMAINE"), name);
        table.setField(QStringLiteral("PROPRIETAIRE"), owner);
        // The country and region are stored as the current texts, which are empty when nothing is
        // selected.
        table.setField(QStringLiteral("PAYS"), liste_pays->currentText());
        table.setField(QStringLiteral("REGION"), liste_region->currentText());
        table.setField(QStringLiteral("APPELLATION"), liste_appel->currentText());
        table.setField(QStringLiteral("WEB"), web->text().trimmed());
        table.setField(QStringLiteral("INFO"), info->toPlainText());
        // One statement: the domain is stored whole or not at all.
        table.post();
        // CLE is read after posting, so that an appended record gives its new key.
        cle = table.field(QStringLiteral("CLE")).toInt();
        Datamodule1->query_domaine.refresh();
    } catch (const fb::Error& e) {
        // cancel drops the pending append or edit, so the table is not left in an edit state after
        // the error.
        table.cancel();
        showDatabaseError(e);
        return;
    }
    // The grid moves to the stored row, and showDomain reloads the controls from the table, which
    // clears inserting_ and disables Apply.
    moveToKey(cle);
    showDomain(cle);
}

void TForm_domaine::Supprimer1Click() {
    // The key comes from the grid's current row, not from shownKey_.
    const int row = liste_vins->currentRow();
    const int cle = keyOfRow(row);
    if (cle < 0) {
        err(QStringLiteral("Vous n'avez pas sélectionné le domaine"), 60);
        return;
    }
    // The highlighted domain is the one removed, whatever the controls show.
    const QString name =
        Datamodule1->query_domaine.valueAt(row, QStringLiteral("DOMAINE")).toString().trimmed();
    // Any answer other than confirm_yes leaves the domain in place.
    if (confirm(byLanguage(QStringLiteral("Voulez vous supprimer le domaine « %1 » ?"),
                           QStringLiteral("Do you want to remove the domain \"%1\" ?"))
                    .arg(name)) != confirm_yes)
        return;
    FbQuery& query = Datamodule1->query_domaine;
    try {
        FbTable& table = Datamodule1->base_domaine;
        // The record is deleted only if it is still found, but the grid is refreshed either way.
        if (table.locateKey(cle))
            table.deleteRecord();
        query.refresh();
    } catch (const fb::Error& e) {
        showDatabaseError(e);
        return;
    }
    const bool rows = query.recordCount() > 0;
    // The same row index is kept, clamped to the new count. For example, removing row 4 of 5
    // leaves 4 rows, and clamp(4, 0, 3) selects row 3.
    if (rows)
        liste_vins->setCurrentRow(std::clamp(row, 0, query.recordCount() - 1));
    showDomain(rows ? keyOfRow(liste_vins->currentRow()) : -1);
}

void TForm_domaine::liste_vinsTitleClick(int column) {
    // The key is taken before reopening, because reopening the query loses the current row.
    const int key = keyOfRow(liste_vins->currentRow());
    try {
        // The new order comes from the clicked column's field and from its sort state as the grid
        // reports it. The edit controls are not reloaded.
        openGrid(orderLine(liste_vins->columnField(column), liste_vins->sortState(column)));
    } catch (const fb::Error& e) {
        showDatabaseError(e);
        return;
    }
    // moveToKey highlights the same domain again in the new order, or leaves the grid as it is if
    // that domain is gone.
    moveToKey(key);
}

void TForm_domaine::FormClose() {
    closed_ = true;
    // inserting_ is cleared so that a New that was never applied does not survive closing.
    inserting_ = false;
    liste_vins->saveLayout(listName);
    Datamodule1->query_domaine.close();
}

// OK, Cancel, Enter and Escape all end here, so FormClose runs before the dialog closes and
// nothing unapplied is written.
void TForm_domaine::done(int result) {
    if (!closed_)
        FormClose();
    QDialog::done(result);
}
