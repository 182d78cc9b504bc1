// The take-out window on a real database: bottles taken with their slots ticked, the stock
// lowered or the wine removed, the slots freed, the places that stay, the checks, the bottle
// handed over by the rack view, previous and next, and a refused save that writes nothing.
// The tickable lines and what a take-out frees and keeps are also checked without a window.
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "base/Uglobale.h"
#include "base/helpers.h"
#include "base/vocabulary.h"
#include "database/Udata.h"
#include "database/database.h"
#include "platform/datecombo.h"
#include "records/Usortie.h"
#include "records/Usticker.h"
#include "records/sortieplaces.h"
#include "storage/placement.h"
#include "testcellar.h"
#include "testenv.h"

using placement::Cell;
using placement::CellMap;
using placement::CellState;

namespace {

// Every rack line, the rack row and the take-out texts use these two names; `tickableLines` checks
// that each one fills a 50-character field.
const QString cellar = QStringLiteral("Cave Principale");
const QString rackName = QStringLiteral("Casier A");
// Six cells of "Casier A" (3 rows, 4 columns, 1 level), in the order the wine lists them.
const QList<Cell> sixCells{{1, 1, 1}, {1, 2, 1}, {2, 3, 1}, {2, 4, 1}, {3, 1, 1}, {3, 2, 1}};

// A red Pauillac of 2015, six bottles, from purchase 40; `changes` override the defaults.
int addWine(const QVariantMap& changes = {}) {
    QVariantMap wine{{"COULEUR", "Rouge"},
                     {"PAYS", "France"},
                     {"REGION", "Bordeaux"},
                     {"APPELLATION", "Pauillac"},
                     {"MILLESIME", "2015"},
                     {"QUANTITE", 6},
                     {"DOMAINE", "Château Latour"},
                     {"PROPRIETAIRE", "M. Latour"},
                     {"DATE_ACHAT", QDate(2020, 3, 1)},
                     {"PRIX_ACHAT", 42.5},
                     {"LIEU", "Caviste du port"},
                     {"VOLUME", "Magnum"},
                     {"REMARQUES", "Bien emballé"},
                     {"INDICE_ACHETE", 40}};
    // Each key in `changes` replaces its default or adds a new column. For example, {{"QUANTITE",
    // 2}} takes the stock from 6 to 2, and {{"IMAGE", png}} adds the picture.
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        wine[it.key()] = it.value();
    // The tests use the returned key as the wine's CLE in every `WHERE CLE = ?` query.
    return addRow(Datamodule1->base_cave, wine);
}

void addRack() {
    // A single rack of 3 rows, 4 columns and 1 level, with all 12 cells blank. Every cell in
    // `sixCells` falls inside it.
    addRow(Datamodule1->base_location, {{"CAVE", cellar},
                                        {"CASIER", rackName},
                                        {"LIGNE", 3},
                                        {"COLONNE", 4},
                                        {"PROFONDEUR", 1},
                                        {"RANGEMENT", CellMap::blank(3, 4, 1).text()}});
}

// Scans the stored map row by row, then column by column, on level 1 only, and returns the cells
// holding a bottle. The order matches `sixCells`, so a plain list comparison checks which slots
// stay.
QList<Cell> takenCells() {
    const CellMap map = storedRackMap(rackName);
    QList<Cell> cells;
    for (int r = 1; r <= map.rows(); ++r)
        for (int c = 1; c <= map.cols(); ++c)
            if (map.state({r, c, 1}) == CellState::Bottle)
                cells << Cell{r, c, 1};
    return cells;
}

// Stores a PLACE text and marks the cells its managed lines name.
void setPlaces(int cle, const QStringList& lines) {
    // Starts from the map already stored, so setting places for two wines in turn marks both
    // wines' cells.
    CellMap map = storedRackMap(rackName);
    for (const QString& line : lines) {
        const placement::PlaceLine p = placement::readPlaceLine(line);
        // Free-text and other unmanaged lines are still stored in PLACE, but they mark no cell.
        if (p.managed)
            map.setState(p.cell, CellState::Bottle);
    }
    // There is no WHERE clause, so this rewrites every rack row; the tests add only one.
    Datamodule1->execSql(QStringLiteral("UPDATE VTRO_LOCATION SET RANGEMENT = ?"), {map.text()});
    Datamodule1->execSql(QStringLiteral("UPDATE VTRO_CAVE SET PLACE = ? WHERE CLE = ?"),
                         {placement::joinPlaces(lines), cle});
    // Commits the map and the PLACE memo before the test opens the window.
    Datamodule1->commitIfIdle();
}

// Builds one line per cell in the editor's form, in the order given. The tests compare the PLACE
// memo with this output.
QStringList linesFor(const QList<Cell>& cells) {
    QStringList lines;
    for (const Cell& c : cells)
        lines << placement::placeLine(cellar, rackName, c);
    return lines;
}

// Splits the stored PLACE memo back into lines, so it can be compared with `linesFor`.
QStringList placeLines(int cle) {
    return placement::splitPlaces(
        scalar(QStringLiteral("SELECT PLACE FROM VTRO_CAVE WHERE CLE = ?"), {cle}).toString());
}

QVariant wineField(int cle, const QString& column) {
    // The column name is formatted into the SQL text; only the key is bound.
    return scalar(QStringLiteral("SELECT %1 FROM VTRO_CAVE WHERE CLE = ?").arg(column), {cle});
}

QVariant consumption(const QString& column) {
    // No WHERE clause, so the tests call this only after checking that VTRO_CONSUME holds one row.
    return scalar(QStringLiteral("SELECT %1 FROM VTRO_CONSUME").arg(column));
}

void tick(TForm_exit& form, const QList<int>& lines) {
    for (int i : lines)
        form.liste_emplacement->item(i)->setCheckState(Qt::Checked);
}

// Turns the form's per-row flags into the list of ticked rows; for example, {false, true, false}
// becomes {1}.
QList<int> tickedIndices(const TForm_exit& form) {
    QList<int> ticked;
    const QList<bool> flags = form.tickedLines();
    for (int i = 0; i < flags.size(); ++i)
        if (flags[i])
            ticked << i;
    return ticked;
}

QStringList listTexts(const TForm_exit& form) {
    QStringList texts;
    for (int i = 0; i < form.liste_emplacement->count(); ++i)
        texts << form.liste_emplacement->item(i)->text();
    return texts;
}

} // namespace

class TestSortie : public QObject {
    Q_OBJECT
private slots:
    void tickableLines_data();
    void tickableLines();
    void whatLeavesAndWhatStays();
    void takeOut_data();
    void takeOut();
    void consumptionCarriesTheWine();
    void tastingRemarksEndLinesWithCrLf();
    void untickedRackLineRebuiltInEditorForm();
    void refused_data();
    void refused();
    void bottleHandedOverByTheRackView_data();
    void bottleHandedOverByTheRackView();
    void previousNextDiscardTheTyping();
    void handedOverBottleTickedOnItsWineOnly();
    void failedSaveWritesNothing_data();
    void failedSaveWritesNothing();
    void vanishedWineSavesNothing();
    void childWindowsOnTheWineShown();
    void captionsFollowLanguage_data();
    void captionsFollowLanguage();
};

void TestSortie::tickableLines_data() {
    QTest::addColumn<QStringList>("place");
    QTest::addColumn<bool>("rackMode");
    QTest::addColumn<bool>("letters");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QList<int>>("indices");

    // Cellar and rack names padded to 50, as the listed rows show them.
    const QString cave = cellar.leftJustified(50);
    const QString casier = rackName.leftJustified(50);
    const QString editor27 = placement::placeLine(cellar, rackName, {27, 12, 1});
    const QString rackView3 =
        placement::placeLine(cellar, rackName, {3, 5, 2}, placement::TagForm::RackView);
    const QString freeText = placement::freeTextLine(cellar, QStringLiteral("Étagère du haut"));

    // The blank line takes no index. The editor line is place 0, the free text place 1 and the
    // rack view line place 2, which gives {0, 2}. With letters on, row 27 reads "AA" and row 3
    // reads "C".
    QTest::newRow("rack lines, letters on")
        << QStringList{editor27, QStringLiteral("   "), freeText, rackView3} << true << true
        << QStringList{cave + ' ' + casier + " AA-12- 1", cave + ' ' + casier + " C - 5- 2"}
        << QList<int>{0, 2};
    // With letters off, the rows keep their numbers, and the list follows PLACE order whatever tag
    // form each line uses.
    QTest::newRow("rack lines, letters off")
        << QStringList{rackView3, editor27} << true << false
        << QStringList{cave + ' ' + casier + " 3 - 5- 2", cave + ' ' + casier + " 27-12- 1"}
        << QList<int>{0, 1};
    // In free-text mode both the free text and the rack line are offered. The rack line shows as
    // the rack name with its "-R27-C12-H1" tag, padded to 50, and the empty line is skipped.
    QTest::newRow("free-text mode")
        << QStringList{freeText, QString(), editor27} << false << true
        << QStringList{cave + ' ' + QStringLiteral("Étagère du haut").leftJustified(50),
                       cave + ' ' + (rackName + "-R27-C12-H1").leftJustified(50)}
        << QList<int>{0, 1};
    // An empty PLACE memo offers no line at all.
    QTest::newRow("no places") << QStringList{} << true << true << QStringList{} << QList<int>{};
}

void TestSortie::tickableLines() {
    QFETCH(QStringList, place);
    QFETCH(bool, rackMode);
    QFETCH(bool, letters);
    QFETCH(QStringList, expected);
    QFETCH(QList<int>, indices);
    TestEnv env;
    // `affiche_letter` is the setting that decides whether rows show as letters.
    affiche_letter = letters;
    const QList<sortie::TakeOutLine> lines =
        sortie::takeOutLines(place.join(QStringLiteral("\r\n")), rackMode);
    QStringList texts;
    QList<int> numbers;
    for (const sortie::TakeOutLine& l : lines) {
        texts << l.text;
        numbers << l.placeIndex;
    }
    QCOMPARE(texts, expected);
    QCOMPARE(numbers, indices);
    // The fields sit where the take-out reads them.
    for (const QString& text : texts) {
        // Cellar field 0–49, a space at 50, rack field 51–100, then the slot. For example, 50 + 1
        // + 50 + 1 + 8 ("AA-12- 1") = 110 characters.
        QCOMPARE(text.mid(0, 50).trimmed(), cellar);
        if (rackMode) {
            QCOMPARE(text.mid(51, 50).trimmed(), rackName);
            QCOMPARE(text.size(), 110);
        }
    }
}

void TestSortie::whatLeavesAndWhatStays() {
    TestEnv env;
    const QString rackView =
        placement::placeLine(cellar, rackName, {3, 1, 1}, placement::TagForm::RackView);
    // Names but no readable slot: a line written while places were not managed.
    const QString unreadable = cellar.leftJustified(50) + rackName.leftJustified(50) + spaces(6) +
                               cellar.leftJustified(50) + rackName;
    // A free-text place is not offered while racks are managed.
    const QString freeText = placement::freeTextLine(cellar, QStringLiteral("Haut"));
    const QString rack = QStringList{placement::placeLine(cellar, rackName, {1, 1, 1}), freeText,
                                     rackView, unreadable}
                             .join(QStringLiteral("\r\n"));
    const QList<sortie::TakeOutLine> lines = sortie::takeOutLines(rack, true);
    // The three offered lines are the editor line, the rack view line and the unreadable one; the
    // free text is left out.
    QCOMPARE(lines.size(), 3);

    auto cells = [](const sortie::TakeOutPlaces& p) {
        QList<Cell> c;
        for (const placement::PlaceLine& l : p.freed)
            c << l.cell;
        return c;
    };

    // The first bottle leaves; the rack view's line stays, in the editor's form; the free-text
    // and the unreadable ones stay as they were, in their places.
    sortie::TakeOutPlaces p = sortie::takeOutPlaces(rack, lines, {true, false, false}, true, false);
    QCOMPARE(cells(p), (QList<Cell>{{1, 1, 1}}));
    // Lines that stay keep their PLACE order, and the rack view line comes back rewritten in the
    // editor's tag form.
    QCOMPARE(p.kept, (QStringList{freeText, placement::placeLine(cellar, rackName, {3, 1, 1}),
                                  unreadable}));

    // Ticking the unreadable line frees nothing and drops it.
    p = sortie::takeOutPlaces(rack, lines, {false, false, true}, true, false);
    QVERIFY(p.freed.isEmpty());
    QCOMPARE(p.kept, (QStringList{placement::placeLine(cellar, rackName, {1, 1, 1}), freeText,
                                  placement::placeLine(cellar, rackName, {3, 1, 1})}));

    // The whole stock: every slot, ticked or not.
    p = sortie::takeOutPlaces(rack, lines, {false, true, false}, true, true);
    QCOMPARE(cells(p), (QList<Cell>{{1, 1, 1}, {3, 1, 1}}));
    QVERIFY(p.kept.isEmpty());

    // Free-text places: what stays is a free-text line again, nothing is freed.
    const QString text =
        QStringList{placement::freeTextLine(cellar, QStringLiteral("Haut")),
                    placement::freeTextLine(QStringLiteral("Garage"), QStringLiteral("Bas"))}
            .join(QStringLiteral("\r\n"));
    // Ticking the first free-text line drops it. The kept line comes out 206 characters long: 106
    // spaces, then the cellar and the text, each padded to 50.
    p = sortie::takeOutPlaces(text, sortie::takeOutLines(text, false), {true, false}, false, false);
    QVERIFY(p.freed.isEmpty());
    QCOMPARE(p.kept, QStringList{spaces(106) + QStringLiteral("Garage").leftJustified(50) +
                                 QStringLiteral("Bas").leftJustified(50)});
}

void TestSortie::takeOut_data() {
    QTest::addColumn<int>("placed");    // the first n of sixCells hold the wine
    QTest::addColumn<QString>("taken"); // typed in qte_conso
    QTest::addColumn<QList<int>>("ticks");
    QTest::addColumn<int>("stockAfter"); // 0: the wine is gone
    QTest::addColumn<QList<int>>("stayingLines");

    // Six of six bottles are placed, so the ticks must match the count taken; the lines not ticked
    // stay.
    QTest::newRow("2 of 6, their 2 lines ticked")
        << 6 << "2" << QList<int>{1, 4} << 4 << QList<int>{0, 2, 3, 5};
    // Three of six bottles are unplaced, enough to cover the two taken, so no tick is needed and
    // all three slots stay.
    QTest::newRow("2 of 6 with 3 lines, none ticked")
        << 3 << "2" << QList<int>{} << 4 << QList<int>{0, 1, 2};
    // The spaces around " 2 " are trimmed. One ticked line plus one unplaced bottle makes up the
    // two taken.
    QTest::newRow("2 of 6 with 3 lines, one ticked")
        << 3 << " 2 " << QList<int>{2} << 4 << QList<int>{0, 1};
    QTest::newRow("whole stock, all ticked")
        << 6 << "6" << QList<int>{0, 1, 2, 3, 4, 5} << 0 << QList<int>{};
    // Taking the whole stock frees every slot even though none is ticked.
    QTest::newRow("whole stock, 3 lines unticked") << 3 << "6" << QList<int>{} << 0 << QList<int>{};
}

void TestSortie::takeOut() {
    QFETCH(int, placed);
    QFETCH(QString, taken);
    QFETCH(QList<int>, ticks);
    QFETCH(int, stockAfter);
    QFETCH(QList<int>, stayingLines);
    TestCellar w;
    QVERIFY(check_database());
    addRack();
    const int cle = addWine();
    const QList<Cell> cells = sixCells.mid(0, placed);
    setPlaces(cle, linesFor(cells));
    // `indice_tri` picks the wine the window opens on. A `repere_cave` of -1 means no bottle is
    // handed over, so nothing starts ticked.
    indice_tri = cle;
    repere_cave = -1;

    TForm_exit form;
    form.show();
    // One list row for each placed bottle's line.
    QCOMPARE(form.liste_emplacement->count(), placed);
    form.qte_conso->setText(taken);
    tick(form, ticks);
    // This click saves. On success it closes the window without a warning.
    form.LMDShapeButton1Click();

    QVERIFY(w.env.sink.warnings.empty());
    QVERIFY(!form.isVisible());
    QCOMPARE(count("VTRO_CONSUME"), 1);
    QCOMPARE(consumption("QUANTITE").toInt(), taken.trimmed().toInt());
    // The consumption row carries the wine's purchase index, 40, from `addWine`.
    QCOMPARE(consumption("INDICE_ACHETE").toInt(), 40);
    QList<Cell> staying;
    for (int i : stayingLines)
        staying << cells[i];
    QCOMPARE(takenCells(), staying);
    if (stockAfter == 0) {
        // When the stock reaches 0 the wine row is deleted. It is the only wine, so the table ends
        // empty.
        QCOMPARE(count("VTRO_CAVE"), 0);
    } else {
        // For example, 6 − 2 = 4 bottles remain, and PLACE keeps only the lines that were not
        // taken.
        QCOMPARE(wineField(cle, "QUANTITE").toInt(), stockAfter);
        QCOMPARE(placeLines(cle), linesFor(staying));
    }
}

void TestSortie::consumptionCarriesTheWine() {
    TestCellar w;
    QVERIFY(check_database());
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::darkRed);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
    }
    // Earlier consumptions give the guest names the window offers.
    addRow(Datamodule1->base_consome, {{"INVITE", "Paul"}, {"QUANTITE", 1}});
    addRow(Datamodule1->base_consome, {{"INVITE", "Anne"}, {"QUANTITE", 1}});
    // The vintage, the domain padded with spaces and a picture check how each value is copied
    // across.
    const int cle = addWine({{"MILLESIME", "15"}, {"DOMAINE", "  Clos du Val  "}, {"IMAGE", png}});
    indice_tri = cle;
    TForm_exit form;
    form.show();

    // The guests already met are offered, sorted; the mark starts at "none".
    QCOMPARE(form.invite->count(), 2);
    QCOMPARE(form.invite->itemText(0), QStringLiteral("Anne"));
    QCOMPARE(form.Appreciation->currentText(), QStringLiteral("Aucune"));
    QCOMPARE(form.Appreciation->itemText(form.Appreciation->count() - 1), QStringLiteral("Aucune"));
    QCOMPARE(form.date_conso->date(), QDate::currentDate());
    // `quantite` shows the stock of 6. The amount taken is left at its default of 1, which the
    // stock check below bears out.
    QCOMPARE(form.quantite->text(), QStringLiteral("6"));

    form.invite->setEditText(QStringLiteral("Marie et Jean"));
    form.remarque->setPlainText(QStringLiteral("Superbe, encore jeune"));
    form.date_conso->setDate(QDate(2024, 12, 24));
    form.LMDShapeButton1Click();
    QVERIFY(!form.isVisible());

    // Two consumption rows already exist, so the new one is found by its guest.
    const QVariant key =
        scalar(QStringLiteral("SELECT MAX(CLE) FROM VTRO_CONSUME WHERE INVITE = ?"),
               {QStringLiteral("Marie et Jean")});
    QVERIFY(key.isValid());
    auto column = [&](const char* name) {
        return scalar(
            QStringLiteral("SELECT %1 FROM VTRO_CONSUME WHERE CLE = ?").arg(QLatin1String(name)),
            {key});
    };
    const QList<QPair<const char*, QVariant>> expected{{"COULEUR", "Rouge"},
                                                       {"PAYS", "France"},
                                                       {"REGION", "Bordeaux"},
                                                       {"APPELLATION", "Pauillac"},
                                                       {"MILLESIME", "15"},
                                                       {"DOMAINE", "Clos du Val"},
                                                       {"QUANTITE", 1},
                                                       {"NOTE", "Aucune"},
                                                       {"REMARQUE_CONSO", "Superbe, encore jeune"},
                                                       {"DATE_CONSO", QDate(2024, 12, 24)},
                                                       {"DATE_ACHAT", QDate(2020, 3, 1)},
                                                       {"PRIX_ACHAT", 42.5},
                                                       {"LIEU", "Caviste du port"},
                                                       {"PROPRIETAIRE", "M. Latour"},
                                                       {"VOLUME", "Magnum"},
                                                       {"REMARQUE_ACHAT", "Bien emballé"},
                                                       {"INDICE_ACHETE", 40}};
    for (const auto& [name, value] : expected) {
        QVariant v = column(name);
        // The vintage "15" comes back padded in a four-character column, so it is trimmed before
        // the comparison.
        if (QLatin1String(name) == QLatin1String("MILLESIME"))
            v = v.toString().trimmed(); // four characters in the table
        if (value.typeId() == QMetaType::QDate)
            v = v.toDate();
        // Values are compared either directly or as text, so a number or date read back with
        // another type still matches.
        QVERIFY2(v == value || v.toString() == value.toString(),
                 qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(name), v.toString())));
    }
    // The wine's picture is copied to the consumption row byte for byte.
    QCOMPARE(Datamodule1->readPicture(QStringLiteral("VTRO_CONSUME"), key.toInt()), png);
    // The default take of 1 lowers the stock from 6 to 5.
    QCOMPARE(wineField(cle, "QUANTITE").toInt(), 5);
}

// Memos keep their lines ended by CR LF, as every other memo of the database.
void TestSortie::tastingRemarksEndLinesWithCrLf() {
    TestCellar w;
    QVERIFY(check_database());
    const int cle = addWine();
    indice_tri = cle;
    TForm_exit form;
    form.show();
    form.remarque->setPlainText(QStringLiteral("Superbe.\nEncore jeune."));
    form.LMDShapeButton1Click();
    QVERIFY(!form.isVisible());
    // The "\n" typed in the editor is stored as "\r\n".
    QCOMPARE(consumption("REMARQUE_CONSO").toString(), QStringLiteral("Superbe.\r\nEncore jeune."));
}

void TestSortie::untickedRackLineRebuiltInEditorForm() {
    TestCellar w;
    QVERIFY(check_database());
    addRack();
    // Two bottles, each with a line, so the single bottle taken by default must be ticked.
    const int cle = addWine({{"QUANTITE", 2}});
    // Placed by the rack view's drag and drop: " 3" and the " R3-C1-I1" tag.
    setPlaces(cle, {placement::placeLine(cellar, rackName, {3, 1, 1}, placement::TagForm::RackView),
                    placement::placeLine(cellar, rackName, {1, 4, 1})});
    indice_tri = cle;
    TForm_exit form;
    form.show();
    // Row 1 is the editor line at cell (1, 4, 1).
    tick(form, {1});
    form.LMDShapeButton1Click();
    QVERIFY(!form.isVisible());

    // The editor's form: names, the slot as "3 1 1 ", the names again, then a "-R3-C1-H1" tag in
    // place of the rack view's "I".
    const QString expected =
        QStringLiteral("Cave Principale").leftJustified(50) +
        QStringLiteral("Casier A").leftJustified(50) + QStringLiteral("3 1 1 ") +
        QStringLiteral("Cave Principale").leftJustified(50) + QStringLiteral("Casier A-R3-C1-H1");
    QCOMPARE(placeLines(cle), QStringList{expected});
    QCOMPARE(takenCells(), (QList<Cell>{{3, 1, 1}}));
}

void TestSortie::refused_data() {
    QTest::addColumn<QString>("taken");
    QTest::addColumn<QList<int>>("ticks");
    QTest::addColumn<QString>("message");
    const QString quantity = QStringLiteral("La quantité consommée saisie est incorrecte");
    // Zero, empty and non-numeric quantities are all refused with the same message.
    QTest::newRow("zero") << "0" << QList<int>{} << quantity;
    QTest::newRow("empty") << "" << QList<int>{} << quantity;
    QTest::newRow("not a number") << "abc" << QList<int>{} << quantity;
    // Seven exceeds the stock of 6 even when all six lines are ticked.
    QTest::newRow("more than the stock") << "7" << QList<int>{0, 1, 2, 3, 4, 5} << quantity;
    // Message 47 is matched on its end: the catalogue's French text carries a doubled quote.
    const QString locations =
        QStringLiteral("ne correspond pas au nombre de bouteilles consommées");
    // All six bottles are placed, so one tick cannot cover two bottles, and two ticks cannot cover
    // one.
    QTest::newRow("fewer ticked than taken") << "2" << QList<int>{3} << locations;
    QTest::newRow("more ticked than taken") << "1" << QList<int>{0, 3} << locations;
}

void TestSortie::refused() {
    QFETCH(QString, taken);
    QFETCH(QList<int>, ticks);
    QFETCH(QString, message);
    TestCellar w;
    QVERIFY(check_database());
    addRack();
    const int cle = addWine();
    setPlaces(cle, linesFor(sixCells));
    indice_tri = cle;
    TForm_exit form;
    form.show();
    form.qte_conso->setText(taken);
    form.invite->setEditText(QStringLiteral("Paul"));
    tick(form, ticks);
    form.LMDShapeButton1Click();

    // Exactly one warning, and nothing written to the consumption, the stock, PLACE or the rack.
    QCOMPARE(w.env.sink.warnings.size(), size_t(1));
    QVERIFY2(w.env.sink.lastWarning().endsWith(message), qPrintable(w.env.sink.lastWarning()));
    QVERIFY(form.isVisible());
    QCOMPARE(count("VTRO_CONSUME"), 0);
    QCOMPARE(wineField(cle, "QUANTITE").toInt(), 6);
    QCOMPARE(placeLines(cle), linesFor(sixCells));
    QCOMPARE(takenCells(), sixCells);

    // The window becoming active again after the message keeps what was typed.
    form.FormActivate();
    QCOMPARE(form.qte_conso->text(), taken);
    QCOMPARE(form.invite->currentText(), QStringLiteral("Paul"));
    QCOMPARE(tickedIndices(form), ticks);

    // Escape then leaves without writing anything.
    form.LMDShapeButton2Click();
    QVERIFY(!form.isVisible());
    QCOMPARE(count("VTRO_CONSUME"), 0);
    // Leaving must not leave the consumption table in insert mode.
    QVERIFY(Datamodule1->base_consome.state() != FbTable::State::Insert);
}

void TestSortie::bottleHandedOverByTheRackView_data() {
    QTest::addColumn<bool>("rackMode");
    QTest::addColumn<int>("handedOver");
    QTest::addColumn<QList<int>>("ticked");
    // The PLACE memo: a free-text line, then three bottles in the rack.
    QTest::newRow("slot of the third place line") << true << 2 << QList<int>{1};
    // A `repere_cave` of -1 means the window was opened from the cellar book, with no bottle
    // handed over.
    QTest::newRow("from the cellar book") << true << -1 << QList<int>{};
    // With places not managed, all four lines are listed, free text included, and the handed-over
    // slot ticks nothing.
    QTest::newRow("places not managed") << false << 2 << QList<int>{};
}

void TestSortie::bottleHandedOverByTheRackView() {
    QFETCH(bool, rackMode);
    QFETCH(int, handedOver);
    QFETCH(QList<int>, ticked);
    TestCellar w;
    QVERIFY(check_database());
    // `select_loc` switches between managed rack places and free-text places.
    select_loc = rackMode;
    addRack();
    const int cle = addWine({{"QUANTITE", 4}});
    QStringList lines{placement::freeTextLine(cellar, QStringLiteral("Haut"))};
    lines << linesFor(sixCells.mid(0, 3));
    setPlaces(cle, lines);
    indice_tri = cle;
    repere_cave = handedOver;
    TForm_exit form;
    form.show();
    QCOMPARE(form.liste_emplacement->count(), rackMode ? 3 : 4);
    QCOMPARE(tickedIndices(form), ticked);
    // The first row starts with the cellar field in both modes.
    QCOMPARE(listTexts(form).value(0).mid(0, 50).trimmed(), cellar);

    if (!rackMode)
        return;
    // This saves the default take of 1.
    form.LMDShapeButton1Click();
    QVERIFY(!form.isVisible());
    const QList<Cell> staying =
        handedOver == -1 ? sixCells.mid(0, 3) : QList<Cell>{sixCells[0], sixCells[2]};
    QCOMPARE(takenCells(), staying);
    // The free-text line stays first in PLACE.
    QStringList after{lines[0]};
    after << linesFor(staying);
    QCOMPARE(placeLines(cle), after);
}

void TestSortie::previousNextDiscardTheTyping() {
    TestCellar w;
    QVERIFY(check_database());
    // The cellar book lists them by vintage.
    const int first = addWine({{"MILLESIME", "2010"}, {"QUANTITE", 2}});
    const int second = addWine({{"MILLESIME", "2012"}, {"QUANTITE", 3}, {"DOMAINE", "Clos B"}});
    // Previous and next walk this query, so it is opened before the window.
    Datamodule1->query_livre.open();
    indice_tri = first;
    TForm_exit form;
    form.show();
    // The first wine in the book has no previous one, so only next is offered.
    QVERIFY(form.buttons.previousButton->isHidden());
    QVERIFY(!form.buttons.nextButton->isHidden());

    form.qte_conso->setText(QStringLiteral("2"));
    form.invite->setEditText(QStringLiteral("Paul"));
    form.remarque->setPlainText(QStringLiteral("Bouchonné"));
    // This click moves to the next wine.
    form.LMDShapeButton7Click();

    QCOMPARE(indice_tri, second);
    QCOMPARE(form.liste_domaine->text(), QStringLiteral("Clos B"));
    QCOMPARE(form.quantite->text(), QStringLiteral("3"));
    // Moving to another wine resets the take to 1 and clears the guest and the remark, without
    // saving anything.
    QCOMPARE(form.qte_conso->text(), QStringLiteral("1"));
    QCOMPARE(form.invite->currentText(), QString());
    QCOMPARE(form.remarque->toPlainText(), QString());
    QVERIFY(form.buttons.nextButton->isHidden());
    QVERIFY(!form.buttons.previousButton->isHidden());
    QCOMPARE(count("VTRO_CONSUME"), 0);

    // This click moves back to the previous wine.
    form.LMDShapeButton6Click();
    QCOMPARE(indice_tri, first);
    form.LMDShapeButton1Click();
    QVERIFY(!form.isVisible());
    QCOMPARE(count("VTRO_CONSUME"), 1);
    // The guest was cleared by moving, and an empty guest is stored as null.
    QCOMPARE(consumption("INVITE"), QVariant());
    QCOMPARE(consumption("MILLESIME").toString(), QStringLiteral("2010"));
    QCOMPARE(wineField(first, "QUANTITE").toInt(), 1);
    QCOMPARE(wineField(second, "QUANTITE").toInt(), 3);
    // Saving leaves `indice_tri` on the wine that was saved.
    QCOMPARE(indice_tri, first);
}

// The rack view hands over one bottle of one wine; the wine reached by previous or next gets
// no bottle ticked in its stead.
void TestSortie::handedOverBottleTickedOnItsWineOnly() {
    TestCellar w;
    QVERIFY(check_database());
    addRack();
    const int first = addWine({{"MILLESIME", "2010"}, {"QUANTITE", 3}});
    const int second = addWine({{"MILLESIME", "2012"}, {"QUANTITE", 3}});
    // `setPlaces` builds on the stored map, so the first wine holds cells 0–2 and the second cells
    // 3–5.
    setPlaces(first, linesFor(sixCells.mid(0, 3)));
    setPlaces(second, linesFor(sixCells.mid(3, 3)));
    Datamodule1->query_livre.open();
    indice_tri = first;
    repere_cave = 1;
    TForm_exit form;
    form.show();
    QCOMPARE(tickedIndices(form), QList<int>{1});

    form.LMDShapeButton7Click();
    QCOMPARE(indice_tri, second);
    QCOMPARE(tickedIndices(form), QList<int>{});
    // The second wine has all three bottles placed and none ticked, so taking 1 is refused with
    // message 47.
    form.LMDShapeButton1Click();
    QCOMPARE(w.env.sink.lastWarning(), loadchaine(47, QString()));
    // Coming back to the first wine ticks the handed-over row again.
    form.LMDShapeButton6Click();
    QCOMPARE(indice_tri, first);
    QCOMPARE(tickedIndices(form), QList<int>{1});
}

void TestSortie::failedSaveWritesNothing_data() {
    QTest::addColumn<QString>("guest");
    QTest::addColumn<QString>("taken");
    QTest::addColumn<QString>("refusal"); // a trigger refusing this change of the wine
    QTest::addColumn<QString>("shown");
    // A guest name outside ISO 8859-1 makes the save fail; the message includes the name.
    QTest::newRow("guest outside ISO 8859-1") << "Œil de Perdrix"
                                              << "2" << QString() << "Œil de Perdrix";
    // The consumption and the freed slots are written before the stock update that the trigger
    // refuses.
    QTest::newRow("stock refused after the consumption and the slots") << "Paul"
                                                                       << "2"
                                                                       << "BEFORE UPDATE"
                                                                       << "cellar locked";
    // Taking all six deletes the wine, and that delete is what the trigger refuses.
    QTest::newRow("removal refused") << "Paul"
                                     << "6"
                                     << "BEFORE DELETE"
                                     << "cellar locked";
}

void TestSortie::failedSaveWritesNothing() {
    QFETCH(QString, guest);
    QFETCH(QString, taken);
    QFETCH(QString, refusal);
    QFETCH(QString, shown);
    TestCellar w;
    QVERIFY(check_database());
    TDatamodule1& dm = *Datamodule1;
    addRack();
    const int cle = addWine();
    setPlaces(cle, linesFor(sixCells));
    if (!refusal.isEmpty()) {
        // The exception text is what the warning is expected to contain.
        dm.execSql(QStringLiteral("CREATE EXCEPTION LOCKED_CELLAR 'cellar locked'"));
        dm.commitIfIdle();
        dm.execSql(QStringLiteral("CREATE TRIGGER REFUSE_CAVE FOR VTRO_CAVE %1 AS BEGIN "
                                  "EXCEPTION LOCKED_CELLAR; END")
                       .arg(refusal));
        dm.commitIfIdle();
    }
    indice_tri = cle;
    TForm_exit form;
    form.show();
    form.qte_conso->setText(taken);
    form.invite->setEditText(guest);
    // Taking 2 ticks rows 0 and 5; taking 6 ticks every row.
    const QList<int> ticks =
        taken == QLatin1String("2") ? QList<int>{0, 5} : QList<int>{0, 1, 2, 3, 4, 5};
    tick(form, ticks);
    form.LMDShapeButton1Click();

    // After the failure the window stays open, nothing in the database changes, and the typed
    // take-out is kept.
    QVERIFY(form.isVisible());
    QCOMPARE(w.env.sink.warnings.size(), size_t(1));
    QVERIFY2(w.env.sink.lastWarning().contains(shown), qPrintable(w.env.sink.lastWarning()));
    QCOMPARE(count("VTRO_CONSUME"), 0);
    QCOMPARE(wineField(cle, "QUANTITE").toInt(), 6);
    QCOMPARE(placeLines(cle), linesFor(sixCells));
    QCOMPARE(takenCells(), sixCells);
    QCOMPARE(form.qte_conso->text(), taken);
    QCOMPARE(form.invite->currentText(), guest);
    QCOMPARE(tickedIndices(form), ticks);

    // Once the cause is gone, the same take-out goes through.
    if (refusal.isEmpty()) {
        // A Latin-1 spelling of the guest's name removes the cause in the first row.
        form.invite->setEditText(QStringLiteral("Oeil de Perdrix"));
    } else {
        dm.execSql(QStringLiteral("DROP TRIGGER REFUSE_CAVE"));
        dm.commitIfIdle();
    }
    form.LMDShapeButton1Click();
    QVERIFY(!form.isVisible());
    QCOMPARE(count("VTRO_CONSUME"), 1);
    // Slots freed: 2 leaves 4 of 6 taken, 6 leaves none.
    QCOMPARE(takenCells().size(), 6 - taken.toInt());
}

void TestSortie::vanishedWineSavesNothing() {
    TestCellar w;
    QVERIFY(check_database());
    const int cle = addWine();
    indice_tri = cle;
    TForm_exit form;
    form.show();
    // The wine is deleted behind the open window.
    Datamodule1->execSql(QStringLiteral("DELETE FROM VTRO_CAVE WHERE CLE = ?"), {cle});
    Datamodule1->commitIfIdle();
    // Saving a wine that no longer exists closes the window with no warning and no consumption.
    form.LMDShapeButton1Click();
    QVERIFY(!form.isVisible());
    QVERIFY(w.env.sink.warnings.empty());
    QCOMPARE(count("VTRO_CONSUME"), 0);
}

void TestSortie::childWindowsOnTheWineShown() {
    TestCellar w;
    QVERIFY(check_database());
    // A second wine makes sure the child windows see the wine shown, not just any row.
    addWine({{"MILLESIME", "2011"}});
    const int cle = addWine({{"MILLESIME", "2016"}});
    indice_tri = cle;
    TForm_exit form;
    form.show();
    bool choiceEnabled = false;
    QString stickerVintage;
    // Each modal dialog is caught here and accepted. The sticker dialog records whether image
    // choice is enabled and which vintage `base_cave` is on.
    w.env.sink.onExec = [&](QDialog& dialog) {
        if (auto* sticker = qobject_cast<TForm_sticker*>(&dialog)) {
            choiceEnabled = sticker->select_image->isEnabled();
            stickerVintage = Datamodule1->base_cave.text(QStringLiteral("MILLESIME")).trimmed();
        }
        return int(QDialog::Accepted);
    };
    // These two clicks open the sticker dialog and the characteristics dialog, in that order.
    form.LMDShapeButton4Click();
    form.LMDShapeButton5Click();
    QCOMPARE(w.env.sink.execClasses, (QStringList{"TForm_sticker", "TForm_caract"}));
    QVERIFY(choiceEnabled);
    QCOMPARE(stickerVintage, QStringLiteral("2016"));
    // These globals are filled from the wine shown: colour, region, appellation, vintage and
    // country.
    QCOMPARE((QStringList{coulg, regig, appelg, anneeg, paysg}),
             (QStringList{"Rouge", "Bordeaux", "Pauillac", "2016", "France"}));

    // The consumption being typed survives them.
    form.qte_conso->setText(QStringLiteral("3"));
    form.LMDShapeButton1Click();
    QVERIFY(!form.isVisible());
    QCOMPARE(wineField(cle, "QUANTITE").toInt(), 3);
    QCOMPARE(consumption("MILLESIME").toString(), QStringLiteral("2016"));
}

void TestSortie::captionsFollowLanguage_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("captions"); // window, Label4, Label1, Label5, domain label
    QTest::addColumn<QString>("stockHint");
    QTest::newRow("French") << 0
                            << QStringList{"Sortie d'un vin de la cave", "Quantité consommée :",
                                           "Date :", "Emplacements :", "Domaine ou Château :"}
                            << "Quantité en stock";
    QTest::newRow("English") << 1
                             << QStringList{"Exit a wine", "Quantity consumed :", "Consumed :",
                                            "Location :", "Domaine or Chateau :"}
                             << "Quantity in cellar";
}

void TestSortie::captionsFollowLanguage() {
    QFETCH(int, language);
    QFETCH(QStringList, captions);
    QFETCH(QString, stockHint);
    TestCellar w;
    // The language is set before the database is checked and the window is built.
    anglais = language;
    QVERIFY(check_database());
    addRack();
    // Wines on either side in the cellar book, so that previous and next are offered.
    addWine({{"MILLESIME", "2010"}});
    const int cle = addWine({{"QUANTITE", 4}, {"APPELLATION", "Saint-Julien"}});
    addWine({{"MILLESIME", "2020"}});
    Datamodule1->query_livre.open();
    setPlaces(cle, linesFor(sixCells.mid(0, 3)));
    addRow(Datamodule1->base_consome, {{"INVITE", "Paul et Marie"}, {"QUANTITE", 1}});
    indice_tri = cle;
    repere_cave = 1;
    TForm_exit form;
    form.show();

    auto label = [&](const char* name) {
        auto* l = form.findChild<QLabel*>(QLatin1String(name));
        // A missing label yields a readable placeholder, so the comparison fails instead of
        // dereferencing null.
        return l ? l->text() : QStringLiteral("<missing %1>").arg(QLatin1String(name));
    };
    QCOMPARE((QStringList{form.windowTitle(), label("Label4"), label("Label1"), label("Label5"),
                          label("liste_domaineLabel")}),
             captions);
    QCOMPARE(form.quantite->toolTip(), stockHint);
    QCOMPARE(form.Appreciation->currentText(),
             language ? QStringLiteral("None") : QStringLiteral("Aucune"));

    form.qte_conso->setText(QStringLiteral("2"));
    // A second tick makes the two ticked rows match the two bottles taken.
    form.liste_emplacement->item(2)->setCheckState(Qt::Checked);
    form.invite->setEditText(QStringLiteral("Paul et Marie"));
    form.remarque->setPlainText(language ? QStringLiteral("Lovely, still young")
                                         : QStringLiteral("Superbe, encore jeune"));
    // Only a screenshot is saved here, named by language; the take-out itself is never saved.
    saveShot(form, language ? QStringLiteral("sortie-en") : QStringLiteral("sortie-fr"));
}

QTEST_MAIN(TestSortie)
#include "tst_sortie.moc"
