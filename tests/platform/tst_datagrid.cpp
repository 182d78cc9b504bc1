/*
 * Tests DataGrid, which shows a model's columns in its own order and with its own widths, and
 * HeaderList, a list of |-separated lines under titled columns. Each DataGrid test builds a
 * Fixture. The Fixture holds five wines in a six-column QStandardItemModel whose column order
 * differs from the grid's, so any mix-up between model and grid columns shows. A
 * QAbstractItemModelTester watches the model, and a shown DataGrid doubles its designed widths.
 * The tests click header sections and cells with QTest, then check sort marks, the titleClicked
 * signal, footer sums, marked rows and widths. Layouts are saved to, and read back from, the
 * registry key kKey inside a TestEnv.
 */
#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include "platform/datagrid.h"
#include "platform/headerlist.h"
#include "platform/registry.h"
#include "testenv.h"

namespace {

// kList is the layout name passed to the grid, and kKey is the registry path the tests expect for
// that name, so the two must change together.
const QString kList = QStringLiteral("List_Test");
const QString kKey = QStringLiteral("Software\\Vintrelo\\Grid\\List_Test");

// Five wines in a model whose columns are not in the order the grid shows them, so that a grid
// that confuses model columns with its own columns shows it.
struct Fixture {
    // Members are built in declaration order and destroyed in reverse, so env exists before the
    // model and grid are made and outlives them both.
    TestEnv env;
    QStandardItemModel model;
    // Checks the model's signals and index rules on every change the tests make, and reports
    // failures through QtTest; it is declared after model so that the model already exists when it
    // is built.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::QtTest};
    DataGrid grid;
    // Set by the constructor; tests that click with the mouse verify it first, because the click
    // positions depend on the window being laid out on screen.
    bool exposed = false;

    Fixture() {
        // Model columns are REGION 0, QUANTITE 1, CLE 2, COULEUR 3, MILLESIME 4 and REMARQUES 5.
        // The grid finds a column by the field name stored under UserRole, while DisplayRole holds
        // the lowercase name.
        const QStringList fields{"REGION", "QUANTITE", "CLE", "COULEUR", "MILLESIME", "REMARQUES"};
        model.setColumnCount(int(fields.size()));
        for (int c = 0; c < fields.size(); ++c) {
            model.setHeaderData(c, Qt::Horizontal, fields[c], Qt::UserRole);
            model.setHeaderData(c, Qt::Horizontal, fields[c].toLower(), Qt::DisplayRole);
        }
        // The quantities sum to 6+12+3+1+24 = 46 and the Bordeaux rows to 6+24 = 30, the figures
        // the footer tests expect; only the third row has a remark.
        const QList<QVariantList> rows{{"Bordeaux", 6, 11, "Rouge", "2015", ""},
                                       {"Alsace", 12, 12, "Blanc", "2019", ""},
                                       {"Bourgogne", 3, 13, "Rouge", "2012", "cave du bas"},
                                       {"Loire", 1, 14, "Rosé", "2021", ""},
                                       {"Bordeaux", 24, 15, "Rouge", "2010", ""}};
        for (const QVariantList& values : rows) {
            QList<QStandardItem*> items;
            for (const QVariant& v : values) {
                auto* item = new QStandardItem;
                // QStandardItem serves EditRole data for DisplayRole too, so text() and the view
                // both see these values.
                item->setData(v, Qt::EditRole);
                items << item;
            }
            model.appendRow(items);
        }
        // Every designed width is doubled: REGION's 125 becomes 250 pixels and COULEUR's 60
        // becomes 120.
        grid.setScale([](int a) { return a * 2; });
        grid.setModel(&model);
        // Grid column 0 is CLE with width 0, and grid columns 1 to 5 are in a different order from
        // the model. The false on REMARQUES is what titleClickCyclesTheMark finds makes a column
        // ignore title clicks.
        grid.setColumns({{"CLE", "", 0},
                         {"COULEUR", "Couleur", 60},
                         {"MILLESIME", "Année", 43},
                         {"QUANTITE", "Qté", 43},
                         {"REGION", "Région", 125},
                         {"REMARQUES", "Remarques", 80, false}});
        grid.resize(700, 300);
        grid.show();
        exposed = QTest::qWaitForWindowExposed(&grid);
    }

    // Maps the grid column to its field, the field to the model column (the header's logical
    // index), and that index to its place in the viewport, then clicks the middle of the section;
    // with an empty model the index is -1.
    void clickTitle(int column) {
        QHeaderView* header = grid.view()->horizontalHeader();
        const int logical = model.columnCount() > 0 ? modelColumn(grid.columnField(column)) : -1;
        const QPoint at(header->sectionViewportPosition(logical) + header->sectionSize(logical) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }

    // Returns the model column whose UserRole header holds this field, or -1 if none does; for
    // example, REGION gives 0 and CLE gives 2.
    int modelColumn(const QString& field) const {
        for (int c = 0; c < model.columnCount(); ++c)
            if (model.headerData(c, Qt::Horizontal, Qt::UserRole).toString() == field)
                return c;
        return -1;
    }
};

} // namespace

class TestDataGrid : public QObject {
    Q_OBJECT
private slots:
    void showsColumnsInItsOwnOrder();
    void titleClickCyclesTheMark_data();
    void titleClickCyclesTheMark();
    void footerSumsTheRowsShown();
    void markedRows();
    void layoutRoundTrip();
    void layoutSurvivesModelReset();
    void readsSavedLayouts_data();
    void readsSavedLayouts();
    void headerListLinesSortAndWidths();
    void widensWhatDoesNotFit();
};

void TestDataGrid::showsColumnsInItsOwnOrder() {
    Fixture f;
    // Positions are measured from COULEUR's visual index, so the check holds wherever the hidden
    // CLE sits: MILLESIME must come one place after it and REGION three places after it.
    QHeaderView* header = f.grid.view()->horizontalHeader();
    const QStringList expected{"COULEUR", "MILLESIME", "QUANTITE", "REGION", "REMARQUES"};
    for (int i = 0; i < expected.size(); ++i) {
        const int logical = f.modelColumn(expected[i]);
        QCOMPARE(header->visualIndex(logical) - header->visualIndex(f.modelColumn("COULEUR")), i);
        QVERIFY(!header->isSectionHidden(logical));
    }
    // CLE, grid column 0 with designed width 0, stays in the model but is hidden in the view.
    QVERIFY(header->isSectionHidden(f.modelColumn("CLE")));
    // Designed widths go through the scale function.
    QCOMPARE(header->sectionSize(f.modelColumn("REGION")), 250);
    // columnWidth takes a grid column, and grid column 4 is REGION, model column 0: 125 * 2 = 250.
    QCOMPARE(f.grid.columnWidth(4), 250);
    // value reads by row and field name; row 2 is Bourgogne, whose CLE is 13.
    QCOMPARE(f.grid.value(2, "CLE").toInt(), 13);
}

void TestDataGrid::titleClickCyclesTheMark_data() {
    QTest::addColumn<QList<int>>("clicks");
    // 0 means no mark, 2 ascending and 1 descending, as the row names show. emitted counts
    // titleClicked signals, and lastState is the state the last signal carried.
    QTest::addColumn<QList<int>>("states"); // columns 0..5 afterwards
    QTest::addColumn<int>("emitted");
    QTest::addColumn<int>("lastState");

    QTest::newRow("none to ascending") << QList<int>{4} << QList<int>{0, 0, 0, 0, 2, 0} << 1 << 2;
    QTest::newRow("ascending to descending")
        << QList<int>{4, 4} << QList<int>{0, 0, 0, 0, 1, 0} << 2 << 1;
    QTest::newRow("descending to ascending")
        << QList<int>{4, 4, 4} << QList<int>{0, 0, 0, 0, 2, 0} << 3 << 2;
    // Clicking column 2 clears column 4's mark, so only one column is marked at a time.
    QTest::newRow("one column at a time")
        << QList<int>{4, 4, 2} << QList<int>{0, 0, 2, 0, 0, 0} << 3 << 2;
    // Column 5, REMARQUES, was defined with false, so its click neither marks it nor emits; the
    // single signal comes from column 1.
    QTest::newRow("a column that does not sort keeps quiet")
        << QList<int>{1, 5} << QList<int>{0, 2, 0, 0, 0, 0} << 1 << 2;
}

void TestDataGrid::titleClickCyclesTheMark() {
    QFETCH(QList<int>, clicks);
    QFETCH(QList<int>, states);
    QFETCH(int, emitted);
    QFETCH(int, lastState);

    Fixture f;
    QVERIFY(f.exposed);
    QSignalSpy spy(&f.grid, &DataGrid::titleClicked);
    for (int column : clicks)
        f.clickTitle(column);

    for (int i = 0; i < states.size(); ++i)
        QCOMPARE(f.grid.sortState(i), states[i]);
    QCOMPARE(spy.count(), emitted);
    // Each signal carries the grid column, its field name and the new sort state, in that order.
    const QList<QVariant> last = spy.last();
    const int clicked = last.at(0).toInt();
    QCOMPARE(last.at(1).toString(), f.grid.columnField(clicked));
    QCOMPARE(last.at(2).toInt(), lastState);
    // The window sorts by rewriting its query; the grid never reorders the model.
    QCOMPARE(f.model.item(0, f.modelColumn("REGION"))->text(), QStringLiteral("Bordeaux"));
    QVERIFY(!f.grid.view()->isSortingEnabled());
}

void TestDataGrid::footerSumsTheRowsShown() {
    Fixture f;
    QSortFilterProxyModel filter;
    filter.setSourceModel(&f.model);
    // The footer must follow the proxy the grid now shows, not the model it was first given.
    f.grid.setModel(&filter);
    f.grid.setFooterSumField("QUANTITE");
    QCOMPARE(f.grid.footerSum("QUANTITE"), 46.0);
    // footerText takes a grid column: 3 is QUANTITE and shows the sum, while 4 is REGION and shows
    // nothing.
    QCOMPARE(f.grid.footerText(3), QStringLiteral("46"));
    QCOMPARE(f.grid.footerText(4), QString());

    filter.setFilterKeyColumn(f.modelColumn("REGION"));
    filter.setFilterFixedString("Bordeaux");
    // Only the two Bordeaux rows pass the filter: 6 + 24 = 30.
    QCOMPARE(f.grid.footerSum("QUANTITE"), 30.0);

    filter.setFilterFixedString(QString());
    f.model.removeRow(1);
    // With the filter cleared, removing Alsace's 12 leaves 46 - 12 = 34, with no further call
    // needed.
    QCOMPARE(f.grid.footerSum("QUANTITE"), 34.0);
    f.model.item(0, f.modelColumn("QUANTITE"))->setData(7, Qt::EditRole);
    // Row 0 is Bordeaux with 6; setting it to 7 gives 34 + 1 = 35, so edits to the data are picked
    // up as well.
    QCOMPARE(f.grid.footerSum("QUANTITE"), 35.0);
}

void TestDataGrid::markedRows() {
    Fixture f;
    QVERIFY(f.exposed);
    QCOMPARE(f.grid.markedRows(), QList<int>());
    QTableView* view = f.grid.view();
    const auto clickRow = [&](int row, Qt::KeyboardModifiers mods) {
        // Clicks land in the COULEUR column, which the grid shows.
        const QRect cell = view->visualRect(f.model.index(row, f.modelColumn("COULEUR")));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, mods, cell.center());
    };
    clickRow(3, Qt::NoModifier);
    clickRow(1, Qt::ControlModifier);
    clickRow(4, Qt::ControlModifier);
    // A plain click and two control-clicks mark three rows. markedRows lists them in ascending
    // order rather than click order, while the current row is the last one clicked.
    QCOMPARE(f.grid.markedRows(), (QList<int>{1, 3, 4}));
    QCOMPARE(f.grid.currentRow(), 4);
    clickRow(3, Qt::ControlModifier);
    // A control-click on a marked row unmarks it.
    QCOMPARE(f.grid.markedRows(), (QList<int>{1, 4}));
}

void TestDataGrid::layoutRoundTrip() {
    Fixture f;
    f.grid.setFooterSumField("QUANTITE");
    // The width is set on the header directly, so 177 is stored as is, with no scaling.
    f.grid.view()->horizontalHeader()->resizeSection(f.modelColumn("REGION"), 177);
    f.clickTitle(4);
    // The second click on REGION turns the first click's ascending mark into descending.
    f.clickTitle(4);
    f.grid.saveLayout(kList);

    registry::Key key;
    QVERIFY(key.open(kKey, false));
    // Count includes the hidden CLE column. Each numbered value starts with the field, width and
    // title; 120 is COULEUR's 60 * 2 and 86 is QUANTITE's 43 * 2.
    QCOMPARE(key.readString("Count"), QStringLiteral("6"));
    QCOMPARE(key.readString("1"), QStringLiteral("COULEUR,120,Couleur,R"));
    QCOMPARE(key.readString("3"), QStringLiteral("QUANTITE,86,Qté,R"));
    QCOMPARE(key.readString("4"), QStringLiteral("REGION,177,Région,R"));
    QVERIFY(key.readString("0").startsWith("CLE,"));
    // A _Sort value starts with the sort state: 1 for the descending REGION and 0 for the unmarked
    // COULEUR.
    QVERIFY(key.readString("4_Sort").startsWith("1,"));
    QVERIFY(key.readString("1_Sort").startsWith("0,"));
    // Per-column _Title and _Data values are written as well; the test checks only that they
    // exist.
    QVERIFY(key.valueExists("4_Title"));
    QVERIFY(key.valueExists("4_Data"));

    const std::optional<SavedGridLayout> saved = DataGrid::readSavedLayout(kList);
    QVERIFY(saved.has_value());
    QCOMPARE(saved->count, 6);
    QCOMPARE(saved->columns[4].field, QStringLiteral("REGION"));
    QCOMPARE(saved->columns[4].width, 177);
    QCOMPARE(saved->columns[4].sortState, sortDescending);

    // A window opening with its built-in layout takes the saved one back.
    DataGrid reopened;
    reopened.setModel(&f.model);
    // The reopened grid gets another column order, other titles and widths of 10, and
    // applySavedLayout must replace all three.
    reopened.setColumns({{"CLE", "", 0},
                         {"REGION", "Region", 10},
                         {"COULEUR", "Colour", 10},
                         {"MILLESIME", "Year", 10},
                         {"QUANTITE", "Qty", 10},
                         {"REMARQUES", "Remarks", 10}});
    // The function gives the title for each field, here its lowercase name, which is why column 4
    // reads region and not the saved Région.
    reopened.applySavedLayout(*saved, [](const QString& field) { return field.toLower(); });
    for (int i = 1; i < 6; ++i) {
        QCOMPARE(reopened.columnField(i), f.grid.columnField(i));
        QCOMPARE(reopened.columnWidth(i), f.grid.columnWidth(i));
        QCOMPARE(reopened.sortState(i), f.grid.sortState(i));
    }
    QCOMPARE(reopened.columnTitle(4), QStringLiteral("region"));
    // The saved width reaches the view's header section, not only the grid's own record.
    QCOMPARE(reopened.view()->horizontalHeader()->sectionSize(f.modelColumn("REGION")), 177);

    // Saving fewer columns leaves no trace of the ones that went.
    f.grid.setColumns({{"CLE", "", 0}, {"COULEUR", "Couleur", 60}});
    f.grid.saveLayout(kList);
    QVERIFY(key.open(kKey, false));
    QCOMPARE(key.readString("Count"), QStringLiteral("2"));
    // After saving two columns, the values for column 4 and its _Sort are removed rather than left
    // behind.
    QVERIFY(!key.valueExists("4"));
    QVERIFY(!key.valueExists("4_Sort"));
}

void TestDataGrid::layoutSurvivesModelReset() {
    Fixture f;
    QSortFilterProxyModel query;
    query.setSourceModel(&f.model);
    f.grid.setModel(&query);
    f.grid.setFooterSumField("QUANTITE");
    f.grid.view()->horizontalHeader()->resizeSection(f.modelColumn("REGION"), 177);

    // A reopened query: the same columns, other rows, announced as a reset.
    QStandardItemModel reopened(0, f.model.columnCount());
    for (int c = 0; c < f.model.columnCount(); ++c)
        reopened.setHeaderData(c, Qt::Horizontal,
                               f.model.headerData(c, Qt::Horizontal, Qt::UserRole), Qt::UserRole);
    QList<QStandardItem*> items;
    for (int c = 0; c < reopened.columnCount(); ++c)
        items << new QStandardItem(c == f.modelColumn("QUANTITE") ? "5" : "x");
    reopened.appendRow(items);
    QSignalSpy reset(&query, &QAbstractItemModel::modelReset);
    // Changing a proxy's source model is announced as a reset, which the grid must survive with
    // its layout intact.
    query.setSourceModel(&reopened);
    QCOMPARE(reset.count(), 1);

    QHeaderView* header = f.grid.view()->horizontalHeader();
    // After the reset, REGION keeps its 177 pixels, CLE stays hidden and REGION is still three
    // places after COULEUR. The footer sums the one new row, giving 5.
    QCOMPARE(header->sectionSize(f.modelColumn("REGION")), 177);
    QVERIFY(header->isSectionHidden(f.modelColumn("CLE")));
    QCOMPARE(header->visualIndex(f.modelColumn("COULEUR")) + 3,
             header->visualIndex(f.modelColumn("REGION")));
    QCOMPARE(f.grid.footerSum("QUANTITE"), 5.0);
}

void TestDataGrid::readsSavedLayouts_data() {
    QTest::addColumn<QStringList>("values"); // name=value pairs written as the settings hold them
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("field1");
    QTest::addColumn<int>("width1");
    QTest::addColumn<int>("sort1");

    // This is a layout as the grid writes it, extra _Sort and _Title values included; column 1's
    // sort state is the first number of 1_Sort, here 2.
    QTest::newRow("written by the grid")
        << QStringList{"Count=3",    "0=CLE,64,CLE,R",      "1=MILLESIME,43,Année,R",
                       "1_Sort=2,1", "2=QUANTITE,43,Qté,R", "1_Title=Tahoma,8"}
        << 3 << QStringLiteral("MILLESIME") << 43 << 2;
    QTest::newRow("width that is not a number")
        << QStringList{"Count=2", "1=COULEUR,abc,Couleur,R", "1_Sort=1"} << 2
        << QStringLiteral("COULEUR") << -1 << 1;
    // Count alone still gives two columns, each with an empty field, width -1 and sort state 0.
    QTest::newRow("missing values") << QStringList{"Count=2"} << 2 << QString() << -1 << 0;
    QTest::newRow("count that is not a number")
        << QStringList{"Count=many", "1=COULEUR,60,Couleur,R"} << 0 << QString() << -1 << 0;
}

void TestDataGrid::readsSavedLayouts() {
    QFETCH(QStringList, values);
    QFETCH(int, count);
    QFETCH(QString, field1);
    QFETCH(int, width1);
    QFETCH(int, sort1);

    TestEnv env;
    // Before anything is written there is no layout at all.
    QVERIFY(!DataGrid::readSavedLayout(kList).has_value());
    registry::Key key;
    QVERIFY(key.open(kKey, true));
    for (const QString& pair : values)
        key.writeString(pair.section('=', 0, 0), pair.section('=', 1));

    const std::optional<SavedGridLayout> layout = DataGrid::readSavedLayout(kList);
    QVERIFY(layout.has_value());
    QCOMPARE(layout->count, count);
    QCOMPARE(layout->columns.size(), count);
    // Column 1 is checked only when the layout has one.
    if (count > 1) {
        QCOMPARE(layout->columns[1].field, field1);
        QCOMPARE(layout->columns[1].width, width1);
        QCOMPARE(layout->columns[1].sortState, sort1);
    }
}

void TestDataGrid::headerListLinesSortAndWidths() {
    TestEnv env;
    HeaderList list;
    list.setScale([](int a) { return a * 2; });
    // Titles are given here as one |-separated string, and below, for reopened, as a list.
    list.setTitles(QStringLiteral("Cave|Casier|Rang"));
    // These are designed widths, doubled by the scale, so 60 becomes 120.
    list.setColumnWidths({50, 60, 30});
    list.setSortable(true);
    for (const char* line :
         {"Principale|Casier 10|2", "Principale|Casier 9|12", "Annexe|Casier 1|1|x", "Annexe"})
        list.addLine(QString::fromUtf8(line));
    // Lines keep the order they were added in until a title is clicked.
    QCOMPARE(list.lineText(0), QStringLiteral("Principale|Casier 10|2"));
    QCOMPARE(list.lineText(2), QStringLiteral("Annexe|Casier 1|1|x"));
    QCOMPARE(list.cellText(2, 2), QStringLiteral("1"));
    QCOMPARE(list.cellText(3, 1), QString());
    QCOMPARE(list.columnWidth(1), 120);

    list.resize(400, 200);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    const auto clickTitle = [&](int column) {
        QHeaderView* header = list.header();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    };
    const auto column = [&](int c) {
        QStringList cells;
        for (int i = 0; i < list.lineCount(); ++i)
            cells << list.cellText(i, c);
        return cells;
    };
    clickTitle(2);
    // Rang sorts as numbers (1, 2, 12, not as text), and the line with no Rang comes first.
    QCOMPARE(column(2), (QStringList{"", "1", "2", "12"}));
    clickTitle(1);
    // In Casier, "Casier 9" comes before "Casier 10", so digits inside text compare as numbers;
    // the empty cell comes first again.
    QCOMPARE(column(1), (QStringList{"", "Casier 1", "Casier 9", "Casier 10"}));

    list.setMultiSelect(true);
    list.topLevelItem(3)->setSelected(true);
    list.topLevelItem(1)->setSelected(true);
    // selectedLines lists line indexes in ascending order, not in the order they were selected.
    QCOMPARE(list.selectedLines(), (QList<int>{1, 3}));

    list.header()->resizeSection(1, 77);
    // Saving writes the count and, for each column, its title and current header width, here 77.
    list.saveWidths(QStringLiteral("List_Location"));
    registry::Key key;
    QVERIFY(key.open(QStringLiteral("Software\\Vintrelo\\Grid\\List_Location"), false));
    QCOMPARE(key.readString("Count"), QStringLiteral("3"));
    QCOMPARE(key.readString("1"), QStringLiteral("Casier,77"));

    HeaderList reopened;
    reopened.setTitles(QStringList{"Cave", "Casier", "Rang"});
    // Loading succeeds for a list with the same three titles, and fails for a list with two titles
    // or for a name never saved.
    QVERIFY(reopened.loadWidths(QStringLiteral("List_Location")));
    for (int c = 0; c < 3; ++c)
        QCOMPARE(reopened.columnWidth(c), list.columnWidth(c));
    HeaderList other;
    other.setTitles(QStringLiteral("Cave|Casier"));
    QVERIFY(!other.loadWidths(QStringLiteral("List_Location")));
    QVERIFY(!other.loadWidths(QStringLiteral("List_Nothing")));
}

// A title or a text wider than its column widens it; a column wide enough keeps its width.
void TestDataGrid::widensWhatDoesNotFit() {
    Fixture f;
    QVERIFY(f.exposed);
    // COULEUR and REMARQUES are made too narrow for their titles, while REGION keeps the 250
    // pixels it already has.
    f.grid.setColumnPixelWidth(1, 4);         // COULEUR: "Couleur" cannot fit in 4 pixels
    f.grid.setColumnPixelWidth(5, 5);         // REMARQUES: neither can "cave du bas"
    const int region = f.grid.columnWidth(4); // 250 pixels: wide enough
    // The argument is how many rows are measured: with 2, the third row, the one with the remark,
    // is left out, and with 5 below it is included.
    f.grid.widenToContents(2);
    const QFontMetrics title(f.grid.view()->horizontalHeader()->font());
    const QFontMetrics cell(f.grid.view()->font());
    QVERIFY(f.grid.columnWidth(1) > title.horizontalAdvance(QStringLiteral("Couleur")));
    QCOMPARE(f.grid.columnWidth(4), region);
    // Only the first rows are measured: the third row's remark is not among them.
    const int remarks = f.grid.columnWidth(5);
    QVERIFY(remarks >= title.horizontalAdvance(QStringLiteral("Remarques")));
    f.grid.widenToContents(5);
    // Widening again never narrows a column.
    QVERIFY(f.grid.columnWidth(5) >= remarks);
    QVERIFY(f.grid.columnWidth(5) > cell.horizontalAdvance(QStringLiteral("cave du bas")));
    // Model column 0 is REGION: the view shows the widths the grid keeps.
    QCOMPARE(f.grid.view()->horizontalHeader()->sectionSize(0), region);
}

// QTEST_MAIN builds the application object the shown widgets need, then runs every private slot in
// order.
QTEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"
