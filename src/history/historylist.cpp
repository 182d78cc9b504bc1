/*
 * Implements the shared history window, driven entirely by a HistoryListDescription; the purchase,
 * consumption and guests lists differ only in the description they pass. The constructor builds
 * the criteria, grid, popup menu and buttons, and FormCreate then restores the saved grid layout,
 * opens the query in the saved or default order, fills the criteria and sizes the window. Each
 * change of a criterion calls Cherch, which copies the criteria into the shared r_ variables and
 * switches the query's filter; the flag creating_ holds this off while controls are being filled.
 * Opening, deleting, duplicating or adding a record reloads the query and returns to a row, and
 * closing saves the layout and closes the query.
 */
#include "historylist.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "base/Uglobale.h"
#include "base/helpers.h"
#include "base/vocabulary.h"
#include "database/Udata.h"
#include "database/database.h"
#include "database/querymodel.h"
#include "database/schema.h"
#include "database/tableexport.h"
#include "platform/datagrid.h"
#include "platform/datecombo.h"
#include "platform/dates.h"
#include "platform/icons.h"
#include "platform/pageprint.h"
#include "platform/registry.h"
#include "platform/uisink.h"
#include "platform/waitcursor.h"
#include "records/Uresto.h"
#include "records/winewindow.h"

namespace {

const QString keyField = QStringLiteral("CLE");

// Scales only when scale_ecran is set; the grid gets this function through setScale.
int scaled(int a) {
    return scale_ecran ? scale(a) : a;
}

QPushButton* shapeButton(QWidget* parent, const char* name, const char* icon) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    // Enter belongs to the window (it opens the current row), never to the focused button.
    button->setAutoDefault(false);
    if (icon) {
        button->setIcon(vintreloIcon(QString::fromLatin1(icon)));
        button->setIconSize(QSize(26, 26));
    }
    button->setMinimumSize(64, 40);
    return button;
}

// The item is created without text; its caption and tooltip come later from the control texts,
// which find it by its object name.
QAction* popupItem(QMenu* menu, const char* name, const char* icon) {
    QAction* action = menu->addAction(vintreloIcon(QString::fromLatin1(icon)), QString());
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

// Gives the child the object name by which the control texts find it.
template <class W> W* named(QWidget* parent, const char* name) {
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// Refills a list with the "all" entry and the values, keeping the choice made when it is still
// offered.
void refill(QComboBox* list, const QString& all, const QStringList& values) {
    // Blank and whitespace-only values are skipped. Example: with Rouge chosen and a reload that
    // no longer offers Rouge, findText fails and the list falls back to index 0, the all entry.
    // Clearing and adding items fire currentIndexChanged, so callers keep creating_ set while this
    // runs.
    const QString kept = list->currentText();
    list->clear();
    list->addItem(all);
    for (const QString& value : values) {
        if (!value.trimmed().isEmpty())
            list->addItem(value);
    }
    const int index = list->findText(kept, Qt::MatchExactly | Qt::MatchCaseSensitive);
    list->setCurrentIndex(index < 0 ? 0 : index);
}

// True only when the whole text reads as an integer: 1990 is one, while 19a and the empty text are
// not.
bool isNumber(const QString& text) {
    bool number = false;
    text.toInt(&number);
    return number;
}

} // namespace

// The controls must exist before FormCreate, which applies texts to them by name and fills them
// from the query.
HistoryList::HistoryList(const HistoryListDescription& description, QWidget* parent)
    : QDialog(parent), d_(description) {
    setObjectName(QString::fromLatin1(d_.windowName));
    buildControls();
    FormCreate();
}

HistoryList::~HistoryList() = default;

// The query is a member of the global data module chosen by the description, so the consumption
// and guests lists work on the same query object.
FbQuery& HistoryList::query() const {
    return Datamodule1->*(d_.query);
}

// A description without a period field gets the guests layout: one combo, then an early return
// that leaves the colour, appellation, date and search controls unbuilt, so only code guarded by
// the period field may touch them.
void HistoryList::buildCriteria(QGridLayout* criteria) {
    criteria->setHorizontalSpacing(8);
    auto* label1 = named<QLabel>(this, "Label1");
    if (!d_.periodField) {
        liste_invites = named<QComboBox>(this, "liste_invites");
        liste_invites->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        liste_invites->setMinimumContentsLength(30);
        label1->setBuddy(liste_invites);
        criteria->addWidget(label1, 0, 0);
        criteria->addWidget(liste_invites, 0, 1);
        criteria->setColumnStretch(2, 1);
        connect(liste_invites, &QComboBox::currentIndexChanged, this,
                &HistoryList::liste_invitesChange);
        return;
    }
    Liste_coul = named<QComboBox>(this, "Liste_coul");
    liste_appellation = named<QComboBox>(this, "liste_appellation");
    for (QComboBox* list : {Liste_coul, liste_appellation}) {
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        list->setMinimumContentsLength(18);
    }
    date_deb = named<DateCombo>(this, "date_deb");
    date_fin = named<DateCombo>(this, "date_fin");
    for (DateCombo* date : {date_deb, date_fin})
        setTodayCaption(date);
    recherche = named<QLineEdit>(this, "recherche");
    recherche->setClearButtonEnabled(true);
    noFilterButton = shapeButton(this, "BitBtn2", nullptr);
    auto* label2 = named<QLabel>(this, "Label2");
    auto* label3 = named<QLabel>(this, "Label3");
    auto* label4 = named<QLabel>(this, "Label4");
    auto* searchLabel = named<QLabel>(this, "rechercheLabel");
    label1->setBuddy(Liste_coul);
    label2->setBuddy(liste_appellation);
    label3->setBuddy(date_deb);
    label4->setBuddy(date_fin);
    searchLabel->setBuddy(recherche);
    criteria->addWidget(label1, 0, 0);
    criteria->addWidget(Liste_coul, 0, 1);
    criteria->addWidget(label2, 0, 2);
    criteria->addWidget(liste_appellation, 0, 3);
    criteria->addWidget(label3, 1, 0);
    criteria->addWidget(date_deb, 1, 1);
    criteria->addWidget(label4, 1, 2);
    criteria->addWidget(date_fin, 1, 3);
    criteria->addWidget(searchLabel, 2, 0);
    criteria->addWidget(recherche, 2, 1, 1, 3);
    criteria->addWidget(noFilterButton, 0, 4, 3, 1, Qt::AlignVCenter);
    criteria->setColumnStretch(1, 1);
    criteria->setColumnStretch(3, 1);

    // Each criterion runs Cherch as soon as it changes, while the no-filter button resets them all
    // and runs it only once.
    connect(Liste_coul, &QComboBox::currentIndexChanged, this, &HistoryList::Cherch);
    connect(liste_appellation, &QComboBox::currentIndexChanged, this, &HistoryList::Cherch);
    connect(date_deb, &DateCombo::dateChanged, this, &HistoryList::Cherch);
    connect(date_fin, &DateCombo::dateChanged, this, &HistoryList::Cherch);
    connect(recherche, &QLineEdit::textChanged, this, &HistoryList::Cherch);
    connect(noFilterButton, &QPushButton::clicked, this, &HistoryList::BitBtn2Click);
}

void HistoryList::buildControls() {
    auto* criteria = new QGridLayout;
    buildCriteria(criteria);

    liste_vins = new DataGrid(this);
    liste_vins->setObjectName(QStringLiteral("liste_vins"));
    liste_vins->setScale(scaled);
    liste_vins->setListHeights(scale_ecran);
    // Every column of the table a saved layout may name; memos and the picture stay out.
    QList<QueryModel::Column> columns;
    for (const ColumnDef& c : tableDef(QString::fromLatin1(d_.tableName)).columns) {
        if (c.type.startsWith(QLatin1String("BLOB")))
            continue;
        // Titles come from defaultTitle. Quantities and prices are right-aligned, prices with two
        // decimals, and vintages and DATE columns are centred.
        QueryModel::Column column{c.name, defaultTitle(c.name)};
        if (c.name == QLatin1String("QUANTITE")) {
            column.alignment = Qt::AlignRight | Qt::AlignVCenter;
        } else if (c.name == QLatin1String("PRIX_ACHAT")) {
            column.alignment = Qt::AlignRight | Qt::AlignVCenter;
            column.decimals = 2;
        } else if (c.name == QLatin1String("MILLESIME") || c.type == QLatin1String("DATE")) {
            column.alignment = Qt::AlignCenter;
        }
        columns.append(column);
    }
    model_ = new QueryModel(query(), this);
    model_->setColumns(columns);
    liste_vins->setModel(model_);
    liste_vins->setMinimumSize(scaled(640), scaled(300)); // widened to its columns (fitToColumns)
    // In single selection no row can be marked, so a delete always works on the current row.
    if (!d_.multiSelect)
        liste_vins->view()->setSelectionMode(QAbstractItemView::SingleSelection);

    // Items exist only for the actions the description allows, and their slots are connected below
    // only when the item was created.
    popup = new QMenu(this);
    popup->setObjectName(QStringLiteral("popup"));
    popup->setToolTipsVisible(affiche_aide);
    Modifier1 = popupItem(popup, "Modifier1", "bottle");
    Supprimer1 = popupItem(popup, "Supprimer1", "delete");
    if (d_.drunkAway)
        Ajouter1 = popupItem(popup, "Ajouter1", "glass");
    if (d_.duplicate)
        Copier1 = popupItem(popup, "Copier1", "duplicate");
    if (d_.exportDescription) {
        popup->addSeparator();
        Exporter1 = popupItem(popup, "Exporter1", "export");
    }
    QTableView* view = liste_vins->view();
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, view](const QPoint& at) { popup->popup(view->viewport()->mapToGlobal(at)); });

    // The print button is built only when there is a report, and the drunk-away button only when
    // the description allows it; each slot is connected only when its button exists.
    okButton = shapeButton(this, "LMDShapeButton1", nullptr);
    helpButton = shapeButton(this, "LMDShapeButton3", nullptr);
    openButton = shapeButton(this, "LMDShapeButton4", "bottle");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(okButton);
    if (d_.report) {
        printButton = shapeButton(this, "LMDShapeButton2", "print");
        buttons->addWidget(printButton);
    }
    buttons->addWidget(helpButton);
    buttons->addStretch(1);
    buttons->addWidget(openButton);
    if (d_.drunkAway) {
        drunkAwayButton = shapeButton(this, "LMDShapeButton5", "glass");
        buttons->addWidget(drunkAwayButton);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(criteria);
    layout->addWidget(liste_vins, 1);
    layout->addLayout(buttons);

    // A title click reorders the rows. A double click, the open button, the Modify item and the
    // Enter callback given to styleWindow all open the current record.
    connect(liste_vins, &DataGrid::titleClicked, this,
            [this](int column) { liste_vinsTitleClick(column); });
    connect(liste_vins, &DataGrid::rowDoubleClicked, this, &HistoryList::LMDShapeButton4Click);
    connect(okButton, &QPushButton::clicked, this, &HistoryList::LMDShapeButton1Click);
    connect(helpButton, &QPushButton::clicked, this, &HistoryList::LMDShapeButton3Click);
    connect(openButton, &QPushButton::clicked, this, &HistoryList::LMDShapeButton4Click);
    connect(Modifier1, &QAction::triggered, this, &HistoryList::LMDShapeButton4Click);
    connect(Supprimer1, &QAction::triggered, this, &HistoryList::Supprimer1Click);
    if (printButton)
        connect(printButton, &QPushButton::clicked, this, &HistoryList::LMDShapeButton2Click);
    if (drunkAwayButton) {
        connect(drunkAwayButton, &QPushButton::clicked, this, &HistoryList::LMDShapeButton5Click);
        connect(Ajouter1, &QAction::triggered, this, &HistoryList::LMDShapeButton5Click);
    }
    if (Copier1)
        connect(Copier1, &QAction::triggered, this, &HistoryList::Copier1Click);
    if (Exporter1)
        connect(Exporter1, &QAction::triggered, this, &HistoryList::Exporter1Click);

    styleWindow(this, d_.designedSize, [this] { LMDShapeButton4Click(); });
}

// Looks first in the description's columns, then in the saved-layout titles, then falls back to
// the field name itself. Example: PAYS is in neither list of the purchases description, so its
// title is PAYS.
QString HistoryList::defaultTitle(const QString& field) const {
    for (const HistoryColumn& c : d_.columns) {
        if (field == QLatin1String(c.field))
            return byLanguage(c.titleFr, c.titleEn);
    }
    return savedTitle(field);
}

QString HistoryList::savedTitle(const QString& field) const {
    for (const HistoryColumn& c : d_.savedTitles) {
        if (field == QLatin1String(c.field))
            return byLanguage(c.titleFr, c.titleEn);
    }
    return field;
}

// Matches the field without regard to case and picks the line for the sort state; any other state,
// or a field with no lines, gives an empty text, which callers treat as no order. Example:
// DATE_ACHAT descending gives "order by date_achat desc,millesime asc,couleur asc".
QString HistoryList::orderLine(const QString& field, int sortState) const {
    for (const HistoryOrder& o : d_.orders) {
        if (field.compare(QLatin1String(o.field), Qt::CaseInsensitive) != 0)
            continue;
        if (sortState == sortAscending)
            return QString::fromLatin1(o.ascending);
        if (sortState == sortDescending)
            return QString::fromLatin1(o.descending);
    }
    return QString();
}

void HistoryList::FormCreate() {
    WaitCursor busy; // reading the whole history
    // creating_ keeps Cherch and liste_invitesChange from filtering while the layout, criteria and
    // texts are set up.
    creating_ = true;
    // A database error while the layout is restored is shown, and the setup goes on, so the window
    // still opens.
    try {
        if (d_.obsoleteSection &&
            registry::keyExists(DataGrid::layoutKey(QString::fromLatin1(d_.obsoleteSection))))
            registry::deleteKey(DataGrid::layoutKey(QString::fromLatin1(d_.obsoleteSection)));
        applyLayout();
    } catch (const fb::Error& e) {
        showDatabaseError(e);
    }
    fillCriteria();
    applyControlTexts(this, d_.texts, MissingControls::Forbidden);
    // Only push buttons with a French caption are widened, to their text width plus 36 pixels and
    // never below 64.
    for (const ControlText& t : d_.texts) {
        auto* button = t.captionFr ? findChild<QPushButton*>(QString::fromLatin1(t.name)) : nullptr;
        // The face's border takes room the style does not count in the size hint.
        if (button)
            button->setMinimumWidth(
                std::max(64, button->fontMetrics().horizontalAdvance(button->text()) + 36));
    }
    creating_ = false;
    // The first row and the window size are set last, once the texts and fonts are final.
    showFirstRow();
    fitToColumns();
}

void HistoryList::fitToColumns() {
    // Titles whole (the designed widths were meant for a smaller font), and the window as wide
    // as every column needs, within its screen: no column starts behind a scroll bar.
    liste_vins->widenToContents(0);
    // Dates read whole in the user's format, whatever the designed width.
    const int date = liste_vins->view()->fontMetrics().horizontalAdvance(
                         shortDateText(QDate(2000, 12, 28))) +
                     16;
    for (const ColumnDef& c : tableDef(QString::fromLatin1(d_.tableName)).columns) {
        const int column = liste_vins->columnOfField(c.name);
        if (c.type == QLatin1String("DATE") && column > 0 && liste_vins->columnWidth(column) < date)
            liste_vins->setColumnPixelWidth(column, date);
    }
    // Without a screen, 1024 by 768 is assumed. Example: with 1920 by 1040 available, room is 1904
    // by 1000, and with 9-pixel margins the grid may take at most 1886 pixels; it is never
    // narrower than the scaled 640 unless the screen itself is.
    const QScreen* where = screen();
    const QSize available = where ? where->availableGeometry().size() : QSize(1024, 768);
    const QSize room = available - QSize(16, 40); // the window system's frame
    const QMargins margins = layout()->contentsMargins();
    const int most = room.width() - margins.left() - margins.right();
    liste_vins->setMinimumWidth(
        std::min(most, std::max(scaled(640), liste_vins->columnsExtent())));
    resize(size().expandedTo(minimumSizeHint()).boundedTo(room));
}

void HistoryList::applyLayout() {
    // Column 0 holds the key CLE, with no title and zero width, ahead of the description's
    // columns, and the footer sums QUANTITE over the query.
    QList<GridColumn> columns{{keyField, QString(), 0, false}};
    for (const HistoryColumn& c : d_.columns)
        columns.append(
            {QString::fromLatin1(c.field), byLanguage(c.titleFr, c.titleEn), c.width, true});
    liste_vins->setColumns(columns);
    liste_vins->setFooterSumField(QStringLiteral("QUANTITE"));
    liste_vins->setFooterSumProvider([this](const QString& field) { return query().sum(field); });

    const QString section = QString::fromLatin1(d_.layoutSection);
    const std::optional<SavedGridLayout> read = DataGrid::readSavedLayout(section);
    // A saved layout counts for this list only when it has one column per description column plus
    // the key, which is 9 for each list here.
    const int expected = int(d_.columns.size()) + 1;
    const bool haveSaved = read && read->count == expected;
    // Written by a version with other columns: forgotten, the default layout is used.
    if (read && !haveSaved)
        registry::deleteKey(DataGrid::layoutKey(section));
    SavedGridLayout layout = haveSaved ? *read : SavedGridLayout{};
    SavedGridLayout* saved = haveSaved ? &layout : nullptr;
    bool opened = false;
    if (saved) {
        // A field this list does not know keeps its default column; the saved width counts.
        QList<int> unknown;
        // Column 0 is the key, so checking starts at 1. A field missing from the saved-layout
        // titles is replaced by the default column at the same position, and that column's title
        // is set after applySavedLayout.
        for (int i = 1; i < saved->count; ++i) {
            QString& field = saved->columns[i].field;
            const bool known = std::any_of(
                d_.savedTitles.begin(), d_.savedTitles.end(),
                [&](const HistoryColumn& c) { return field == QLatin1String(c.field); });
            if (!known) {
                field = QString::fromLatin1(d_.columns[size_t(i - 1)].field);
                unknown << i;
            }
        }
        liste_vins->applySavedLayout(*saved, [this](const QString& f) { return savedTitle(f); });
        for (int i : std::as_const(unknown))
            liste_vins->setColumnTitle(i, byLanguage(d_.columns[size_t(i - 1)].titleFr,
                                                     d_.columns[size_t(i - 1)].titleEn));
        // Each saved column with an order line reopens the query in that order, so when several
        // carry a sort state, the last one reopened sets the rows' order. Columns with no order
        // line lose any sort arrow.
        for (int i = 1; i < saved->count; ++i) {
            const SavedGridColumn& c = saved->columns[i];
            const QString line = orderLine(c.field, c.sortState);
            if (line.isEmpty()) {
                if (liste_vins->sortState(i) != sortNone)
                    liste_vins->setSortState(i, sortNone);
                continue;
            }
            openQuery(line);
            query().setFiltered(false);
            liste_vins->setSortState(i, c.sortState);
            opened = true;
        }
    }
    // With no usable saved order, the rows are sorted by colour ascending. The arrow is set only
    // when there is no saved layout, since a saved layout has already had its arrows set or
    // cleared above.
    if (!opened) {
        openQuery(orderLine(QStringLiteral("COULEUR"), sortAscending));
        query().setFiltered(false);
        if (!saved)
            liste_vins->setSortState(liste_vins->columnOfField(QStringLiteral("COULEUR")),
                                     sortAscending);
    }
}

// Example: "select *", "from VTRO_PURCHASE" and then the order line make the three SQL lines; the
// query is closed before its SQL is replaced.
void HistoryList::openQuery(const QString& orderLine) {
    WaitCursor busy;
    FbQuery& q = query();
    q.close();
    q.setSqlLines({QStringLiteral("select *"),
                   QStringLiteral("from ") + QString::fromLatin1(d_.tableName), orderLine});
    q.open();
}

void HistoryList::fillCriteria() {
    // creating_ is saved and restored rather than cleared, because FormCreate calls this while it
    // already holds the flag.
    const bool wasCreating = creating_;
    creating_ = true;
    const FbQuery& q = query();
    if (!d_.periodField) {
        QStringList guests = q.distinctTexts(QStringLiteral("INVITE"));
        sortNames(guests);
        refill(liste_invites, lib_tous[anglais], guests);
    } else {
        refill(Liste_coul, lib_toutes[anglais], q.distinctTexts(QStringLiteral("COULEUR")));
        refill(liste_appellation, lib_toutes[anglais],
               q.distinctTexts(QStringLiteral("APPELLATION")));
        // A period the user left on the bounds follows them; one the user chose stays.
        const auto [first, last] = q.dateRange(QString::fromLatin1(d_.periodField));
        // Example: the bounds are 2010-01-01 to 2020-12-31 and the start was moved to 2015-06-01;
        // after a purchase on 2021-03-01, the end, still on the old bound, moves to the new one,
        // while the start stays where it is. The old bounds must be compared before minDate_ and
        // maxDate_ take the new ones.
        if (wasCreating || date_deb->date() == minDate_)
            date_deb->setDate(first);
        if (wasCreating || date_fin->date() == maxDate_)
            date_fin->setDate(last);
        minDate_ = first;
        maxDate_ = last;
    }
    creating_ = wasCreating;
}

// Reopens the query with the same SQL, after post_database when asked, then refills the criteria
// and filters again. lastSearch_ is forgotten, so this filtering starts from all rows rather than
// narrowing.
void HistoryList::reload(bool postDatabase) {
    WaitCursor busy;
    try {
        if (postDatabase)
            post_database();
        FbQuery& q = query();
        q.close();
        q.open();
    } catch (const fb::Error& e) {
        showDatabaseError(e);
    }
    fillCriteria();
    lastSearch_.reset();
    if (d_.periodField)
        Cherch();
    else
        liste_invitesChange();
}

// Returns -1 when no row is current or the row lies past the query's records, and callers take -1
// as no selection.
int HistoryList::currentKey() const {
    const int row = liste_vins->currentRow();
    if (row < 0 || row >= query().recordCount())
        return -1;
    return query().valueAt(row, keyField).toInt();
}

// A key that is not found, -1 included, falls back to the first row.
void HistoryList::moveToKey(int key) {
    FbQuery& q = query();
    if (q.locate(keyField, key))
        liste_vins->setCurrentRow(q.recNo());
    else
        showFirstRow();
}

// The footer is recomputed even for an empty result, so its sum follows the filter.
void HistoryList::showFirstRow() {
    if (query().recordCount() > 0)
        liste_vins->setCurrentRow(0);
    liste_vins->recomputeFooter();
}

void HistoryList::Cherch() {
    if (creating_ || !d_.periodField)
        return;
    FbQuery& q = query();
    // The consumption list shows every guest's records, whatever the guests list chose.
    if (d_.query == &TDatamodule1::query_conso)
        r_invite.clear();
    // The previous criteria are kept to tell whether this search only adds letters to the last
    // one.
    const QDate fromBefore = r_dateb;
    const QDate toBefore = r_datef;
    const QString colourBefore = r_coul;
    const QString appellationBefore = r_appel;
    r_dateb = date_deb->date();
    r_datef = date_fin->date();
    r_coul = Liste_coul->currentText();
    r_appel = liste_appellation->currentText();
    r_chaine = recherche->text().trimmed();
    // The list counts as filtered when any criterion differs from its default: all colours, all
    // appellations, no search text, and the period at the data's bounds.
    const QString& all = lib_toutes[anglais];
    const bool filtered = r_coul != all || r_appel != all || !r_chaine.isEmpty() ||
                          r_dateb != minDate_ || r_datef != maxDate_;
    // Typing one more letter can only hide rows: only those still shown are looked at again.
    // A number also matches the vintage, so it never narrows.
    const bool narrower = filtered && q.filtered() && lastSearch_ && !lastSearch_->isEmpty() &&
                          r_dateb == fromBefore && r_datef == toBefore && r_coul == colourBefore &&
                          r_appel == appellationBefore && *lastSearch_ != r_chaine &&
                          !isNumber(*lastSearch_) && !isNumber(r_chaine) &&
                          upperAscii(r_chaine).contains(upperAscii(*lastSearch_));
    // Example: after bor, typing bord narrows the rows already shown, while going back to bo,
    // typing 1990, or changing any other criterion filters again from all rows.
    if (narrower)
        q.narrowFilter();
    else
        q.setFiltered(filtered);
    lastSearch_ = r_chaine;
    showFirstRow();
}

// Filters on the chosen guest through r_invite, while the all entry shows every consumption.
void HistoryList::liste_invitesChange() {
    if (creating_ || d_.periodField)
        return;
    FbQuery& q = query();
    const QString guest = liste_invites->currentText();
    if (guest != lib_tous[anglais]) {
        r_invite = guest;
        q.setFiltered(true);
    } else {
        q.setFiltered(false);
    }
    showFirstRow();
}

void HistoryList::BitBtn2Click() {
    // One filtering for the whole reset, not one per control.
    creating_ = true;
    date_fin->setDate(maxDate_);
    date_deb->setDate(minDate_);
    Liste_coul->setCurrentIndex(0);
    liste_appellation->setCurrentIndex(0);
    recherche->clear();
    creating_ = false;
    Cherch();
}

// Uses the sort state the grid holds for the clicked column; a column with no order line leaves
// the rows as they are.
void HistoryList::liste_vinsTitleClick(int column) {
    const QString line = orderLine(liste_vins->columnField(column), liste_vins->sortState(column));
    if (line.isEmpty())
        return;
    // The current key is kept so that the same record is current again in the new order.
    const int key = currentKey();
    try {
        // The filter stays as the criteria left it: only the order changes.
        openQuery(line);
    } catch (const fb::Error& e) {
        showDatabaseError(e);
        return;
    }
    moveToKey(key);
}

void HistoryList::LMDShapeButton1Click() {
    accept();
}

// printing_ stays set for the whole print, so a click arriving meanwhile returns at once, and an
// empty list prints nothing. The report is built under a wait cursor and printed in English when
// anglais is 1.
void HistoryList::LMDShapeButton2Click() {
    FbQuery& q = query();
    // A second click while the report is prepared does not start a second print.
    if (!d_.report || printing_ || q.recordCount() == 0)
        return;
    printing_ = true;
    std::optional<Report> report;
    {
        WaitCursor wait;
        report = d_.report(q);
    }
    PrintOptions options;
    options.english = anglais == 1;
    options.parent = this;
    printReport(*report, affiche_preview, options);
    printing_ = false;
}

void HistoryList::LMDShapeButton3Click() {
    openHelp();
}

// indice_tri hands the current key to the record view that openRecord opens.
void HistoryList::LMDShapeButton4Click() {
    indice_tri = currentKey();
    if (indice_tri < 0) {
        err(QStringLiteral("Aucun vin n'est sélectionné"), 18);
        return;
    }
    try {
        d_.openRecord(this);
    } catch (const fb::Error& e) {
        // A record view that cannot read its record is told, not thrown out of the list.
        showDatabaseError(e);
        return;
    }
    // indice_tri is read after the view closes, so the list returns to whatever key the view left
    // in it, and the key is copied before the reload. The guests list, having no period field,
    // reloads without post_database.
    const int key = indice_tri;
    reload(d_.periodField != nullptr);
    moveToKey(key);
}

// The list is reloaded after post_database once the restaurant window closes, whether or not a
// record was added.
void HistoryList::LMDShapeButton5Click() {
    try {
        TForm_resto window(this);
        execModal(window);
    } catch (const fb::Error& e) {
        showDatabaseError(e);
        return;
    }
    reload(true);
}

// Deletes every key inside one action, committed after the last key; on a database error, the
// error is shown and false is returned.
bool HistoryList::deleteKeys(const QList<int>& keys) {
    TDatamodule1& dm = *Datamodule1;
    FbTable& table = dm.*(d_.table);
    try {
        ActionScope action(dm);
        for (const int key : keys) {
            // A key that is gone already is skipped.
            if (table.locateKey(key))
                table.deleteRecord();
        }
        action.commit();
    } catch (const fb::Error& e) {
        showDatabaseError(e);
        return false;
    }
    return true;
}

void HistoryList::Supprimer1Click() {
    FbQuery& q = query();
    const int current = currentKey();
    // With no current row, the single-selection lists say so, while the others return silently.
    if (q.recordCount() == 0 || current < 0) {
        if (!d_.multiSelect)
            err(QStringLiteral("Aucun vin n'est sélectionné"), 18);
        return;
    }
    // A plain click marks the row it lands on, but the current row can move without marking
    // (Ctrl and the arrow keys): the rows deleted are those marked, else the current one.
    const QList<int> marked = d_.multiSelect ? liste_vins->markedRows() : QList<int>{};
    // Example: two marked rows ask the plural question in the purchases and consumption lists,
    // while no marked row asks it only in the consumption list; the guests list always asks the
    // singular one.
    bool plural = false;
    switch (d_.deleteQuestion) {
    case HistoryListDescription::DeleteQuestion::PluralWhenSeveralMarked:
        plural = marked.size() > 1;
        break;
    case HistoryListDescription::DeleteQuestion::PluralUnlessOneMarked:
        plural = marked.size() != 1;
        break;
    case HistoryListDescription::DeleteQuestion::AlwaysSingular:
        break;
    }
    const QString question = plural ? byLanguage("Voulez vous supprimer ces vins ?",
                                                 "Do you want to delete these wines ?")
                                    : byLanguage(d_.singularFr, d_.singularEn);
    if (confirm(question) != confirm_yes)
        return;

    QList<int> keys;
    for (const int row : marked)
        keys << q.valueAt(row, keyField).toInt();
    if (keys.isEmpty())
        keys << current;
    indice_tri = keys.first();
    // The row is remembered before the delete and clamped afterwards: deleting row 7 of 8 leaves 7
    // rows, so row 6 becomes current.
    const int row = liste_vins->currentRow();
    deleteKeys(keys);
    reload(false);
    if (q.recordCount() > 0)
        liste_vins->setCurrentRow(std::clamp(row, 0, q.recordCount() - 1));
    liste_vins->recomputeFooter();
}

// Duplicates the current record inside one action: every column value is read, a new record is
// appended, and every column after the first is copied into it.
void HistoryList::Copier1Click() {
    indice_tri = currentKey();
    if (indice_tri < 0) {
        err(QStringLiteral("Aucun vin n'est sélectionné"), 18);
        return;
    }
    TDatamodule1& dm = *Datamodule1;
    FbTable& table = dm.*(d_.table);
    try {
        ActionScope action(dm);
        if (table.locateKey(indice_tri)) {
            // Every value, the picture included; the copy takes a key of its own.
            QVariantList values;
            const QStringList names = table.def().columnNames();
            for (const QString& name : names)
                values << table.field(name);
            table.append();
            for (int i = 1; i < names.size(); ++i)
                table.setField(names[i], values[i]);
            table.post();
        }
        action.commit();
    } catch (const fb::Error& e) {
        showDatabaseError(e);
    }
    // The query is refreshed even after a failed copy, and the list moves back to the source
    // record, whose key is still in indice_tri.
    try {
        query().refresh();
    } catch (const fb::Error& e) {
        showDatabaseError(e);
    }
    moveToKey(indice_tri);
}

// Export is offered only when the description has one, and lastExportName_ is passed along with
// every export from this window.
void HistoryList::Exporter1Click() {
    if (d_.exportDescription)
        exportTable(this, *d_.exportDescription, lastExportName_);
}

// The layout is saved under the description's section before the query is closed.
void HistoryList::FormClose() {
    liste_vins->saveLayout(QString::fromLatin1(d_.layoutSection));
    // The rows stay in memory only while the list is open.
    query().close();
}

// Accepting and rejecting both pass through done, and closed_ lets FormClose run only once even if
// done is called again.
void HistoryList::done(int result) {
    if (!closed_) {
        closed_ = true;
        FormClose();
    }
    QDialog::done(result);
}
