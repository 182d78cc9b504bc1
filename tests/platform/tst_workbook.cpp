// The workbook writer: sheet names made valid and unique, column letters and colour numbers,
// and a workbook of several sheets with formulas read back by xlsx2csv.
#include <QDir>
#include <QFile>
#include <QTest>

#include "platform/workbook.h"
#include "testenv.h"
#include "workbookreader.h"

// QTEST_MAIN runs each private slot in turn. A slot with a matching _data slot runs once per row
// that slot adds, and QFETCH reads the row's columns.
class TestWorkbook : public QObject {
    Q_OBJECT
private slots:
    void sheetNames_data();
    void sheetNames();
    void columnLetters_data();
    void columnLetters();
    void coloursFromAutomationNumbers_data();
    void coloursFromAutomationNumbers();
    void severalSheetsReadBack();
    void unfinishedWorkbookLeavesNothing();
};

// Each row holds the wanted name, the names already in the workbook, and what validSheetName
// should give. Each of [ ] : * ? / and backslash becomes an underscore, and a name over 31
// characters is cut to 31.
void TestWorkbook::sheetNames_data() {
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "Casier A(1)" << QStringList{} << "Casier A(1)";
    QTest::newRow("forbidden characters") << "A[1]:2*3?4/5\\6" << QStringList{} << "A_1__2_3_4_5_6";
    QTest::newRow("too long") << QString(40, 'x') << QStringList{} << QString(31, 'x');
    // Names are compared without case, so "casier a" already blocks "Casier A", and the first
    // suffix " (2)" is added.
    QTest::newRow("taken, whatever the case")
        << "Casier A" << QStringList{"casier a"} << "Casier A (2)";
    QTest::newRow("taken twice") << "Casier A" << QStringList{"Casier A", "Casier A (2)"}
                                 << "Casier A (3)";
    // The suffix " (2)" takes four characters, so the base is cut to 27 and the result stays at
    // 31.
    QTest::newRow("taken and too long, the suffix kept")
        << QString(31, 'y') << QStringList{QString(31, 'y')} << QString(27, 'y') + " (2)";
    QTest::newRow("apostrophes at the ends") << "'Cave'" << QStringList{} << "Cave";
    // Stripping both apostrophes leaves nothing, and the name falls back to "Sheet".
    QTest::newRow("nothing left") << "''" << QStringList{} << "Sheet";
    // "History" gets a suffix though no name is taken, so validSheetName treats it as already in
    // use.
    QTest::newRow("kept by spreadsheets") << "History" << QStringList{} << "History (2)";
}

void TestWorkbook::sheetNames() {
    QFETCH(QString, wanted);
    QFETCH(QStringList, taken);
    QFETCH(QString, expected);
    QCOMPARE(validSheetName(wanted, taken), expected);
}

// columnName maps a zero-based index to letters with no zero digit, so after Z comes AA. For
// example, 99 gives CV, since 99 + 1 = 100 = 3 × 26 + 22, the third and twenty-second letters.
void TestWorkbook::columnLetters_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("letters");
    QTest::newRow("A") << 0 << "A";
    QTest::newRow("Z") << 25 << "Z";
    QTest::newRow("AA") << 26 << "AA";
    QTest::newRow("AE") << 30 << "AE";
    QTest::newRow("AZ") << 51 << "AZ";
    QTest::newRow("BA") << 52 << "BA";
    QTest::newRow("CV") << 99 << "CV";
}

void TestWorkbook::columnLetters() {
    QFETCH(int, column);
    QFETCH(QString, letters);
    QCOMPARE(columnName(column), letters);
}

// These numbers hold red in the low byte and blue in the high byte, and rgbFromBgr swaps the two.
// For example, orange 4227327 is 0x4080FF and comes back as 0xFF8040.
void TestWorkbook::coloursFromAutomationNumbers_data() {
    QTest::addColumn<int>("bgr");
    QTest::addColumn<int>("rgb");
    QTest::newRow("yellow") << 65535 << 0xffff00;
    QTest::newRow("red") << 255 << 0xff0000;
    QTest::newRow("orange") << 4227327 << 0xff8040;
    QTest::newRow("blue") << 0xff0000 << 0x0000ff;
}

void TestWorkbook::coloursFromAutomationNumbers() {
    QFETCH(int, bgr);
    QFETCH(int, rgb);
    QCOMPARE(rgbFromBgr(bgr), rgb);
}

// Rows and columns are zero-based, so the text written at (1, 1) is read back as
// first[1].value(1). COUNTA(B2:B2) counts that one text cell, and the formula's last argument 1 is
// the value stored with it. "Casier/A" loses its slash, and "casier_a" then collides without case
// and gets " (2)".
void TestWorkbook::severalSheetsReadBack() {
    TestEnv env;
    const QString path = QDir(env.root()).filePath("racks.xlsx");
    {
        Workbook book(path);
        QVERIFY(book.isValid());
        CellStyle fill;
        fill.fill = 0xffff00;
        fill.border = true;
        QCOMPARE(book.addSheet("Casier/A"), QStringLiteral("Casier_A"));
        book.setRowHeight(1, 52);
        book.writeText(1, 1, "2015 Blanc Chablis", fill);
        book.writeBlank(1, 2, fill);
        book.writeNumber(0, 1, 1, {});
        book.writeFormula(3, 1, "=COUNTA(B2:B2)", 1);
        QCOMPARE(book.addSheet("casier_a"), QStringLiteral("casier_a (2)"));
        book.writeText(0, 0, "second");
        QCOMPARE(book.sheetCount(), 2);
        QVERIFY(book.save());
    }
    QCOMPARE(workbookSheetNames(path), (QStringList{"Casier_A", "casier_a (2)"}));
    // workbookSheet counts sheets from 1. The formula row makes at least four rows, though row 2
    // is empty.
    const QList<QStringList> first = workbookSheet(path, 1);
    QVERIFY(first.size() >= 4);
    QCOMPARE(first[0].value(1), QStringLiteral("1"));
    QCOMPARE(first[1].value(1), QStringLiteral("2015 Blanc Chablis"));
    // The formula's value is kept, so a reader that does not calculate still shows it.
    QCOMPARE(first[3].value(1), QStringLiteral("1"));
    QCOMPARE(workbookSheet(path, 2).value(0).value(0), QStringLiteral("second"));
    QVERIFY(workbookMember(path, "xl/styles.xml").contains("FFFFFF00"));
    QVERIFY(workbookMember(path, "xl/worksheets/sheet1.xml").contains("COUNTA(B2:B2)"));
}

// The first workbook is dropped unsaved. The second, on the same path with no sheet, refuses to
// save. QDir::Hidden lets the final listing see dot-files as well.
void TestWorkbook::unfinishedWorkbookLeavesNothing() {
    TestEnv env;
    const QString path = QDir(env.root()).filePath("racks.xlsx");
    {
        Workbook book(path);
        book.addSheet("A");
        book.writeText(0, 0, "never saved");
    }
    {
        // A workbook without a sheet is not one.
        Workbook book(path);
        QVERIFY(!book.save());
    }
    // Neither the workbook nor its temporary file is left behind.
    QCOMPARE(QDir(env.root()).entryList(QDir::Files | QDir::Hidden).filter("racks"), QStringList{});
}

QTEST_MAIN(TestWorkbook)
#include "tst_workbook.moc"
