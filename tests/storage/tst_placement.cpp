/*
 * Tests the placement rules through their text forms. A rack's cell map is one 13-character line
 * per cell, "[ r][ c][ l]" followed by a state character, ordered by level, then row, then column.
 * CellMap, MapText and mapText must all read and write that same text. A bottle's place is a
 * fixed-width line: cellar and rack names padded to 50, six characters of numbers, the cellar
 * again and a tag; readPlaceLine must read it back, and the list helpers split, join, count,
 * remove and rename such lines. Free-text lines share the same memo, and the display and export
 * forms follow the global affiche_letter, which each case sets itself.
 */
#include <QtTest>

#include "base/Uglobale.h"
#include "storage/placement.h"
#include "testenv.h"

using namespace placement;

namespace {

const QString cave = QStringLiteral("Cave Principale");
const QString casier = QStringLiteral("Casier A");

// leftJustified with truncation both pads and cuts, so the result is always exactly width
// characters: "Casier A" (8) gets 42 blanks.
QString pad(const QString& text, int width) {
    return text.leftJustified(width, QLatin1Char(' '), true);
}

// The four occupied or disabled cells used by the resize cases, on a 2 x 6 x 1 rack.
CellMap sampleMap() {
    // A 2 x 6 x 1 rack: the bottles at columns 5 and 6 lie beyond the four columns the resize case
    // keeps.
    CellMap map = CellMap::blank(2, 6, 1);
    map.setState({1, 2, 1}, CellState::Disabled);
    map.setState({1, 5, 1}, CellState::Bottle);
    map.setState({2, 6, 1}, CellState::Bottle);
    map.setState({2, 1, 1}, CellState::Bottle);
    return map;
}

} // namespace

namespace placement {
// QTest finds these overloads by argument-dependent lookup and uses them to print a Cell or
// CellState when a QCOMPARE fails.
char* toString(const Cell& cell) {
    return QTest::toString(
        QStringLiteral("(%1, %2, %3)").arg(cell.row).arg(cell.col).arg(cell.level));
}
char* toString(CellState state) {
    // The state prints as the single character its value makes.
    return QTest::toString(QString(QChar(static_cast<char16_t>(state))));
}
} // namespace placement

class tst_placement : public QObject {
    Q_OBJECT

private slots:
    void indicelocLines_data();
    void indicelocLines();
    void newMapOrder();
    void parseAcceptsStoredText_data();
    void parseAcceptsStoredText();
    void setStateTouchesOnlyPosition13();
    void setStateRefusesCellsWithoutLine();
    void setStateCompletesShortLinesAndLeavesCopies();
    void resizeKeepsStates();
    void resizeShortMapCountsMissingCellsFree();
    void freeCellsInMapOrder();
    void mapTextReadsAndWritesAsCellMap_data();
    void mapTextReadsAndWritesAsCellMap();
    void mapTextBuildsMapOrder();

    void placeLineLayout_data();
    void placeLineLayout();
    void readLines_data();
    void readLines();
    void freeTextRoundTrip();
    void splitAndJoin_data();
    void splitAndJoin();
    void stillToStore_data();
    void stillToStore();
    void removeCellRemovesOnlyThatBottle();
    void shrinkAndRemoveRack();
    void renameRewritesInEditorForm();

    void displayForms_data();
    void displayForms();
    void exportEntries_data();
    void exportEntries();
};

// The index counts levels outermost, then rows, then columns: for row 3, column 5, level 2 it is
// (2-1)*24 + (3-1)*6 + (5-1) = 40.
void tst_placement::indicelocLines_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("expected");
    // All on a rack of 4 rows, 6 columns, 2 levels.
    QTest::newRow("first cell") << 1 << 1 << 1 << 0;
    QTest::newRow("last of 48") << 4 << 6 << 2 << 47;
    QTest::newRow("row 3 col 5 level 2") << 3 << 5 << 2 << 40;
    QTest::newRow("row 2 col 1") << 2 << 1 << 1 << 6;
    // An out-of-range cell gives 0, the same as the first cell, so callers cannot tell the two
    // apart from the index alone.
    QTest::newRow("row outside") << 5 << 1 << 1 << 0;
    QTest::newRow("column outside") << 1 << 7 << 1 << 0;
    QTest::newRow("level outside") << 1 << 1 << 3 << 0;
    QTest::newRow("row zero") << 0 << 2 << 1 << 0;
}

void tst_placement::indicelocLines() {
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(int, level);
    QFETCH(int, expected);
    // Cell first, then the rack's rows, columns and levels.
    QCOMPARE(indiceloc(row, col, level, 4, 6, 2), expected);
}

void tst_placement::newMapOrder() {
    TestEnv env;
    // Lines are separated by CR LF, with no break after the last one.
    QCOMPARE(CellMap::blank(2, 3, 1).text(),
             QStringLiteral("[ 1][ 1][ 1]-\r\n[ 1][ 2][ 1]-\r\n[ 1][ 3][ 1]-\r\n"
                            "[ 2][ 1][ 1]-\r\n[ 2][ 2][ 1]-\r\n[ 2][ 3][ 1]-"));

    const CellMap big = CellMap::blank(4, 6, 2);
    const QStringList lines = big.text().split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 48);
    // lines[40] is the cell whose index is 40 above, so the text follows the same order as
    // indiceloc.
    QCOMPARE(lines[40], QStringLiteral("[ 3][ 5][ 2]-"));
    QCOMPARE(lines[47], QStringLiteral("[ 4][ 6][ 2]-"));
    QVERIFY(big.complete());
    QCOMPARE(big.freeCount(), 48);

    const CellMap wide = CellMap::blank(12, 99, 1);
    // Two-digit numbers fill their brackets without a leading blank.
    QCOMPARE(wide.text().split(QStringLiteral("\r\n")).last(), QStringLiteral("[12][99][ 1]-"));
}

void tst_placement::parseAcceptsStoredText_data() {
    QTest::addColumn<QString>("text");
    const QString crlf = QStringLiteral("[ 1][ 1][ 1]*\r\n[ 1][ 2][ 1]0\r\n[ 2][ 1][ 1]-\r\n"
                                        "[ 2][ 2][ 1]-");
    QTest::newRow("CR LF") << crlf;
    QTest::newRow("CR LF, final break") << crlf + QStringLiteral("\r\n");
    // CR LF, a final break and bare LF are all accepted on reading.
    QTest::newRow("LF") << QString(crlf).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

void tst_placement::parseAcceptsStoredText() {
    QFETCH(QString, text);
    TestEnv env;
    const CellMap map = CellMap::parse(text, 2, 2, 1);
    QVERIFY(map.complete());
    QCOMPARE(map.state({1, 1, 1}), CellState::Bottle);
    QCOMPARE(map.state({1, 2, 1}), CellState::Disabled);
    QCOMPARE(map.state({2, 1, 1}), CellState::Free);
    QCOMPARE(map.freeCount(), 2);
    // Whatever breaks came in, the text is written back with CR LF and no final break.
    QCOMPARE(map.text(),
             QStringLiteral("[ 1][ 1][ 1]*\r\n[ 1][ 2][ 1]0\r\n[ 2][ 1][ 1]-\r\n[ 2][ 2][ 1]-"));
}

void tst_placement::setStateTouchesOnlyPosition13() {
    TestEnv env;
    // A line carrying something after its state: only the first 12 characters survive.
    CellMap map = CellMap::parse(QStringLiteral("[ 1][ 1][ 1]-\n[ 1][ 2][ 1]-old\n"), 1, 2, 1);
    QVERIFY(map.setState({1, 2, 1}, CellState::Bottle));
    QCOMPARE(map.text(), QStringLiteral("[ 1][ 1][ 1]-\r\n[ 1][ 2][ 1]*"));
    // Setting Free writes '-' again in the same character.
    QVERIFY(map.setState({1, 2, 1}, CellState::Free));
    QVERIFY(map.setState({1, 1, 1}, CellState::Disabled));
    QCOMPARE(map.text(), QStringLiteral("[ 1][ 1][ 1]0\r\n[ 1][ 2][ 1]-"));
}

void tst_placement::setStateCompletesShortLinesAndLeavesCopies() {
    TestEnv env;
    // A line that lost its state gets one; a line shorter than its address gets the address.
    const CellMap stored = CellMap::parse(QStringLiteral("[ 1][ 1][ 1]\n[ 1]\n"), 1, 2, 1);
    CellMap map = stored;
    // A line missing its state gets one appended as its 13th character.
    QVERIFY(map.setState({1, 1, 1}, CellState::Bottle));
    // "[ 1]" alone is rebuilt with the cell's full address before its state is written.
    QVERIFY(map.setState({1, 2, 1}, CellState::Disabled));
    QCOMPARE(map.text(), QStringLiteral("[ 1][ 1][ 1]*\r\n[ 1][ 2][ 1]0"));
    // The map it was copied from still reads as stored.
    QCOMPARE(stored.text(), QStringLiteral("[ 1][ 1][ 1]\r\n[ 1]"));
    // Maps compare by content: the changed copy differs from its source.
    QVERIFY(map != stored);
    // Parsing the written text gives back an equal map.
    QCOMPARE(CellMap::parse(map.text(), 1, 2, 1), map);
}

void tst_placement::setStateRefusesCellsWithoutLine() {
    TestEnv env;
    // indiceloc gives 0 for a cell outside the rack: it must not mark the first cell.
    CellMap map = CellMap::blank(2, 3, 1);
    const QString before = map.text();
    // Each coordinate beyond the 2 x 3 x 1 rack, and row 0, is refused with false.
    QVERIFY(!map.setState({3, 1, 1}, CellState::Bottle));
    QVERIFY(!map.setState({1, 4, 1}, CellState::Bottle));
    QVERIFY(!map.setState({1, 1, 2}, CellState::Bottle));
    QVERIFY(!map.setState({0, 1, 1}, CellState::Bottle));
    QCOMPARE(map.text(), before);

    // A stored map shorter than its dimensions has no line to change for its last cells.
    CellMap shortMap = CellMap::parse(QStringLiteral("[ 1][ 1][ 1]-\r\n[ 1][ 2][ 1]-"), 2, 2, 1);
    QVERIFY(!shortMap.complete());
    // Cell (2, 1, 1) has index 2, beyond the two stored lines, and no line is added for it.
    QVERIFY(!shortMap.setState({2, 1, 1}, CellState::Bottle));
    QCOMPARE(shortMap.lineCount(), 2);
}

void tst_placement::resizeKeepsStates() {
    TestEnv env;
    // Six columns down to four, one row and one level more.
    const CellMap map = sampleMap().resized(3, 4, 2);
    QVERIFY(map.complete());
    // 3 x 4 x 2 gives 24 lines, of which the two kept marks leave 22 free.
    QCOMPARE(map.lineCount(), 24);
    QCOMPARE(map.state({1, 2, 1}), CellState::Disabled);
    QCOMPARE(map.state({2, 1, 1}), CellState::Bottle);
    QCOMPARE(map.freeCount(), 22);
    const QStringList lines = map.text().split(QStringLiteral("\r\n"));
    QCOMPARE(lines[1], QStringLiteral("[ 1][ 2][ 1]0"));
    // Index 4 is row 2, column 1 of a four-column level: (2-1)*4 + 0.
    QCOMPARE(lines[4], QStringLiteral("[ 2][ 1][ 1]*"));
    QCOMPARE(lines[23], QStringLiteral("[ 3][ 4][ 2]-"));

    // Growing back does not bring the cut columns' bottles back.
    const CellMap regrown = map.resized(2, 6, 1);
    QCOMPARE(regrown.state({1, 5, 1}), CellState::Free);
    QCOMPARE(regrown.state({2, 6, 1}), CellState::Free);
    QCOMPARE(regrown.state({1, 2, 1}), CellState::Disabled);
}

void tst_placement::resizeShortMapCountsMissingCellsFree() {
    TestEnv env;
    const CellMap stored =
        CellMap::parse(QStringLiteral("[ 1][ 1][ 1]*\r\n[ 1][ 2][ 1]0\r\n[ 2][ 1][ 1]*"), 2, 2, 1);
    // Resizing to the same size completes a short map, and its missing fourth cell comes back
    // free.
    const CellMap map = stored.resized(2, 2, 1);
    QVERIFY(map.complete());
    QCOMPARE(map.text(),
             QStringLiteral("[ 1][ 1][ 1]*\r\n[ 1][ 2][ 1]0\r\n[ 2][ 1][ 1]*\r\n[ 2][ 2][ 1]-"));
}

void tst_placement::freeCellsInMapOrder() {
    TestEnv env;
    CellMap map = CellMap::blank(2, 2, 2);
    map.setState({1, 1, 1}, CellState::Bottle);
    map.setState({2, 2, 1}, CellState::Disabled);
    map.setState({1, 2, 2}, CellState::Bottle);
    // In map order, level 1 holds two free cells between a bottle and a disabled cell; level 2
    // holds three after its bottle.
    const QList<Cell> expected{{1, 2, 1}, {2, 1, 1}, {1, 1, 2}, {2, 1, 2}, {2, 2, 2}};
    QCOMPARE(map.freeCells(), expected);
    QCOMPARE(map.freeCount(), 5);
}

void tst_placement::mapTextReadsAndWritesAsCellMap_data() {
    QTest::addColumn<QString>("stored");
    const QString crlf = QStringLiteral("[ 1][ 1][ 1]*\r\n[ 1][ 2][ 1]0\r\n[ 2][ 1][ 1]-\r\n"
                                        "[ 2][ 2][ 1]-");
    QTest::newRow("CR LF") << crlf;
    QTest::newRow("LF, final breaks") << QString(crlf).replace("\r\n", "\n") + "\n\n";
    // Lines too long, too short to hold a state, too short to hold an address, and missing.
    QTest::newRow("damaged") << QStringLiteral("[ 1][ 1][ 1]*extra\r\n[ 1][ 2][ 1]\r\n[ 2]\r\n");
    QTest::newRow("empty") << QString();
}

void tst_placement::mapTextReadsAndWritesAsCellMap() {
    QFETCH(QString, stored);
    TestEnv env;
    CellMap expected = CellMap::parse(stored, 2, 2, 1);
    MapText map(stored, 2, 2, 1);
    // The last change lies outside the two-row rack, so both classes must refuse it alike.
    const QList<std::pair<Cell, CellState>> changes{{{2, 2, 1}, CellState::Bottle},
                                                    {{1, 1, 1}, CellState::Free},
                                                    {{1, 2, 1}, CellState::Bottle},
                                                    {{2, 1, 1}, CellState::Disabled},
                                                    {{3, 1, 1}, CellState::Bottle}};
    for (int step = 0; step <= changes.size(); ++step) {
        QCOMPARE(map.lineCount(), expected.lineCount());
        QCOMPARE(map.complete(), expected.complete());
        // Rows 0 and 3 lie outside the rack and are read too, so out-of-range cells must also
        // agree.
        for (int r = 0; r <= 3; ++r)
            for (int c = 1; c <= 2; ++c)
                QCOMPARE(map.state({r, c, 1}), expected.state({r, c, 1}));
        // MapText's text is compared only after a parse, so its line breaks may differ as long as
        // it reads back the same.
        QCOMPARE(CellMap::parse(map.text(), 2, 2, 1).text(), expected.text());
        int dashes = 0;
        for (const QString& line : expected.text().split("\r\n"))
            dashes += line.size() >= 13 && line.at(12) == u'-';
        QCOMPARE(map.freeLineCount(), dashes);
        if (step < changes.size()) {
            const auto& [cell, state] = changes[step];
            // Both must give the same result for each change, not only reach the same text.
            QCOMPARE(map.setState(cell, state), expected.setState(cell, state));
        }
    }
}

void tst_placement::mapTextBuildsMapOrder() {
    TestEnv env;
    QCOMPARE(mapText(4, 6, 2, [](Cell) { return CellState::Free; }),
             CellMap::blank(4, 6, 2).text());
    // The callback decides each cell's state: column 2 is disabled, otherwise row 2 holds bottles.
    const QString text = mapText(2, 3, 1, [](Cell c) {
        return c.col == 2 ? CellState::Disabled : c.row == 2 ? CellState::Bottle : CellState::Free;
    });
    QCOMPARE(text, QStringLiteral("[ 1][ 1][ 1]-\r\n[ 1][ 2][ 1]0\r\n[ 1][ 3][ 1]-\r\n"
                                  "[ 2][ 1][ 1]*\r\n[ 2][ 2][ 1]0\r\n[ 2][ 3][ 1]*"));
}

void tst_placement::placeLineLayout_data() {
    QTest::addColumn<QString>("rack");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("rackView");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("length");

    // Rack view puts the numbers right-aligned in two-character fields (" 3", "12", " 1") and ends
    // with a tag using blanks and I: 50+50+6+50+18 = 174.
    QTest::newRow("rack view, 174 characters")
        << casier << 3 << 12 << 1 << true
        << pad(cave, 50) + pad(casier, 50) + QStringLiteral(" 312 1") + pad(cave, 50) +
               QStringLiteral("Casier A R3-C12-I1")
        << 174;
    // The editor form left-aligns the same numbers ("3 ", "12", "1 ") and writes its tag with
    // dashes and H.
    QTest::newRow("editor form") << casier << 3 << 12 << 1 << false
                                 << pad(cave, 50) + pad(casier, 50) + QStringLiteral("3 121 ") +
                                        pad(cave, 50) + QStringLiteral("Casier A-R3-C12-H1")
                                 << 174;
    QTest::newRow("rack view, two-digit numbers")
        << casier << 10 << 99 << 12 << true
        << pad(cave, 50) + pad(casier, 50) + QStringLiteral("109912") + pad(cave, 50) +
               QStringLiteral("Casier A R10-C99-I12")
        << 176;
    const QString longName = QString(QLatin1Char('x')).repeated(45) + QStringLiteral("-long-rack");
    // The name field is cut to 50 characters while the tag keeps the whole 55-character name:
    // 50+50+6+50+55+9 = 220.
    QTest::newRow("rack name over 50 characters")
        << longName << 1 << 2 << 1 << false
        << pad(cave, 50) + longName.left(50) + QStringLiteral("1 2 1 ") + pad(cave, 50) + longName +
               QStringLiteral("-R1-C2-H1")
        << 220;
}

void tst_placement::placeLineLayout() {
    QFETCH(QString, rack);
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(int, level);
    QFETCH(bool, rackView);
    QFETCH(QString, expected);
    QFETCH(int, length);
    TestEnv env;
    const QString line =
        placeLine(cave, rack, {row, col, level}, rackView ? TagForm::RackView : TagForm::Editor);
    QCOMPARE(line, expected);
    QCOMPARE(line.size(), length);

    const PlaceLine read = readPlaceLine(line);
    QVERIFY(read.managed);
    QCOMPARE(read.cell, (Cell{row, col, level}));
    QCOMPARE(read.cellar, cave);
    // The rack is read from the fixed 50-character field, so a longer name comes back cut.
    QCOMPARE(read.rack, rack.left(50));
}

void tst_placement::readLines_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("managed");
    QTest::addColumn<QString>("cellar");
    QTest::addColumn<QString>("rack");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("level");

    const QString names = pad(cave, 50) + pad(casier, 50);
    const QString tail = pad(cave, 50) + QStringLiteral("Casier A-R5-C3-H2");
    QTest::newRow("row 5 then blank")
        << names + QStringLiteral("5 3 2 ") + tail << true << cave << casier << 5 << 3 << 2;
    QTest::newRow("blank then row 5")
        << names + QStringLiteral(" 5 3 2") + tail << true << cave << casier << 5 << 3 << 2;
    // 107 characters are enough: the numbers read, and whatever follows them does not matter.
    QTest::newRow("107 characters")
        << names + QStringLiteral(" 5 3 2x") << true << cave << casier << 5 << 3 << 2;
    // The same line, one character shorter at 106, is not read as a place at all.
    QTest::newRow("106 characters")
        << names + QStringLiteral(" 5 3 2") << false << QString() << QString() << 0 << 0 << 0;
    QTest::newRow("written while management was off")
        << freeTextLine(cave, QStringLiteral("Etagère du bas")) << false << QString() << QString()
        << 0 << 0 << 0;
    // The names are read but, with no numbers, the line is not a managed place and the cell stays
    // 0, 0, 0.
    QTest::newRow("names but blank numbers")
        << names + QStringLiteral("      ") + tail << false << cave << casier << 0 << 0 << 0;
    QTest::newRow("non-numeric row")
        << names + QStringLiteral("AA 3 2") + tail << false << cave << casier << 0 << 0 << 0;
    QTest::newRow("zero level") << names + QStringLiteral(" 5 3 0") + tail << false << cave
                                << casier << 0 << 0 << 0;
    QTest::newRow("empty") << QString() << false << QString() << QString() << 0 << 0 << 0;
}

void tst_placement::readLines() {
    QFETCH(QString, line);
    QFETCH(bool, managed);
    QFETCH(QString, cellar);
    QFETCH(QString, rack);
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(int, level);
    TestEnv env;
    affiche_letter = true; // display forms must not stumble on blank numbers either
    const PlaceLine place = readPlaceLine(line);
    QCOMPARE(place.managed, managed);
    QCOMPARE(place.cellar, cellar);
    QCOMPARE(place.rack, rack);
    QCOMPARE(place.cell, (Cell{row, col, level}));
    // The names match despite surrounding blanks, for every line whose cellar was read, managed or
    // not.
    QCOMPARE(place.belongsTo(QStringLiteral("  Cave Principale "), QStringLiteral("Casier A ")),
             !cellar.isEmpty());
    QCOMPARE(place.isCell(cave, casier, {5, 3, 2}), managed);
    if (!managed && !cellar.isEmpty())
        QCOMPARE(displayPlace(place, 2), cave + QStringLiteral("/Casier A"));
}

void tst_placement::freeTextRoundTrip() {
    TestEnv env;
    const QString line = freeTextLine(QStringLiteral("Garage"), QStringLiteral("Etagère 3"));
    QCOMPARE(line.size(), 206);
    // The first 106 characters, where a place line keeps its names and numbers, are blank.
    QVERIFY(line.left(106).trimmed().isEmpty());
    const FreeTextPlace place = readFreeText(line);
    QCOMPARE(place.cellar, QStringLiteral("Garage"));
    QCOMPARE(place.location, QStringLiteral("Etagère 3"));
    QCOMPARE(displayFreeText(line), QStringLiteral("Garage/Etagère 3"));
}

void tst_placement::splitAndJoin_data() {
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QStringList>("lines");
    const QString a = placeLine(cave, casier, {1, 1, 1});
    const QString b = placeLine(cave, casier, {1, 2, 1}, TagForm::RackView);
    QTest::newRow("CR LF ended") << a + QStringLiteral("\r\n") + b + QStringLiteral("\r\n")
                                 << QStringList{a, b};
    QTest::newRow("CR LF joined") << a + QStringLiteral("\r\n") + b << QStringList{a, b};
    QTest::newRow("LF") << a + QStringLiteral("\n") + b + QStringLiteral("\n") << QStringList{a, b};
    // Empty lines, and lines of blanks only, are dropped.
    QTest::newRow("blank lines") << QStringLiteral("\r\n") + a + QStringLiteral("\r\n   \r\n") + b
                                 << QStringList{a, b};
    QTest::newRow("empty") << QString() << QStringList{};
}

void tst_placement::splitAndJoin() {
    QFETCH(QString, memo);
    QFETCH(QStringList, lines);
    TestEnv env;
    QCOMPARE(splitPlaces(memo), lines);
    const QString joined = joinPlaces(lines);
    QCOMPARE(splitPlaces(joined), lines);
    // Joining ends every line with CR LF, the last one included, and never leaves an empty line.
    QCOMPARE(joined.count(QStringLiteral("\r\n")), lines.size());
    QVERIFY(!joined.contains(QStringLiteral("\r\n\r\n")));
}

void tst_placement::stillToStore_data() {
    QTest::addColumn<int>("quantity");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("expected");
    QTest::newRow("6 bottles, 4 lines") << 6 << 4 << 2;
    QTest::newRow("6 bottles, 6 lines") << 6 << 6 << 0;
    // More lines than bottles gives 0, never a negative count.
    QTest::newRow("6 bottles, 7 lines") << 6 << 7 << 0;
    QTest::newRow("no place at all") << 6 << 0 << 6;
}

void tst_placement::stillToStore() {
    QFETCH(int, quantity);
    QFETCH(int, lines);
    QFETCH(int, expected);
    TestEnv env;
    QStringList list;
    for (int i = 1; i <= lines; ++i)
        list << placeLine(cave, casier, {1, i, 1});
    QCOMPARE(bottlesToStore(quantity, joinPlaces(list)), expected);
}

void tst_placement::removeCellRemovesOnlyThatBottle() {
    TestEnv env;
    const QString target = placeLine(cave, casier, {2, 3, 1}, TagForm::RackView);
    QStringList lines{
        freeTextLine(cave, QStringLiteral("Etagère")),
        placeLine(cave, QStringLiteral("Casier B"), {2, 3, 1}),
        placeLine(cave, casier, {2, 3, 2}),
        target,
        placeLine(cave, casier, {2, 3, 1}), // a duplicate: only the first one goes
    };
    // The first three lines differ in kind, rack or level, and the leading blank in the cellar
    // name still matches, so the target is found at index 3.
    QCOMPARE(indexOfCell(lines, QStringLiteral(" Cave Principale"), casier, {2, 3, 1}), 3);
    QVERIFY(removeCell(lines, cave, casier, {2, 3, 1}));
    QCOMPARE(lines.size(), 4);
    QVERIFY(!lines.contains(target));
    // With the target gone, the duplicate has moved up to index 3.
    QCOMPARE(indexOfCell(lines, cave, casier, {2, 3, 1}), 3);
    QVERIFY(removeCell(lines, cave, casier, {2, 3, 1}));
    // Once no line matches, removeCell returns false and changes nothing.
    QVERIFY(!removeCell(lines, cave, casier, {2, 3, 1}));
    QCOMPARE(lines.size(), 3);
}

void tst_placement::shrinkAndRemoveRack() {
    TestEnv env;
    const QString other = placeLine(QStringLiteral("Cave 2"), casier, {1, 6, 1});
    const QString kept = placeLine(cave, casier, {1, 4, 1});
    const QString freeText = freeTextLine(cave, QStringLiteral("Etagère"));
    const QString damaged = pad(cave, 50) + pad(casier, 50) + QStringLiteral("      ") +
                            pad(cave, 50) + QStringLiteral("Casier A-R-C-H");
    QStringList lines{placeLine(cave, casier, {1, 5, 1}),
                      other,
                      kept,
                      placeLine(cave, casier, {2, 6, 1}, TagForm::RackView),
                      freeText,
                      damaged};
    // Columns 5 and 6 lie beyond a 2 x 4 x 1 rack, and the line with blank numbers goes too; the
    // other cellar and the free text stay.
    QCOMPARE(removeOutside(lines, cave, casier, 2, 4, 1), 3);
    QCOMPARE(lines, (QStringList{other, kept, freeText}));

    // The whole rack goes, leaving the free-text line whose cellar has the same name.
    QCOMPARE(removeRack(lines, cave, casier), 1);
    QCOMPARE(lines, (QStringList{other, freeText}));
}

void tst_placement::renameRewritesInEditorForm() {
    TestEnv env;
    const QString fromView = placeLine(cave, casier, {3, 12, 1}, TagForm::RackView);
    const QString fromEditor = placeLine(cave, casier, {5, 2, 2});
    const QString otherRack = placeLine(cave, QStringLiteral("Casier B"), {1, 1, 1});
    // The free text's location is the rack's name, and it must still be left alone.
    const QString freeText = freeTextLine(cave, casier);
    QStringList lines{fromView, otherRack, fromEditor, freeText};

    // The old cellar name is given with a trailing blank and still matches; only the two place
    // lines of that rack count.
    QCOMPARE(renameRack(lines, QStringLiteral("Cave Principale "), casier,
                        QStringLiteral("Cave du haut"), QStringLiteral("Casier Z")),
             2);
    const QString names =
        pad(QStringLiteral("Cave du haut"), 50) + pad(QStringLiteral("Casier Z"), 50);
    const QString tail = pad(QStringLiteral("Cave du haut"), 50) + QStringLiteral("Casier Z");
    // The numbers keep the side of their blank; the tag becomes the editor's.
    QCOMPARE(lines[0], names + QStringLiteral(" 312 1") + tail + QStringLiteral("-R3-C12-H1"));
    QCOMPARE(lines[1], otherRack);
    QCOMPARE(lines[2],
             placeLine(QStringLiteral("Cave du haut"), QStringLiteral("Casier Z"), {5, 2, 2}));
    QCOMPARE(lines[3], freeText);
    QCOMPARE(readPlaceLine(lines[0]).cell, (Cell{3, 12, 1}));
}

void tst_placement::displayForms_data() {
    QTest::addColumn<bool>("letters");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("rackLevels"); // 0: the rack no longer exists
    QTest::addColumn<QString>("expected");
    const QString prefix = QStringLiteral("Cave Principale/Casier A/");
    // With letters the row becomes letters before the column; the level is added only when the
    // rack has more than one level.
    QTest::newRow("letters, two levels")
        << true << 3 << 12 << 2 << prefix + QStringLiteral("C12-1");
    QTest::newRow("numbers, two levels")
        << false << 3 << 12 << 2 << prefix + QStringLiteral("3-12-1");
    QTest::newRow("letters, one level") << true << 3 << 12 << 1 << prefix + QStringLiteral("C12");
    // The number form writes the column in two characters, so column 5 shows as " 5".
    QTest::newRow("numbers, one level, one-digit column")
        << false << 3 << 5 << 1 << prefix + QStringLiteral("3- 5");
    // When the rack no longer exists the level is always added, since its level count is unknown.
    QTest::newRow("letters, rack gone") << true << 3 << 5 << 0 << prefix + QStringLiteral("C5-1");
    QTest::newRow("numbers, rack gone")
        << false << 3 << 5 << 0 << prefix + QStringLiteral("3- 5-1");
    QTest::newRow("row 26 is Z") << true << 26 << 4 << 1 << prefix + QStringLiteral("Z4");
    // Rows go past Z as two letters: 27 is AA and 52 is AZ.
    QTest::newRow("row 27 is AA") << true << 27 << 4 << 1 << prefix + QStringLiteral("AA4");
    QTest::newRow("row 52 is AZ") << true << 52 << 4 << 1 << prefix + QStringLiteral("AZ4");
}

void tst_placement::displayForms() {
    QFETCH(bool, letters);
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(int, rackLevels);
    QFETCH(QString, expected);
    TestEnv env;
    affiche_letter = letters;
    const PlaceLine place = readPlaceLine(placeLine(cave, casier, {row, col, 1}));
    const std::optional<int> levels =
        rackLevels > 0 ? std::optional<int>(rackLevels) : std::nullopt;
    QCOMPARE(displayPlace(place, levels), expected);
}

void tst_placement::exportEntries_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("managed");
    QTest::addColumn<bool>("letters");
    QTest::addColumn<QString>("expected");
    const QString placed = placeLine(cave, casier, {3, 12, 1}, TagForm::RackView);
    const QString freeText = freeTextLine(QStringLiteral("Garage"), QStringLiteral("Etagère 3"));
    QTest::newRow("letters") << placed << true << true
                             << QStringLiteral("C12-1(Cave Principale/Casier A).");
    QTest::newRow("numbers") << placed << true << false
                             << QStringLiteral("312-1(Cave Principale/Casier A).");
    QTest::newRow("free text, management off")
        << freeText << false << false << QStringLiteral("Etagère 3(Garage).");
    // A free-text line exports as location(cellar). whatever the settings.
    QTest::newRow("free text, management on, letters")
        << freeText << true << true << QStringLiteral("Etagère 3(Garage).");
    // A line of blanks alone exports as an empty string.
    QTest::newRow("nothing readable") << QStringLiteral("   ") << true << true << QString();
}

void tst_placement::exportEntries() {
    QFETCH(QString, line);
    QFETCH(bool, managed);
    QFETCH(bool, letters);
    QFETCH(QString, expected);
    TestEnv env;
    affiche_letter = letters;
    QCOMPARE(exportEntry(line, managed), expected);
}

QTEST_MAIN(tst_placement)
#include "tst_placement.moc"
