// The maturity table over a real database: one row per colour, country and region, the years
// shown for the chosen combination, the grid's orders and a stale saved layout.
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

#include "base/Uglobale.h"
#include "base/vocabulary.h"
#include "database/Udata.h"
#include "database/database.h"
#include "platform/datagrid.h"
#include "platform/registry.h"
#include "reference/Umature.h"
#include "testcellar.h"
#include "userhand.h"

namespace {

// No seeding: each test adds the maturity rows it needs, so the table starts empty.
struct Cellar : TestCellar {
    bool ready = check_database();
};

// Sets the colour, country and region lists by their text, in that order.
void choose(TForm_Maturite& form, const QString& couleur, const QString& pays,
            const QString& region) {
    form.Liste_couleur->setCurrentText(couleur);
    form.liste_pays->setCurrentText(pays);
    form.liste_region->setCurrentText(region);
}

// Reads one field from every grid row in the order shown, trimmed, for checks on sorting and row
// counts.
QStringList gridColumn(const TForm_Maturite& form, const QString& field) {
    QStringList values;
    for (int r = 0; r < form.liste_mature->model()->rowCount(); ++r)
        values << form.liste_mature->value(r, field).toString().trimmed();
    return values;
}

} // namespace

class TestMature : public QObject {
    Q_OBJECT
private slots:
    void addingTwiceKeepsOneRow();
    void combinationShowsItsYears();
    void yearsWrapAround();
    void titleClickOrdersTheGrid();
    void deleteRemovesTheCurrentRow();
    void staleLayoutIsForgotten_data();
    void staleLayoutIsForgotten();
    void maturityByHand();
};

// Adding a combination that already has a row replaces its years: the second value, 10, is the
// only one stored.
void TestMature::addingTwiceKeepsOneRow() {
    Cellar cellar;
    QVERIFY(cellar.ready);
    TForm_Maturite form;
    choose(form, "Rouge", "France", "Bordeaux");
    form.mature->setValue(8);
    form.addButton->click();
    form.mature->setValue(10);
    form.addButton->click();
    QCOMPARE(rows("select COULEUR,PAYS,REGION,MATURITE from VTRO_MATURE"),
             QStringList{"Rouge|France|Bordeaux|10"});
    // The first entry of a list counts as a choice and is stored as it reads.
    choose(form, lib_toutes[0], lib_toutes[0], "Alsace");
    // Stored under the literal "[Toutes]" text for colour and country.
    form.mature->setValue(4);
    form.addButton->click();
    QCOMPARE(scalar("select MATURITE from VTRO_MATURE where COULEUR='[Toutes]' and "
                    "PAYS='[Toutes]' and REGION='Alsace'")
                 .toInt(),
             4);
    // The grid shows both rows: Bordeaux and the Alsace row.
    QCOMPARE(gridColumn(form, "MATURITE").size(), 2);
    // Neither add raised a warning.
    QVERIFY(cellar.env.sink.warnings.empty());
}

void TestMature::combinationShowsItsYears() {
    Cellar cellar;
    QVERIFY(cellar.ready);
    addRow(Datamodule1->base_mature,
           {{"COULEUR", "Blanc"}, {"PAYS", "France"}, {"REGION", "Alsace"}, {"MATURITE", 3}});
    addRow(Datamodule1->base_mature,
           {{"COULEUR", "Rouge"}, {"PAYS", "France"}, {"REGION", "Bordeaux"}, {"MATURITE", 7}});
    TForm_Maturite form;
    // Opening shows the first row of the grid in the lists.
    QCOMPARE(form.Liste_couleur->currentText(), QStringLiteral("Blanc"));
    // 3 comes from the Blanc/France/Alsace row shown first.
    QCOMPARE(form.mature->value(), 3);
    choose(form, "Rouge", "France", "Bordeaux");
    // Choosing a stored combination shows its years and moves the grid's current row to it.
    QCOMPARE(form.mature->value(), 7);
    QCOMPARE(form.liste_mature->value(form.liste_mature->currentRow(), "REGION").toString(),
             QStringLiteral("Bordeaux"));
    choose(form, "Rouge", "France", "Alsace");
    // A combination without a row shows 1 year, and adding stores that 1.
    QCOMPARE(form.mature->value(), 1);
    form.addButton->click();
    QCOMPARE(scalar("select MATURITE from VTRO_MATURE where COULEUR='Rouge' and "
                    "REGION='Alsace'")
                 .toInt(),
             1);
    // A row whose region is not in the list leaves that list without a choice.
    addRow(Datamodule1->base_mature,
           {{"COULEUR", "Blanc"}, {"PAYS", "France"}, {"REGION", "Ailleurs"}, {"MATURITE", 2}});
    // The row was added after the form opened, so the query is refreshed for the grid to show it.
    Datamodule1->query_livrefiltre.refresh();
    // indexOf returns a qsizetype, cast to int for the grid calls.
    const int row = int(gridColumn(form, "REGION").indexOf("Ailleurs"));
    form.liste_mature->setCurrentRow(row);
    // Calling the click handler after setting the current row loads that row into the lists, as a
    // mouse click would.
    form.liste_matureCellClick(row);
    QCOMPARE(form.liste_region->currentIndex(), -1);
    QCOMPARE(form.mature->value(), 2);
    // Adding while the region list has no choice must warn with message 5.
    form.addButton->click();
    QCOMPARE(cellar.env.sink.lastWarning(), loadchaine(5, QString()));
}

void TestMature::yearsWrapAround() {
    Cellar cellar;
    QVERIFY(cellar.ready);
    TForm_Maturite form;
    form.mature->setValue(99);
    form.mature->stepUp();
    // The spin box wraps: a step up from 99 gives 1, and a step down from 1 gives 99.
    QCOMPARE(form.mature->value(), 1);
    form.mature->stepDown();
    QCOMPARE(form.mature->value(), 99);
}

void TestMature::titleClickOrdersTheGrid() {
    Cellar cellar;
    QVERIFY(cellar.ready);
    // Three colours in one country and region, with distinct years, so the order of the years
    // shows the grid's sorting.
    for (const auto& [couleur, years] : {std::pair{"Blanc", 3}, {"Rouge", 9}, {"Rosé", 1}})
        addRow(Datamodule1->base_mature, {{"COULEUR", QString::fromUtf8(couleur)},
                                          {"PAYS", "France"},
                                          {"REGION", "Provence"},
                                          {"MATURITE", years}});
    TForm_Maturite form;
    const int column = form.liste_mature->columnOfField("MATURITE");
    // The sort state is set first; the title-click handler then orders the grid by it, here 1, 3,
    // 9.
    form.liste_mature->setSortState(column, sortAscending);
    form.liste_matureTitleClick(column);
    QCOMPARE(gridColumn(form, "MATURITE"), (QStringList{"1", "3", "9"}));
    form.liste_mature->setSortState(column, sortDescending);
    form.liste_matureTitleClick(column);
    QCOMPARE(gridColumn(form, "MATURITE"), (QStringList{"9", "3", "1"}));
    // After the form is closed with OK, a new form must open with the same descending order.
    form.accept();
    // The order comes back with the window.
    TForm_Maturite again;
    QCOMPARE(gridColumn(again, "MATURITE"), (QStringList{"9", "3", "1"}));
}

void TestMature::deleteRemovesTheCurrentRow() {
    Cellar cellar;
    QVERIFY(cellar.ready);
    addRow(Datamodule1->base_mature,
           {{"COULEUR", "Blanc"}, {"PAYS", "France"}, {"REGION", "Alsace"}, {"MATURITE", 3}});
    addRow(Datamodule1->base_mature,
           {{"COULEUR", "Rouge"}, {"PAYS", "France"}, {"REGION", "Alsace"}, {"MATURITE", 5}});
    TForm_Maturite form;
    // Row 1, the Rouge row going by the check below, is made current before the delete.
    form.liste_mature->setCurrentRow(1);
    form.deleteButton->click();
    QCOMPARE(column("select COULEUR from VTRO_MATURE"), QStringList{"Blanc"});
    form.deleteButton->click();
    // The second delete removes the last row.
    QCOMPARE(count("VTRO_MATURE"), 0);
    form.deleteButton->click(); // an empty grid deletes nothing, and says nothing
    QVERIFY(cellar.env.sink.warnings.empty());
}

// Two kinds of stale layout: a saved column count that differs from the grid, or a saved column
// naming a field the grid lacks.
void TestMature::staleLayoutIsForgotten_data() {
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("field");
    QTest::newRow("another number of columns") << QStringLiteral("6") << QStringLiteral("PAYS");
    QTest::newRow("a field the window lacks") << QStringLiteral("5") << QStringLiteral("NOTE");
}

void TestMature::staleLayoutIsForgotten() {
    QFETCH(QString, count);
    QFETCH(QString, field);
    Cellar cellar;
    QVERIFY(cellar.ready);
    // layoutKey gives the registry key under which this grid's layout is saved.
    const QString key = DataGrid::layoutKey(QStringLiteral("List_Maturity"));
    {
        // The Key closes at the end of the block, so the stale layout is written before the form
        // opens.
        registry::Key saved;
        QVERIFY(saved.open(key, true));
        saved.writeString("Count", count);
        saved.writeString("1", field + QStringLiteral(",80,x,R"));
        saved.writeString("1_Sort", QStringLiteral("2,1"));
    }
    TForm_Maturite form;
    // Opening the form deletes the stale key instead of applying it.
    QVERIFY(!registry::keyExists(key));
    // The default layout stands: column 1 shows COULEUR sorted ascending and column 4 is titled
    // Maturité, so neither the saved field nor the saved sort "2,1" took effect.
    QCOMPARE(form.liste_mature->columnField(1), QStringLiteral("COULEUR"));
    QCOMPARE(form.liste_mature->sortState(1), sortAscending);
    QCOMPARE(form.liste_mature->columnTitle(4), QStringLiteral("Maturité"));
}

// The main path with the mouse and the keys: a combination without a row shows one year, takes
// the years typed and is added; a clicked line shows its combination and is removed; a title
// click orders the grid.
void TestMature::maturityByHand() {
    Cellar cellar;
    QVERIFY(cellar.ready);
    addRow(Datamodule1->base_mature,
           {{"COULEUR", "Rouge"}, {"PAYS", "France"}, {"REGION", "Bordeaux"}, {"MATURITE", 8}});
    addRow(Datamodule1->base_mature,
           {{"COULEUR", "Blanc"}, {"PAYS", "France"}, {"REGION", "Alsace"}, {"MATURITE", 3}});
    TForm_Maturite form;
    QVERIFY(userhand::showWindow(&form));
    using userhand::buttonShowing;
    QVERIFY(userhand::choose(form.Liste_couleur, "Rouge"));
    QVERIFY(userhand::choose(form.liste_pays, "France"));
    QVERIFY(userhand::choose(form.liste_region, "Bourgogne"));
    // Rouge, France and Bourgogne has no row yet, so 1 year is shown.
    QCOMPARE(form.mature->value(), 1);
    // The years are typed into the spin box, and Ajoute stores 7 for the combination.
    QVERIFY(userhand::typeInto(form.mature, "7"));
    QVERIFY(userhand::click(buttonShowing(&form, "Ajoute")));
    QCOMPARE(scalar("select MATURITE from VTRO_MATURE where COULEUR='Rouge' and PAYS='France' "
                    "and REGION='Bourgogne'")
                 .toInt(),
             7);

    const int regionColumn = 3; // after the hidden key: colour, country, region
    // Clicking the Alsace row loads its colour, region and years into the controls.
    QVERIFY(userhand::clickRowShowing(form.liste_mature->view(), "Alsace", regionColumn));
    QCOMPARE(form.Liste_couleur->currentText(), QStringLiteral("Blanc"));
    QCOMPARE(form.liste_region->currentText(), QStringLiteral("Alsace"));
    QCOMPARE(form.mature->value(), 3);
    QVERIFY(userhand::click(buttonShowing(&form, "Supprime")));
    // Supprime removes the Alsace row that was clicked, leaving Bordeaux and Bourgogne.
    QCOMPARE(column("select REGION from VTRO_MATURE order by REGION"),
             (QStringList{"Bordeaux", "Bourgogne"}));

    // Section 4 is the maturity column; the first click orders it ascending, 7 then 8, and a
    // second click reverses it.
    QVERIFY(userhand::clickHeaderSection(form.liste_mature->view()->horizontalHeader(), 4));
    QCOMPARE(gridColumn(form, "MATURITE"), (QStringList{"7", "8"}));
    QVERIFY(userhand::clickHeaderSection(form.liste_mature->view()->horizontalHeader(), 4));
    QCOMPARE(gridColumn(form, "MATURITE"), (QStringList{"8", "7"}));
    // No warning was raised anywhere in the sequence.
    QVERIFY(cellar.env.sink.warnings.empty());
}

QTEST_MAIN(TestMature)
#include "tst_mature.moc"
