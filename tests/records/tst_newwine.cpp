// The new wine entry, driven as a user drives it, on a real database: the blank entry, the
// checks, what one OK writes (wine, slots, purchase, reference additions) as one action, the
// next entry, and the ways of closing.
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "base/Uglobale.h"
#include "base/vocabulary.h"
#include "database/Udata.h"
#include "database/database.h"
#include "platform/datecombo.h"
#include "platform/headerlist.h"
#include "platform/registry.h"
#include "records/Unouveau.h"
#include "records/winefields.h"
#include "records/winepicture.h"
#include "records/wineplacement.h"
#include "storage/placement.h"
#include "testcellar.h"
#include "testenv.h"

using placement::Cell;
using placement::CellMap;
using placement::CellState;

namespace {

// Both addRack and storedRackMap find the rack by this name, so the map checks read back the same
// row that addRack wrote.
const QString rackName = QStringLiteral("Casier A");

// Adds one rack of depth 1 to the main cellar, so it has rows times cols slots and all of them
// start free: addRack(3, 4) gives the 12 free lines that blankEntry expects. RANGEMENT holds the
// text of a blank map of the same size, and the free counts checked later are taken from it.
void addRack(int rows, int cols) {
    addRow(Datamodule1->base_location, {{"CAVE", "Cave Principale"},
                                        {"CASIER", rackName},
                                        {"LIGNE", rows},
                                        {"COLONNE", cols},
                                        {"PROFONDEUR", 1},
                                        {"RANGEMENT", CellMap::blank(rows, cols, 1).text()}});
}

// Selects the entry whose text findText matches exactly. If the text is missing, the test fails
// with that text as its message instead of leaving the index at -1. QVERIFY2 returns only from
// this helper, so the caller goes on running after the failure is recorded.
void choose(QComboBox* combo, const QString& text) {
    const int i = combo->findText(text);
    QVERIFY2(i >= 0, qPrintable(text));
    combo->setCurrentIndex(i);
}

// Types the identity of a wine the way a user picks it: colour, country, region, appellation,
// vintage, each followed by what leaving or choosing it runs.
void typeWine(WineFields* f, const QString& colour, const QString& country, const QString& region,
              const QString& appellation, const QString& vintage, const QString& stock) {
    // Each field's handler is called right after that field is set, going down the form the way a
    // user does. Each later choose then searches its list as the handlers before it left that
    // list.
    choose(f->liste_coul, colour);
    f->Liste_coulChange();
    choose(f->liste_pays, country);
    f->liste_paysChange();
    choose(f->liste_region, region);
    f->Liste_regionChange();
    // The appellation is set as edit text rather than chosen, so a name that is not listed yet can
    // be typed. Graves in twoWinesInARow is such a name, and it must end up as a second
    // VTRO_APPELLATION row.
    f->liste_appel->setEditText(appellation);
    f->Liste_appelChange();
    f->Millesime->setText(vintage);
    f->millesimeExit();
    f->quantite->setText(stock);
    f->QuantiteExit();
}

// Encodes a one-colour 32x24 image as PNG bytes held in memory. twoWinesInARow writes these bytes
// to a file for the picture, then compares what the database reads back with them byte for byte.
QByteArray pngOf(const QColor& colour) {
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// Each slot builds its own TestCellar and runs check_database before it opens any form. Each _data
// slot feeds rows to the slot with the same name.
class TestNewWine : public QObject {
    Q_OBJECT
private slots:
    void blankEntry_data();
    void blankEntry();
    void stockZeroWritesNothing();
    void twoWinesInARow();
    void maturityByColourAndRegion();
    void newDomain_data();
    void newDomain();
    void appellationWithApostrophe();
    void placingStopsAtTheStock();
    void stockLoweredJustBeforeOk();
    void failedSaveWritesNothing();
    void closingWays_data();
    void closingWays();
};

// The language value is written into anglais before the form is built, so 0 checks the French
// captions and 1 the English ones.
void TestNewWine::blankEntry_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("expected"); // title, mark, format, today caption
    QTest::newRow("fr") << 0
                        << QStringList{"Entrée d'un vin dans la cave", "Aucune", "Bouteille",
                                       "Aujourd'hui"};
    QTest::newRow("en") << 1 << QStringList{"Add a wine in the cellar", "None", "Bottle", "Today"};
}

void TestNewWine::blankEntry() {
    QFETCH(int, language);
    QFETCH(QStringList, expected);
    // w is declared before the form, so the form is destroyed first when the slot returns, while
    // the cellar it uses still exists.
    TestCellar w;
    // Set before the form exists, so the captions the form reads at construction come out in the
    // chosen language.
    anglais = language;
    QVERIFY(check_database());
    addRack(3, 4);
    TForm_new form;
    form.show();
    // Waits until the window is really shown before its children are read and the screenshots are
    // taken.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    WineFields* f = form.fields;
    QCOMPARE(form.windowTitle(), expected[0]);
    QCOMPARE(f->quantite->text(), QStringLiteral("1"));
    QCOMPARE(f->Appreciation->currentText(), expected[1]);
    // The default mark is also the last item of the list, so it comes after every real mark.
    QCOMPARE(f->Appreciation->itemText(f->Appreciation->count() - 1), expected[1]);
    QCOMPARE(f->formatb->currentText(), expected[2]);
    QCOMPARE(f->dateachat->date(), QDate::currentDate());
    QCOMPARE(f->dateachat->findChild<QToolButton*>()->text(), expected[3]);
    // No colour is selected at first; the user has to choose one.
    QCOMPARE(f->liste_coul->currentIndex(), -1);
    QCOMPARE(f->liste_pays->itemText(0), lib_autre[language]);
    // 3 rows by 4 columns at depth 1 gives 12 free lines.
    QCOMPARE(form.place->liste_location_libre->lineCount(), 12);
    // nb_bout1 shows how many bottles are still to be placed: the stock is 1 and none is placed
    // yet.
    QCOMPARE(form.place->nb_bout1->text(), QStringLiteral("1"));
    QVERIFY(!form.place->placeBottleButton->isHidden());
    QVERIFY(form.findChild<QPushButton*>(QStringLiteral("LMDShapeButton4")) == nullptr);
    // The cellar table is already in Insert state while the form is still blank.
    QCOMPARE(Datamodule1->base_cave.state(), FbTable::State::Insert);
    // Every caption of the form says something of its own.
    QStringList captions;
    // Only labels whose object name starts with Label are collected. If any two captions repeat,
    // the set is smaller than the list and the comparison fails.
    for (const QLabel* label : f->TabSheet1->findChildren<QLabel*>()) {
        if (label->objectName().startsWith(QLatin1String("Label")))
            captions << label->text();
    }
    QCOMPARE(QSet<QString>(captions.begin(), captions.end()).size(), captions.size());

    // Colours are matched by their shown text, and that text follows the language.
    typeWine(f, language ? "Red" : "Rouge", "France", "Bordeaux", "Pauillac", "2015", "6");
    f->Proprietaire->setText(QStringLiteral("Famille Pinault"));
    f->Prix_achat->setText(QStringLiteral("42,50"));
    f->remarque->setPlainText(QStringLiteral("Caisse bois."));
    form.place->liste_location_libre->setCurrentLine(0);
    form.place->BitBtn4Click();
    const QString lang = language ? QStringLiteral("en") : QStringLiteral("fr");
    saveShot(form, QStringLiteral("new-wine-") + lang);
    // The second screenshot needs the places tab brought to the front first.
    form.pages.Page_ajout->setCurrentWidget(form.place->gest_loc);
    saveShot(form, QStringLiteral("new-wine-places-") + lang);
}

// With a stock of 0, OK is refused and nothing is written. That includes the new appellation and
// the new domain that were typed.
void TestNewWine::stockZeroWritesNothing() {
    TestCellar w;
    QVERIFY(check_database());
    addRack(2, 2);
    TForm_new form;
    form.show();
    typeWine(form.fields, "Rouge", "France", "Bordeaux", "Margaux", "2018", "0");
    // A domain that is not known yet is typed, so any write to the reference tables would show up
    // in VTRO_DOMAINE.
    form.fields->liste_domaine->setEditText(QStringLiteral("Château Neuf"));
    form.LMDShapeButton1Click();
    // The refusal must be the loadchaine string 8, and it must leave the form open.
    QCOMPARE(w.env.sink.lastWarning(), loadchaine(8, QString()));
    QVERIFY(form.isVisible());
    // All four tables stay empty: the wine, its purchase, and both reference tables.
    for (const char* table : {"VTRO_CAVE", "VTRO_PURCHASE", "VTRO_APPELLATION", "VTRO_DOMAINE"})
        QCOMPARE(count(QString::fromLatin1(table)), 0);
    // The entry stays as typed.
    QCOMPARE(form.fields->liste_appel->currentText(), QStringLiteral("Margaux"));
}

void TestNewWine::twoWinesInARow() {
    TestCellar w;
    QVERIFY(check_database());
    // MILLESIME holds one vintage,mark pair per CRLF-ended line. Typing vintage 2015 finds the
    // pair 2015,18, and the form shows Note : 18/20.
    addRow(Datamodule1->base_appellation, {{"APPELLATION", "Pauillac"},
                                           {"COULEUR", "Rouge"},
                                           {"PAYS", "France"},
                                           {"REGION", "Bordeaux"},
                                           {"GARDE_FR", "10 à 20 ans"},
                                           {"MILLESIME", "2015,18\r\n"}});
    TForm_new form;
    form.show();
    WineFields* f = form.fields;
    typeWine(f, "Rouge", "France", "Bordeaux", "Pauillac", "2015", "6");
    QCOMPARE(f->Note->text(), QStringLiteral("Note : 18/20"));
    // The date and the place are set after the identity, and both must carry over to the next
    // entry.
    f->dateachat->setDate(QDate(2024, 2, 10));
    f->lieu->setEditText(QStringLiteral("Salon des vins"));
    // The price is typed with a point here, while blankEntry uses a comma. The stored value must
    // read back as 18.5.
    f->Prix_achat->setText(QStringLiteral("18.5"));
    f->remarque->setPlainText(QStringLiteral("Caisse bois.\nA attendre."));
    const QByteArray picture = pngOf(Qt::darkRed);
    const QString path = QDir(w.env.root()).filePath(QStringLiteral("label.png"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(picture);
    file.close();
    // The picture is loaded from a real file under the test root, the way a user picks one.
    QVERIFY(form.picture->loadFile(path));
    // A single OK with no warning saves the wine and keeps the form open for the next one.
    form.LMDShapeButton1Click();
    QVERIFY(form.isVisible());
    QCOMPARE(w.env.sink.warnings.size(), size_t(0));

    // The next entry is blank but for the date and the place of purchase.
    QCOMPARE(f->dateachat->date(), QDate(2024, 2, 10));
    QCOMPARE(f->lieu->currentText(), QStringLiteral("Salon des vins"));
    QCOMPARE(f->liste_appel->currentText(), QString());
    QCOMPARE(f->quantite->text(), QStringLiteral("1"));
    QVERIFY(f->remarque->toPlainText().isEmpty());
    QVERIFY(form.picture->isEmpty());
    // The next entry starts again on the first tab.
    QCOMPARE(form.pages.Page_ajout->currentWidget(), f->TabSheet1);
    // The advice of the wine just entered is gone with it, its vintage's mark too.
    QCOMPARE(f->garde->text(), QStringLiteral("Garde :"));
    QCOMPARE(f->Note->text(), QString());

    // Graves is a new white appellation. The second OK must add it, which brings VTRO_APPELLATION
    // to 2 rows together with Pauillac.
    typeWine(f, "Blanc", "France", "Bordeaux", "Graves", "2020", "3");
    form.LMDShapeButton1Click();

    // Both wines carry the first entry's date and place, which shows the second entry took them
    // over.
    QCOMPARE(rows(QStringLiteral(
                 "SELECT APPELLATION, QUANTITE, DATE_ACHAT, LIEU FROM VTRO_CAVE ORDER BY CLE")),
             (QStringList{"Pauillac|6|2024-02-10|Salon des vins",
                          "Graves|3|2024-02-10|Salon des vins"}));
    // Two distinct keys and two distinct purchase indices show that each OK made its own wine and
    // its own purchase.
    QCOMPARE(rows(QStringLiteral(
                 "SELECT COUNT(DISTINCT CLE), COUNT(DISTINCT INDICE_ACHETE) FROM VTRO_CAVE")),
             QStringList{"2|2"});
    // Each purchase is keyed by its wine's INDICE_ACHETE and repeats the wine.
    QCOMPARE(
        rows(QStringLiteral("SELECT c.APPELLATION, p.COULEUR, p.PAYS, p.REGION, p.MILLESIME, "
                            "p.QUANTITE, p.DATE_ACHAT, p.LIEU, p.VOLUME FROM VTRO_CAVE c JOIN "
                            "VTRO_PURCHASE p ON p.CLE = c.INDICE_ACHETE ORDER BY c.CLE")),
        (QStringList{"Pauillac|Rouge|France|Bordeaux|2015|6|2024-02-10|Salon des vins|Bouteille",
                     "Graves|Blanc|France|Bordeaux|2020|3|2024-02-10|Salon des vins|Bouteille"}));
    QCOMPARE(count(QStringLiteral("VTRO_PURCHASE")), 2);
    // The remark, picture and price checked below are those of the first wine, so the first OK
    // must have received the smaller INDICE_ACHETE.
    const int firstPurchase =
        scalar(QStringLiteral("SELECT MIN(INDICE_ACHETE) FROM VTRO_CAVE")).toInt();
    // The remark was typed with \n and comes back with \r\n as its line break.
    QCOMPARE(
        scalar(QStringLiteral("SELECT REMARQUE FROM VTRO_PURCHASE WHERE CLE = ?"), {firstPurchase})
            .toString(),
        QStringLiteral("Caisse bois.\r\nA attendre."));
    // The stored picture must be exactly the bytes that pngOf produced.
    QCOMPARE(Datamodule1->readPicture(QStringLiteral("VTRO_PURCHASE"), firstPurchase), picture);
    QCOMPARE(scalar(QStringLiteral("SELECT PRIX_ACHAT FROM VTRO_PURCHASE WHERE CLE = ?"),
                    {firstPurchase})
                 .toDouble(),
             18.5);
    QCOMPARE(count(QStringLiteral("VTRO_APPELLATION")), 2);
    // After two OKs the table is in Insert state again, ready for a third wine.
    QCOMPARE(Datamodule1->base_cave.state(), FbTable::State::Insert);
}

void TestNewWine::maturityByColourAndRegion() {
    TestCellar w;
    QVERIFY(check_database());
    // The maturity row is for a Spanish red Bordeaux of 7 years. A French red Bordeaux of 2010
    // still gets 2010 + 7 = 2017, so the match uses colour and region and leaves out the country.
    addRow(Datamodule1->base_mature,
           {{"COULEUR", "Rouge"}, {"PAYS", "Espagne"}, {"REGION", "Bordeaux"}, {"MATURITE", 7}});
    TForm_new form;
    form.show();
    typeWine(form.fields, "Rouge", "France", "Bordeaux", "Pauillac", "2010", "1");
    QCOMPARE(form.fields->apogee->text(), QStringLiteral("2017"));
    // No row for the colour: the year typed stays.
    form.fields->apogee->setText(QStringLiteral("2030"));
    choose(form.fields->liste_coul, QStringLiteral("Blanc"));
    form.fields->Liste_coulChange();
    QCOMPARE(form.fields->apogee->text(), QStringLiteral("2030"));
}

// With language 1, only the domain and the owner are stored; the country, region and appellation
// come back empty.
void TestNewWine::newDomain_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("stored"); // pays|region|appellation|domaine|proprietaire
    QTest::newRow("fr") << 0 << "France|Bordeaux|Pauillac|Clos Neuf|M. Neuf";
    QTest::newRow("en") << 1 << "|||Clos Neuf|M. Neuf";
}

void TestNewWine::newDomain() {
    QFETCH(int, language);
    QFETCH(QString, stored);
    TestCellar w;
    anglais = language;
    QVERIFY(check_database());
    TForm_new form;
    form.show();
    // The same new domain is entered twice. Both wines are stored, but the domain must be kept in
    // only one VTRO_DOMAINE row.
    for (int entry = 0; entry < 2; ++entry) {
        typeWine(form.fields, language ? "Red" : "Rouge", "France", "Bordeaux", "Pauillac", "2015",
                 "2");
        form.fields->liste_domaine->setEditText(QStringLiteral("Clos Neuf"));
        form.fields->Proprietaire->setText(QStringLiteral("M. Neuf"));
        form.LMDShapeButton1Click();
    }
    QCOMPARE(count(QStringLiteral("VTRO_CAVE")), 2);
    QCOMPARE(rows(QStringLiteral(
                 "SELECT PAYS, REGION, APPELLATION, DOMAINE, PROPRIETAIRE FROM VTRO_DOMAINE")),
             QStringList{stored});
    // The new domain is offered in the form's list right away.
    QVERIFY(form.fields->liste_domaine->findText(QStringLiteral("Clos Neuf")) >= 0);
}

void TestNewWine::appellationWithApostrophe() {
    TestCellar w;
    QVERIFY(check_database());
    // The name contains an apostrophe, the quote character of SQL strings. The save must store it
    // unchanged in both the appellation and the domain, and must raise no warning.
    addRow(Datamodule1->base_appellation, {{"APPELLATION", "Château d'Yquem"},
                                           {"COULEUR", "Blanc"},
                                           {"PAYS", "France"},
                                           {"REGION", "Bordeaux"},
                                           {"GARDE_FR", "30 ans et plus"}});
    TForm_new form;
    form.show();
    WineFields* f = form.fields;
    // The appellation is chosen from the list because its row already exists.
    choose(f->liste_appel, QStringLiteral("Château d'Yquem"));
    f->Liste_appelChange();
    // The appellation gives its country, region, colour and advice.
    QCOMPARE(f->liste_coul->currentText(), QStringLiteral("Blanc"));
    QCOMPARE(f->liste_region->currentText(), QStringLiteral("Bordeaux"));
    QCOMPARE(f->liste_pays->currentText(), QStringLiteral("France"));
    QCOMPARE(f->garde->text(), QStringLiteral("Garde : 30 ans et plus"));
    f->liste_domaine->setEditText(QStringLiteral("Château d'Yquem"));
    form.LMDShapeButton1Click();
    QCOMPARE(w.env.sink.warnings.size(), size_t(0));
    QCOMPARE(rows(QStringLiteral("SELECT APPELLATION, DOMAINE FROM VTRO_CAVE")),
             QStringList{"Château d'Yquem|Château d'Yquem"});
    // One row in each table: the known appellation is not added again, and the new domain is added
    // once.
    QCOMPARE(count(QStringLiteral("VTRO_APPELLATION")), 1);
    QCOMPARE(count(QStringLiteral("VTRO_DOMAINE")), 1);
}

void TestNewWine::placingStopsAtTheStock() {
    TestCellar w;
    QVERIFY(check_database());
    // 2 by 3 gives 6 free slots, and the stock typed next is 3.
    addRack(2, 3);
    TForm_new form;
    form.show();
    WinePlacement* p = form.place;
    typeWine(form.fields, "Rouge", "France", "Bordeaux", "Pauillac", "2015", "3");
    // nb_bout1 follows the stock that was typed.
    QCOMPARE(p->nb_bout1->text(), QStringLiteral("3"));
    for (int i = 0; i < 3; ++i) {
        p->liste_location_libre->setCurrentLine(0);
        // A double click on the first free line places a bottle there, and three such clicks use
        // up the stock of 3.
        emit p->liste_location_libre->itemDoubleClicked(p->liste_location_libre->currentItem(), 0);
    }
    // Once as many bottles are placed as the stock holds, the place button is hidden.
    QVERIFY(p->placeBottleButton->isHidden());
    // A further double click on a free slot does nothing, not even a message.
    p->liste_location_libre->setCurrentLine(0);
    emit p->liste_location_libre->itemDoubleClicked(p->liste_location_libre->currentItem(), 0);
    // Both lists still hold 3 lines, so the fourth double click changed nothing.
    QCOMPARE(p->liste_location->lineCount(), 3);
    QCOMPARE(p->liste_location_libre->lineCount(), 3);
    QCOMPARE(w.env.sink.warnings.size(), size_t(0));

    // An empty stock has nothing to place.
    form.fields->quantite->clear();
    // QuantiteExit is called directly after clearing, as leaving the field would.
    form.fields->QuantiteExit();
    QVERIFY(p->placeBottleButton->isHidden());
    // The stock is set back to 3 before OK, so the three placed bottles match it.
    form.fields->quantite->setText(QStringLiteral("3"));
    form.fields->QuantiteExit();

    form.LMDShapeButton1Click();
    // The rack as stored after OK: 6 - 3 = 3 slots are still free.
    const CellMap map = storedRackMap(rackName);
    QCOMPARE(map.freeCount(), 3);
    // PLACE keeps one line per bottle. Every cell read back from those lines must hold a bottle in
    // the stored map.
    const QStringList lines =
        placement::splitPlaces(scalar(QStringLiteral("SELECT PLACE FROM VTRO_CAVE")).toString());
    QCOMPARE(lines.size(), 3);
    for (const QString& line : lines)
        QCOMPARE(map.state(placement::readPlaceLine(line).cell), CellState::Bottle);
    // The next entry lists only the slots still free.
    QCOMPARE(p->liste_location_libre->lineCount(), 3);
    // The places of the wine just saved are cleared from the list.
    QCOMPARE(p->liste_location->lineCount(), 0);
}

// Enter in the stock edit runs OK before the edit is left: the bottles placed beyond the stock
// typed must not be stored, nor their slots taken.
void TestNewWine::stockLoweredJustBeforeOk() {
    TestCellar w;
    QVERIFY(check_database());
    addRack(2, 3);
    TForm_new form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    WinePlacement* p = form.place;
    typeWine(form.fields, "Rouge", "France", "Bordeaux", "Pauillac", "2015", "3");
    for (int i = 0; i < 3; ++i) {
        p->liste_location_libre->setCurrentLine(0);
        p->BitBtn4Click();
    }
    QCOMPARE(p->liste_location->lineCount(), 3);
    // The path under test is Return pressed in the focused edit, so the edit gets focus and real
    // key events instead of a call to QuantiteExit.
    form.fields->quantite->setFocus();
    form.fields->quantite->clear();
    QTest::keyClicks(form.fields->quantite, QStringLiteral("2"));
    QTest::keyClick(form.fields->quantite, Qt::Key_Return);

    QCOMPARE(w.env.sink.warnings.size(), size_t(0));
    // Only 2 is stored. There are two place lines, and the rack has 6 - 2 = 4 free slots, so the
    // third placed bottle is dropped and its slot stays free.
    QCOMPARE(rows(QStringLiteral("SELECT QUANTITE FROM VTRO_CAVE")), QStringList{"2"});
    const QStringList lines =
        placement::splitPlaces(scalar(QStringLiteral("SELECT PLACE FROM VTRO_CAVE")).toString());
    QCOMPARE(lines.size(), 2);
    const CellMap map = storedRackMap(rackName);
    QCOMPARE(map.freeCount(), 4);
    for (const QString& line : lines)
        QCOMPARE(map.state(placement::readPlaceLine(line).cell), CellState::Bottle);
}

void TestNewWine::failedSaveWritesNothing() {
    TestCellar w;
    QVERIFY(check_database());
    addRack(2, 2);
    TForm_new form;
    form.show();
    // With this Œ spelling, OK gives a warning that names the appellation and writes nothing at
    // all. The wine, its purchase, the references and the slot are treated as one action.
    typeWine(form.fields, "Rouge", "France", "Bordeaux", "Œil de Perdrix", "2019", "2");
    form.place->liste_location_libre->setCurrentLine(0);
    form.place->BitBtn4Click();
    form.fields->liste_domaine->setEditText(QStringLiteral("Domaine Neuf"));
    form.LMDShapeButton1Click();

    QVERIFY(w.env.sink.lastWarning().contains(QStringLiteral("Œil de Perdrix")));
    for (const char* table : {"VTRO_CAVE", "VTRO_PURCHASE", "VTRO_APPELLATION", "VTRO_DOMAINE"})
        QCOMPARE(count(QString::fromLatin1(table)), 0);
    // The slot placed in the form is still free in the stored rack.
    QCOMPARE(storedRackMap(rackName).freeCount(), 4);
    // The entry stays as typed, and goes through once corrected.
    QCOMPARE(form.place->liste_location->lineCount(), 1);
    // The table is still in Insert state, so a second OK can go through.
    QCOMPARE(Datamodule1->base_cave.state(), FbTable::State::Insert);
    // Only the spelling of the appellation changes. The placed slot is kept, so this OK writes one
    // wine and one purchase and takes one slot: 4 - 1 = 3 left free.
    form.fields->liste_appel->setEditText(QStringLiteral("Oeil de Perdrix"));
    form.LMDShapeButton1Click();
    QCOMPARE(count(QStringLiteral("VTRO_CAVE")), 1);
    QCOMPARE(count(QStringLiteral("VTRO_PURCHASE")), 1);
    QCOMPARE(storedRackMap(rackName).freeCount(), 3);
}

// widthsSaved tells whether the registry key for the free-slot list's column widths exists after
// closing; in these rows it is true only for cancel.
void TestNewWine::closingWays_data() {
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("widthsSaved");
    QTest::newRow("cancel right away") << "cancel" << true;
    QTest::newRow("escape") << "escape" << false;
    QTest::newRow("close box") << "close" << false;
}

void TestNewWine::closingWays() {
    QFETCH(QString, way);
    QFETCH(bool, widthsSaved);
    TestCellar w;
    QVERIFY(check_database());
    addRack(2, 2);
    // The whole map text is kept so that any change to any slot shows.
    const QString mapBefore = storedRackMap(rackName).text();
    TForm_new form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Escape and closing are tried after a wine is typed and a slot is placed, so there is
    // something to lose; cancel closes the blank form at once.
    if (way != QLatin1String("cancel")) {
        typeWine(form.fields, "Rouge", "France", "Bordeaux", "Pauillac", "2015", "2");
        form.place->liste_location_libre->setCurrentLine(0);
        form.place->BitBtn4Click();
    }
    if (way == QLatin1String("cancel"))
        form.LMDShapeButton2Click();
    else if (way == QLatin1String("escape"))
        QTest::keyClick(form.fields->Millesime, Qt::Key_Escape);
    else
        form.close();
    QVERIFY(!form.isVisible());
    for (const char* table : {"VTRO_CAVE", "VTRO_PURCHASE", "VTRO_APPELLATION", "VTRO_DOMAINE"})
        QCOMPARE(count(QString::fromLatin1(table)), 0);
    QCOMPARE(storedRackMap(rackName).text(), mapBefore);
    // Closing leaves the cellar table in Browse state, and the insert that opening began is
    // dropped.
    QCOMPARE(Datamodule1->base_cave.state(), FbTable::State::Browse);
    QCOMPARE(registry::keyExists(QStringLiteral("Software\\Vintrelo\\Grid\\List_Newlocationfree")),
             widthsSaved);
}

QTEST_MAIN(TestNewWine)
#include "tst_newwine.moc"
