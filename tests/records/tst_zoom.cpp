// The wine record editor, driven as a user drives it, on a real database: the advice and the
// apogee rule, the history, placing and taking back bottles, saving (slots, reference additions,
// removal at stock 0, all or nothing), previous and next, the picture, the child windows, the
// column widths, and a connection lost under it or under the take-out window.
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTest>
#include <memory>

#include "base/Uglobale.h"
#include "base/vocabulary.h"
#include "database/Udata.h"
#include "database/database.h"
#include "platform/datecombo.h"
#include "platform/filechooser.h"
#include "platform/headerlist.h"
#include "platform/registry.h"
#include "records/Ucaract.h"
#include "records/Usortie.h"
#include "records/Usticker.h"
#include "records/Uzoom.h"
#include "records/winefields.h"
#include "records/winehistory.h"
#include "records/winepicture.h"
#include "records/wineplacement.h"
#include "storage/placement.h"
#include "testcellar.h"
#include "testenv.h"

using placement::Cell;
using placement::CellMap;
using placement::CellState;

namespace {

// The cellar and rack every placement helper below works in; addRack, placeBottles and the
// place-line checks all assume these names.
const QString cellar = QStringLiteral("Cave Principale");
const QString rackName = QStringLiteral("Casier A");

// A red Pauillac of 2015, six bottles, bought on 1 March 2020; `changes` override the defaults.
int addWine(const QVariantMap& changes = {}) {
    // ANNEE_CONSO defaults to "1999" so the apogee tests can tell a computed year from the stored
    // one; there is no PRIX_ACHAT or IMAGE unless a test passes one.
    QVariantMap wine{{"COULEUR", "Rouge"},          {"PAYS", "France"},
                     {"REGION", "Bordeaux"},        {"APPELLATION", "Pauillac"},
                     {"MILLESIME", "2015"},         {"QUANTITE", 6},
                     {"DOMAINE", "Château Latour"}, {"DATE_ACHAT", QDate(2020, 3, 1)},
                     {"ANNEE_CONSO", "1999"},       {"NOTE", "Bon"},
                     {"VOLUME", "Bouteille"}};
    // Each change replaces the default with the same key; a null QVariant stores NULL, as the
    // tests do for COULEUR, DOMAINE and DATE_ACHAT.
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        wine[it.key()] = it.value();
    // The tests use the returned value as the wine's CLE and as indice_tri.
    return addRow(Datamodule1->base_cave, wine);
}

// The rack starts with every cell blank; the default 3 rows × 4 columns × 1 level gives 12 free
// slots.
void addRack(const QString& name = rackName, int rows = 3, int cols = 4, int levels = 1) {
    addRow(Datamodule1->base_location, {{"CAVE", cellar},
                                        {"CASIER", name},
                                        {"LIGNE", rows},
                                        {"COLONNE", cols},
                                        {"PROFONDEUR", levels},
                                        {"RANGEMENT", CellMap::blank(rows, cols, levels).text()}});
}

// Puts bottles of the wine in those cells of "Casier A", as a save would have.
void placeBottles(int cle, const QList<Cell>& cells) {
    // Starts from the stored rack map, so bottles already placed for another wine stay taken; the
    // wine's PLACE, however, is replaced by exactly these cells.
    CellMap map = storedRackMap(rackName);
    QStringList lines;
    for (const Cell& c : cells) {
        map.setState(c, CellState::Bottle);
        lines << placement::placeLine(cellar, rackName, c);
    }
    // The rack map and the wine's place lines are written together so they agree, as after a real
    // save; commitIfIdle then makes both visible to the form's own queries.
    Datamodule1->execSql(QStringLiteral("UPDATE VTRO_LOCATION SET RANGEMENT = ? WHERE CASIER = ?"),
                         {map.text(), rackName});
    Datamodule1->execSql(QStringLiteral("UPDATE VTRO_CAVE SET PLACE = ? WHERE CLE = ?"),
                         {placement::joinPlaces(lines), cle});
    Datamodule1->commitIfIdle();
}

// Cells come out row by row, then by column, then by level, all counted from 1; the tests compare
// against lists in that same order.
QList<Cell> takenCells(const CellMap& map) {
    QList<Cell> cells;
    for (int r = 1; r <= map.rows(); ++r)
        for (int c = 1; c <= map.cols(); ++c)
            for (int l = 1; l <= map.levels(); ++l)
                if (map.state({r, c, l}) == CellState::Bottle)
                    cells << Cell{r, c, l};
    return cells;
}

QStringList placeLines(int cle) {
    // Reads PLACE straight from the database, so what it checks is what a save stored, not what
    // the form's lists show.
    return placement::splitPlaces(
        scalar(QStringLiteral("SELECT PLACE FROM VTRO_CAVE WHERE CLE = ?"), {cle}).toString());
}

// The column name is put into the SQL text itself, so callers pass only the literal column names
// used here; the value is trimmed before it is compared.
QString wineText(int cle, const QString& column) {
    return scalar(QStringLiteral("SELECT %1 FROM VTRO_CAVE WHERE CLE = ?").arg(column), {cle})
        .toString()
        .trimmed();
}

QStringList warningTexts(const RecordingSink& sink) {
    QStringList texts;
    for (const auto& m : sink.warnings)
        texts << m.text;
    return texts;
}

// lineText gives a line's cells joined by "|", the form the expected strings in the tests take.
QStringList lines(const HeaderList* list) {
    QStringList texts;
    for (int i = 0; i < list->lineCount(); ++i)
        texts << list->lineText(i);
    return texts;
}

// A missing entry records a test failure through QVERIFY2; it only leaves this helper, and the
// calling test goes on.
void choose(QComboBox* combo, const QString& text) {
    const int i = combo->findText(text);
    QVERIFY2(i >= 0, qPrintable(text));
    combo->setCurrentIndex(i);
}

// Places the first free slot of the list, as a double click does.
void placeFirstFree(WinePlacement* place) {
    // A placed slot leaves the free list, so calling this again takes the next free slot: in a 2×3
    // rack holding 2 bottles, the list goes from 4 lines to 3.
    place->liste_location_libre->setCurrentLine(0);
    place->BitBtn4Click();
}

// Stands in for the file dialogs: openFile always returns the preset path whatever it is asked,
// and saveFile returns an empty choice.
struct PickFile : FileChooser {
    QString path;
    QString openFile(QWidget*, const QString&, const QStringList&) override { return path; }
    SaveChoice saveFile(QWidget*, const QString&, const QStringList&, const QString&) override {
        return {};
    }
};

// A photo-like picture: smooth light with grain, so that JPEG has real work to do.
QImage photo(int width, int height) {
    // Seed 7 makes the picture the same on every run, so the stored sizes and the cut-short cases
    // can be repeated.
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient light(0, 0, width, height);
    light.setColorAt(0, QColor(120, 20, 40));
    light.setColorAt(1, QColor(240, 220, 180));
    painter.fillRect(image.rect(), light);
    painter.end();
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        // In Format_RGB32 each scan line is a row of QRgb values, so a pixel can be read and
        // written in place.
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // bounded(24) gives 0 to 23, so the grain runs from -12 to +11 on all three channels,
            // and qBound keeps each channel within 0 to 255.
            const int grain = int(random.bounded(24)) - 12;
            const QRgb p = row[x];
            row[x] = qRgb(qBound(0, qRed(p) + grain, 255), qBound(0, qGreen(p) + grain, 255),
                          qBound(0, qBlue(p) + grain, 255));
        }
    }
    return image;
}

// A quality of -1 leaves the encoder's default quality for that format.
QByteArray encoded(const QImage& image, const char* format, int quality = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// "<missing>" marks a key that could not be opened, so the tests can tell an unsaved width from
// one saved with any text.
QString registryValue(const QString& key, const QString& name) {
    registry::Key k;
    if (!k.open(QStringLiteral("Software\\Vintrelo\\Grid\\") + key, false))
        return QStringLiteral("<missing>");
    return k.readString(name);
}

} // namespace

class TestZoom : public QObject {
    Q_OBJECT
private slots:
    void apogeeRule_data();
    void apogeeRule();
    void adviceOfTheAppellation();
    void priceTypedWithEitherSeparator();
    void untouchedPriceKeptAsStored();
    void historyOfThePurchase();
    void loweringStockDropsLastPlacesFreedOnlyBySave();
    void placingTheRemainingBottles();
    void stockZeroDeletesAndFreesSlots();
    void failedSaveWritesNothing();
    void appellationAdditions_data();
    void appellationAdditions();
    void regionRestrictedAppellationsWithApostrophes();
    void typedDomainAddedOnce();
    void neighbourButtons_data();
    void neighbourButtons();
    void nextSavesThenMoves();
    void failedMoveKeepsTheWine();
    void checks_data();
    void checks();
    void nullPurchaseDateStaysNull();
    void cancelKeepsTheDatabase();
    void freeTextPlaces();
    void namesHoldingABarKeepTheirPlaces();
    void storedPicture_data();
    void storedPicture();
    void pictureButtons();
    void pictureCutShortIsRefused_data();
    void pictureCutShortIsRefused();
    void labelsAndCharacteristics();
    void widthsSavedByOkOnly();
    void connectionLostKeepsTheWindow_data();
    void connectionLostKeepsTheWindow();
    void captionsFollowLanguage_data();
    void captionsFollowLanguage();
};

// The maturity row adds 5 years to a red Bordeaux from the given country: a four-digit 2015 gives
// 2020. A two-digit vintage, a vintage with a letter, or a row for another country leave the
// stored "1999" in place.
void TestZoom::apogeeRule_data() {
    QTest::addColumn<QString>("vintage");
    QTest::addColumn<QString>("maturityCountry");
    QTest::addColumn<QString>("expected");
    QTest::newRow("four digits") << "2015"
                                 << "France"
                                 << "2020";
    QTest::newRow("two digits") << "15"
                                << "France"
                                << "1999";
    QTest::newRow("a letter") << "20a5"
                              << "France"
                              << "1999";
    QTest::newRow("row of another country") << "2015"
                                            << "Espagne"
                                            << "1999";
}

void TestZoom::apogeeRule() {
    QFETCH(QString, vintage);
    QFETCH(QString, maturityCountry);
    QFETCH(QString, expected);
    TestCellar w;
    QVERIFY(check_database());
    addRow(
        Datamodule1->base_mature,
        {{"COULEUR", "Rouge"}, {"PAYS", maturityCountry}, {"REGION", "Bordeaux"}, {"MATURITE", 5}});
    // The wine is stored as white so that choosing red below is a real change; indice_tri is the
    // key of the wine every TForm_zoom loads.
    indice_tri = addWine({{"COULEUR", "Blanc"}});
    TForm_zoom form;

    // Leaving the vintage edit.
    choose(form.fields->liste_coul, QStringLiteral("Rouge"));
    form.fields->Millesime->setText(vintage);
    // The focus-out handler is called directly because the test never moves keyboard focus.
    form.fields->millesimeExit();
    QCOMPARE(form.fields->apogee->text(), expected);

    // A change of colour, with whatever the user typed in the year meanwhile.
    form.fields->apogee->setText(QStringLiteral("1999"));
    choose(form.fields->liste_coul, QStringLiteral("Blanc"));
    form.fields->Liste_coulChange();
    QCOMPARE(form.fields->apogee->text(), QStringLiteral("1999"));
    choose(form.fields->liste_coul, QStringLiteral("Rouge"));
    form.fields->Liste_coulChange();
    QCOMPARE(form.fields->apogee->text(), expected);
}

void TestZoom::adviceOfTheAppellation() {
    TestCellar w;
    QVERIFY(check_database());
    // The MILLESIME text holds vintage,score lines; two lines are for 2015 and the note shows
    // 18/20, the later of the two.
    addRow(Datamodule1->base_appellation, {{"APPELLATION", "Pauillac"},
                                           {"COULEUR", "Rouge"},
                                           {"PAYS", "France"},
                                           {"REGION", "Bordeaux"},
                                           {"GARDE_FR", "10 à 20 ans"},
                                           {"TEMPERATURE_FR", "17°"},
                                           {"MILLESIME", "2014,15\r\n2015,17\r\n2015,18\r\n"}});
    // The wine is stored with no colour, in Italy and Tuscany, so the checks below show that the
    // appellation overrides country and region and fills the colour.
    indice_tri = addWine({{"COULEUR", QVariant()}, {"PAYS", "Italie"}, {"REGION", "Toscane"}});
    TForm_zoom form;
    WineFields* f = form.fields;

    // Shown on opening; the appellation also completes country, region and the missing colour.
    QCOMPARE(f->garde->text(), QStringLiteral("Garde : 10 à 20 ans"));
    QCOMPARE(f->temperature->text(), QStringLiteral("Température : 17°"));
    QCOMPARE(f->Note->text(), QStringLiteral("Note : 18/20"));
    QCOMPARE(f->liste_pays->currentText(), QStringLiteral("France"));
    QCOMPARE(f->liste_region->currentText(), QStringLiteral("Bordeaux"));
    QCOMPARE(f->liste_coul->currentText(), QStringLiteral("Rouge"));

    // A colour without a row of its own keeps the idle captions.
    choose(f->liste_coul, QStringLiteral("Blanc"));
    f->Liste_coulChange();
    QCOMPARE(f->garde->text(), QStringLiteral("Garde :"));
    QCOMPARE(f->temperature->text(), QStringLiteral("Température :"));
    QCOMPARE(f->Note->text(), QString());

    // A domain picked fills its region and appellation, and the advice follows.
    addRow(Datamodule1->base_domaine, {{"DOMAINE", "Clos du Val"},
                                       {"REGION", "Bordeaux"},
                                       {"APPELLATION", "Pauillac"},
                                       {"PROPRIETAIRE", "M. Val"}});
    // The domain row is added after the form opened, so the list is refilled before it can be
    // chosen.
    f->rempli_domaine();
    choose(f->liste_coul, QStringLiteral("Rouge"));
    // A different owner and an empty appellation are set first, so the checks prove that picking
    // the domain replaces both.
    f->Proprietaire->setText(QStringLiteral("Ancien"));
    f->liste_appel->setEditText(QString());
    choose(f->liste_domaine, QStringLiteral("Clos du Val"));
    f->liste_domaineChange();
    QCOMPARE(f->liste_appel->currentText(), QStringLiteral("Pauillac"));
    QCOMPARE(f->Proprietaire->text(), QStringLiteral("M. Val"));
    QCOMPARE(f->Note->text(), QStringLiteral("Note : 18/20"));

    // Another country drops the appellation, but not the catch-all entry.
    choose(f->liste_pays, QStringLiteral("Italie"));
    f->liste_paysChange();
    QCOMPARE(f->liste_appel->currentText(), QString());
    setComboText(f->liste_appel, lib_autre_appel[0]);
    choose(f->liste_pays, QStringLiteral("France"));
    f->liste_paysChange();
    QCOMPARE(f->liste_appel->currentText(), lib_autre_appel[0]);
}

void TestZoom::priceTypedWithEitherSeparator() {
    TestCellar w;
    QVERIFY(check_database());
    // Sets a French default locale for this test only; the destructor puts back the system locale
    // when the test returns, failed or not.
    struct FrenchLocale {
        FrenchLocale() { QLocale::setDefault(QLocale(QLocale::French, QLocale::France)); }
        ~FrenchLocale() { QLocale::setDefault(QLocale::system()); }
    } french;
    const int cle = addWine();
    indice_tri = cle;
    TForm_zoom form;
    form.show();
    form.fields->Prix_achat->clear();
    // Real key strokes: the price edit turns the typed dot into the comma of the French locale,
    // and the save still stores 12.5.
    QTest::keyClicks(form.fields->Prix_achat, QStringLiteral("12.5"));
    QCOMPARE(form.fields->Prix_achat->text(), QStringLiteral("12,5"));
    form.LMDShapeButton1Click();
    QCOMPARE(
        scalar(QStringLiteral("SELECT PRIX_ACHAT FROM VTRO_CAVE WHERE CLE = ?"), {cle}).toDouble(),
        12.5);
}

// The price is shown with two decimals; a save that does not touch it must not round it.
void TestZoom::untouchedPriceKeptAsStored() {
    TestCellar w;
    QVERIFY(check_database());
    // Three decimals, more than the two the editor shows, so a save that wrote back the displayed
    // text would change it.
    const int cle = addWine({{"PRIX_ACHAT", 12.345}});
    const double stored =
        scalar(QStringLiteral("SELECT PRIX_ACHAT FROM VTRO_CAVE WHERE CLE = ?"), {cle}).toDouble();
    indice_tri = cle;
    TForm_zoom form;
    form.show();
    form.fields->quantite->setText(QStringLiteral("5"));
    form.LMDShapeButton1Click();
    // The window hides only when the save succeeds, which is how these tests tell a completed save
    // from a refusal.
    QVERIFY(!form.isVisible());
    QCOMPARE(wineText(cle, "QUANTITE"), QStringLiteral("5"));
    QCOMPARE(
        scalar(QStringLiteral("SELECT PRIX_ACHAT FROM VTRO_CAVE WHERE CLE = ?"), {cle}).toDouble(),
        stored);

    // A price typed is stored as typed.
    TForm_zoom again;
    again.show();
    again.fields->Prix_achat->setText(QStringLiteral("13.5"));
    again.LMDShapeButton1Click();
    QCOMPARE(
        scalar(QStringLiteral("SELECT PRIX_ACHAT FROM VTRO_CAVE WHERE CLE = ?"), {cle}).toDouble(),
        13.5);
}

void TestZoom::historyOfThePurchase() {
    TestCellar w;
    QVERIFY(check_database());
    // Purchase 40 bought 12 bottles; the consumption with INDICE_ACHETE 41 belongs to another
    // purchase and must not appear in this wine's history.
    addRow(Datamodule1->base_achete,
           {{"CLE", 40}, {"QUANTITE", 12}, {"DATE_ACHAT", QDate(2021, 5, 3)}});
    addRow(Datamodule1->base_consome, {{"INDICE_ACHETE", 40},
                                       {"QUANTITE", 2},
                                       {"DATE_CONSO", QDate(2022, 1, 8)},
                                       {"INVITE", " Paul et Marie "}});
    addRow(Datamodule1->base_consome, {{"INDICE_ACHETE", 41}, {"QUANTITE", 1}});
    const int bought = addWine({{"INDICE_ACHETE", 40}, {"QUANTITE", 10}});
    const int unknown = addWine({{"INDICE_ACHETE", 0}});

    auto day = [](const QDate& d) { return QLocale::system().toString(d, QLocale::ShortFormat); };
    indice_tri = bought;
    {
        TForm_zoom form;
        QCOMPARE(lines(form.liste_history),
                 (QStringList{day(QDate(2021, 5, 3)) + "|+12|Achat",
                              day(QDate(2022, 1, 8)) + "|-2|Consommé (Paul et Marie)",
                              day(QDate::currentDate()) + "|10|Toujours en cave"}));
    }
    // A wine with INDICE_ACHETE 0 has no purchase, so its history is empty.
    indice_tri = unknown;
    TForm_zoom form;
    QCOMPARE(form.liste_history->lineCount(), 0);
}

void TestZoom::loweringStockDropsLastPlacesFreedOnlyBySave() {
    TestCellar w;
    QVERIFY(check_database());
    addRack();
    const int cle = addWine({{"QUANTITE", 3}});
    placeBottles(cle, {{1, 1, 1}, {1, 2, 1}, {2, 1, 1}});
    indice_tri = cle;
    TForm_zoom form;
    form.show();
    QCOMPARE(form.place->liste_location->lineCount(), 3);
    // Row 1 shows as the letter "A" padded to two characters, and column and level are
    // right-aligned in two characters.
    QCOMPARE(form.place->liste_location->lineText(0),
             QStringLiteral("Cave Principale|Casier A|A | 1| 1"));

    // Lowering the stock from 3 to 1 keeps only the first place line, yet the rack map still holds
    // all three bottles until the save.
    form.fields->quantite->setText(QStringLiteral("1"));
    form.fields->QuantiteExit();
    QCOMPARE(lines(form.place->liste_location), QStringList{"Cave Principale|Casier A|A | 1| 1"});
    QCOMPARE(takenCells(storedRackMap(rackName)).size(), 3); // nothing written before the save

    form.LMDShapeButton1Click();
    QVERIFY(!form.isVisible());
    // The save frees (1,2,1) and (2,1,1) and rewrites PLACE with the single remaining line.
    QCOMPARE(takenCells(storedRackMap(rackName)), (QList<Cell>{{1, 1, 1}}));
    QCOMPARE(placeLines(cle), QStringList{placement::placeLine(cellar, rackName, {1, 1, 1})});
    QCOMPARE(wineText(cle, "QUANTITE"), QStringLiteral("1"));
}

void TestZoom::placingTheRemainingBottles() {
    TestCellar w;
    QVERIFY(check_database());
    // A 2×3 rack with 2 of the 5 bottles placed leaves 3 to place and 6 - 2 = 4 free slots.
    addRack(rackName, 2, 3, 1);
    const int cle = addWine({{"QUANTITE", 5}});
    placeBottles(cle, {{1, 1, 1}, {2, 3, 1}});
    indice_tri = cle;
    TForm_zoom form;
    form.show();
    WinePlacement* p = form.place;
    QCOMPARE(p->nb_bout1->text(), QStringLiteral("3"));
    QVERIFY(!p->placeBottleButton->isHidden());
    QVERIFY(!p->takeBackBottleButton->isHidden());
    QCOMPARE(p->liste_location_libre->lineCount(), 4);

    // Without a free slot chosen.
    p->liste_location_libre->clearSelection();
    // Both the selection and the current item are cleared so that nothing counts as chosen;
    // placing then gives message 49.
    p->liste_location_libre->setCurrentItem(nullptr);
    p->BitBtn4Click();
    QCOMPARE(loadchaine(49, QString()), w.env.sink.lastWarning());

    // Three placements take the remaining count from 3 to 0, hide the place button and bring the
    // list to 5 lines, while the rack map stays at 2 until the save.
    for (int i = 0; i < 3; ++i)
        placeFirstFree(p);
    QCOMPARE(p->nb_bout1->text(), QStringLiteral("0"));
    QVERIFY(p->placeBottleButton->isHidden());
    QCOMPARE(p->liste_location->lineCount(), 5);
    QCOMPARE(takenCells(storedRackMap(rackName)).size(), 2); // the lists only, until the save

    // One taken back and placed again elsewhere.
    p->liste_location->setCurrentLine(p->liste_location->lineCount() - 1);
    p->BitBtn5Click();
    QVERIFY(!p->placeBottleButton->isHidden());
    QCOMPARE(p->liste_location_libre->lineCount(), 2);
    p->liste_location_libre->setCurrentLine(1);
    p->BitBtn4Click();

    form.LMDShapeButton1Click();
    QVERIFY(!form.isVisible());
    const QList<Cell> taken = takenCells(storedRackMap(rackName));
    QCOMPARE(taken.size(), 5);
    QCOMPARE(placeLines(cle).size(), 5);
    // Every stored line must be a managed rack line for one of the taken cells, written exactly as
    // placeLine would write it.
    for (const QString& line : placeLines(cle)) {
        const placement::PlaceLine read = placement::readPlaceLine(line);
        QVERIFY(read.managed);
        QVERIFY(taken.contains(read.cell));
        QCOMPARE(line, placement::placeLine(cellar, rackName, read.cell));
    }
}

void TestZoom::stockZeroDeletesAndFreesSlots() {
    TestCellar w;
    QVERIFY(check_database());
    addRack();
    // Purchase 9 is the wine's history; it must outlive the wine.
    addRow(Datamodule1->base_achete, {{"CLE", 9}, {"QUANTITE", 2}});
    const int cle = addWine({{"QUANTITE", 2}, {"INDICE_ACHETE", 9}});
    const int other = addWine({{"QUANTITE", 1}});
    // The two wines share the rack, so the check below shows that only the deleted wine's cells
    // are freed.
    placeBottles(cle, {{1, 1, 1}, {3, 4, 1}});
    placeBottles(other, {{2, 2, 1}});
    indice_tri = cle;
    TForm_zoom form;
    form.show();
    form.fields->quantite->setText(QStringLiteral("0"));
    form.fields->QuantiteExit();
    form.LMDShapeButton1Click();
    QVERIFY(!form.isVisible());
    QVERIFY(!scalar(QStringLiteral("SELECT CLE FROM VTRO_CAVE WHERE CLE = ?"), {cle}).isValid());
    QCOMPARE(takenCells(storedRackMap(rackName)), (QList<Cell>{{2, 2, 1}}));
    QCOMPARE(count("VTRO_PURCHASE"), 1); // the history stays
    // The removal leaves indice_tri on the deleted key.
    QCOMPARE(indice_tri, cle);
}

void TestZoom::failedSaveWritesNothing() {
    TestCellar w;
    QVERIFY(check_database());
    addRack();
    const int cle = addWine({{"QUANTITE", 2}});
    placeBottles(cle, {{1, 1, 1}});
    const QStringList placesBefore = placeLines(cle);
    indice_tri = cle;
    TForm_zoom form;
    form.show();
    // The failing save carries three pending changes: a second bottle placed, a new appellation
    // and a new domain. None of them may reach the database.
    placeFirstFree(form.place);
    form.fields->liste_appel->setEditText(QStringLiteral("Clos Neuf"));
    form.fields->liste_domaine->setEditText(QStringLiteral("Œil de Perdrix"));
    form.LMDShapeButton1Click();

    QVERIFY(form.isVisible()); // the window stays on the record
    // The text with "Œ" makes the save fail, and the single warning names it.
    QVERIFY(w.env.sink.lastWarning().contains(QStringLiteral("Œil de Perdrix")));
    QCOMPARE(takenCells(storedRackMap(rackName)), (QList<Cell>{{1, 1, 1}}));
    QCOMPARE(placeLines(cle), placesBefore);
    QCOMPARE(wineText(cle, "DOMAINE"), QStringLiteral("Château Latour"));
    QCOMPARE(count("VTRO_APPELLATION"), 0);
    QCOMPARE(count("VTRO_DOMAINE"), 0);

    // Corrected, the same edit goes through.
    form.fields->liste_domaine->setEditText(QStringLiteral("Oeil de Perdrix"));
    form.LMDShapeButton1Click();
    QVERIFY(!form.isVisible());
    QCOMPARE(takenCells(storedRackMap(rackName)).size(), 2);
    QCOMPARE(wineText(cle, "DOMAINE"), QStringLiteral("Oeil de Perdrix"));
    QCOMPARE(count("VTRO_APPELLATION"), 1);
}

void TestZoom::appellationAdditions_data() {
    QTest::addColumn<QString>("appellation");
    QTest::addColumn<int>("rows");
    // A typed appellation is added once over two saves; the catch-all entry is never added.
    QTest::newRow("typed name") << "Château d'Yquem" << 1;
    QTest::newRow("catch-all entry") << "[Autre Appellation]" << 0;
}

void TestZoom::appellationAdditions() {
    QFETCH(QString, appellation);
    QFETCH(int, rows);
    TestCellar w;
    QVERIFY(check_database());
    indice_tri = addWine({{"COULEUR", "Blanc"}});
    // Two saves, each in a new window, so the second save sees the row the first one added.
    for (int save = 0; save < 2; ++save) {
        TForm_zoom form;
        form.show();
        setComboText(form.fields->liste_appel, appellation);
        form.LMDShapeButton1Click();
        QVERIFY(!form.isVisible());
    }
    QCOMPARE(count("VTRO_APPELLATION"), rows);
    if (rows > 0) {
        // The new row takes the wine's colour, country and region.
        QCOMPARE(
            scalar("SELECT COULEUR || '|' || PAYS || '|' || REGION FROM VTRO_APPELLATION WHERE "
                   "APPELLATION = ?",
                   {appellation})
                .toString(),
            QStringLiteral("Blanc|France|Bordeaux"));
        // A new window lists the added appellation.
        TForm_zoom form;
        QVERIFY(form.fields->liste_appel->findText(appellation) >= 0);
    }
}

void TestZoom::regionRestrictedAppellationsWithApostrophes() {
    TestCellar w;
    QVERIFY(check_database());
    // select_app limits the appellation list to the wine's region; the region name holds an
    // apostrophe, which the list query has to carry through.
    select_app = true;
    addRow(Datamodule1->base_region, {{"REGION", "Côtes d'Auvergne"}, {"PAYS", "France"}});
    for (const char* name : {"Boudes", "Corent"})
        addRow(Datamodule1->base_appellation, {{"APPELLATION", name},
                                               {"COULEUR", "Rouge"},
                                               {"PAYS", "France"},
                                               {"REGION", "Côtes d'Auvergne"}});
    addRow(Datamodule1->base_appellation, {{"APPELLATION", "Pauillac"},
                                           {"COULEUR", "Rouge"},
                                           {"PAYS", "France"},
                                           {"REGION", "Bordeaux"}});
    indice_tri = addWine({{"REGION", "Côtes d'Auvergne"}, {"APPELLATION", "Corent"}});
    TForm_zoom form;
    QComboBox* appellations = form.fields->liste_appel;
    QVERIFY(form.fields->select_touteappel->isChecked());
    QStringList shown;
    for (int i = 0; i < appellations->count(); ++i)
        shown << appellations->itemText(i);
    // Only the two Côtes d'Auvergne appellations are listed, and the stored Corent is selected.
    QCOMPARE(shown, (QStringList{"Boudes", "Corent"}));
    QCOMPARE(appellations->currentText(), QStringLiteral("Corent"));

    // Another region, then all regions again.
    choose(form.fields->liste_region, QStringLiteral("Bordeaux"));
    form.fields->Liste_regionChange();
    QCOMPARE(appellations->count(), 1);
    // With the box unchecked, all three appellations are listed plus the catch-all entry, four in
    // all.
    form.fields->select_touteappel->setChecked(false);
    QCOMPARE(appellations->count(), 4); // with the catch-all entry
}

void TestZoom::typedDomainAddedOnce() {
    TestCellar w;
    QVERIFY(check_database());
    indice_tri = addWine();
    for (int save = 0; save < 2; ++save) {
        TForm_zoom form;
        form.show();
        // The blanks around the typed domain are trimmed before it is stored or compared, so the
        // second save finds the row the first one added.
        form.fields->liste_domaine->setEditText(QStringLiteral("  Domaine de l'Hermitage "));
        form.fields->Proprietaire->setText(QStringLiteral("J. Martin"));
        form.LMDShapeButton1Click();
        QVERIFY(!form.isVisible());
    }
    QCOMPARE(count("VTRO_DOMAINE"), 1);
    // The domain row takes the wine's country, region and appellation and the typed owner.
    QCOMPARE(
        scalar("SELECT DOMAINE || '|' || PAYS || '|' || REGION || '|' || APPELLATION || '|' || "
               "PROPRIETAIRE FROM VTRO_DOMAINE")
            .toString(),
        QStringLiteral("Domaine de l'Hermitage|France|Bordeaux|Pauillac|J. Martin"));
}

void TestZoom::neighbourButtons_data() {
    QTest::addColumn<int>("wine"); // 0 to 2 in list order; -1: list closed
    QTest::addColumn<bool>("previous");
    QTest::addColumn<bool>("next");
    QTest::newRow("first") << 0 << false << true;
    QTest::newRow("middle") << 1 << true << true;
    QTest::newRow("last") << 2 << true << false;
    QTest::newRow("list closed") << -1 << false << false;
}

void TestZoom::neighbourButtons() {
    QFETCH(int, wine);
    QFETCH(bool, previous);
    QFETCH(bool, next);
    TestCellar w;
    QVERIFY(check_database());
    // Inserted out of list order: the list sorts by colour, region and vintage.
    const QList<int> keys{addWine({{"MILLESIME", "2014"}}), addWine({{"MILLESIME", "2010"}}),
                          addWine({{"MILLESIME", "2012"}})};
    // Sorted by vintage, 2010, 2012 and 2014, the list order is keys[1], keys[2], keys[0].
    const QList<int> listed{keys[1], keys[2], keys[0]};
    // With query_livre left closed there is no list to step through, so both buttons stay hidden
    // even for the first wine.
    if (wine >= 0)
        Datamodule1->query_livre.open();
    // std::max maps the "list closed" row's -1 to index 0, so that case opens the first listed
    // wine.
    indice_tri = listed[std::max(wine, 0)];
    TForm_zoom form;
    QCOMPARE(!form.buttons.previousButton->isHidden(), previous);
    QCOMPARE(!form.buttons.nextButton->isHidden(), next);
}

void TestZoom::nextSavesThenMoves() {
    TestCellar w;
    QVERIFY(check_database());
    const int first = addWine({{"MILLESIME", "2010"}});
    const int second = addWine({{"MILLESIME", "2012"}, {"QUANTITE", 3}});
    Datamodule1->query_livre.open();
    indice_tri = first;
    TForm_zoom form;

    // A failing check moves nothing.
    form.fields->Millesime->setText(QStringLiteral("20a0"));
    form.LMDShapeButton7Click();
    QCOMPARE(indice_tri, first);

    form.fields->Millesime->setText(QStringLiteral("2011"));
    form.fields->quantite->setText(QStringLiteral("4"));
    // Next saves the first wine (2011, 4 bottles) and then loads the second, showing its own stock
    // of 3; the second is the last in the list, so Next is hidden.
    form.LMDShapeButton7Click();
    QCOMPARE(indice_tri, second);
    QCOMPARE(wineText(first, "MILLESIME"), QStringLiteral("2011"));
    QCOMPARE(wineText(first, "QUANTITE"), QStringLiteral("4"));
    QCOMPARE(form.fields->quantite->text(), QStringLiteral("3"));
    QVERIFY(form.buttons.nextButton->isHidden());

    // Previous goes back and shows the vintage Next saved.
    form.LMDShapeButton6Click();
    QCOMPARE(indice_tri, first);
    QCOMPARE(form.fields->Millesime->text(), QStringLiteral("2011"));
}

// The move to the next wine fails once the key has moved (here the domains can no longer be
// listed): the window still shows the wine it showed, so its key stays on that wine, and the next
// save writes into it rather than into its neighbour.
void TestZoom::failedMoveKeepsTheWine() {
    TestCellar w;
    QVERIFY(check_database());
    // Without a domain, saving the wine does not read the domains.
    const int third = addWine({{"MILLESIME", "2012"}, {"DOMAINE", QVariant()}});
    const int fourth = addWine({{"MILLESIME", "2013"}, {"DOMAINE", QVariant()}});
    Datamodule1->query_livre.open();
    indice_tri = third;
    TForm_zoom form;
    form.show();
    // Renaming the DOMAINE column makes any later query that reads the domains fail; it is
    // committed so the form sees it.
    Datamodule1->execSql(QStringLiteral("ALTER TABLE VTRO_DOMAINE ALTER DOMAINE TO GONE"));
    Datamodule1->commitIfIdle();

    form.LMDShapeButton7Click();
    // One warning, naming the column, and indice_tri together with the fields still show the third
    // wine.
    QCOMPARE(w.env.sink.warnings.size(), size_t(1));
    QVERIFY2(w.env.sink.lastWarning().contains(QStringLiteral("DOMAINE")),
             qPrintable(w.env.sink.lastWarning()));
    QVERIFY(form.isVisible());
    QCOMPARE(indice_tri, third);
    QCOMPARE(form.fields->Millesime->text(), QStringLiteral("2012"));

    form.fields->Millesime->setText(QStringLiteral("2011"));
    form.LMDShapeButton1Click();
    QVERIFY(!form.isVisible());
    // The later OK writes into the third wine, and the fourth keeps its vintage.
    QCOMPARE(wineText(third, "MILLESIME"), QStringLiteral("2011"));
    QCOMPARE(wineText(fourth, "MILLESIME"), QStringLiteral("2013"));
}

void TestZoom::checks_data() {
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("vintage");
    QTest::addColumn<QString>("ready");
    QTest::addColumn<QString>("stock");
    // message is the id loadchaine gives for the warning; 0 means the save goes through with no
    // warning.
    QTest::addColumn<int>("message"); // 0: accepted
    QTest::newRow("vintage with a letter") << "Rouge"
                                           << "20a5"
                                           << ""
                                           << "6" << 7;
    QTest::newRow("ready year with a letter") << "Rouge"
                                              << "2015"
                                              << "2o20"
                                              << "6" << 12;
    // A missing colour is reported first, even though the vintage and the ready year are also bad.
    QTest::newRow("no colour comes first") << ""
                                           << "20a5"
                                           << "x"
                                           << "6" << 3;
    // A two-digit vintage and two empty years are accepted; only a letter is refused.
    QTest::newRow("short vintage, length not checked") << "Rouge"
                                                       << "15"
                                                       << ""
                                                       << "6" << 0;
    QTest::newRow("both empty") << "Rouge"
                                << ""
                                << ""
                                << "6" << 0;
    // An emptied stock would keep the wine without its places: refused, nothing lost.
    QTest::newRow("stock emptied") << "Rouge"
                                   << "2015"
                                   << ""
                                   << " " << 8;
}

void TestZoom::checks() {
    QFETCH(QString, colour);
    QFETCH(QString, vintage);
    QFETCH(QString, ready);
    QFETCH(QString, stock);
    QFETCH(int, message);
    TestCellar w;
    QVERIFY(check_database());
    // An empty colour in the data row is stored as NULL, not as an empty string.
    const int cle = addWine({{"COULEUR", colour.isEmpty() ? QVariant() : QVariant(colour)}});
    indice_tri = cle;
    TForm_zoom form;
    form.show();
    form.fields->Millesime->setText(vintage);
    form.fields->apogee->setText(ready);
    form.fields->quantite->setText(stock);
    form.LMDShapeButton1Click();
    if (message == 0) {
        // On acceptance there is no warning, the window closes and the typed years are stored as
        // typed.
        QCOMPARE(warningTexts(w.env.sink), QStringList());
        QVERIFY(!form.isVisible());
        QCOMPARE(wineText(cle, "MILLESIME"), vintage);
        QCOMPARE(wineText(cle, "ANNEE_CONSO"), ready);
    } else {
        // On refusal there is exactly one warning, the window stays open, and the stored vintage
        // and stock keep the values addWine gave them.
        QCOMPARE(warningTexts(w.env.sink), QStringList{loadchaine(message, QString())});
        QVERIFY(form.isVisible());
        QCOMPARE(wineText(cle, "MILLESIME"), QStringLiteral("2015"));
        QCOMPARE(wineText(cle, "QUANTITE"), QStringLiteral("6"));
    }
}

void TestZoom::nullPurchaseDateStaysNull() {
    TestCellar w;
    QVERIFY(check_database());
    const int cle = addWine({{"DATE_ACHAT", QVariant()}});
    indice_tri = cle;
    {
        TForm_zoom form;
        form.show();
        // A NULL purchase date shows as an empty date edit.
        QVERIFY(form.fields->dateachat->isEmpty());
        form.fields->quantite->setText(QStringLiteral("5"));
        form.LMDShapeButton1Click();
        QVERIFY(!form.isVisible());
    }
    QCOMPARE(wineText(cle, "QUANTITE"), QStringLiteral("5"));
    // A save that changes only the stock keeps the date NULL rather than storing some default day.
    QVERIFY(
        scalar(QStringLiteral("SELECT DATE_ACHAT FROM VTRO_CAVE WHERE CLE = ?"), {cle}).isNull());

    TForm_zoom form;
    form.show();
    // A date set later is stored as set.
    form.fields->dateachat->setDate(QDate(2023, 9, 14));
    form.LMDShapeButton1Click();
    QCOMPARE(
        scalar(QStringLiteral("SELECT DATE_ACHAT FROM VTRO_CAVE WHERE CLE = ?"), {cle}).toDate(),
        QDate(2023, 9, 14));
}

void TestZoom::cancelKeepsTheDatabase() {
    TestCellar w;
    QVERIFY(check_database());
    addRack();
    const int cle = addWine({{"QUANTITE", 2}});
    indice_tri = cle;
    TForm_zoom form;
    form.show();
    // Stock 0, a new appellation and a placed bottle are all pending; Cancel must write none of
    // them.
    form.fields->quantite->setText(QStringLiteral("0"));
    form.fields->liste_appel->setEditText(QStringLiteral("Margaux"));
    placeFirstFree(form.place);
    form.LMDShapeButton2Click();
    QVERIFY(!form.isVisible());
    QCOMPARE(wineText(cle, "QUANTITE"), QStringLiteral("2"));
    QCOMPARE(wineText(cle, "APPELLATION"), QStringLiteral("Pauillac"));
    QCOMPARE(takenCells(storedRackMap(rackName)).size(), 0);
    QCOMPARE(count("VTRO_APPELLATION"), 0);
    // Cancel also returns base_cave to Browse, leaving nothing in an edit state.
    QCOMPARE(Datamodule1->base_cave.state(), FbTable::State::Browse);
}

void TestZoom::freeTextPlaces() {
    TestCellar w;
    QVERIFY(check_database());
    // With select_loc off the form handles places as free text instead of rack cells.
    select_loc = false;
    const int cle = addWine({{"QUANTITE", 3}});
    Datamodule1->execSql(
        QStringLiteral("UPDATE VTRO_CAVE SET PLACE = ? WHERE CLE = ?"),
        {placement::joinPlaces({placement::freeTextLine("Cave du bas", "Étagère 2")}), cle});
    indice_tri = cle;
    TForm_zoom form;
    form.show();
    WinePlacement* p = form.place;
    QCOMPARE(lines(p->liste_emplacement_range), QStringList{"Cave du bas|Étagère 2"});
    // 3 bottles with one free-text place leave 2 to place.
    QCOMPARE(p->nb_bout2->text(), QStringLiteral("2"));
    QVERIFY(p->liste_cave->findText(QStringLiteral("Cave du bas")) >= 0);
    QCOMPARE(p->liste_cave->itemText(0), QStringLiteral("Cave Principale"));

    // Adding a place trims the typed text and clears the edit; the remaining count goes from 2 to
    // 1.
    p->liste_cave->setEditText(QStringLiteral("Garage"));
    p->emplacement->setText(QStringLiteral("  Carton 1 "));
    p->BitBtn6Click();
    QCOMPARE(p->emplacement->text(), QString());
    // Clicking a line puts its location back in the edit.
    p->liste_emplacement_range->setCurrentLine(0);
    p->liste_emplacement_rangeClick();
    QCOMPARE(p->emplacement->text(), QStringLiteral("Étagère 2"));
    // This removes the selected "Cave du bas" line, bringing the count back to 2, so only the
    // Garage line is saved.
    p->BitBtn7Click();
    QCOMPARE(p->nb_bout2->text(), QStringLiteral("2"));

    form.LMDShapeButton1Click();
    QCOMPARE(placeLines(cle), QStringList{placement::freeTextLine("Garage", "Carton 1")});
}

// The lists show their cells apart, but a "|" typed in a location, a rack or a cellar name is
// part of the name: it is saved whole, and the place lines of such a rack are kept.
void TestZoom::namesHoldingABarKeepTheirPlaces() {
    TestCellar w;
    QVERIFY(check_database());
    const QString barRack = QStringLiteral("Haut|Gauche");
    addRack(barRack, 2, 2, 1);
    const int racked = addWine({{"QUANTITE", 2}});
    indice_tri = racked;
    {
        TForm_zoom form;
        form.show();
        WinePlacement* p = form.place;
        // cells() keeps the rack name whole; the bar inside "Haut|Gauche" does not split it into
        // two cells.
        QCOMPARE(p->liste_location_libre->cells(0),
                 (QStringList{cellar, barRack, QStringLiteral("A "), QStringLiteral(" 1"),
                              QStringLiteral(" 1")}));
        placeFirstFree(p);
        placeFirstFree(p);
        QCOMPARE(p->liste_location->lineCount(), 2);
        form.LMDShapeButton1Click();
    }
    QCOMPARE(placeLines(racked), (QStringList{placement::placeLine(cellar, barRack, {1, 1, 1}),
                                              placement::placeLine(cellar, barRack, {1, 2, 1})}));
    // The stored lines and the rack map both carry the full name with its bar.
    QCOMPARE(takenCells(storedRackMap(barRack)), (QList<Cell>{{1, 1, 1}, {1, 2, 1}}));
    {
        // Shown again and saved again, nothing is lost.
        TForm_zoom form;
        form.show();
        QCOMPARE(form.place->liste_location->lineCount(), 2);
        QCOMPARE(form.place->liste_location->cellText(0, 1), barRack);
        form.LMDShapeButton1Click();
    }
    QCOMPARE(placeLines(racked).size(), 2);

    select_loc = false;
    const int free = addWine({{"QUANTITE", 2}});
    indice_tri = free;
    {
        TForm_zoom form;
        form.show();
        WinePlacement* p = form.place;
        // Free text with bars in both the cellar and the location must be stored as one line
        // holding both names whole.
        p->liste_cave->setEditText(QStringLiteral("Cave|Nord"));
        p->emplacement->setText(QStringLiteral("haut|gauche"));
        p->BitBtn6Click();
        p->liste_emplacement_range->setCurrentLine(0);
        p->liste_emplacement_rangeClick();
        QCOMPARE(p->emplacement->text(), QStringLiteral("haut|gauche"));
        form.LMDShapeButton1Click();
    }
    QCOMPARE(placeLines(free), QStringList{placement::freeTextLine("Cave|Nord", "haut|gauche")});
}

void TestZoom::storedPicture_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("original");
    QTest::addColumn<QSize>("size");
    // 4000×3000 becomes 1600×1200 (a factor of 0.4); the stored JPEG differs from the file and is
    // smaller.
    QTest::newRow("12-megapixel photo")
        << encoded(photo(4000, 3000), "JPG", 95) << int(graphic_jpeg) << false << QSize(1600, 1200);
    QImage flat(64, 48, QImage::Format_RGB32);
    flat.fill(QColor(128, 0, 32));
    // A small PNG is stored byte for byte as it came.
    QTest::newRow("small PNG kept as it came")
        << encoded(flat, "PNG") << int(graphic_png) << true << QSize(64, 48);
    // A bitmap is stored as JPEG at its own size.
    QTest::newRow("bitmap") << encoded(flat, "BMP") << int(graphic_jpeg) << false << QSize(64, 48);
}

void TestZoom::storedPicture() {
    QFETCH(QByteArray, file);
    QFETCH(int, kind);
    QFETCH(bool, original);
    QFETCH(QSize, size);
    TestCellar w;
    QVERIFY(check_database());
    const QString path = QDir(w.env.root()).filePath(QStringLiteral("label.picture"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file);
    }
    // PickFile makes the picture button load this path without showing a dialog.
    PickFile chooser;
    chooser.path = path;
    setFileChooser(&chooser);
    const int cle = addWine();
    indice_tri = cle;
    TForm_zoom form;
    form.show();
    const QString folder = QDir::currentPath();
    form.picture->Button4Click();
    // The chooser is unset while it is still alive, so nothing keeps a pointer to the local object
    // once the test returns.
    setFileChooser(nullptr);
    // Loading the file must leave the process's current folder unchanged.
    QCOMPARE(QDir::currentPath(), folder);
    form.LMDShapeButton1Click();
    QVERIFY(!form.isVisible());

    const QByteArray stored = Datamodule1->readPicture(QStringLiteral("VTRO_CAVE"), cle);
    QCOMPARE(GetGraphicType(stored), kind);
    QCOMPARE(stored == file, original);
    QImage image;
    QVERIFY(LoadPictureFromStream(stored, image) != graphic_none);
    QCOMPARE(image.size(), size);
    qInfo("%s: %lld bytes loaded, %lld bytes stored", QTest::currentDataTag(), qint64(file.size()),
          qint64(stored.size()));
    // A converted picture has to end up smaller than the file it came from.
    if (!original)
        QVERIFY(stored.size() < file.size());

    // Shown again, and kept unchanged by a save that does not touch it.
    TForm_zoom again;
    again.show();
    QCOMPARE(again.picture->image().size(), size);
    again.fields->quantite->setText(QStringLiteral("4"));
    again.LMDShapeButton1Click();
    QCOMPARE(Datamodule1->readPicture(QStringLiteral("VTRO_CAVE"), cle), stored);
}

// A picture file cut short (a download stopped half-way) is refused as unreadable, and the
// picture shown stays as it was.
void TestZoom::pictureCutShortIsRefused_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("accepted");
    const QByteArray jpeg = encoded(photo(320, 240), "JPG", 90);
    // Progressive JPEG is written through QImageWriter, since QImage::save has no progressive
    // option.
    const QByteArray progressive = [] {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "JPG");
        writer.setProgressiveScanWrite(true);
        writer.write(photo(320, 240));
        return bytes;
    }();
    const QByteArray png = encoded(photo(320, 240), "PNG");
    // A JPEG without its last two bytes loses its end marker and is refused, while zero bytes
    // after the marker are still accepted.
    QTest::newRow("whole JPEG") << jpeg << true;
    QTest::newRow("JPEG cut in half") << jpeg.left(jpeg.size() / 2) << false;
    QTest::newRow("JPEG without its last two bytes") << jpeg.chopped(2) << false;
    QTest::newRow("JPEG with bytes after its end") << jpeg + QByteArray(32, '\0') << true;
    QTest::newRow("whole progressive JPEG") << progressive << true;
    QTest::newRow("progressive JPEG cut short")
        << progressive.left(progressive.size() * 2 / 3) << false;
    QTest::newRow("PNG cut in half") << png.left(png.size() / 2) << false;
}

void TestZoom::pictureCutShortIsRefused() {
    QFETCH(QByteArray, file);
    QFETCH(bool, accepted);
    TestCellar w;
    QVERIFY(check_database());
    // addWine stores no picture, so the form starts empty, and isEmpty tells whether the load was
    // kept.
    indice_tri = addWine();
    TForm_zoom form;
    WinePicture* p = form.picture;
    const QString path = QDir(w.env.root()).filePath(QStringLiteral("label.jpg"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(file);
    out.close();
    QCOMPARE(p->loadFile(path), accepted);
    QCOMPARE(p->isEmpty(), !accepted);
    QCOMPARE(w.env.sink.warnings.size(), size_t(accepted ? 0 : 1));
    if (!accepted)
        QVERIFY2(w.env.sink.lastWarning().endsWith(QStringLiteral("\n") + path),
                 qPrintable(w.env.sink.lastWarning()));
}

void TestZoom::pictureButtons() {
    TestCellar w;
    QVERIFY(check_database());
    QImage flat(40, 30, QImage::Format_RGB32);
    flat.fill(Qt::darkRed);
    // A picture stored long ago as a bitmap still loads, and is viewed as what it is.
    const QByteArray bitmap = encoded(flat, "BMP");
    // A bitmap kept in the earlier generations' graphic header: shown, and kept as it is.
    QByteArray wrapped("\x01\x00\x00\x01", 4);
    for (int i = 0; i < 4; ++i)
        wrapped.append(char((bitmap.size() >> (8 * i)) & 0xFF));
    wrapped += bitmap;
    indice_tri = addWine({{"IMAGE", wrapped}});
    {
        TForm_zoom migrated;
        migrated.show();
        QCOMPARE(migrated.picture->image().size(), QSize(40, 30));
        // The wrapped picture is shown at its 40×30 size, while the field keeps the wrapped bytes
        // as they were stored.
        QCOMPARE(migrated.picture->fieldValue().toByteArray(), wrapped);
    }
    const int cle = addWine({{"IMAGE", bitmap}});
    indice_tri = cle;
    TForm_zoom form;
    form.show();
    WinePicture* p = form.picture;
    QCOMPARE(p->image().size(), QSize(40, 30));
    // The temporary file takes its extension from the content: a bitmap, wrapped or not, is
    // written as the bare bitmap with ".bmp", and a PNG gets ".png".
    const QString viewed = writePictureToTempFile(bitmap);
    QVERIFY(viewed.endsWith(QStringLiteral(".bmp")));
    QFile viewedFile(viewed);
    QVERIFY(viewedFile.open(QIODevice::ReadOnly));
    QCOMPARE(viewedFile.readAll(), bitmap);
    viewedFile.close();
    // The bitmap in its graphic header is viewed as the bitmap it holds.
    const QString viewedWrapped = writePictureToTempFile(wrapped);
    QVERIFY(viewedWrapped.endsWith(QStringLiteral(".bmp")));
    viewedFile.setFileName(viewedWrapped);
    QVERIFY(viewedFile.open(QIODevice::ReadOnly));
    QCOMPARE(viewedFile.readAll(), bitmap);
    viewedFile.close();
    const QString viewedPng = writePictureToTempFile(encoded(flat, "PNG"));
    QVERIFY(viewedPng.endsWith(QStringLiteral(".png")));
    // The viewer may still read them while the program runs; they go when it ends.
    QVERIFY(QFile::exists(viewed) && QFile::exists(viewedPng));
    // The viewed files stay on disk until removeViewedPictures deletes them.
    removeViewedPictures();
    QVERIFY(!QFile::exists(viewed) && !QFile::exists(viewedPng));

    // Paste, clear, and the two empty cases.
    QGuiApplication::clipboard()->setImage(photo(2400, 800));
    p->Button3Click();
    QCOMPARE(p->image().size(), QSize(2400, 800));
    // Clear empties the picture; a second clear on an empty picture warns with message 90, and a
    // paste from an empty clipboard warns with message 62.
    p->Button1Click();
    QVERIFY(p->isEmpty());
    p->Button2Click();
    QCOMPARE(w.env.sink.lastWarning(), loadchaine(90, QString()));
    QGuiApplication::clipboard()->clear();
    p->Button3Click();
    QCOMPARE(w.env.sink.lastWarning(), loadchaine(62, QString()));
    QGuiApplication::clipboard()->setImage(photo(2400, 800));
    p->Button3Click();
    // The pasted 2400×800 picture is stored as JPEG with its width brought to 1600: 800 × 1600 /
    // 2400 = 533.3, giving 1600×533.
    form.LMDShapeButton1Click();
    const QByteArray stored = Datamodule1->readPicture(QStringLiteral("VTRO_CAVE"), cle);
    QCOMPARE(GetGraphicType(stored), int(graphic_jpeg));
    QCOMPARE(QImage::fromData(stored).size(), QSize(1600, 533));

    // A file that is no picture leaves the picture as it was.
    TForm_zoom again;
    const QString bogus = QDir(w.env.root()).filePath(QStringLiteral("notes.jpg"));
    QFile b(bogus);
    QVERIFY(b.open(QIODevice::WriteOnly));
    b.write("not a picture");
    b.close();
    QVERIFY(!again.picture->loadFile(bogus));
    QCOMPARE(again.picture->fieldValue().toByteArray(), stored);
}

void TestZoom::labelsAndCharacteristics() {
    TestCellar w;
    QVERIFY(check_database());
    indice_tri = addWine({{"MILLESIME", "2016"}});
    TForm_zoom form;
    bool choiceEnabled = true;
    QString stickerVintage;
    // When the label window opens, the hook notes whether its picture choice is enabled and which
    // vintage base_cave holds at that moment.
    w.env.sink.onExec = [&](QDialog& dialog) {
        if (auto* sticker = qobject_cast<TForm_sticker*>(&dialog)) {
            choiceEnabled = sticker->select_image->isEnabled();
            stickerVintage = Datamodule1->base_cave.text(QStringLiteral("MILLESIME")).trimmed();
        }
        return int(QDialog::Accepted);
    };
    form.fields->Millesime->setText(QStringLiteral("2017"));
    // The label window opens first and the characteristics window second, as execClasses records.
    form.LMDShapeButton4Click();
    form.LMDShapeButton5Click();
    QCOMPARE(w.env.sink.execClasses, (QStringList{"TForm_sticker", "TForm_caract"}));
    QVERIFY(!choiceEnabled);                          // no picture
    // Both windows see the vintage as edited, 2017, through the record buffer, while the database
    // keeps 2016 and the table stays in Edit.
    QCOMPARE(stickerVintage, QStringLiteral("2017")); // the wine as edited
    QCOMPARE(QStringList({coulg, regig, appelg, anneeg, paysg}),
             (QStringList{"Rouge", "Bordeaux", "Pauillac", "2017", "France"}));
    QCOMPARE(Datamodule1->base_cave.state(), FbTable::State::Edit);
    QCOMPARE(wineText(indice_tri, "MILLESIME"), QStringLiteral("2016")); // nothing saved

    // A failing check opens neither.
    form.fields->Millesime->setText(QStringLiteral("x"));
    form.LMDShapeButton4Click();
    form.LMDShapeButton5Click();
    QCOMPARE(w.env.sink.execClasses.size(), 2);
}

void TestZoom::widthsSavedByOkOnly() {
    TestCellar w;
    QVERIFY(check_database());
    indice_tri = addWine();
    {
        TForm_zoom form;
        form.show();
        form.liste_history->setColumnWidth(1, 95);
        // Cancel leaves the changed width unsaved.
        form.LMDShapeButton2Click();
    }
    QCOMPARE(registryValue(QStringLiteral("List_Zoomhistory"), QStringLiteral("1")),
             QStringLiteral("<missing>"));
    {
        TForm_zoom form;
        form.show();
        form.liste_history->setColumnWidth(1, 95);
        form.place->liste_location->setColumnWidth(1, 140);
        // fileRewrites counts how many times the settings file is written; OK must write all four
        // lists' widths in a single rewrite.
        const int rewrites = registry::fileRewrites();
        form.LMDShapeButton1Click();
        // The four lists' widths reach the settings file in one write.
        QCOMPARE(registry::fileRewrites(), rewrites + 1);
    }
    // Each saved value holds the column caption, a comma, then the width.
    QCOMPARE(registryValue(QStringLiteral("List_Zoomhistory"), QStringLiteral("1")),
             QStringLiteral("Quantité,95"));
    QCOMPARE(registryValue(QStringLiteral("List_Zoomlocation"), QStringLiteral("1")),
             QStringLiteral("Casier,140"));
    QVERIFY(registryValue(QStringLiteral("List_Zoomlocationfree"), QStringLiteral("0"))
                .startsWith("Cave,"));
    QVERIFY(registryValue(QStringLiteral("List_Zoomrackrange"), QStringLiteral("1"))
                .startsWith("Emplacement,"));
    // A new form reads the saved widths back.
    TForm_zoom form;
    QCOMPARE(form.liste_history->columnWidth(1), 95);
    QCOMPARE(form.place->liste_location->columnWidth(1), 140);
}

// The connection is lost while a cellar wine window is open (an engine shutdown), in the wine
// editor and in the take-out window: each command tells the engine's words once and the window
// goes on, rather than the error escaping the command, which would abort the program.
void TestZoom::connectionLostKeepsTheWindow_data() {
    QTest::addColumn<QString>("window"); // "zoom" or "take-out"
    QTest::addColumn<QString>("button");
    // Five buttons for each of the two windows, ten rows in all, named like "zoom OK"; the buttons
    // are found by their object names.
    for (const QByteArray& window : {QByteArrayLiteral("zoom"), QByteArrayLiteral("take-out")}) {
        const QList<std::pair<const char*, QString>> buttons{{"OK", "LMDShapeButton1"},
                                                             {"labels", "LMDShapeButton4"},
                                                             {"characteristics", "LMDShapeButton5"},
                                                             {"previous", "LMDShapeButton6"},
                                                             {"next", "LMDShapeButton7"}};
        for (const auto& [name, button] : buttons)
            QTest::newRow(window + ' ' + name) << QString::fromLatin1(window) << button;
    }
}

void TestZoom::connectionLostKeepsTheWindow() {
    QFETCH(QString, window);
    QFETCH(QString, button);
    TestCellar w;
    QVERIFY(check_database());
    // Four wines with the third current, so both Previous and Next have a wine to go to.
    addWine({{"MILLESIME", "2010"}});
    addWine({{"MILLESIME", "2011"}});
    const int third = addWine({{"MILLESIME", "2012"}});
    addWine({{"MILLESIME", "2013"}});
    Datamodule1->query_livre.open();
    indice_tri = third;
    std::unique_ptr<QDialog> form;
    if (window == QLatin1String("zoom"))
        form = std::make_unique<TForm_zoom>();
    else
        form = std::make_unique<TForm_exit>();
    form->show();
    // The connection drops only once the window is on screen, so the failure hits the button's own
    // command and not the opening of the window.
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    dropTheConnection();
    QPushButton* pressed = form->findChild<QPushButton*>(button);
    QVERIFY(pressed);
    pressed->click();
    // Exactly one warning, holding the engine's "shutdown" text, and the window stays open.
    QCOMPARE(w.env.sink.warnings.size(), size_t(1));
    QVERIFY2(w.env.sink.lastWarning().contains(QStringLiteral("shutdown")),
             qPrintable(w.env.sink.lastWarning()));
    QVERIFY(form->isVisible());
    // Closing still works, and says nothing more.
    form->findChild<QPushButton*>(QStringLiteral("LMDShapeButton2"))->click();
    QVERIFY(!form->isVisible());
    QCOMPARE(w.env.sink.warnings.size(), size_t(1));
}

void TestZoom::captionsFollowLanguage_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("expected"); // title, a label, a tab, a hint, a placement label
    QTest::newRow("fr") << 0
                        << QStringList{"Zoom d'un vin de la cave",
                                       "Domaine ou Château :", "Historique", "Vin suivant",
                                       "Liste des emplacements libres :"};
    QTest::newRow("en") << 1
                        << QStringList{"Zoom on a cellar wine", "Domain or Chateau :", "History",
                                       "Next wine", "Free bottles racks :"};
}

void TestZoom::captionsFollowLanguage() {
    QFETCH(int, language);
    QFETCH(QStringList, expected);
    TestCellar w;
    QVERIFY(check_database());
    anglais = language;
    addRack(rackName, 4, 6, 1);
    // The colour is "Red" in English so the advice row, the wine and the colour list match in
    // either language.
    addRow(Datamodule1->base_appellation, {{"APPELLATION", "Pauillac"},
                                           {"COULEUR", language ? "Red" : "Rouge"},
                                           {"PAYS", "France"},
                                           {"REGION", "Bordeaux"},
                                           {"GARDE_FR", "10 à 20 ans"},
                                           {"GARDE_US", "10 to 20 years"},
                                           {"TEMPERATURE_FR", "17°"},
                                           {"TEMPERATURE_US", "63°F"},
                                           {"MILLESIME", "2015,17\r\n"}});
    addRow(Datamodule1->base_achete,
           {{"CLE", 3}, {"QUANTITE", 12}, {"DATE_ACHAT", QDate(2020, 3, 1)}});
    addRow(Datamodule1->base_consome, {{"INDICE_ACHETE", 3},
                                       {"QUANTITE", 2},
                                       {"DATE_CONSO", QDate(2023, 12, 24)},
                                       {"INVITE", "Famille"}});
    // A fully filled wine with a picture, places, history and neighbours, so every page of the
    // screenshots has content.
    const int cle = addWine({{"COULEUR", language ? "Red" : "Rouge"},
                             {"NOTE", language ? "Good" : "Bon"},
                             {"VOLUME", language ? "Bottle" : "Bouteille"},
                             {"QUANTITE", 10},
                             {"INDICE_ACHETE", 3},
                             {"PRIX_ACHAT", 42.5},
                             {"PROPRIETAIRE", "Famille Pinault"},
                             {"LIEU", "Salon des vins"},
                             {"ANNEE_CONSO", "2030"},
                             {"REMARQUES", "Grand vin de garde."},
                             {"IMAGE", encoded(photo(300, 420), "JPG", 85)}});
    placeBottles(cle, {{1, 1, 1}, {1, 2, 1}, {2, 4, 1}});
    for (const char* vintage : {"2010", "2020"})
        addWine({{"COULEUR", language ? "Red" : "Rouge"}, {"MILLESIME", vintage}});
    Datamodule1->query_livre.open();
    indice_tri = cle;
    TForm_zoom form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.windowTitle(), expected[0]);
    QCOMPARE(form.findChild<QLabel*>(QStringLiteral("Label8"))->text(), expected[1]);
    QCOMPARE(form.pages.Page_ajout->tabText(form.pages.Page_ajout->indexOf(form.pages.TabSheet5)),
             expected[2]);
    QCOMPARE(form.buttons.nextButton->toolTip(), expected[3]);
    QCOMPARE(form.findChild<QLabel*>(QStringLiteral("Label14"))->text(), expected[4]);
    // The keeping caption and its text both follow the language: the _US text in English, the _FR
    // text in French.
    QCOMPARE(form.fields->garde->text(), language ? QStringLiteral("Aging : 10 to 20 years")
                                                  : QStringLiteral("Garde : 10 à 20 ans"));

    const QString lang = language ? QStringLiteral("en") : QStringLiteral("fr");
    // One screenshot for each page: the wine, the places, the picture and the history.
    saveShot(form, QStringLiteral("zoom-") + lang + QStringLiteral("-wine"));
    form.pages.Page_ajout->setCurrentWidget(form.place->gest_loc);
    saveShot(form, QStringLiteral("zoom-") + lang + QStringLiteral("-places"));
    form.pages.Page_ajout->setCurrentWidget(form.pages.TabSheet2);
    form.pages.PageControl1->setCurrentWidget(form.picture->TabSheet4);
    saveShot(form, QStringLiteral("zoom-") + lang + QStringLiteral("-picture"));
    form.pages.Page_ajout->setCurrentWidget(form.pages.TabSheet5);
    saveShot(form, QStringLiteral("zoom-") + lang + QStringLiteral("-history"));
}

QTEST_MAIN(TestZoom)
#include "tst_zoom.moc"
