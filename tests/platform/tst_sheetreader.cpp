// Workbooks read back as spreadsheet programs write them: an .xlsx made by libxlsxwriter (the
// writer office suites' files are checked against), an .ods laid out as LibreOffice writes its
// content.xml (repeated cells, paragraphs, typed values), and files that are neither.
#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "platform/sheetreader.h"
#include "platform/workbook.h"
#include "platform/ziparchive.h"

namespace {

// Wraps the given table XML in a content.xml that declares the office, table and text namespaces.
// It zips that with a mimetype entry ahead of it. The && chain stops at the first step that fails,
// so a failed addData skips close() and the helper returns false.
bool writeOds(const QString& path, const QByteArray& tableXml) {
    const QByteArray content =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document-content "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.3\">"
        "<office:body><office:spreadsheet>" +
        tableXml + "</office:spreadsheet></office:body></office:document-content>";
    ziparchive::Writer zip(path);
    return zip.addData(QStringLiteral("mimetype"),
                       "application/vnd.oasis.opendocument.spreadsheet") &&
           zip.addData(QStringLiteral("content.xml"), content) && zip.close();
}

} // namespace

// Each slot writes its own file into dir_ and reads it back through sheetfile, checking what it
// reports: the file kind, the sheet names, the row numbers and the cell values.
class TestSheetReader : public QObject {
    Q_OBJECT
private slots:
    void xlsxAsWritten();
    void odsAsWritten();
    void notAWorkbook();
    void tooManyColumns();

private:
    // Shared by every slot for the life of the test object, so each slot gives its file a distinct
    // name.
    QTemporaryDir dir_;
};

// Writes a two-sheet workbook and reads the second one back by its zero-based index 1, so the
// reader has to skip the "Notes" sheet.
void TestSheetReader::xlsxAsWritten() {
    const QString path = dir_.filePath(QStringLiteral("cave.xlsx"));
    {
        // The enclosing block ends the Workbook's life after save(), before the file is read back.
        Workbook book(path);
        book.addSheet(QStringLiteral("Notes"));
        book.writeText(0, 0, QStringLiteral("nothing here"));
        book.addSheet(QStringLiteral("Cave"));
        book.writeTitles(0, {QStringLiteral("Vin"), QStringLiteral("Millésime"),
                             QStringLiteral("Prix"), QStringLiteral("Achat")});
        // A line break and non-ASCII punctuation inside one cell must come back unchanged.
        book.writeText(1, 0, QStringLiteral("Château « X »\nligne 2"));
        book.writeInteger(1, 1, 2015);
        book.writeDouble(1, 2, 12.5);
        book.writeDate(1, 3, QDate(2020, 3, 15));
        // Row 3 left empty; row 4 has a gap in column B.
        book.writeText(3, 0, QStringLiteral("Rosé"));
        // Rows 0, 1 and 3 are written and row 2 is not, and this row fills columns A and C only.
        book.writeDouble(3, 2, 7);
        QVERIFY2(book.save(), qPrintable(book.errorText()));
    }
    QCOMPARE(sheetfile::kindOf(path), sheetfile::Kind::Xlsx);
    QStringList names;
    QCOMPARE(sheetfile::sheetNames(path, names), sheetfile::Error::None);
    // Names come back in the order the sheets were added.
    QCOMPARE(names, (QStringList{"Notes", "Cave"}));

    sheetfile::Sheet sheet;
    QCOMPARE(sheetfile::readSheet(path, 1, sheet), sheetfile::Error::None);
    // Row numbers are 1-based spreadsheet rows. Written rows 0, 1 and 3 give 1, 2 and 4, and the
    // empty row is left out, so rows holds three entries and rows[2] is spreadsheet row 4.
    QCOMPARE(sheet.rowNumbers, (QList<int>{1, 2, 4}));
    QCOMPARE(sheet.rows[0], (QVariantList{"Vin", "Millésime", "Prix", "Achat"}));
    QCOMPARE(sheet.rows[1][0].toString(), QStringLiteral("Château « X »\nligne 2"));
    QCOMPARE(sheet.rows[1][1].toDouble(), 2015.0);
    QCOMPARE(sheet.rows[1][2].toDouble(), 12.5);
    // A date cell comes back as the date it shows, not as its day number.
    QCOMPARE(sheet.rows[1][3].typeId(), QMetaType::QDate);
    QCOMPARE(sheet.rows[1][3].toDate(), QDate(2020, 3, 15));
    // Row 4 ends at its last written column, C. The unwritten B in between is an invalid QVariant
    // rather than an empty string.
    QCOMPARE(sheet.rows[2].size(), 3);
    QVERIFY(!sheet.rows[2][1].isValid());
}

void TestSheetReader::odsAsWritten() {
    const QString path = dir_.filePath(QStringLiteral("cave.ods"));
    // The first row holds 3 strings plus 1021 repeated empty cells, 1024 in all. Then come two
    // repeated empty rows, the data row (row 4), a long run of repeated empty rows, and an empty
    // second table.
    QVERIFY(writeOds(
        path,
        "<table:table table:name=\"Feuille1\">"
        "<table:table-column table:number-columns-repeated=\"1024\"/>"
        "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>Vin</text:p>"
        "</table:table-cell><table:table-cell office:value-type=\"string\"><text:p>Prix</text:p>"
        "</table:table-cell><table:table-cell office:value-type=\"string\"><text:p>Achat</text:p>"
        "</table:table-cell><table:table-cell table:number-columns-repeated=\"1021\"/>"
        "</table:table-row>"
        "<table:table-row table:number-rows-repeated=\"2\"><table:table-cell "
        "table:number-columns-repeated=\"1024\"/></table:table-row>"
        "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>Clos</text:p>"
        "<text:p>du<text:s text:c=\"2\"/>Roy</text:p></table:table-cell>"
        "<table:table-cell office:value-type=\"currency\" office:currency=\"EUR\" "
        "office:value=\"19.9\"><text:p>19,90 €</text:p></table:table-cell>"
        "<table:table-cell office:value-type=\"date\" office:date-value=\"2019-11-02\">"
        "<text:p>02/11/2019</text:p></table:table-cell>"
        "<table:table-cell table:number-columns-repeated=\"1021\"/></table:table-row>"
        "<table:table-row table:number-rows-repeated=\"1048571\"><table:table-cell "
        "table:number-columns-repeated=\"1024\"/></table:table-row>"
        "</table:table>"
        "<table:table table:name=\"Feuille2\"/>"));
    QCOMPARE(sheetfile::kindOf(path), sheetfile::Kind::Ods);
    QStringList names;
    QCOMPARE(sheetfile::sheetNames(path, names), sheetfile::Error::None);
    QCOMPARE(names, (QStringList{"Feuille1", "Feuille2"}));
    sheetfile::Sheet sheet;
    QCOMPARE(sheetfile::readSheet(path, 0, sheet), sheetfile::Error::None);
    // The rows and cells repeated to the sheet's edge cost nothing and give nothing.
    QCOMPARE(sheet.rowNumbers, (QList<int>{1, 4}));
    QCOMPARE(sheet.rows[0], (QVariantList{"Vin", "Prix", "Achat"}));
    // Each text:p becomes its own line, and text:s with c="2" stands for two spaces.
    QCOMPARE(sheet.rows[1][0].toString(), QStringLiteral("Clos\ndu  Roy"));
    // The value comes from office:value, not from the displayed "19,90 €".
    QCOMPARE(sheet.rows[1][1].toDouble(), 19.9);
    // The date comes from office:date-value, not from the displayed "02/11/2019".
    QCOMPARE(sheet.rows[1][2].toDate(), QDate(2019, 11, 2));
    // The file has only two sheets, so index 5 gives NoSheet.
    QCOMPARE(sheetfile::readSheet(path, 5, sheet), sheetfile::Error::NoSheet);
}

void TestSheetReader::notAWorkbook() {
    const QString text = dir_.filePath(QStringLiteral("cave.csv"));
    QFile f(text);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("a,b\r\n");
    f.close();
    // Plain text with commas is not taken for either workbook kind.
    QCOMPARE(sheetfile::kindOf(text), sheetfile::Kind::None);
    sheetfile::Sheet sheet;
    QCOMPARE(sheetfile::readSheet(text, 0, sheet), sheetfile::Error::CannotRead);

    // An archive of something else.
    const QString zip = dir_.filePath(QStringLiteral("other.zip"));
    // A well-formed zip holding only readme.txt must still not count as a workbook.
    ziparchive::Writer writer(zip);
    QVERIFY(writer.addData(QStringLiteral("readme.txt"), "hello") && writer.close());
    QCOMPARE(sheetfile::kindOf(zip), sheetfile::Kind::None);
}

void TestSheetReader::tooManyColumns() {
    const QString path = dir_.filePath(QStringLiteral("wide.ods"));
    // A single cell repeated across 10000 columns.
    QVERIFY(writeOds(path, "<table:table table:name=\"A\"><table:table-row>"
                           "<table:table-cell office:value-type=\"string\" "
                           "table:number-columns-repeated=\"10000\"><text:p>x</text:p>"
                           "</table:table-cell></table:table-row></table:table>"));
    sheetfile::Sheet sheet;
    // The reader refuses the sheet as too wide instead of expanding the repeat.
    QCOMPARE(sheetfile::readSheet(path, 0, sheet), sheetfile::Error::TooManyColumns);
    // A refused sheet leaves no partial rows behind.
    QVERIFY(sheet.rows.isEmpty());
}

QTEST_GUILESS_MAIN(TestSheetReader)
#include "tst_sheetreader.moc"
