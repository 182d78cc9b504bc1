// The purchase, consumption and guest lists on a real database, driven as a user drives them:
// the criteria, the sorts and the saved layout, delete (which rows, which question), duplicate,
// what a record view or a wine drunk away changes, printing read back from PDF, and the
// exports read back as a program reading them would.
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include "base/Uglobale.h"
#include "base/vocabulary.h"
#include "database/Udata.h"
#include "database/database.h"
#include "history/Uachat.h"
#include "history/Uconso.h"
#include "history/Uinvite.h"
#include "platform/delimitedtext.h"
#include "history/Uzoomachat.h"
#include "history/Uzoomconso.h"
#include "history/historyexport.h"
#include "history/recordview.h"
#include "platform/datagrid.h"
#include "platform/datecombo.h"
#include "platform/filechooser.h"
#include "platform/headerlist.h"
#include "platform/registry.h"
#include "records/Uresto.h"
#include "records/consumptionpage.h"
#include "records/winefields.h"
#include "testcellar.h"
#include "testenv.h"
#include "testscreens.h"
#include "userhand.h"

namespace {

// A TestCellar with screen scaling off and the default locale set to US English, so dates read
// month first (3/1/2020) and numbers use a dot. The database is opened at construction and ok
// records whether that worked. The destructor puts back the C locale so the next test does not
// inherit US formats.
struct History : TestCellar {
    bool ok = false;
    History() {
        scale_ecran = false;
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        ok = check_database();
    }
    ~History() { QLocale::setDefault(QLocale::c()); }
};

// Adds a purchase row. The tests use the returned value as the record's CLE and compare it with
// the CLE column.
int purchase(const QVariantMap& fields) {
    return addRow(Datamodule1->base_achete, fields);
}

int consumption(const QVariantMap& fields) {
    return addRow(Datamodule1->base_consome, fields);
}

// A field of every row the list shows, in its order.
QStringList shown(const HistoryList& w, const QString& field) {
    const FbQuery& q = w.query();
    QStringList values;
    for (int r = 0; r < q.recordCount(); ++r)
        values << q.valueAt(r, field).toString().trimmed();
    return values;
}

// The query row whose CLE equals key, or -1 when no row shown holds it.
int rowOf(const HistoryList& w, int key) {
    return int(shown(w, QStringLiteral("CLE")).indexOf(QString::number(key)));
}

// Clears the marks and then selects each row in full through its column-1 index. The current row
// is not moved, so marks and current row can differ.
void markRows(HistoryList& w, const QList<int>& rows) {
    QItemSelectionModel* selection = w.liste_vins->view()->selectionModel();
    selection->clearSelection();
    for (const int row : rows)
        selection->select(w.liste_vins->model()->index(row, 1),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// The current row moved without marking, as Ctrl and an arrow key move it.
void moveCurrent(HistoryList& w, int row) {
    w.liste_vins->view()->selectionModel()->setCurrentIndex(w.liste_vins->model()->index(row, 1),
                                                            QItemSelectionModel::NoUpdate);
}

// Finds the header section whose UserRole names the field and clicks its middle, as a user would.
// The test fails when no section shows that field.
void clickTitle(HistoryList& w, const QString& field) {
    QHeaderView* header = w.liste_vins->view()->horizontalHeader();
    for (int c = 0; c < header->count(); ++c) {
        if (header->model()->headerData(c, Qt::Horizontal, Qt::UserRole).toString() != field)
            continue;
        const int x = header->sectionViewportPosition(c) + header->sectionSize(c) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
        return;
    }
    QFAIL(qPrintable(QStringLiteral("no column %1").arg(field)));
}

// The texts of a combo box in display order, its "all" entry included.
QStringList items(const QComboBox* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->itemText(i);
    return texts;
}

// The tail of the query's SQL from "order by" on, which the sort tests compare as a whole.
QString orderOf(const FbQuery& q) {
    return q.sql().mid(q.sql().indexOf(QLatin1String("order by")));
}

// "achat" opens purchases and "conso" opens consumptions. Any other name, including "invite",
// opens the guests list.
std::unique_ptr<HistoryList> openList(const QString& which) {
    if (which == QLatin1String("achat"))
        return std::make_unique<TForm_achat>();
    if (which == QLatin1String("conso"))
        return std::make_unique<TForm_conso>();
    return std::make_unique<TForm_invite>();
}

// The grid column (of its model) that shows `field`.
int gridColumn(const HistoryList& w, const char* field) {
    const QAbstractItemModel* model = w.liste_vins->model();
    for (int m = 0; m < model->columnCount(); ++m) {
        if (model->headerData(m, Qt::Horizontal, Qt::UserRole).toString() == QLatin1String(field))
            return m;
    }
    return -1;
}

// The row of the grid whose `field` shows `text`, as a user finds it.
QModelIndex rowShowing(const HistoryList& w, const char* field, const QString& text) {
    const QAbstractItemModel* model = w.liste_vins->model();
    const int column = gridColumn(w, field);
    for (int r = 0; r < model->rowCount(); ++r) {
        if (model->index(r, column).data().toString() == text)
            return model->index(r, column);
    }
    return {};
}

// '&' is removed so a mnemonic mark in a tab title does not stop the match. Returns -1 when no tab
// matches.
int tabShowing(const QTabWidget* tabs, const QString& text) {
    for (int i = 0; i < tabs->count(); ++i) {
        if (QString(tabs->tabText(i)).remove(QLatin1Char('&')) == text)
            return i;
    }
    return -1;
}

// Three purchases: two red (one undated), one white.
struct ThreePurchases {
    int pauillac, chablis, margaux;
    ThreePurchases() {
        pauillac = purchase({{"COULEUR", "Rouge"},
                             {"REGION", "Bordeaux"},
                             {"APPELLATION", "Pauillac"},
                             {"MILLESIME", "2015"},
                             {"QUANTITE", 6},
                             {"DATE_ACHAT", QDate(2020, 3, 1)},
                             {"PRIX_ACHAT", 19.99},
                             {"LIEU", "Caviste"}});
        chablis = purchase({{"COULEUR", "Blanc"},
                            {"REGION", "Bourgogne"},
                            {"APPELLATION", "Chablis"},
                            {"MILLESIME", "2019"},
                            {"QUANTITE", 12},
                            {"DATE_ACHAT", QDate(2021, 6, 10)},
                            {"PRIX_ACHAT", 12.5},
                            {"REMARQUE", "Cadeau de Paul\r\npour Noël"}});
        margaux = purchase({{"COULEUR", "Rouge"},
                            {"REGION", "Bordeaux"},
                            {"APPELLATION", "Margaux"},
                            {"MILLESIME", "2010"},
                            {"QUANTITE", 3},
                            {"DOMAINE", "Château Palmer"}});
    }
};

} // namespace

class TestHistoryLists : public QObject {
    Q_OBJECT
private slots:
    void purchaseCriteria();
    void consumptionCriteria();
    void titleClicksSort();
    void savedLayout_data();
    void savedLayout();
    void deleting_data();
    void deleting();
    void duplicateCopiesEverything();
    void everyWayToOpenARecord_data();
    void everyWayToOpenARecord();
    void recordViewChangesAreReadBack();
    void drunkAwayFromTheConsumptionList();
    void guests();
    void printing_data();
    void printing();
    void printedValueOfAnyPrice_data();
    void printedValueOfAnyPrice();
    void exportsReadBack();
    void captionsFollowLanguage_data();
    void captionsFollowLanguage();
    void purchasesByHand();
    void consumptionsByHand();
    void guestsByHand();
    void columnsWholeAtOpening_data();
    void columnsWholeAtOpening();
    void oneDateRule_data();
    void oneDateRule();
};

void TestHistoryLists::purchaseCriteria() {
    History h;
    QVERIFY(h.ok);
    const ThreePurchases p;
    TForm_achat w;
    FbQuery& q = w.query();
    QCOMPARE(q.recordCount(), 3);
    QVERIFY(!q.filtered());
    // The colour and appellation lists hold the values found in the purchases, sorted, after the
    // "all" entry.
    QCOMPARE(items(w.Liste_coul), (QStringList{"[Toutes]", "Blanc", "Rouge"}));
    QCOMPARE(items(w.liste_appellation),
             (QStringList{"[Toutes]", "Chablis", "Margaux", "Pauillac"}));
    // The period opens on the earliest dated purchase and closes on the latest one. The undated
    // Margaux plays no part.
    QCOMPARE(w.date_deb->date(), QDate(2020, 3, 1));
    QCOMPARE(w.date_fin->date(), QDate(2021, 6, 10));
    QCOMPARE(w.liste_vins->footerSum(QStringLiteral("QUANTITE")), 21.0);

    // Choosing Rouge filters to Margaux and Pauillac. The footer then sums only their quantities,
    // 3 + 6 = 9.
    w.Liste_coul->setCurrentIndex(w.Liste_coul->findText(QStringLiteral("Rouge")));
    QCOMPARE(shown(w, "APPELLATION"), (QStringList{"Margaux", "Pauillac"}));
    QCOMPARE(w.liste_vins->footerSum(QStringLiteral("QUANTITE")), 9.0);
    // BitBtn2Click is expected to clear every criterion and leave the query unfiltered.
    w.BitBtn2Click();
    QVERIFY(!q.filtered());

    // A period starting a day after the first purchase: that one goes, the undated one stays.
    w.date_deb->setDate(QDate(2020, 3, 2));
    QVERIFY(q.filtered());
    QCOMPARE(shown(w, "APPELLATION"), (QStringList{"Chablis", "Margaux"}));
    w.BitBtn2Click();

    // Searches that run one after another in the same box. Each replaces the text before it, and
    // the last, made of blanks, shows all three rows.
    const QList<std::pair<QString, QStringList>> searches{
        {"paul", {"Chablis"}},                       // a line of the remarks
        {"PALMER", {"Margaux"}},                     // the domain, whatever the case
        {"2015", {"Pauillac"}},                      // a number is also a vintage
        {"   ", {"Chablis", "Margaux", "Pauillac"}}, // blanks are no text
    };
    for (const auto& [text, expected] : searches) {
        w.recherche->setText(text);
        QCOMPARE(shown(w, "APPELLATION"), expected);
    }
    // After the blank search the query is not filtered, so spaces alone count as no text.
    QVERIFY(!q.filtered());
    // Typing letter by letter narrows as a full pass would.
    for (const QString typed : {"c", "ca", "cad", "cadx"}) {
        w.recherche->setText(typed);
        // "c" finds Caviste, Cadeau and Château. "ca" keeps Caviste and Cadeau, "cad" keeps only
        // Cadeau, and "cadx" matches nothing.
        const int expected = typed == QLatin1String("c")     ? 3 // Caviste, Cadeau, Château
                             : typed == QLatin1String("ca")  ? 2
                             : typed == QLatin1String("cad") ? 1
                                                             : 0;
        QCOMPARE(q.recordCount(), expected);
    }
}

// The consumption list's period is the day drunk; a consumption without one is never left out,
// and a guest chosen in the guests list does not narrow it.
void TestHistoryLists::consumptionCriteria() {
    History h;
    QVERIFY(h.ok);
    consumption({{"COULEUR", "Rouge"},
                 {"APPELLATION", "Pauillac"},
                 {"INVITE", "Paul"},
                 {"DATE_CONSO", QDate(2022, 1, 8)},
                 {"QUANTITE", 2}});
    consumption({{"COULEUR", "Rouge"},
                 {"APPELLATION", "Margaux"},
                 {"INVITE", "Marie"},
                 {"DATE_CONSO", QDate(2023, 5, 1)},
                 {"QUANTITE", 1}});
    consumption({{"COULEUR", "Blanc"}, {"APPELLATION", "Chablis"}, {"QUANTITE", 1}});
    // A guest left chosen from the guests list. The consumption window is expected to clear it and
    // show all three rows.
    r_invite = QStringLiteral("Paul");
    TForm_conso w;
    QCOMPARE(w.date_deb->date(), QDate(2022, 1, 8));
    QCOMPARE(w.date_fin->date(), QDate(2023, 5, 1));
    QCOMPARE(w.query().recordCount(), 3);
    // Moving the end to 2022-12-31 drops Marie's consumption of 2023. The undated Chablis stays.
    w.date_fin->setDate(QDate(2022, 12, 31));
    QVERIFY(r_invite.isEmpty());
    QCOMPARE(shown(w, "APPELLATION"), (QStringList{"Chablis", "Pauillac"}));
    // "pau" matches Pauillac, whose row also holds the guest Paul. Margaux and Chablis have no
    // "pau" anywhere.
    w.recherche->setText(QStringLiteral("pau"));
    QCOMPARE(shown(w, "APPELLATION"), QStringList{"Pauillac"});
}

void TestHistoryLists::titleClicksSort() {
    History h;
    QVERIFY(h.ok);
    const ThreePurchases p;
    {
        TForm_achat w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.Liste_coul->setCurrentIndex(w.Liste_coul->findText(QStringLiteral("Rouge")));
        // The Appellation title orders first by region, with appellation and vintage after it. A
        // second click flips only the first key to descending.
        clickTitle(w, QStringLiteral("APPELLATION"));
        QCOMPARE(orderOf(w.query()),
                 QStringLiteral("order by region asc,appellation asc,millesime asc"));
        clickTitle(w, QStringLiteral("APPELLATION"));
        QCOMPARE(orderOf(w.query()),
                 QStringLiteral("order by region desc,appellation asc,millesime asc"));
        // The criteria stay in force across sorts.
        QCOMPARE(shown(w, "APPELLATION"), (QStringList{"Margaux", "Pauillac"}));
        // Sorting by another title takes over the order. The Appellation column's sort mark goes
        // back to none, and the Rouge filter stays in force.
        clickTitle(w, QStringLiteral("MILLESIME"));
        QCOMPARE(shown(w, "MILLESIME"), (QStringList{"2010", "2015"}));
        const int appellation = w.liste_vins->columnOfField(QStringLiteral("APPELLATION"));
        QCOMPARE(w.liste_vins->sortState(appellation), sortNone);
    }
    consumption({{"COULEUR", "Rouge"}, {"QUANTITE", 3}});
    consumption({{"COULEUR", "Blanc"}, {"QUANTITE", 1}});
    TForm_conso w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // On the consumption list, quantity becomes the first key and colour and appellation follow
    // it, so the quantities read 1 then 3.
    clickTitle(w, QStringLiteral("QUANTITE"));
    QCOMPARE(orderOf(w.query()),
             QStringLiteral("order by quantite asc,couleur asc,appellation asc"));
    QCOMPARE(shown(w, "QUANTITE"), (QStringList{"1", "3"}));
}

// Each row stores a layout under the purchase grid's key before the window opens: column count,
// column 1's description and sort, then what the window is expected to show. The "Count" of 9 is
// the one this version accepts.
void TestHistoryLists::savedLayout_data() {
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("column1");
    QTest::addColumn<QString>("sort1");
    QTest::addColumn<QString>("field1");
    QTest::addColumn<QString>("title1");
    QTest::addColumn<int>("width1");
    QTest::addColumn<QString>("order");
    // With a matching count, column 1 takes the stored field and width. Its title comes from the
    // program ("Year"), not from the stored "Whatever", and the stored sort gives descending
    // vintages.
    QTest::newRow("layout of this version")
        << "9"
        << "MILLESIME,77,Whatever,R"
        << "1,1"
        << "MILLESIME"
        << "Year" << 77 << "order by millesime desc,couleur asc,appellation asc";
    // An unknown field in column 1 leaves the default Colour column but still takes the stored
    // width of 88.
    QTest::newRow("unknown field keeps the default column, takes the width")
        << "9"
        << "PRIX_ACHAT,88,Price,R"
        << "0,0"
        << "COULEUR"
        << "Colour" << 88 << "order by couleur asc,appellation asc,millesime asc";
    // Another column count drops the whole layout. The width check only asks that the stored 77 is
    // not used, and the key is expected to be removed on opening.
    QTest::newRow("other column count: forgotten")
        << "10"
        << "MILLESIME,77,Whatever,R"
        << "1,1"
        << "COULEUR"
        << "Colour" << -1 << "order by couleur asc,appellation asc,millesime asc";
}

void TestHistoryLists::savedLayout() {
    QFETCH(QString, count);
    QFETCH(QString, column1);
    QFETCH(QString, sort1);
    QFETCH(QString, field1);
    QFETCH(QString, title1);
    QFETCH(int, width1);
    QFETCH(QString, order);
    History h;
    QVERIFY(h.ok);
    // English captions, so the expected titles are "Year" and "Colour".
    anglais = 1;
    const ThreePurchases p;
    const QString key = QStringLiteral("Software\\Vintrelo\\Grid\\List_Purchased");
    {
        registry::Key k;
        QVERIFY(k.open(key, true));
        k.writeString(QStringLiteral("Count"), count);
        k.writeString(QStringLiteral("1"), column1);
        k.writeString(QStringLiteral("1_Sort"), sort1);
    }
    {
        TForm_achat w;
        QCOMPARE(w.liste_vins->columnField(1), field1);
        QCOMPARE(w.liste_vins->columnTitle(1), title1);
        // width1 of -1 marks the forgotten layout: any width other than 77 passes.
        if (width1 < 0)
            QVERIFY(w.liste_vins->columnWidth(1) != 77); // not the forgotten layout's width
        else
            QCOMPARE(w.liste_vins->columnWidth(1), width1);
        QCOMPARE(orderOf(w.query()), order);
        // A layout with the wrong count is expected to be deleted as the window opens. A valid one
        // stays.
        QCOMPARE(registry::keyExists(key), count == QLatin1String("9"));
        // Closing through this button writes the window's layout back. The second window must read
        // the same field and order from it.
        w.LMDShapeButton1Click();
    }
    // Closing writes the layout this version reads back.
    QVERIFY(registry::keyExists(key));
    TForm_achat again;
    QCOMPARE(again.liste_vins->columnField(1), field1);
    QCOMPARE(orderOf(again.query()), order);
}

// Rows are indexes in the list's default order, which is Blanc, Rosé, Rouge by colour. Each row
// gives the marked rows, the current row, the question expected, and the rows that are deleted.
void TestHistoryLists::deleting_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<QList<int>>("marked"); // rows
    QTest::addColumn<int>("current");       // row
    QTest::addColumn<QString>("question");
    QTest::addColumn<QList<int>>("deleted"); // rows
    const QString one = QStringLiteral("Voulez vous supprimer ce vin ?");
    const QString several = QStringLiteral("Voulez vous supprimer ces vins ?");
    // With no row marked, the current row is deleted and the question is singular.
    QTest::newRow("purchases, none marked") << "achat" << QList<int>{} << 1 << one << QList<int>{1};
    QTest::newRow("purchases, the one row clicked") << "achat" << QList<int>{1} << 1 << one
                                                    << QList<int>{1};
    // A single marked row is deleted even when the current row is elsewhere.
    QTest::newRow("purchases, one marked that is not the current row")
        << "achat" << QList<int>{0} << 2 << one << QList<int>{0};
    QTest::newRow("purchases, two marked")
        << "achat" << QList<int>{0, 2} << 1 << several << QList<int>{0, 2};
    // On the consumption list with no row marked, only the current row goes, yet the plural
    // question is expected.
    QTest::newRow("consumptions, none marked")
        << "conso" << QList<int>{} << 2 << several << QList<int>{2};
    QTest::newRow("consumptions, one marked that is not the current row")
        << "conso" << QList<int>{2} << 0 << one << QList<int>{2};
    QTest::newRow("guests: the current row, singular")
        << "invite" << QList<int>{} << 1 << QStringLiteral("Voulez vous supprimer ce vin ?")
        << QList<int>{1};
}

void TestHistoryLists::deleting() {
    QFETCH(QString, list);
    QFETCH(QList<int>, marked);
    QFETCH(int, current);
    QFETCH(QString, question);
    QFETCH(QList<int>, deleted);
    History h;
    QVERIFY(h.ok);
    const bool purchases = list == QLatin1String("achat");
    // The colours are inserted in alphabetical order, so the list's rows and the ORDER BY COULEUR
    // read-back share the indexes 0, 1 and 2.
    for (const char* colour : {"Blanc", "Rosé", "Rouge"}) {
        QVariantMap row{{"COULEUR", colour}, {"QUANTITE", 1}};
        // Consumptions get a guest so that the guests list shows them too.
        if (!purchases)
            row.insert(QStringLiteral("INVITE"), QStringLiteral("Paul"));
        purchases ? purchase(row) : consumption(row);
    }
    std::unique_ptr<HistoryList> w = openList(list);
    const QStringList before = shown(*w, "CLE");
    markRows(*w, marked);
    moveCurrent(*w, current);
    QCOMPARE(w->liste_vins->currentRow(), current);

    // The first call is answered no. The question must be asked exactly once and all three rows
    // must stay.
    h.env.sink.answers = {false};
    w->Supprimer1Click();
    QCOMPARE(h.env.sink.questions, std::vector<QString>{question});
    QCOMPARE(w->query().recordCount(), 3);

    // The second call is answered as the sink answers once its queued answers are used up, and the
    // test expects the rows to be deleted.
    w->Supprimer1Click();
    QStringList expected = before;
    // Rows are removed from the highest index down so earlier removals do not shift later ones.
    // For example, deleting rows 0 and 2 of [a, b, c] removes c, then a, and leaves [b].
    for (int i = int(deleted.size()) - 1; i >= 0; --i)
        expected.removeAt(deleted[i]);
    QCOMPARE(shown(*w, "CLE"), expected);
    // The table itself must hold the same keys as the list, in colour order.
    QCOMPARE(column(QStringLiteral("SELECT CLE FROM %1 ORDER BY COULEUR")
                        .arg(purchases ? "VTRO_PURCHASE" : "VTRO_CONSUME")),
             expected);
    // Every row has quantity 1, so the footer equals the number of rows left.
    QCOMPARE(w->liste_vins->footerSum(QStringLiteral("QUANTITE")), double(expected.size()));
}

void TestHistoryLists::duplicateCopiesEverything() {
    History h;
    QVERIFY(h.ok);
    const ThreePurchases p;
    // 28 bytes with a PNG-like start but no real image. The copy must carry these bytes across.
    const QByteArray picture("\x89PNG\r\n\x1a\nnot really a picture", 28);
    // The IMAGE blob is written straight into the Chablis row before the window opens.
    Datamodule1->execSql(QStringLiteral("UPDATE VTRO_PURCHASE SET IMAGE = ? WHERE CLE = ?"),
                         {picture, p.chablis});
    Datamodule1->commitIfIdle();
    TForm_achat w;
    w.liste_vins->setCurrentRow(rowOf(w, p.chablis));
    w.Copier1Click();
    // CLE is left out of the compared columns, so the original and its copy must match in every
    // other listed field.
    const QStringList copies = rows(QStringLiteral(
        "SELECT COULEUR, REGION, APPELLATION, MILLESIME, QUANTITE, DATE_ACHAT, PRIX_ACHAT, "
        "REMARQUE FROM VTRO_PURCHASE WHERE APPELLATION = 'Chablis' ORDER BY CLE"));
    QCOMPARE(copies.size(), 2);
    QCOMPARE(copies[0], copies[1]);
    QCOMPARE(count(QStringLiteral("VTRO_PURCHASE")), 4);
    // Both the original and the copy hold the picture.
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM VTRO_PURCHASE WHERE IMAGE IS NOT NULL"))
                 .toInt(),
             2);
    // The list shows the copy at once, and the current row's CLE is expected to stay on the
    // original Chablis.
    QCOMPARE(w.query().recordCount(), 4);
    QCOMPARE(w.query().valueAt(w.liste_vins->currentRow(), QStringLiteral("CLE")).toInt(),
             p.chablis);
}

// Each list and the record view class it opens. The guests list opens the consumption record view.
void TestHistoryLists::everyWayToOpenARecord_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("view");
    QTest::newRow("purchases") << "achat"
                               << "TForm_Zoomachat";
    QTest::newRow("consumptions") << "conso"
                                  << "TForm_Zoomconso";
    QTest::newRow("guests") << "invite"
                            << "TForm_Zoomconso";
}

// The zoom button, a double click on a row, the menu's "Modify" and the Enter key all open the
// current row; with no row, message 18 and no window.
void TestHistoryLists::everyWayToOpenARecord() {
    QFETCH(QString, list);
    QFETCH(QString, view);
    History h;
    QVERIFY(h.ok);
    std::unique_ptr<HistoryList> empty = openList(list);
    // On an empty list the open button warns that no wine is selected and opens no dialog.
    empty->LMDShapeButton4Click();
    QCOMPARE(h.env.sink.lastWarning(), QStringLiteral("Aucun vin n'est sélectionné"));
    QVERIFY(h.env.sink.execClasses.isEmpty());
    empty->reject();

    const QVariantMap row{{"COULEUR", "Blanc"}, {"QUANTITE", 1}};
    const int first = list == QLatin1String("achat") ? purchase(row) : consumption(row);
    const int second = list == QLatin1String("achat") ? purchase(row) : consumption(row);
    std::unique_ptr<HistoryList> w = openList(list);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QList<int> opened;
    // Records the key each record view shows, then rejects it so the test never waits on a modal
    // window.
    h.env.sink.onExec = [&](QDialog& d) {
        if (auto* record = dynamic_cast<HistoryRecordView*>(&d))
            opened << record->shownKey();
        d.reject();
        return int(QDialog::Rejected);
    };
    // The zoom button, the Modify action and Enter all open the current row, which is set to the
    // second record.
    w->liste_vins->setCurrentRow(rowOf(*w, second));
    w->openButton->click();
    w->Modifier1->trigger();
    QTest::keyClick(w.get(), Qt::Key_Return);
    QTableView* grid = w->liste_vins->view();
    // A hidden column has no on-screen rectangle, so the first column the grid shows is used for
    // the click.
    int shownColumn = 0; // a column the grid shows
    while (grid->isColumnHidden(shownColumn))
        ++shownColumn;
    const QRect cell = grid->visualRect(grid->model()->index(rowOf(*w, first), shownColumn));
    // A double click is a press, then the double-click event, on the same row.
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    // Four views open, all of the expected class. The double click opens the first record, because
    // the press made its row current.
    QCOMPARE(h.env.sink.execClasses, QStringList(4, view));
    QCOMPARE(opened, (QList<int>{second, second, second, first}));
}

// A record view that moves a date beyond the period, or deletes its record: the list reads its
// rows and bounds again, so the moved record is shown and the deleted one is not.
void TestHistoryLists::recordViewChangesAreReadBack() {
    History h;
    QVERIFY(h.ok);
    const int first = consumption({{"COULEUR", "Rouge"},
                                   {"APPELLATION", "Pauillac"},
                                   {"PAYS", "France"},
                                   {"REGION", "Bordeaux"},
                                   {"QUANTITE", 1},
                                   {"DATE_CONSO", QDate(2022, 1, 8)}});
    const int second = consumption({{"COULEUR", "Rouge"},
                                    {"APPELLATION", "Margaux"},
                                    {"PAYS", "France"},
                                    {"REGION", "Bordeaux"},
                                    {"QUANTITE", 1},
                                    {"DATE_CONSO", QDate(2022, 3, 1)}});
    TForm_conso w;
    w.liste_vins->setCurrentRow(rowOf(w, second));
    // The record view moves the consumption date to 2024-07-14 and confirms it.
    h.env.sink.onExec = [](QDialog& d) {
        auto* view = qobject_cast<TForm_Zoomconso*>(&d);
        if (!view)
            return int(QDialog::Rejected);
        view->consumption->date_conso->setDate(QDate(2024, 7, 14));
        view->LMDShapeButton1Click();
        return int(QDialog::Accepted);
    };
    w.LMDShapeButton4Click();
    QCOMPARE(h.env.sink.execClasses, QStringList{"TForm_Zoomconso"});
    QVERIFY2(h.env.sink.warnings.empty(), qPrintable(h.env.sink.lastWarning()));
    QVERIFY2(h.env.sink.warnings.empty(), qPrintable(h.env.sink.lastWarning()));
    // The period's end follows the new latest date. The list is not filtered, and the current row
    // stays on the edited record.
    QCOMPARE(w.date_fin->date(), QDate(2024, 7, 14));
    QCOMPARE(w.max_date_deb(), QDate(2024, 7, 14));
    QVERIFY(!w.query().filtered());
    QCOMPARE(w.query().valueAt(w.liste_vins->currentRow(), QStringLiteral("CLE")).toInt(), second);

    // This time the record view deletes its record through its own button.
    h.env.sink.onExec = [](QDialog& d) {
        auto* view = qobject_cast<TForm_Zoomconso*>(&d);
        if (!view)
            return int(QDialog::Rejected);
        view->LMDShapeButton4Click();
        return int(QDialog::Accepted);
    };
    w.LMDShapeButton4Click();
    // Only the first consumption remains, and the period's end falls back to its date.
    QCOMPARE(shown(w, "CLE"), QStringList{QString::number(first)});
    QCOMPARE(w.date_fin->date(), QDate(2022, 1, 8));
    QCOMPARE(count(QStringLiteral("VTRO_CONSUME")), 1);
}

void TestHistoryLists::drunkAwayFromTheConsumptionList() {
    History h;
    QVERIFY(h.ok);
    consumption({{"COULEUR", "Rouge"}, {"QUANTITE", 1}, {"DATE_CONSO", QDate(2022, 1, 8)}});
    TForm_conso w;
    // The "drunk elsewhere" window is filled in by hand: a red Bordeaux from France, an
    // appellation typed as "Pessac", and a quantity of 2.
    h.env.sink.onExec = [](QDialog& d) {
        auto* away = qobject_cast<TForm_resto*>(&d);
        if (!away)
            return int(QDialog::Rejected);
        away->FormActivate();
        WineFields* f = away->fields;
        f->liste_coul->setCurrentIndex(f->liste_coul->findText(QStringLiteral("Rouge")));
        f->liste_pays->setCurrentIndex(f->liste_pays->findText(QStringLiteral("France")));
        f->liste_region->setCurrentIndex(f->liste_region->findText(QStringLiteral("Bordeaux")));
        f->liste_appel->setEditText(QStringLiteral("Pessac"));
        away->consumption->qte_conso->setText(QStringLiteral("2"));
        away->LMDShapeButton1Click();
        return int(QDialog::Accepted);
    };
    w.Ajouter1->trigger();
    QCOMPARE(h.env.sink.execClasses, QStringList{"TForm_resto"});
    QVERIFY2(h.env.sink.warnings.empty(), qPrintable(h.env.sink.lastWarning()));
    QCOMPARE(w.query().recordCount(), 2);
    // The new consumption is dated today, so the period now ends today.
    QCOMPARE(w.date_fin->date(), QDate::currentDate());
    // Only Pessac appears, because the earlier consumption has no appellation.
    QCOMPARE(items(w.liste_appellation), (QStringList{"[Toutes]", "Pessac"}));
    // The footer is 1 + 2 = 3 bottles.
    QCOMPARE(w.liste_vins->footerSum(QStringLiteral("QUANTITE")), 3.0);
}

void TestHistoryLists::guests() {
    History h;
    QVERIFY(h.ok);
    consumption({{"COULEUR", "Rouge"}, {"INVITE", "Paul"}, {"QUANTITE", 1}});
    consumption({{"COULEUR", "Blanc"}, {"INVITE", "Paul et Marie"}, {"QUANTITE", 2}});
    consumption({{"COULEUR", "Rosé"}, {"QUANTITE", 4}});
    consumption({{"COULEUR", "Rouge"}, {"INVITE", "Paul"}, {"QUANTITE", 8}});
    {
        TForm_invite w;
        // "[Tous]" comes first, then the distinct guests sorted. The rosé with no guest adds no
        // entry, and "Paul" and "Paul et Marie" stay separate names.
        QCOMPARE(items(w.liste_invites), (QStringList{"[Tous]", "Paul", "Paul et Marie"}));
        QCOMPARE(w.query().recordCount(), 4);
        // Entry 1 is Paul. His two consumptions sum to 1 + 8 = 9.
        w.liste_invites->setCurrentIndex(1);
        QCOMPARE(shown(w, "INVITE"), (QStringList{"Paul", "Paul"}));
        QCOMPARE(w.liste_vins->footerSum(QStringLiteral("QUANTITE")), 9.0);
        w.liste_invites->setCurrentIndex(0);
        QCOMPARE(w.query().recordCount(), 4);
        w.liste_invites->setCurrentIndex(2);
        QCOMPARE(shown(w, "INVITE"), QStringList{"Paul et Marie"});
    }
    // The consumption list opened afterwards shows every guest.
    TForm_conso w;
    // Typing and clearing a search refilters the list. All four rows return, so the guest chosen
    // in the guests window does not carry over.
    w.recherche->setText(QStringLiteral("o"));
    w.recherche->clear();
    QCOMPARE(w.query().recordCount(), 4);
}

void TestHistoryLists::printing_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("expected");
    // Texts expected in the printed French purchases list. "3/1/2020" is month first because
    // History sets the US locale, and the totals 21 and 269.94 come from ThreePurchases.
    QTest::newRow("purchases, French") << "achat" << 0
                                       << QStringList{"Liste des vins achetés",
                                                      "Date achat",
                                                      "Pauillac",
                                                      "3/1/2020",
                                                      "19.99",
                                                      "Caviste",
                                                      "Cadeau de Paul",
                                                      "Château Palmer",
                                                      "Nombre de bouteilles : 21",
                                                      "Valeur des vins achetés : 269.94"};
    // The English consumption list for one Margaux: 3 bottles at 19.99 make a value of 59.97.
    QTest::newRow("consumptions, English") << "conso" << 1
                                           << QStringList{"List of wines consumed",
                                                          "Consumed",
                                                          "Opinion",
                                                          "Margaux",
                                                          "1/8/2022",
                                                          "Paul;Marie",
                                                          "Superbe",
                                                          "Number of bottles : 3",
                                                          "Consumed wines value : 59.97"};
}

void TestHistoryLists::printing() {
    QFETCH(QString, list);
    QFETCH(int, language);
    QFETCH(QStringList, expected);
    History h;
    QVERIFY(h.ok);
    anglais = language;
    // The list prints through a preview dialog. The onExec handler points its printer at a PDF
    // file and emits paintRequested itself.
    affiche_preview = true;
    const ThreePurchases p;
    consumption({{"COULEUR", "Rouge"},
                 {"APPELLATION", "Margaux"},
                 {"QUANTITE", 3},
                 {"PRIX_ACHAT", 19.99},
                 {"NOTE", "Bon"},
                 {"INVITE", "Paul;Marie"},
                 {"DATE_CONSO", QDate(2022, 1, 8)},
                 {"REMARQUE_CONSO", "Superbe"}});
    const QString pdf = h.env.root() + QStringLiteral("/list.pdf");
    h.env.sink.onExec = [&](QDialog& dialog) {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(&dialog);
        if (!preview)
            return int(QDialog::Rejected);
        QPrinter* printer = preview->printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        emit preview->paintRequested(printer);
        return int(QDialog::Accepted);
    };
    std::unique_ptr<HistoryList> w = openList(list);
    w->LMDShapeButton2Click();
    QCOMPARE(h.env.sink.execClasses, QStringList{"QPrintPreviewDialog"});
    // simplified() collapses the layout's runs of spaces and line breaks, so pieces of several
    // words still match with single spaces.
    const QString text = toolOutput(QStringLiteral("pdftotext"),
                                    {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
                             .simplified();
    QVERIFY2(!text.isEmpty(), "no PDF was written");
    for (const QString& piece : expected)
        QVERIFY2(text.contains(piece), qPrintable(piece + QStringLiteral(" not in: ") + text));
}

void TestHistoryLists::printedValueOfAnyPrice_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<double>("price");
    QTest::newRow("purchases, 1e17") << "achat" << 1e17;
    // The row's price is carried by a second row of two bottles, next to six at 19.99.
    QTest::newRow("consumptions, the largest a price holds") << "conso" << 3.4e38;
}

// The printed value adds up prices of any size a price holds, as the database does.
void TestHistoryLists::printedValueOfAnyPrice() {
    QFETCH(QString, list);
    QFETCH(double, price);
    History h;
    QVERIFY(h.ok);
    const bool purchases = list == QLatin1String("achat");
    for (const auto& [quantity, unit] : {std::pair{6, 19.99}, std::pair{2, price}}) {
        const QVariantMap row{{"COULEUR", "Rouge"}, {"QUANTITE", quantity}, {"PRIX_ACHAT", unit}};
        purchases ? purchase(row) : consumption(row);
    }
    // The expected value is summed by the database in double precision. The printed text is
    // compared with it through qFuzzyCompare.
    const double value = scalar(QStringLiteral("select sum(cast(PRIX_ACHAT as double precision)"
                                               "*QUANTITE) from %1")
                                    .arg(purchases ? "VTRO_PURCHASE" : "VTRO_CONSUME"))
                             .toDouble();
    std::unique_ptr<HistoryList> w = openList(list);
    const Report report = w->description().report(w->query());
    QCOMPARE(report.summary.size(), 2);
    // Takes the figure that follows "] " in the second summary line: digits with comma grouping
    // and two decimals, read back with the default US locale.
    static const QRegularExpression number(QStringLiteral(R"(\] ([-0-9,]+\.\d\d) )"));
    const QRegularExpressionMatch printed = number.match(report.summary[1]);
    QVERIFY2(printed.hasMatch(), qPrintable(report.summary[1]));
    QVERIFY2(qFuzzyCompare(QLocale().toDouble(printed.captured(1)), value),
             qPrintable(report.summary[1] + QStringLiteral(" for ") + QString::number(value)));
}

// The text files are read back by splitting each line on ";", as a spreadsheet or the import
// would: a guest text "Paul;Marie", a place with a ";" and a remark on two lines keep every
// later field in its column. The workbook holds the texts as they are.
void TestHistoryLists::exportsReadBack() {
    History h;
    QVERIFY(h.ok);
    consumption({{"COULEUR", "Rouge"},
                 {"APPELLATION", "Margaux"},
                 {"DOMAINE", "Château; Palmer"},
                 {"QUANTITE", 2},
                 {"PRIX_ACHAT", 19.99},
                 {"DATE_ACHAT", QDate(2020, 3, 1)},
                 {"LIEU", "Cave;iste\r\ndu port"},
                 {"NOTE", "Bon"},
                 {"DATE_CONSO", QDate(2022, 1, 8)},
                 {"INVITE", "Paul;Marie"},
                 {"REMARQUE_ACHAT", "Achat;sur place\r\nau domaine"},
                 {"REMARQUE_CONSO", "Superbe;vraiment\r\navec le gigot"}});
    purchase({{"COULEUR", "Blanc"},
              {"LIEU", "Salon;Paris"},
              {"QUANTITE", 6},
              {"REMARQUE", "ligne 1\r\nligne;2"}});
    // A FileChooser that returns a fixed path and filter index for every save and nothing for
    // every open. It is installed globally and removed again after the exports.
    struct Chooser : FileChooser {
        QString path;
        int filter = 1;
        QString openFile(QWidget*, const QString&, const QStringList&) override { return {}; }
        SaveChoice saveFile(QWidget*, const QString&, const QStringList&, const QString&) override {
            return {path, filter};
        }
    } chooser;
    setFileChooser(&chooser);
    chooser.path = QDir(h.env.root()).filePath(QStringLiteral("conso"));
    {
        TForm_conso w;
        w.Exporter1Click();
        // Filters 1, 2 and 4 produce the conso.txt, conso.xlsx and conso.csv that are read back
        // below.
        chooser.filter = 2;
        w.Exporter1Click();
        chooser.filter = 4; // "CSV (UTF-8)"
        w.Exporter1Click();
    }
    chooser.path = QDir(h.env.root()).filePath(QStringLiteral("achat"));
    chooser.filter = 1;
    {
        TForm_achat w;
        w.Exporter1Click();
    }
    setFileChooser(nullptr);

    // chooser.path now ends in "achat". replace() edits it in place to give the consumption path
    // again.
    QFile conso(chooser.path.replace(QLatin1String("achat"), QLatin1String("conso")) + ".txt");
    QVERIFY(conso.open(QIODevice::ReadOnly));
    const QStringList consoLines =
        QString::fromUtf8(conso.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(consoLines.size(), 1);
    // Dates follow the short date format of the locale in force (month first here).
    QCOMPARE(
        consoLines[0].split(QLatin1Char(';')),
        (QStringList{"Rouge", "", "", "Margaux", "", "Château. Palmer", "",
                     "Achat.sur place.au domaine.", "2", "19.99", "3/1/2020", "Cave.iste du port",
                     "Bon", "", "1/8/2022", "Paul.Marie", "Superbe.vraiment.avec le gigot."}));

    // The CSV form: titles first, texts as stored (";" and line breaks kept, quoted), ISO dates.
    QFile csv(QDir(h.env.root()).filePath(QStringLiteral("conso.csv")));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QByteArray csvBytes = csv.readAll();
    // The CSV starts with the UTF-8 byte order mark EF BB BF, which is skipped before parsing.
    QVERIFY(csvBytes.startsWith("\xEF\xBB\xBF"));
    const delimited::Table csvTable =
        delimited::parse(QString::fromUtf8(csvBytes.mid(3)), QLatin1Char(','));
    QCOMPARE(csvTable.records.size(), 2);
    QCOMPARE(csvTable.records[0].mid(0, 3), (QStringList{"Couleur", "Pays", "Région"}));
    QCOMPARE(csvTable.records[1],
             (QStringList{"Rouge", "", "", "Margaux", "", "Château; Palmer", "",
                          "Achat;sur place\r\nau domaine", "2", "19.99", "2020-03-01",
                          "Cave;iste\r\ndu port", "Bon", "", "2022-01-08", "Paul;Marie",
                          "Superbe;vraiment\r\navec le gigot"}));

    QFile achat(QDir(h.env.root()).filePath(QStringLiteral("achat.txt")));
    QVERIFY(achat.open(QIODevice::ReadOnly));
    // The undated purchase prints its date as 12/30/1899 in the text export.
    QCOMPARE(QString::fromUtf8(achat.readAll()),
             QStringLiteral("Blanc;;;;;;;ligne 1.ligne.2.;6;;12/30/1899;Salon.Paris;;\r\n"));

    const QString book = QDir(h.env.root()).filePath(QStringLiteral("conso.xlsx"));
    // xlsx2csv reads the sheet named "Vins consomés" with ISO dates. There is a title row and one
    // record of 17 columns.
    const QList<QStringList> sheet = parseCsv(
        toolOutput(QStringLiteral("xlsx2csv"), {"-f", "%Y-%m-%d", "-n", "Vins consomés", book}));
    QCOMPARE(sheet.size(), 2);
    QCOMPARE(sheet[0].size(), 17);
    QCOMPARE(sheet[0][15], QStringLiteral("Invités"));
    QCOMPARE(sheet[1][15], QStringLiteral("Paul;Marie"));
    QCOMPARE(sheet[1][14], QStringLiteral("2022-01-08"));
    // In the workbook the remark keeps its ';', but its line break is read back as '.'.
    QCOMPARE(sheet[1][16], QStringLiteral("Superbe;vraiment.avec le gigot."));
}

// The window title, then the titles of grid columns 1 to 8. The consumption and guests lists share
// the same columns.
void TestHistoryLists::captionsFollowLanguage_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("expected"); // title, then the titles of columns 1 to 8
    QTest::newRow("achat-fr") << "achat" << 0 << QStringList{"Vins achetés", "Couleur",   "Région",
                                                             "Appellation",  "Millésime", "Qté",
                                                             "Acheté le",    "Domaine",   "Lieu"};
    QTest::newRow("achat-en") << "achat" << 1
                              << QStringList{"List of wines purchased",
                                             "Colour",
                                             "Region",
                                             "Appellation",
                                             "Vintage",
                                             "Qty",
                                             "Purchased",
                                             "Domaine",
                                             "Place"};
    QTest::newRow("conso-fr") << "conso" << 0
                              << QStringList{"Vins consommés", "Couleur", "Région",
                                             "Appellation",    "Qté",     "Millésime",
                                             "Bû le",          "Domaine", "Appréciation"};
    QTest::newRow("conso-en") << "conso" << 1
                              << QStringList{"List of wines consumed",
                                             "Colour",
                                             "Region",
                                             "Appellation",
                                             "Qty",
                                             "Vintage",
                                             "Consumed",
                                             "Domaine",
                                             "Opinion"};
    QTest::newRow("invite-fr") << "invite" << 0
                               << QStringList{"Invités",     "Couleur", "Région",
                                              "Appellation", "Qté",     "Millésime",
                                              "Bû le",       "Domaine", "Appréciation"};
    QTest::newRow("invite-en") << "invite" << 1 << QStringList{"Guests",      "Colour",  "Region",
                                                               "Appellation", "Qty",     "Vintage",
                                                               "Consumed",    "Domaine", "Opinion"};
}

void TestHistoryLists::captionsFollowLanguage() {
    QFETCH(QString, list);
    QFETCH(int, language);
    QFETCH(QStringList, expected);
    History h;
    // anglais is set after History is built, and the locale too, because History's constructor
    // sets the US locale.
    anglais = language;
    // The pictures show the dates as a user of that language reads them.
    QLocale::setDefault(language ? QLocale(QLocale::English, QLocale::UnitedKingdom)
                                 : QLocale(QLocale::French, QLocale::France));
    QVERIFY(h.ok);
    const ThreePurchases p;
    consumption({{"COULEUR", "Rouge"},
                 {"REGION", "Bordeaux"},
                 {"APPELLATION", "Pauillac"},
                 {"MILLESIME", "2015"},
                 {"QUANTITE", 2},
                 {"DATE_CONSO", QDate(2022, 1, 8)},
                 {"DOMAINE", "Château Latour"},
                 {"NOTE", "Très Bon"},
                 {"INVITE", "Paul"}});
    consumption({{"COULEUR", "Blanc"},
                 {"REGION", "Bourgogne"},
                 {"APPELLATION", "Chablis"},
                 {"MILLESIME", "2019"},
                 {"QUANTITE", 1},
                 {"DATE_CONSO", QDate(2023, 4, 2)},
                 {"NOTE", "Bon"},
                 {"INVITE", "Marie"}});
    std::unique_ptr<HistoryList> w = openList(list);
    QStringList seen{w->windowTitle()};
    for (int c = 1; c <= 8; ++c)
        seen << w->liste_vins->columnTitle(c);
    QCOMPARE(seen, expected);
    // A fixed size, so the screenshot saved as list-fr or list-en always has the same frame.
    w->resize(820, 460);
    saveShot(*w, list + (language ? QStringLiteral("-en") : QStringLiteral("-fr")));
}

// The purchases list and the purchase record view with the mouse and keys alone: a colour
// chosen, a text typed, the filter cleared, a sort by a title, the record opened with a double
// click and its quantity changed there, a purchase deleted from the context menu.
void TestHistoryLists::purchasesByHand() {
    History h;
    QVERIFY(h.ok);
    const ThreePurchases p;
    Datamodule1->execSql(QStringLiteral("update VTRO_PURCHASE set PAYS = 'France'"));
    TForm_achat w;
    QVERIFY(userhand::showWindow(&w));
    QTableView* grid = w.liste_vins->view();
    QVERIFY(userhand::choose(w.Liste_coul, QStringLiteral("Rouge")));
    QCOMPARE(shown(w, "APPELLATION"), (QStringList{"Margaux", "Pauillac"}));
    QVERIFY(userhand::typeInto(w.recherche, QStringLiteral("marg")));
    QCOMPARE(shown(w, "APPELLATION"), QStringList{"Margaux"});
    QVERIFY(userhand::click(userhand::buttonShowing(&w, QStringLiteral("Pas de Filtre"))));
    QCOMPARE(w.query().recordCount(), 3);
    // Sorting by vintage orders the rows 2010, 2015, 2019.
    QVERIFY(userhand::clickHeaderSection(grid->horizontalHeader(), gridColumn(w, "MILLESIME")));
    QCOMPARE(shown(w, "APPELLATION"), (QStringList{"Margaux", "Pauillac", "Chablis"}));

    // The record view, opened on the row double-clicked.
    QStringList history;
    h.env.sink.onExec = [&](QDialog& dialog) {
        auto* view = qobject_cast<HistoryRecordView*>(&dialog);
        if (!view || !userhand::showWindow(view))
            return int(QDialog::Rejected);
        const int historyPage = tabShowing(view->pages.Page_ajout, QStringLiteral("Historique"));
        // The checks run in a lambda because QVERIFY and QCOMPARE return from the function they
        // are in. A failure then leaves only the lambda, and the handler still returns the view's
        // result.
        [&] {
            QCOMPARE(view->fields->liste_appel->currentText(), QStringLiteral("Pauillac"));
            QVERIFY(userhand::typeInto(view->fields->quantite, QStringLiteral("8")));
            QVERIFY(userhand::clickTab(view->pages.Page_ajout, historyPage));
            for (int i = 0; i < view->liste_history->lineCount(); ++i)
                history << view->liste_history->lineText(i).section(u'|', 1);
            QVERIFY(userhand::click(view->buttons.okButton));
        }();
        return view->result();
    };
    QVERIFY(userhand::doubleClickIndex(grid, rowShowing(w, "APPELLATION", "Pauillac")));
    QVERIFY2(h.env.sink.warnings.empty(), qPrintable(h.env.sink.lastWarning()));
    QCOMPARE(history, QStringList{"+6|Achat"});
    QCOMPARE(scalar("SELECT QUANTITE FROM VTRO_PURCHASE WHERE CLE = ?", {p.pauillac}).toInt(), 8);
    // Pauillac's new 8, plus 12 and 3, makes a footer of 23.
    QCOMPARE(w.liste_vins->footerSum(QStringLiteral("QUANTITE")), 23.0);

    // Deleting Chablis from the context menu asks the singular question. The row then goes from
    // both the table and the list.
    QMenu* menu = userhand::openContextMenu(grid, rowShowing(w, "APPELLATION", "Chablis"));
    QVERIFY(userhand::chooseMenuEntry(menu, QStringLiteral("Supprimer")));
    QCOMPARE(h.env.sink.questions, std::vector<QString>{"Voulez vous supprimer ce vin ?"});
    QCOMPARE(column("SELECT APPELLATION FROM VTRO_PURCHASE ORDER BY MILLESIME"),
             (QStringList{"Margaux", "Pauillac"}));
    QCOMPARE(shown(w, "APPELLATION"), (QStringList{"Margaux", "Pauillac"}));
    QVERIFY(userhand::click(userhand::buttonShowing(&w, QStringLiteral("OK"))));
    QVERIFY(!w.isVisible());
}

// The consumption list and the consumption record view by hand: an appellation chosen and the
// filter cleared, a row opened with Enter and its mark and guests changed, two rows marked with
// Ctrl and a delete asked about both, then refused.
void TestHistoryLists::consumptionsByHand() {
    History h;
    QVERIFY(h.ok);
    // The two marks are added to the notes table so the appreciation list can offer "Très Bon".
    for (const char* note : {"Bon", "Très Bon"})
        addRow(Datamodule1->base_note, {{"NOTE", QString::fromUtf8(note)}});
    const int margaux = consumption({{"COULEUR", "Rouge"},
                                     {"APPELLATION", "Margaux"},
                                     {"QUANTITE", 3},
                                     {"NOTE", "Bon"},
                                     {"DATE_CONSO", QDate(2022, 1, 8)}});
    consumption({{"COULEUR", "Blanc"}, {"APPELLATION", "Chablis"}, {"QUANTITE", 1}});
    consumption({{"COULEUR", "Rouge"}, {"APPELLATION", "Pauillac"}, {"QUANTITE", 2}});
    Datamodule1->execSql(
        QStringLiteral("update VTRO_CONSUME set PAYS = 'France', REGION = 'Bordeaux'"));
    TForm_conso w;
    QVERIFY(userhand::showWindow(&w));
    QTableView* grid = w.liste_vins->view();
    QVERIFY(userhand::choose(w.liste_appellation, QStringLiteral("Chablis")));
    QCOMPARE(shown(w, "APPELLATION"), QStringList{"Chablis"});
    QVERIFY(userhand::click(userhand::buttonShowing(&w, QStringLiteral("Pas de Filtre"))));
    QCOMPARE(w.query().recordCount(), 3);

    h.env.sink.onExec = [&](QDialog& dialog) {
        auto* view = qobject_cast<HistoryRecordView*>(&dialog);
        if (!view || !userhand::showWindow(view))
            return int(QDialog::Rejected);
        const int page = tabShowing(view->pages.Page_ajout, QStringLiteral("Consommation"));
        [&] {
            QVERIFY(userhand::clickTab(view->pages.Page_ajout, page));
            QVERIFY(userhand::choose(view->consumption->appreciation, QStringLiteral("Très Bon")));
            QVERIFY(userhand::typeInto(view->consumption->invite, QStringLiteral("Paul et Marie")));
            QVERIFY(userhand::typeInto(view->consumption->DBMemo1, QStringLiteral("Superbe")));
            QVERIFY(userhand::click(view->buttons.okButton));
        }();
        return view->result();
    };
    // A click makes Margaux current, then Enter opens its record view.
    QVERIFY(userhand::clickIndex(grid, rowShowing(w, "APPELLATION", "Margaux")));
    QVERIFY(userhand::press(&w, Qt::Key_Return));
    QCOMPARE(h.env.sink.execClasses, QStringList{"TForm_Zoomconso"});
    QCOMPARE(rows(QStringLiteral("SELECT NOTE, INVITE, REMARQUE_CONSO FROM VTRO_CONSUME "
                                 "WHERE CLE = %1")
                      .arg(margaux)),
             QStringList{QStringLiteral("Très Bon|Paul et Marie|Superbe")});

    // A click on Chablis and a Ctrl-click on Pauillac mark two rows. The context menu on a marked
    // row then asks the plural question.
    QVERIFY(userhand::clickIndex(grid, rowShowing(w, "APPELLATION", "Chablis")));
    QVERIFY(userhand::clickIndex(grid, rowShowing(w, "APPELLATION", "Pauillac"),
                                 Qt::ControlModifier));
    QCOMPARE(w.liste_vins->markedRows().size(), 2);
    // The answer is no, so all three consumptions stay.
    h.env.sink.answers = {false};
    QMenu* menu = userhand::openContextMenu(grid, rowShowing(w, "APPELLATION", "Pauillac"));
    QVERIFY(userhand::chooseMenuEntry(menu, QStringLiteral("Supprimer")));
    QCOMPARE(h.env.sink.questions, std::vector<QString>{"Voulez vous supprimer ces vins ?"});
    QCOMPARE(count("VTRO_CONSUME"), 3);
}

// The guests window by hand: a guest chosen, one of the wines served deleted from the context
// menu (the singular question), every guest shown again.
void TestHistoryLists::guestsByHand() {
    History h;
    QVERIFY(h.ok);
    consumption({{"COULEUR", "Rouge"}, {"APPELLATION", "Margaux"}, {"INVITE", "Paul"}});
    consumption({{"COULEUR", "Blanc"}, {"APPELLATION", "Chablis"}, {"INVITE", "Marie"}});
    consumption({{"COULEUR", "Rouge"}, {"APPELLATION", "Pauillac"}, {"INVITE", "Paul"}});
    TForm_invite w;
    QVERIFY(userhand::showWindow(&w));
    QVERIFY(userhand::choose(w.liste_invites, QStringLiteral("Paul")));
    QCOMPARE(shown(w, "APPELLATION"), (QStringList{"Margaux", "Pauillac"}));
    QMenu* menu = userhand::openContextMenu(w.liste_vins->view(),
                                            rowShowing(w, "APPELLATION", "Pauillac"));
    QVERIFY(userhand::chooseMenuEntry(menu, QStringLiteral("Supprimer")));
    QCOMPARE(h.env.sink.questions, std::vector<QString>{"Voulez vous supprimer ce vin ?"});
    QCOMPARE(column("SELECT APPELLATION FROM VTRO_CONSUME ORDER BY APPELLATION"),
             (QStringList{"Chablis", "Margaux"}));
    // The list still shows only Paul's wines, now just Margaux.
    QCOMPARE(shown(w, "APPELLATION"), QStringList{"Margaux"});
    QVERIFY(userhand::choose(w.liste_invites, QStringLiteral("[Tous]")));
    QCOMPARE(shown(w, "APPELLATION"), (QStringList{"Chablis", "Margaux"}));
}

void TestHistoryLists::columnsWholeAtOpening_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("scaled");
    // Twelve rows: three lists, two languages, and the window scaled to the screen or not.
    for (const char* list : {"achat", "conso", "invite"})
        for (const int language : {0, 1})
            for (const bool scaled : {false, true})
                QTest::addRow("%s, %s, %s", list, language ? "English" : "French",
                              scaled ? "scaled to the screen" : "sized to its contents")
                    << QString::fromLatin1(list) << language << scaled;
}

// On a 1024x768 screen each list opens with every column of its grid in view, its title whole,
// and its dates, vintages and quantities too.
void TestHistoryLists::columnsWholeAtOpening() {
    QFETCH(QString, list);
    QFETCH(int, language);
    QFETCH(bool, scaled);
    History h;
    QVERIFY(h.ok);
    anglais = language;
    scale_ecran = scaled;
    // The longest values a row might hold in each column, so a column sized too narrow shows up.
    QVariantMap wine{{"COULEUR", "Effervescent"},
                           {"REGION", QStringLiteral("Vallée du Rhône")},
                           {"APPELLATION", QStringLiteral("Châteauneuf-du-Pape")},
                           {"MILLESIME", "2015"},
                           {"QUANTITE", 12},
                           {"DATE_ACHAT", QDate(2020, 12, 24)},
                           {"DATE_CONSO", QDate(2023, 12, 31)},
                           {"DOMAINE", QStringLiteral("Domaine du Vieux Télégraphe")},
                           {"LIEU", "Caviste"},
                           {"NOTE", QStringLiteral("Très Bon")},
                           {"INVITE", "Paul et Marie"}};
    if (list == QLatin1String("achat")) {
        // A purchase carries no consumption date, mark or guest.
        for (const char* field : {"DATE_CONSO", "NOTE", "INVITE"})
            wine.remove(QString::fromLatin1(field));
        purchase(wine);
    } else {
        consumption(wine);
    }
    std::unique_ptr<HistoryList> w = openList(list);
    QVERIFY(userhand::showWindow(w.get()));
    // runOnSmallScreen supplies a screen of smallScreenSize, and the window must fit inside its
    // available area.
    QCOMPARE(w->screen()->geometry().size(), smallScreenSize);
    QVERIFY(w->screen()->availableGeometry().contains(w->frameGeometry()));
    const QTableView* view = w->liste_vins->view();
    const QHeaderView* header = view->horizontalHeader();
    QStringList cut;
    // For each grid column, its header section is found by field. The column counts as cut when it
    // starts left of the viewport or ends past its width, when it is narrower than its title, or,
    // for dates, vintage and quantity, narrower than its contents.
    for (int c = 1; c < w->liste_vins->columnCount(); ++c) {
        int logical = -1;
        for (int m = 0; m < header->count(); ++m) {
            if (header->model()->headerData(m, Qt::Horizontal, Qt::UserRole).toString() ==
                w->liste_vins->columnField(c))
                logical = m;
        }
        const int from = header->sectionViewportPosition(logical);
        const int size = header->sectionSize(logical);
        const int title = header->fontMetrics().horizontalAdvance(w->liste_vins->columnTitle(c));
        const bool figures = QStringList{"DATE_ACHAT", "DATE_CONSO", "MILLESIME", "QUANTITE"}.contains(
            w->liste_vins->columnField(c));
        const int contents =
            figures ? static_cast<const QAbstractItemView*>(view)->sizeHintForColumn(logical) : 0;
        if (from < 0 || from + size > view->viewport()->width() || title > size || contents > size)
            cut << QStringLiteral("%1 at %2+%3 in %4")
                       .arg(w->liste_vins->columnTitle(c))
                       .arg(from)
                       .arg(size)
                       .arg(view->viewport()->width());
    }
    // Comparing the joined list with an empty string prints every cut column in the failure
    // message.
    QCOMPARE(cut.join(QStringLiteral("; ")), QString());
    QVERIFY(!view->horizontalScrollBar()->isVisible());
}

// A locale and its short date format with the year in full.
void TestHistoryLists::oneDateRule_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("format"); // the locale's short date, the year in full
    QTest::newRow("French") << "fr_FR"
                            << "dd/MM/yyyy";
    QTest::newRow("American English") << "en_US"
                                      << "M/d/yyyy";
    QTest::newRow("German") << "de_DE"
                            << "dd.MM.yyyy";
}

// A date reads the same in the grid, the period's fields, the printed list (its footer too),
// the record view (its field and its history) and the export: the user's short date with the
// year in full.
void TestHistoryLists::oneDateRule() {
    QFETCH(QString, locale);
    QFETCH(QString, format);
    History h;
    QVERIFY(h.ok);
    QLocale::setDefault(QLocale(locale));
    const QDate bought(2020, 3, 1);
    // For 2020-03-01 this gives 01/03/2020, 3/1/2020 and 01.03.2020 for the three rows.
    const QString expected = bought.toString(format);
    purchase({{"COULEUR", "Rouge"}, {"QUANTITE", 6}, {"DATE_ACHAT", bought}});
    TForm_achat w;
    QStringList seen;
    const int dateColumn = w.liste_vins->columnOfField(QStringLiteral("DATE_ACHAT"));
    // Finds the model column that shows the purchase date and reads its text in row 0.
    for (int m = 0; m < w.liste_vins->model()->columnCount(); ++m) {
        if (w.liste_vins->model()->headerData(m, Qt::Horizontal, Qt::UserRole).toString() ==
            w.liste_vins->columnField(dateColumn))
            seen << QStringLiteral("grid ") + w.liste_vins->model()->index(0, m).data().toString();
    }
    seen << QStringLiteral("period ") + w.date_deb->edit()->text();

    const QString pdf = h.env.root() + QStringLiteral("/list.pdf");
    QVERIFY(renderReportToPdf(w.description().report(w.query()), pdf));
    const QString printed = toolOutput(QStringLiteral("pdftotext"), {"-layout", pdf, "-"});
    seen << QStringLiteral("printed ") +
                (printed.contains(expected) ? expected : QStringLiteral("(not found)"));
    // The date the list was printed, expected in the same format.
    const QString today = QDate::currentDate().toString(format);
    seen << QStringLiteral("printed on ") +
                (printed.contains(today) ? today : QStringLiteral("(not found)"));

    // The record view's date field, and the first field of its first history line.
    h.env.sink.onExec = [&](QDialog& dialog) {
        if (auto* view = qobject_cast<HistoryRecordView*>(&dialog)) {
            seen << QStringLiteral("record ") + view->fields->dateachat->edit()->text();
            seen << QStringLiteral("history ") +
                        view->liste_history->lineText(0).section(QLatin1Char('|'), 0, 0);
        }
        return int(QDialog::Rejected);
    };
    // Opens the record view on the current row, the only purchase.
    w.LMDShapeButton4Click();
    QCOMPARE(seen, (QStringList{"grid " + expected, "period " + expected, "printed " + expected,
                                "printed on " + today, "record " + expected,
                                "history " + expected}));
}

// Runs every test on the small screen that columnsWholeAtOpening measures against.
int main(int argc, char** argv) {
    return runOnSmallScreen<TestHistoryLists>(argc, argv);
}
#include "tst_historylists.moc"
