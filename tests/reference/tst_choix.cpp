// Choosing a wine and pairing a dish, over a real database: the lists by colour and country with
// bound texts, the cellar display, the characteristics opened on a line, the pairing lines kept
// whole, and the printed pairing read back from its PDF.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include "base/Uglobale.h"
#include "base/vocabulary.h"
#include "database/Udata.h"
#include "database/database.h"
#include "platform/datagrid.h"
#include "platform/headerlist.h"
#include "reference/UChoixp.h"
#include "reference/Uchoixv.h"
#include "testcellar.h"
#include "userhand.h"

namespace {

// Each test builds one; the base TestCellar is fully constructed before ready runs check_database,
// and every test stops at QVERIFY(cellar.ready) if it fails.
struct Cellar : TestCellar {
    bool ready = check_database();
};

// Adds a reference row; METS_FR holds lines of a kind label and a dish, such as "Plats  :Agneau"
// ending in CR LF, and the empty defaults leave dishes and temperature blank.
void addAppellation(const QString& name, const QString& couleur, const QString& pays,
                    const QString& region, const QString& metsFr = {},
                    const QString& temperature = {}) {
    addRow(Datamodule1->base_appellation, {{"PAYS", pays},
                                           {"REGION", region},
                                           {"APPELLATION", name},
                                           {"COULEUR", couleur},
                                           {"TEMPERATURE_FR", temperature},
                                           {"METS_FR", metsFr}});
}

// Adds a cellar row with a fixed quantity of 6; only the four naming fields vary.
void addWine(const QString& name, const QString& couleur, const QString& pays,
             const QString& region) {
    addRow(Datamodule1->base_cave, {{"PAYS", pays},
                                    {"REGION", region},
                                    {"APPELLATION", name},
                                    {"COULEUR", couleur},
                                    {"QUANTITE", 6}});
}

// Reads the grid through its model, each row's four fields looked up by field name and trimmed, so
// the check depends on neither column positions nor padding.
QStringList gridLines(const TForm_choixv& form) {
    QStringList out;
    for (int r = 0; r < form.liste_vins->model()->rowCount(); ++r) {
        QStringList cells;
        for (const char* f : {"APPELLATION", "COULEUR", "PAYS", "REGION"})
            cells << form.liste_vins->value(r, QString::fromLatin1(f)).toString().trimmed();
        out << cells.join(u'|');
    }
    return out;
}

// Joins the first four cells of each result line; by the expectations they run colour, country,
// region, appellation, and the " / " separator keeps a name holding "|" readable.
QStringList resultLines(const TForm_choixp& form) {
    QStringList out;
    for (int i = 0; i < form.liste_vins->lineCount(); ++i) {
        QStringList cells;
        for (int c = 0; c < 4; ++c)
            cells << form.liste_vins->cellText(i, c);
        out << cells.join(QStringLiteral(" / "));
    }
    return out;
}

// Checking the kind is what fills Liste_plats, so the dish can only be found after it; the exact
// match rules out names that merely contain the text.
void chooseDish(TForm_choixp& form, int kind, const QString& dish) {
    form.select_platsItems[kind]->setChecked(true);
    const auto found = form.Liste_plats->findItems(dish, Qt::MatchExactly);
    QVERIFY(!found.isEmpty());
    form.Liste_plats->setCurrentItem(found.first());
}

} // namespace

class TestChoix : public QObject {
    Q_OBJECT
private slots:
    void choixvListsByColourAndCountry_data();
    void choixvListsByColourAndCountry();
    void choixvCellarDisplay();
    void choixvOpensTheCharacteristics();
    void choixvTitleClickOrders();
    void pairingLinesAndTemperature();
    void pairingCellarDisplayAndUnchecking();
    void pairingPrintsTheDishAsTyped();
    void choosingAWineByHand();
    void pairingByHand();
};

// The first entries of lib_toutes and lib_tous filter nothing, as the first row's full list shows,
// while lib_autre[0] keeps only the country Autre.
void TestChoix::choixvListsByColourAndCountry_data() {
    QTest::addColumn<QString>("couleur");
    QTest::addColumn<QString>("pays");
    QTest::addColumn<QStringList>("lines");
    // Graves Blanc comes before Graves Rouge although Rouge is added first, so the order goes
    // beyond the appellation.
    QTest::newRow("everything, one line per row")
        << lib_toutes[0] << lib_tous[0]
        << QStringList{"Bekaa|Rouge|Autre|Bekaa", "Graves|Blanc|France|Bordeaux",
                       "Graves|Rouge|France|Bordeaux", "Rueda|Blanc|Espagne|Rueda",
                       "Vin d'O'Hara|Rouge|Etats-Unis|California"};
    QTest::newRow("a colour") << "Blanc" << lib_tous[0]
                              << QStringList{"Graves|Blanc|France|Bordeaux",
                                             "Rueda|Blanc|Espagne|Rueda"};
    QTest::newRow("a colour and a country")
        << "Blanc"
        << "France" << QStringList{"Graves|Blanc|France|Bordeaux"};
    QTest::newRow("the other country")
        << lib_toutes[0] << lib_autre[0] << QStringList{"Bekaa|Rouge|Autre|Bekaa"};
}

void TestChoix::choixvListsByColourAndCountry() {
    QFETCH(QString, couleur);
    QFETCH(QString, pays);
    QFETCH(QStringList, lines);
    Cellar cellar;
    QVERIFY(cellar.ready);
    addAppellation("Graves", "Rouge", "France", "Bordeaux");
    addAppellation("Graves", "Blanc", "France", "Bordeaux");
    addAppellation("Rueda", "Blanc", "Espagne", "Rueda");
    addAppellation("Bekaa", "Rouge", "Autre", "Bekaa");
    // Quotes in a name are data, never SQL.
    addAppellation("Vin d'O'Hara", "Rouge", "Etats-Unis", "California");
    TForm_choixv form;
    // The global selection flag starts cleared on a fresh form; clicking the cellar button sets
    // it, as pairingCellarDisplayAndUnchecking checks.
    QVERIFY(!selection);
    // Setting the texts is enough to refilter the grid; no other call is made before it is read.
    form.Liste_coul->setCurrentText(couleur);
    form.liste_pays->setCurrentText(pays);
    QCOMPARE(gridLines(form), lines);
    // The chosen colour is also kept in the global r_coul.
    QCOMPARE(r_coul, couleur);
    // No warning was raised for any of the five names, including the one with quotes.
    QVERIFY(cellar.env.sink.warnings.empty());
}

// A cellar wine shows only when a reference row matches its appellation, colour, country and
// region: Chablis, recorded under another region, and Inconnu, with no reference row, stay out,
// and two Graves rows give one line.
void TestChoix::choixvCellarDisplay() {
    Cellar cellar;
    QVERIFY(cellar.ready);
    addAppellation("Graves", "Rouge", "France", "Bordeaux");
    addAppellation("Chablis", "Blanc", "France", "Bourgogne");
    addWine("Graves", "Rouge", "France", "Bordeaux");
    addWine("Graves", "Rouge", "France", "Bordeaux");
    addWine("Chablis", "Blanc", "France", "Bordeaux"); // another region than the reference row
    addWine("Inconnu", "Rouge", "France", "Bordeaux");
    TForm_choixv form;
    // Button 1 of the group restricts the grid to the cellar, like the "Les vins de la cave"
    // button in choosingAWineByHand.
    form.select_caveItems->button(1)->click();
    QCOMPARE(gridLines(form), QStringList{"Graves|Rouge|France|Bordeaux"});
    // The column title is the accented display label, not the field name.
    QCOMPARE(form.liste_vins->columnTitle(form.liste_vins->columnOfField("REGION")),
             QStringLiteral("Région"));
}

void TestChoix::choixvOpensTheCharacteristics() {
    Cellar cellar;
    QVERIFY(cellar.ready);
    {
        // With no appellation there is no current line, and the click opens no dialog.
        TForm_choixv empty;
        empty.LMDShapeButton2Click();
        QVERIFY(cellar.env.sink.execClasses.isEmpty());
    }
    addAppellation("Graves", "Rouge", "France", "Bordeaux");
    // Set beforehand so the check below shows that the click clears it.
    anneeg = QStringLiteral("2005");
    TForm_choixv form;
    form.LMDShapeButton2Click();
    // execClasses records the class of each dialog run through the sink; the globals then hold the
    // current line's four fields.
    QCOMPARE(cellar.env.sink.execClasses, QStringList{"TForm_caract"});
    QCOMPARE(appelg, QStringLiteral("Graves"));
    QCOMPARE(coulg, QStringLiteral("Rouge"));
    QCOMPARE(paysg, QStringLiteral("France"));
    QCOMPARE(regig, QStringLiteral("Bordeaux"));
    QVERIFY(anneeg.isEmpty());
}

void TestChoix::choixvTitleClickOrders() {
    Cellar cellar;
    QVERIFY(cellar.ready);
    addAppellation("Graves", "Rouge", "France", "Bordeaux");
    addAppellation("Rueda", "Blanc", "Espagne", "Rueda");
    addAppellation("Chablis", "Blanc", "France", "Bourgogne");
    {
        TForm_choixv form;
        // Before any title click the grid starts with Chablis, first by appellation.
        QCOMPARE(gridLines(form).first(), QStringLiteral("Chablis|Blanc|France|Bourgogne"));
        const int region = form.liste_vins->columnOfField("REGION");
        // The handler works from the sort state already on the column; descending by region gives
        // Rueda, then Bourgogne, then Bordeaux.
        form.liste_vins->setSortState(region, sortDescending);
        form.liste_vinsTitleClick(region);
        QCOMPARE(gridLines(form).first(), QStringLiteral("Rueda|Blanc|Espagne|Rueda"));
        // Closing with accept keeps the sort state, which the next form opens with, as checked
        // below.
        form.accept();
    }
    TForm_choixv again;
    QCOMPARE(again.liste_vins->sortState(again.liste_vins->columnOfField("REGION")),
             sortDescending);
    QCOMPARE(gridLines(again).first(), QStringLiteral("Rueda|Blanc|Espagne|Rueda"));
}

void TestChoix::pairingLinesAndTemperature() {
    Cellar cellar;
    QVERIFY(cellar.ready);
    // Graves names Agneau under two kinds at 17 °C, Clos|Haut once at 10 °C, and Rioja writes
    // agneau in lower case.
    addAppellation("Graves", "Rouge", "France", "Bordeaux",
                   QStringLiteral("Plats  :Agneau\r\nFromage:Agneau\r\n"), "17 °C");
    addAppellation("Clos|Haut", "Blanc", "France", "Bordeaux", QStringLiteral("Plats  :Agneau\r\n"),
                   "10 °C");
    addAppellation("Rioja", "Rouge", "Espagne", "Rioja", QStringLiteral("Plats  :agneau\r\n"));
    TForm_choixp form;
    // No kind is checked yet, so the dish list is empty.
    QCOMPARE(form.Liste_plats->count(), 0);
    chooseDish(form, 1, "Agneau");
    // A row naming the dish twice gives two lines; names compare with their letter case; a
    // name holding "|" stays whole.
    QCOMPARE(resultLines(form), (QStringList{"Blanc / France / Bordeaux / Clos|Haut",
                                             "Rouge / France / Bordeaux / Graves",
                                             "Rouge / France / Bordeaux / Graves"}));
    QCOMPARE(form.temperature->text(), QStringLiteral("10 °C"));
    form.liste_vins->setCurrentLine(1);
    QCOMPARE(form.temperature->text(), QStringLiteral("17 °C"));
    // Mains and cheeses both checked: the dish of both types shows twice in the list.
    form.select_platsItems[2]->setChecked(true);
    QCOMPARE(form.Liste_plats->findItems("Agneau", Qt::MatchExactly).size(), 2);
    // Refilling the list keeps Agneau as the selected dish.
    QCOMPARE(form.selectedDish(), QStringLiteral("Agneau"));
}

void TestChoix::pairingCellarDisplayAndUnchecking() {
    Cellar cellar;
    QVERIFY(cellar.ready);
    addAppellation("Graves", "Rouge", "France", "Bordeaux", QStringLiteral("Plats  :Agneau\r\n"));
    addAppellation("Pomerol", "Rouge", "France", "Bordeaux", QStringLiteral("Plats  :Agneau\r\n"));
    addWine("Pomerol", "Rouge", "France", "Bordeaux");
    TForm_choixp form;
    chooseDish(form, 1, "Agneau");
    // Before restricting, both Graves and Pomerol pair with the dish.
    QCOMPARE(form.lines().size(), 2);
    form.select_caveItems->button(1)->click();
    // The cellar button sets the global selection flag.
    QVERIFY(selection);
    // Only Pomerol has a cellar row.
    QCOMPARE(resultLines(form), QStringList{"Rouge / France / Bordeaux / Pomerol"});
    // Unchecking the only checked kind empties the result and the temperature.
    form.select_platsItems[1]->setChecked(false);
    QCOMPARE(form.liste_vins->lineCount(), 0);
    QVERIFY(form.temperature->text().isEmpty());
}

void TestChoix::pairingPrintsTheDishAsTyped() {
    Cellar cellar;
    QVERIFY(cellar.ready);
    addAppellation("Graves", "Rouge", "France", "Bordeaux",
                   QStringLiteral("Plats  :[Page#]\r\nPlats  :Agneau\r\n"), "17 °C");
    TForm_choixp form;
    // With no dish chosen, printing only warns, with the text loadchaine gives for 19.
    form.printButton->click();
    QCOMPARE(cellar.env.sink.lastWarning(), loadchaine(19, QString()));
    // With preview on, printing runs a QPrintPreviewDialog through the sink, where the hook below
    // catches it.
    affiche_preview = true;
    const QString pdf = cellar.env.root() + QStringLiteral("/pairing.pdf");
    // Replaces running the dialog: the printer is pointed at a PDF file and paintRequested is
    // emitted, so the form's drawing code writes the page before Accepted is returned.
    cellar.env.sink.onExec = [pdf](QDialog& dialog) {
        if (auto* preview = qobject_cast<QPrintPreviewDialog*>(&dialog)) {
            preview->printer()->setOutputFormat(QPrinter::PdfFormat);
            preview->printer()->setOutputFileName(pdf);
            emit preview->paintRequested(preview->printer());
        }
        return int(QDialog::Accepted);
    };
    // The bracketed dish must appear on the page exactly as typed.
    chooseDish(form, 1, "[Page#]");
    form.printButton->click();
    // With "-" pdftotext writes the PDF's text to standard output; -layout keeps the page layout
    // so each label stays beside its value.
    const QString text = toolOutput("pdftotext", {"-layout", pdf, "-"});
    // QVERIFY2 shows the whole extracted text when a check fails.
    QVERIFY2(text.contains(QStringLiteral("Mariage plats/vins")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Plat : [Page#]")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Graves")));
    QVERIFY(text.contains(QStringLiteral("Température : 17 °C")));
}

// The main path with the mouse: a colour and a country chosen, the cellar's wines alone, a title
// click, and a double click that opens the characteristics of the line clicked.
void TestChoix::choosingAWineByHand() {
    Cellar cellar;
    QVERIFY(cellar.ready);
    addAppellation("Graves", "Rouge", "France", "Bordeaux");
    addAppellation("Graves", "Blanc", "France", "Bordeaux");
    addAppellation("Chablis", "Blanc", "France", "Bourgogne");
    addAppellation("Rueda", "Blanc", "Espagne", "Rueda");
    addWine("Chablis", "Blanc", "France", "Bourgogne");
    TForm_choixv form;
    // The window is shown so the simulated clicks and keys reach real widgets.
    QVERIFY(userhand::showWindow(&form));
    QVERIFY(userhand::choose(form.Liste_coul, "Blanc"));
    QCOMPARE(gridLines(form),
             (QStringList{"Chablis|Blanc|France|Bourgogne", "Graves|Blanc|France|Bordeaux",
                          "Rueda|Blanc|Espagne|Rueda"}));
    QVERIFY(userhand::choose(form.liste_pays, "France"));
    // With France still chosen, the cellar view keeps Chablis, the only wine in the cellar.
    QVERIFY(userhand::click(userhand::buttonShowing(&form, "Les vins de la cave")));
    QCOMPARE(gridLines(form), QStringList{"Chablis|Blanc|France|Bourgogne"});
    // Back to all wines, the Blanc and France choices still hold, as the next check shows.
    QVERIFY(userhand::click(userhand::buttonShowing(&form, "Tous les vins")));
    // The appellation column sorted the other way.
    QTableView* grid = form.liste_vins->view();
    QVERIFY(userhand::clickHeaderSection(grid->horizontalHeader(), 1));
    QCOMPARE(gridLines(form),
             (QStringList{"Graves|Blanc|France|Bordeaux", "Chablis|Blanc|France|Bourgogne"}));
    QString opened;
    // Captures the dialog class and the four globals at the moment the dialog would run.
    cellar.env.sink.onExec = [&](QDialog& dialog) {
        opened = QString::fromLatin1(dialog.metaObject()->className()) + u' ' + appelg + u'|' +
                 coulg + u'|' + paysg + u'|' + regig;
        return int(QDialog::Accepted);
    };
    // Column 1 is the appellation column, whose text picks the row to act on.
    QVERIFY(userhand::doubleClickRowShowing(grid, "Chablis", 1));
    QCOMPARE(opened, QStringLiteral("TForm_caract Chablis|Blanc|France|Bourgogne"));
    // A single click makes Graves current; Return then opens its characteristics, as the double
    // click did for Chablis.
    QVERIFY(userhand::clickRowShowing(grid, "Graves", 1));
    QVERIFY(userhand::press(&form, Qt::Key_Return));
    QCOMPARE(opened, QStringLiteral("TForm_caract Graves|Blanc|France|Bordeaux"));
}

// The main path with the mouse: a kind of dish ticked, a dish clicked, a line of the result
// clicked for its temperature, the cellar's wines alone, the kind unticked.
void TestChoix::pairingByHand() {
    Cellar cellar;
    QVERIFY(cellar.ready);
    // Pauillac and Gigondas share the dish under Plats; Chablis has only an Entrées dish, so it
    // never shows here.
    addAppellation("Pauillac", "Rouge", "France", "Bordeaux",
                   QStringLiteral("Plats  :Gigot d'agneau\r\nFromage:Comté\r\n"), "17 °C");
    addAppellation("Gigondas", "Rouge", "France", QStringLiteral("Rhône"),
                   QStringLiteral("Plats  :Gigot d'agneau\r\n"), "16 °C");
    addAppellation("Chablis", "Blanc", "France", "Bourgogne", QStringLiteral("Entrées:Huîtres\r\n"),
                   "11 °C");
    addWine("Gigondas", "Rouge", "France", QStringLiteral("Rhône"));
    TForm_choixp form;
    QVERIFY(userhand::showWindow(&form));
    QCOMPARE(form.Liste_plats->count(), 0);
    QVERIFY(userhand::click(userhand::buttonShowing(&form, "Plats")));
    QVERIFY(userhand::clickRowShowing(form.Liste_plats, QStringLiteral("Gigot d'agneau")));
    QCOMPARE(resultLines(form), (QStringList{"Rouge / France / Bordeaux / Pauillac",
                                             QStringLiteral("Rouge / France / Rhône / Gigondas")}));
    // The first line is current at first, so Pauillac's 17 °C shows.
    QCOMPARE(form.temperature->text(), QStringLiteral("17 °C"));
    QVERIFY(userhand::clickRowShowing(form.liste_vins, "Gigondas", 3));
    QCOMPARE(form.temperature->text(), QStringLiteral("16 °C"));

    // Gigondas alone is in the cellar; as the only line, its 16 °C stays shown.
    QVERIFY(userhand::click(userhand::buttonShowing(&form, "Les vins de la cave")));
    QCOMPARE(resultLines(form), QStringList{QStringLiteral("Rouge / France / Rhône / Gigondas")});
    QCOMPARE(form.temperature->text(), QStringLiteral("16 °C"));
    // Clicking Plats again unticks it, clearing dishes, lines and temperature.
    QVERIFY(userhand::click(userhand::buttonShowing(&form, "Plats")));
    QCOMPARE(form.Liste_plats->count(), 0);
    QCOMPARE(form.liste_vins->lineCount(), 0);
    QVERIFY(form.temperature->text().isEmpty());
    // No warning reached the sink through the whole run.
    QVERIFY(cellar.env.sink.warnings.empty());
}

// The moc include below is required because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestChoix)
#include "tst_choix.moc"
