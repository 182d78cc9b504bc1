// The wine record windows used the way a person uses them: fields typed, entries chosen in the
// lists with the mouse, rack slots picked, lines ticked, pages and buttons clicked, column edges
// dragged. What is checked is what the user would check: the rows the database keeps, what the
// window shows and what it prints.
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <memory>

#include "base/Uglobale.h"
#include "database/Udata.h"
#include "database/database.h"
#include "platform/headerlist.h"
#include "platform/registry.h"
#include "records/Ucaract.h"
#include "records/Unouveau.h"
#include "records/Uresto.h"
#include "records/Usortie.h"
#include "records/Usticker.h"
#include "records/Uzoom.h"
#include "records/consumptionpage.h"
#include "records/winefields.h"
#include "records/wineplacement.h"
#include "storage/placement.h"
#include "testcellar.h"
#include "testenv.h"
#include "userhand.h"

using placement::Cell;
using placement::CellMap;
using placement::CellState;

namespace {

// The cellar that holds the rack; place lines and placedCells show this name.
const QString mainCellar = QStringLiteral("Cave Principale");
const QString rackName = QStringLiteral("Casier A");

// Runs check_database at construction and keeps the result in ok, so each test verifies it before
// going on.
struct Cellar : TestCellar {
    bool ok = false;
    Cellar() { ok = check_database(); }
};

// The reference lists a wine is described with, a domain and its appellation's advice.
void addReferenceLists() {
    for (const char* colour : {"Rouge", "Blanc"})
        addRow(Datamodule1->base_couleur, {{"COULEUR", colour}});
    addRow(Datamodule1->base_pays, {{"PAYS", "France"}});
    for (const char* region : {"Alsace", "Bordeaux", "Loire"})
        addRow(Datamodule1->base_region, {{"REGION", region}, {"PAYS", "France"}});
    for (const char* format : {"Bouteille", "Magnum"})
        addRow(Datamodule1->base_volume, {{"FORMAT", format}});
    for (const char* mark : {"Bon", "Très bon"})
        addRow(Datamodule1->base_note, {{"NOTE", mark}});
    // The foods are stored as caption:food lines, and the padded caption Plats reads trimmed in
    // the list. The vintages are 2010 with 16 and 2016 with 18.
    addRow(Datamodule1->base_appellation,
           {{"APPELLATION", "Pauillac"},
            {"COULEUR", "Rouge"},
            {"PAYS", "France"},
            {"REGION", "Bordeaux"},
            {"GARDE_FR", "10 à 20 ans"},
            {"TEMPERATURE_FR", "17°"},
            {"METS_FR", "Plats  :Agneau de lait\r\nFromage:Comté\r\n"},
            {"MILLESIME", "2010,16\r\n2016,18\r\n"}});
    addRow(Datamodule1->base_domaine, {{"DOMAINE", "Château Alpha"},
                                       {"PAYS", "France"},
                                       {"REGION", "Bordeaux"},
                                       {"APPELLATION", "Pauillac"},
                                       {"PROPRIETAIRE", "Famille Alpha"}});
    // Ten years of maturity: a 2016 red Bordeaux gets 2016 + 10 = 2026.
    addRow(Datamodule1->base_mature,
           {{"COULEUR", "Rouge"}, {"PAYS", "France"}, {"REGION", "Bordeaux"}, {"MATURITE", 10}});
}

void addRack(int rows, int cols) {
    addRow(Datamodule1->base_location, {{"CAVE", mainCellar},
                                        {"CASIER", rackName},
                                        {"LIGNE", rows},
                                        {"COLONNE", cols},
                                        {"PROFONDEUR", 1},
                                        {"RANGEMENT", CellMap::blank(rows, cols, 1).text()}});
}

// Scans the stored rack at depth 1 one row at a time, columns in order inside each row, so the
// cells come out in row order: {1,3,1} before {2,2,1}.
QList<Cell> takenCells() {
    const CellMap map = storedRackMap(rackName);
    QList<Cell> cells;
    for (int r = 1; r <= map.rows(); ++r)
        for (int c = 1; c <= map.cols(); ++c)
            if (map.state({r, c, 1}) == CellState::Bottle)
                cells << Cell{r, c, 1};
    return cells;
}

// Writes each stored place line as cellar, rack, row/column, without the depth: row 1, column 3
// reads 1/3. The order is the order of PLACE.
QStringList placedCells(const QString& place) {
    QStringList cells;
    for (const QString& line : placement::splitPlaces(place)) {
        const placement::PlaceLine p = placement::readPlaceLine(line);
        cells
            << QStringLiteral("%1 %2 %3/%4").arg(p.cellar, p.rack).arg(p.cell.row).arg(p.cell.col);
    }
    return cells;
}

// The lines of a list as they read: each one's cells, trimmed, joined by "|".
QStringList linesOf(const HeaderList* list) {
    QStringList texts;
    for (int i = 0; i < list->lineCount(); ++i) {
        // Cells are trimmed, so padding around a cell's text does not take part in the
        // comparisons.
        QStringList cells = list->cells(i);
        for (QString& cell : cells)
            cell = cell.trimmed();
        texts << cells.join(QLatin1Char('|'));
    }
    return texts;
}

// Returns the index of the first column of the line whose joined cells equal text, or an invalid
// index when no line does.
QModelIndex lineShowing(HeaderList* list, const QString& text) {
    const int line = int(linesOf(list).indexOf(text));
    return line < 0 ? QModelIndex() : list->model()->index(line, 0);
}

// The preview stands in for the screen: its pages go to `pdf`.
void previewToPdf(RecordingSink& sink, const QString& pdf) {
    // With affiche_preview set, printing is expected to open a preview dialog. The sink's onExec
    // then handles that dialog in place of running it.
    affiche_preview = true;
    sink.onExec = [pdf](QDialog& dialog) {
        if (auto* preview = qobject_cast<QPrintPreviewDialog*>(&dialog)) {
            preview->printer()->setOutputFormat(QPrinter::PdfFormat);
            preview->printer()->setOutputFileName(pdf);
            // Emitting paintRequested with the preview's printer makes the window paint its pages
            // into the PDF file. The dialog is then reported as accepted.
            emit preview->paintRequested(preview->printer());
        }
        return int(QDialog::Accepted);
    };
}

QString pdfText(const QString& pdf) {
    // The -layout option keeps each printed line's columns together, and - sends the text to the
    // output that toolOutput returns.
    return toolOutput(QStringLiteral("pdftotext"),
                      {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

} // namespace

class TestRecordsByHand : public QObject {
    Q_OBJECT
private slots:
    void newWineInRacks();
    void takeOut();
    void drunkAway();
    void characteristics();
    void labels();
    void enterInTheLocationAddsIt_data();
    void enterInTheLocationAddsIt();
};

// A whole wine typed and chosen with the mouse, its two bottles placed in rack slots picked
// from the free list (one with the button, one by a double click), then OK: the wine, its
// purchase and the slots are written, and the window starts the next entry.
void TestRecordsByHand::newWineInRacks() {
    Cellar c;
    QVERIFY(c.ok);
    // select_loc is true in the tests that place bottles in rack slots, and false in the one that
    // types free-text places.
    select_loc = true;
    addReferenceLists();
    addRack(2, 3);
    Datamodule1->commitIfIdle();

    TForm_new form;
    QVERIFY(userhand::showWindow(&form));
    WineFields* f = form.fields;
    // Choosing the domain fills in the region and the appellation from the domain's row.
    QVERIFY(userhand::choose(f->liste_domaine, QStringLiteral("Château Alpha")));
    QCOMPARE(f->liste_region->currentText(), QStringLiteral("Bordeaux"));
    QCOMPARE(f->liste_appel->currentText(), QStringLiteral("Pauillac"));
    QVERIFY(userhand::choose(f->liste_coul, QStringLiteral("Rouge")));
    // The country the domain's appellation gave, chosen again: nothing changes.
    QVERIFY(userhand::choose(f->liste_pays, QStringLiteral("France")));
    QCOMPARE(f->liste_appel->currentText(), QStringLiteral("Pauillac"));
    QCOMPARE(f->garde->text(), QStringLiteral("Garde : 10 à 20 ans"));
    QVERIFY(userhand::typeInto(f->Millesime, QStringLiteral("2016")));
    QVERIFY(userhand::press(&form, Qt::Key_Tab));
    QCOMPARE(f->apogee->text(), QStringLiteral("2026"));
    QCOMPARE(f->Note->text(), QStringLiteral("Note : 18/20"));
    QVERIFY(userhand::typeInto(f->quantite, QStringLiteral("2")));
    QVERIFY(userhand::typeInto(f->Proprietaire, QStringLiteral("Famille Alpha")));
    QVERIFY(userhand::typeInto(f->Prix_achat, QStringLiteral("15")));
    QVERIFY(userhand::typeInto(f->lieu, QStringLiteral("Caviste du port")));
    QVERIFY(userhand::choose(f->formatb, QStringLiteral("Magnum")));
    QVERIFY(userhand::choose(f->Appreciation, QStringLiteral("Bon")));
    // Tab 1 holds the remark.
    QVERIFY(userhand::clickTab(form.pages.Page_ajout, 1));
    QVERIFY(userhand::typeInto(f->remarque, QStringLiteral("Pour les 40 ans")));

    WinePlacement* p = form.place;
    QVERIFY(userhand::clickTab(form.pages.Page_ajout, form.pages.Page_ajout->indexOf(p->gest_loc)));
    QCOMPARE(p->liste_location_libre->lineCount(), 6);
    QCOMPARE(p->nb_bout1->text(), QStringLiteral("2"));
    // A free line reads cellar, rack, row letter, column and depth. B|2|1 is row 2, column 2,
    // which placedCells later shows as 2/2.
    const QString slotB2 = mainCellar + "|" + rackName + "|B|2|1";
    const QString slotA3 = mainCellar + "|" + rackName + "|A|3|1";
    // One slot is placed with the button and the other with a double click, so both ways are used.
    QVERIFY(userhand::clickIndex(p->liste_location_libre,
                                 lineShowing(p->liste_location_libre, slotB2)));
    QVERIFY(userhand::click(p->placeBottleButton));
    QVERIFY(userhand::doubleClickIndex(p->liste_location_libre,
                                       lineShowing(p->liste_location_libre, slotA3)));
    // The placed list reads A3 before B2, which is not the order in which they were placed.
    QCOMPARE(linesOf(p->liste_location), (QStringList{slotA3, slotB2}));
    // Both bottles are placed, so nothing is left to place and the button is hidden.
    QCOMPARE(p->nb_bout1->text(), QStringLiteral("0"));
    QVERIFY(p->placeBottleButton->isHidden());

    QVERIFY(userhand::click(form.buttons.okButton));
    QVERIFY2(c.env.sink.warnings.empty(), qPrintable(c.env.sink.lastWarning()));
    QVERIFY(form.isVisible());
    // ANNEE_CONSO holds the apogee worked out above, and NOTE holds the mark chosen, not the
    // vintage's score.
    QCOMPARE(rows(QStringLiteral("SELECT DOMAINE, COULEUR, PAYS, REGION, APPELLATION, MILLESIME, "
                                 "QUANTITE, PROPRIETAIRE, PRIX_ACHAT, LIEU, VOLUME, NOTE, "
                                 "ANNEE_CONSO, REMARQUES FROM VTRO_CAVE")),
             QStringList{"Château Alpha|Rouge|France|Bordeaux|Pauillac|2016|2|Famille Alpha|15|"
                         "Caviste du port|Magnum|Bon|2026|Pour les 40 ans"});
    const QString place = scalar(QStringLiteral("SELECT PLACE FROM VTRO_CAVE")).toString();
    // Row 1, column 3 comes before row 2, column 2 in PLACE as well.
    QCOMPARE(placedCells(place), (QStringList{mainCellar + " " + rackName + " 1/3",
                                              mainCellar + " " + rackName + " 2/2"}));
    QCOMPARE(takenCells(), (QList<Cell>{{1, 3, 1}, {2, 2, 1}}));
    QCOMPARE(rows(QStringLiteral("SELECT P.QUANTITE, P.LIEU, P.REMARQUE FROM VTRO_PURCHASE P "
                                 "JOIN VTRO_CAVE C ON C.INDICE_ACHETE = P.CLE")),
             QStringList{"2|Caviste du port|Pour les 40 ans"});

    // The next entry: blank, on the first page, keeping the date and the place of purchase;
    // the slots just taken are no longer offered.
    QCOMPARE(form.pages.Page_ajout->currentIndex(), 0);
    QCOMPARE(f->Millesime->text(), QString());
    QCOMPARE(f->quantite->text(), QStringLiteral("1"));
    QCOMPARE(f->lieu->currentText(), QStringLiteral("Caviste du port"));
    // 6 - 2 = 4 slots are still offered.
    QCOMPARE(p->liste_location_libre->lineCount(), 4);

    // Escape leaves it: the entry being typed is dropped, what was entered stays.
    QVERIFY(userhand::typeInto(f->Millesime, QStringLiteral("2019")));
    QVERIFY(userhand::press(&form, Qt::Key_Escape));
    QVERIFY(!form.isVisible());
    QCOMPARE(count(QStringLiteral("VTRO_CAVE")), 1);
    QCOMPARE(count(QStringLiteral("VTRO_PURCHASE")), 1);
}

// Two of four placed bottles taken: the quantity typed, the two lines ticked, a mark chosen, a
// guest and a remark typed, OK.
void TestRecordsByHand::takeOut() {
    Cellar c;
    QVERIFY(c.ok);
    select_loc = true;
    addReferenceLists();
    addRack(2, 2);
    // All four slots are filled. Each one gets a place line, and its cell in the map is marked as
    // a bottle.
    const QList<Cell> cells{{1, 1, 1}, {1, 2, 1}, {2, 1, 1}, {2, 2, 1}};
    CellMap map = CellMap::blank(2, 2, 1);
    QStringList lines;
    for (const Cell& cell : cells) {
        map.setState(cell, CellState::Bottle);
        lines << placement::placeLine(mainCellar, rackName, cell);
    }
    // The UPDATE has no WHERE, so it sets the map of every rack, and only one rack exists here.
    Datamodule1->execSql(QStringLiteral("UPDATE VTRO_LOCATION SET RANGEMENT = ?"), {map.text()});
    // addRow's key goes into indice_tri, the wine the exit window shows. INDICE_ACHETE 7 must
    // carry over to the consumption row.
    indice_tri = addRow(Datamodule1->base_cave, {{"COULEUR", "Rouge"},
                                                 {"PAYS", "France"},
                                                 {"REGION", "Bordeaux"},
                                                 {"APPELLATION", "Pauillac"},
                                                 {"MILLESIME", "2016"},
                                                 {"QUANTITE", 4},
                                                 {"PRIX_ACHAT", 15},
                                                 {"INDICE_ACHETE", 7},
                                                 {"PLACE", placement::joinPlaces(lines)}});
    repere_cave = -1;
    Datamodule1->commitIfIdle();

    TForm_exit form;
    QVERIFY(userhand::showWindow(&form));
    QCOMPARE(form.liste_appel->text(), QStringLiteral("Pauillac"));
    // One line for each of the four placed bottles.
    QCOMPARE(form.liste_emplacement->count(), 4);
    QVERIFY(userhand::typeInto(form.qte_conso, QStringLiteral("2")));
    QVERIFY(userhand::choose(form.Appreciation, QStringLiteral("Très bon")));
    QVERIFY(userhand::typeInto(form.invite, QStringLiteral("Paul et Marie")));
    QVERIFY(userhand::typeInto(form.remarque, QStringLiteral("Fruité")));
    // The bottles of slots A1 and B2 leave.
    QListWidget* list = form.liste_emplacement;
    // Rows 0 and 3 are ticked by clicking their check boxes, as the user would.
    QVERIFY(userhand::clickCheckOf(list, list->model()->index(0, 0)));
    QVERIFY(userhand::clickCheckOf(list, list->model()->index(3, 0)));
    QCOMPARE(form.tickedLines(), (QList<bool>{true, false, false, true}));
    QVERIFY(userhand::click(form.buttons.okButton));

    QVERIFY2(c.env.sink.warnings.empty(), qPrintable(c.env.sink.lastWarning()));
    QVERIFY(!form.isVisible());
    QCOMPARE(rows(QStringLiteral("SELECT QUANTITE, NOTE, INVITE, REMARQUE_CONSO, APPELLATION, "
                                 "MILLESIME, PRIX_ACHAT, INDICE_ACHETE FROM VTRO_CONSUME")),
             QStringList{"2|Très bon|Paul et Marie|Fruité|Pauillac|2016|15|7"});
    // 4 - 2 = 2 bottles remain.
    QCOMPARE(scalar(QStringLiteral("SELECT QUANTITE FROM VTRO_CAVE")).toInt(), 2);
    // The remaining places are 1/2 and 2/1, and the other two slots are free again in the stored
    // rack.
    QCOMPARE(
        placedCells(scalar(QStringLiteral("SELECT PLACE FROM VTRO_CAVE")).toString()),
        (QStringList{mainCellar + " " + rackName + " 1/2", mainCellar + " " + rackName + " 2/1"}));
    QCOMPARE(takenCells(), (QList<Cell>{{1, 2, 1}, {2, 1, 1}}));
}

// A wine drunk at a restaurant: a new domain typed, the identity chosen in the lists, then the
// consumption's page; one consumption without purchase key, and the domain joins its list.
void TestRecordsByHand::drunkAway() {
    Cellar c;
    QVERIFY(c.ok);
    addReferenceLists();
    Datamodule1->commitIfIdle();

    TForm_resto form;
    QVERIFY(userhand::showWindow(&form));
    WineFields* f = form.fields;
    // The domain is typed rather than chosen because it is not listed yet.
    QVERIFY(userhand::typeInto(f->liste_domaine, QStringLiteral("Clos du Port")));
    QVERIFY(userhand::choose(f->liste_coul, QStringLiteral("Rouge")));
    QVERIFY(userhand::choose(f->liste_pays, QStringLiteral("France")));
    QVERIFY(userhand::choose(f->liste_region, QStringLiteral("Bordeaux")));
    QVERIFY(userhand::choose(f->liste_appel, QStringLiteral("Pauillac")));
    QVERIFY(userhand::typeInto(f->Millesime, QStringLiteral("2012")));
    QVERIFY(userhand::typeInto(f->Prix_achat, QStringLiteral("48")));
    ConsumptionPage* page = form.consumption;
    QVERIFY(userhand::clickTab(form.pages.Page_ajout, form.pages.Page_ajout->indexOf(page->page)));
    QVERIFY(userhand::typeInto(page->qte_conso, QStringLiteral("2")));
    QVERIFY(userhand::choose(page->appreciation, QStringLiteral("Très bon")));
    QVERIFY(userhand::typeInto(page->invite, QStringLiteral("Les Martin")));
    QVERIFY(userhand::typeInto(page->DBMemo1, QStringLiteral("Au restaurant du port")));
    QVERIFY(userhand::click(form.buttons.okButton));

    QVERIFY2(c.env.sink.warnings.empty(), qPrintable(c.env.sink.lastWarning()));
    QVERIFY(!form.isVisible());
    // COALESCE turns a missing purchase key into -1, so the row shows that the consumption has
    // none.
    QCOMPARE(rows(QStringLiteral("SELECT DOMAINE, COULEUR, PAYS, REGION, APPELLATION, MILLESIME, "
                                 "PRIX_ACHAT, QUANTITE, NOTE, INVITE, REMARQUE_CONSO, "
                                 "COALESCE(INDICE_ACHETE, -1) FROM VTRO_CONSUME")),
             QStringList{"Clos du Port|Rouge|France|Bordeaux|Pauillac|2012|48|2|Très bon|Les "
                         "Martin|Au restaurant du port|-1"});
    QCOMPARE(rows(QStringLiteral("SELECT DOMAINE, REGION, APPELLATION FROM VTRO_DOMAINE "
                                 "WHERE DOMAINE = 'Clos du Port'")),
             QStringList{"Clos du Port|Bordeaux|Pauillac"});
    // A wine drunk away adds nothing to the cellar or to the purchases.
    QCOMPARE(count(QStringLiteral("VTRO_CAVE")), 0);
    QCOMPARE(count(QStringLiteral("VTRO_PURCHASE")), 0);
}

// The advice of an appellation: the vintage of the wine at hand stands selected, the year
// column is widened by dragging its edge, the sheet is printed, OK keeps the width.
void TestRecordsByHand::characteristics() {
    Cellar c;
    QVERIFY(c.ok);
    addReferenceLists();
    Datamodule1->commitIfIdle();
    // These values are set before the window is built, and anneeg 2010 is the vintage expected to
    // stand selected.
    coulg = QStringLiteral("Rouge");
    paysg = QStringLiteral("France");
    regig = QStringLiteral("Bordeaux");
    appelg = QStringLiteral("Pauillac");
    anneeg = QStringLiteral("2010");

    TForm_caract form;
    QVERIFY(userhand::showWindow(&form));
    QCOMPARE(form.garde->text(), QStringLiteral("10 à 20 ans"));
    QCOMPARE(linesOf(form.liste_annee), (QStringList{"2016|18/20", "2010|16/20"}));
    QCOMPARE(form.liste_annee->currentLine(), 1);
    QCOMPARE(linesOf(form.liste_plats), (QStringList{"Plats|Agneau de lait", "Fromage|Comté"}));

    const int before = form.liste_annee->columnWidth(0);
    // The edge is dragged 30 pixels, and the check asks for at least 20 of them.
    QVERIFY(userhand::dragSectionEdge(form.liste_annee->header(), 0, 30));
    const int widened = form.liste_annee->columnWidth(0);
    QVERIFY2(widened >= before + 20,
             qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(widened)));

    const QString pdf = QDir(c.env.root()).filePath(QStringLiteral("advice.pdf"));
    previewToPdf(c.env.sink, pdf);
    QVERIFY(userhand::click(form.printButton));
    // Exactly one dialog was run, and it was the preview.
    QCOMPARE(c.env.sink.execClasses, QStringList{"QPrintPreviewDialog"});
    const QString text = pdfText(pdf);
    for (const char* piece :
         {"Pauillac - Rouge", "Période de garde : 10 à 20 ans", "Agneau de lait", "2016 : 18/20"})
        QVERIFY2(text.contains(QString::fromUtf8(piece)), qPrintable(piece + (": " + text)));

    QVERIFY(userhand::click(form.okButton));
    QVERIFY(!form.isVisible());
    registry::Key key;
    QVERIFY(key.open(QStringLiteral("Software\\Vintrelo\\Grid\\List_Wine"), false));
    // OK stores column 0 as its caption and its width after the drag.
    QCOMPARE(key.readString(QStringLiteral("0")), QStringLiteral("Année,%1").arg(widened));
}

// Three labels with the picture: the count raised with the arrow key, the choice clicked,
// OK prints them.
void TestRecordsByHand::labels() {
    Cellar c;
    QVERIFY(c.ok);
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    // A coloured block on white, so the picture is not one plain colour.
    QPainter(&image).fillRect(30, 20, 60, 40, QColor(0x7b, 0x1e, 0x2c));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    addRow(Datamodule1->base_cave, {{"COULEUR", "Rouge"},
                                    {"PAYS", "France"},
                                    {"REGION", "Bordeaux"},
                                    {"APPELLATION", "Pauillac"},
                                    {"MILLESIME", "2016"},
                                    {"QUANTITE", 4},
                                    {"IMAGE", bytes}});

    TForm_sticker form;
    form.setPictureAvailable(true);
    QVERIFY(userhand::showWindow(&form));
    // The count box gets focus by a click, and two Up presses bring it to 3.
    QVERIFY(userhand::click(form.nb_sticker));
    QVERIFY(userhand::press(&form, Qt::Key_Up));
    QVERIFY(userhand::press(&form, Qt::Key_Up));
    QCOMPARE(form.nb_sticker->value(), 3);
    // The second choice is clicked and must then be checked.
    QVERIFY(userhand::click(form.select_image->item(1)));
    QVERIFY(form.select_image->item(1)->isChecked());

    const QString pdf = QDir(c.env.root()).filePath(QStringLiteral("labels.pdf"));
    previewToPdf(c.env.sink, pdf);
    QVERIFY(userhand::click(form.printButton));
    QCOMPARE(c.env.sink.execClasses, QStringList{"QPrintPreviewDialog"});
    QVERIFY(!form.isVisible());
    // Three picture labels, two to a page, without the wine's texts.
    const QString text = toolOutput(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    // pdftotext ends each page with a form feed, so 2 of them means two pages for the three
    // labels.
    QCOMPARE(text.count(QLatin1Char('\f')), 2);
    QVERIFY(!text.contains(QStringLiteral("Pauillac")));
    // pdfimages -list prints one line per embedded image, starting with its page and number and
    // then the type image; at least one such line must exist.
    QVERIFY(toolOutput(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf})
                .contains(QRegularExpression(QStringLiteral("^\\s*\\d+\\s+\\d+\\s+image\\s"),
                                             QRegularExpression::MultilineOption)));
}

void TestRecordsByHand::enterInTheLocationAddsIt_data() {
    // The same check is run in the wine editor and in the new wine entry.
    QTest::addColumn<bool>("newWine");
    QTest::newRow("wine editor") << false;
    QTest::newRow("new wine entry") << true;
}

// Places kept as free texts: a location typed and Enter add it to the wine's places, as the
// button beside it does, rather than closing the window (or starting the next wine) without it.
void TestRecordsByHand::enterInTheLocationAddsIt() {
    QFETCH(bool, newWine);
    Cellar c;
    QVERIFY(c.ok);
    // Places are kept as free texts here, not as rack slots.
    select_loc = false;
    addReferenceLists();
    // The wine already has one free-text place, which must come back unchanged.
    const QString place = placement::joinPlaces({placement::freeTextLine(mainCellar, "Mur")});
    indice_tri = addRow(Datamodule1->base_cave, {{"COULEUR", "Rouge"},
                                                 {"PAYS", "France"},
                                                 {"REGION", "Bordeaux"},
                                                 {"APPELLATION", "Pauillac"},
                                                 {"QUANTITE", 3},
                                                 {"PLACE", place}});
    Datamodule1->commitIfIdle();
    // The unique_ptr owns whichever window is built. Both kinds show place and pages, which are
    // all the test uses.
    std::unique_ptr<QDialog> window;
    WinePlacement* p = nullptr;
    QTabWidget* pages = nullptr;
    if (newWine) {
        auto* form = new TForm_new;
        window.reset(form);
        p = form->place;
        pages = form->pages.Page_ajout;
    } else {
        auto* form = new TForm_zoom;
        window.reset(form);
        p = form->place;
        pages = form->pages.Page_ajout;
    }
    QVERIFY(userhand::showWindow(window.get()));
    QVERIFY(userhand::clickTab(pages, pages->indexOf(p->gest_no_loc)));
    const QStringList before = linesOf(p->liste_emplacement_range);
    QVERIFY(userhand::choose(p->liste_cave, mainCellar));
    QVERIFY(userhand::typeInto(p->emplacement, QStringLiteral("Étagère du haut")));
    // Return is pressed while the location field still holds the typed text.
    QVERIFY(userhand::press(window.get(), Qt::Key_Return));

    // The window stays open after Return.
    QVERIFY(window->isVisible());
    QCOMPARE(linesOf(p->liste_emplacement_range),
             before + QStringList{mainCellar + "|Étagère du haut"});
    // The field is cleared once its text has been added.
    QCOMPARE(p->emplacement->text(), QString());
    // The database still holds one wine with its old place: Return neither saved the wine nor
    // started another one.
    QCOMPARE(rows(QStringLiteral("SELECT PLACE FROM VTRO_CAVE")).size(), 1);
    QCOMPARE(scalar(QStringLiteral("SELECT PLACE FROM VTRO_CAVE")).toString(), place);
}

QTEST_MAIN(TestRecordsByHand)
#include "tst_recordsbyhand.moc"
