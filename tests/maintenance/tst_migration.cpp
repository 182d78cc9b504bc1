// Sets of the two earlier generations, written here with pxlib's own writer, migrated through
// the restore window and compared with their source rows; the converters of place lines, rack
// maps and pictures; a bad row, which leaves every table and every key generator as they were.
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "base/helpers.h"
#include "base/vocabulary.h"
#include "cellarfixture.h"
#include "maintenance/Urestore.h"
#include "maintenance/migration.h"
#include "maintenance/pathfield.h"
#include "paradoxwriter.h"
#include "platform/inifile.h"
#include "platform/paradox.h"
#include "platform/ziparchive.h"

using namespace fixture;
using namespace paradox;

namespace {

// Encodes a solid image of the given size in the Qt format named and returns the file's bytes; 120
// by 80 is the size setsOfBothGenerations expects after loading the migrated picture.
QByteArray pictureBytes(const char* format, int width = 120, int height = 80) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(0x7b, 0x1e, 0x2c));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A picture as the first generation's blob fields hold it: the 8-byte graphic header (a count of
// 1, the kind word, the length that follows), then the picture file.
QByteArray withGraphicHeader(const QByteArray& picture) {
    // The first four bytes are fixed; the loop appends the picture's length least significant byte
    // first, so a picture of 1000 bytes gets E8 03 00 00.
    QByteArray header("\x01\x00\x00\x01", 4);
    const quint32 n = quint32(picture.size());
    for (int i = 0; i < 4; ++i)
        header.append(char((n >> (8 * i)) & 0xFF));
    return header + picture;
}

// The first generation kept its pictures as bitmaps in that header, the second as JPEG files.
QByteArray generationPicture(int generation) {
    // Any number other than 5 gives a plain JPEG; the tests only pass 5 and 6.
    return generation == 5 ? withGraphicHeader(pictureBytes("BMP")) : pictureBytes("JPG");
}

// An old place line: rack name in 1-20, position in 21-24, free text in 31-60.
QString oldPlace(const QString& rack, const QString& position, const QString& text) {
    // The six spaces fill columns 25 to 30 so the free text starts at column 31; oldPlace("Casier
    // 1", " 3 5", "haut") is 34 characters long.
    return longueur(rack, 20) + longueur(position, 4) + spaces(6) + text;
}

// The two generations wrote their tables with other field kinds and code pages.
struct Generation {
    // Passed to every writeParadoxTable call, so accented text such as "Château" must be read back
    // through the generation's own code page.
    int codePage;
    int keyType; // the kind of "cle" and "indice_achete"
    int yearType;
    int pictureType;
    // Only generationPicture reads this, to choose the picture format.
    int number;
};

const Generation generation5{850, Number, Number, Blob, 5};
const Generation generation6{1252, Long, Alpha, Graphic, 6};

QList<ParadoxColumn> cellarColumns(const Generation& g) {
    // The order of these columns must match the order of values in writeSet's wine rows. Number
    // fields take 8 bytes, Long and Alpha ones 4.
    return {{"cle", g.keyType, g.keyType == Number ? 8 : 4},
            {"pays", Alpha, 50},
            {"region", Alpha, 50},
            {"appellation", Alpha, 50},
            {"couleur", Alpha, 30},
            {"millesime", g.yearType, g.yearType == Number ? 8 : 4},
            {"quantite", Short, 2},
            {"proprietaire", Alpha, 80},
            {"domaine", Alpha, 80},
            {"date_achat", Date, 4},
            {"prix_achat", Currency, 8},
            {"lieu", Alpha, 40},
            {"volume", Alpha, 20},
            {"note", Alpha, 20},
            {"annee_conso", g.yearType, g.yearType == Number ? 8 : 4},
            {"remarque", Memo, 30},
            {"image", g.pictureType, 10},
            {"indice_achete", g.keyType, g.keyType == Number ? 8 : 4},
            {"place", Memo, 40}};
}

// An empty year gives an invalid QVariant, written as an empty field. Otherwise generation 5
// writes a number and generation 6 writes text, so "05" becomes the number 5 in one and the text
// "05" in the other; both are expected to come out with no vintage.
QVariant year(const Generation& g, const QString& y) {
    if (y.isEmpty())
        return {};
    return g.yearType == Number ? QVariant(y.toDouble()) : QVariant(y);
}

// Writes a whole set of that generation into `folder`.
void writeSet(const QString& folder, const Generation& g, const QString& badConsumedCountry = {}) {
    QDir().mkpath(folder);
    const QDir d(folder);
    // Two place lines with an empty line between them; the expected PLACE at the end of
    // setsOfBothGenerations holds only two lines, so the empty one has to vanish.
    const QString places = oldPlace("Casier 1", " 3 5", QString::fromUtf8("près de l'entrée")) +
                           "\r\n\r\n" + oldPlace("", "", "au fond") + "\r\n";
    // Keys 1, 5 and 9 are kept as they are. Key 5 has no price, no picture and no place, so those
    // fields are expected to come out empty. The row for key 9 carries a price of 7.0, which is
    // expected back as "7".
    const QList<QVariantList> wines{
        {1, "France", "Bordeaux", "Pauillac", "Rouge", year(g, "2005"), 6,
         QString::fromUtf8("Mme Dupré"), QString::fromUtf8("Château Lagrange"), QDate(2008, 4, 2),
         32.5, "Cave", "75 cl", "17/20", year(g, "2020"), QString(400, u'r'),
         generationPicture(g.number), 1, places},
        {5, "France", "Loire", "Vouvray", "Blanc", year(g, "05"), 3, "", "Domaine Huet",
         QDate(2010, 1, 1), QVariant(), "", "", "", year(g, "2030"), QVariant(), QVariant(), 2,
         QVariant()},
        // No key: skipped.
        {QVariant(), "Italie", "", "", "Rouge", QVariant(), 1},
        {9, QString::fromUtf8("Côtes"), "", "", QString::fromUtf8("Rosé"), year(g, "2019"), 12, "",
         "", QVariant(), 7.0, "", "", "", QVariant(), "court", QVariant(), 3,
         "Casier 2            10 1"},
    };
    // Every table in the set is written with the generation's code page, so both encodings are
    // covered.
    QVERIFY(writeParadoxTable(d.filePath("cellar.db"), cellarColumns(g), wines, g.codePage));

    // A single row with French and English pairs. The test expects COULEUR to follow the interface
    // language (Rouge or Red), while TEMPERATURE_FR and GARDE_US are kept whatever the language.
    QVERIFY(writeParadoxTable(
        d.filePath("appellation.db"),
        {{"pays_fr", Alpha, 30},
         {"pays_us", Alpha, 30},
         {"region_fr", Alpha, 30},
         {"region_us", Alpha, 30},
         {"appellation_fr", Alpha, 50},
         {"appellation_us", Alpha, 50},
         {"couleur_fr", Alpha, 20},
         {"couleur_us", Alpha, 20},
         {"millesimes", Memo, 20},
         {"temperature_fr", Alpha, 40},
         {"temperature_us", Alpha, 40},
         {"garde_fr", Alpha, 40},
         {"garde_us", Alpha, 40},
         {"mets_fr", Memo, 20},
         {"mets_us", Memo, 20}},
        {{"France", "France", "Bordeaux", "Bordeaux", "Pauillac", "Pauillac", "Rouge", "Red",
          "2005,18\r\n2009,19\r\n", "16 à 18°", "16 to 18°", "10 à 20 ans", "10 to 20 years",
          "Viandes :Agneau\r\n", "Meat   :Lamb\r\n"}},
        g.codePage));
    // Three rows. Atlantide has no country, and the test expects Autre or Other in its place. The
    // third row has no region, and it is not among the two rows expected in VTRO_DOMAINE.
    QVERIFY(writeParadoxTable(
        d.filePath("domain.db"),
        {{"region_fr", Alpha, 30},
         {"region_us", Alpha, 30},
         {"appellation_fr", Alpha, 50},
         {"appellation_us", Alpha, 50},
         {"proprietaire", Alpha, 50},
         {"domaine", Alpha, 50}},
        {{"Bordeaux", "Bordeaux", "Pauillac", "Pauillac", "M. Martin", "Lagrange"},
         {"Atlantide", "Atlantis", "", "", "", "Perdu"},
         {"", "", "Sans", "None", "", "Sans region"}},
        g.codePage));
    // The purchase with key 4 ends after its quantity, and its REMARQUE is expected empty. The
    // highest purchase key here is 4.
    QVERIFY(writeParadoxTable(
        d.filePath("purchase.db"),
        {{"cle", g.keyType, g.keyType == Number ? 8 : 4},
         {"pays", Alpha, 30},
         {"region", Alpha, 30},
         {"appellation", Alpha, 50},
         {"couleur", Alpha, 20},
         {"millesime", g.yearType, g.yearType == Number ? 8 : 4},
         {"quantite", Short, 2},
         {"proprietaire", Alpha, 50},
         {"domaine", Alpha, 50},
         {"date_achat", Date, 4},
         {"prix_achat", Currency, 8},
         {"lieu", Alpha, 30},
         {"volume", Alpha, 20},
         {"remarque", Memo, 20},
         {"image", g.pictureType, 10}},
        {{1, "France", "Bordeaux", "Pauillac", "Rouge", year(g, "2005"), 6, "", "Lagrange",
          QDate(2008, 4, 2), 32.5, "Cave", "75 cl", "achat", generationPicture(g.number)},
         {4, "France", "Loire", "Vouvray", "Blanc", QVariant(), 3}},
        g.codePage));
    // The second consumption points to purchase 6, which this table does not contain, and
    // REMARQUE_CONSO holds 3000 characters. The country field is 80 wide, so the 70-character
    // value from aBadRowChangesNothing fits the written file but is expected to stop the
    // migration.
    QVERIFY(writeParadoxTable(
        d.filePath("consumed.db"),
        {{"cle", g.keyType, g.keyType == Number ? 8 : 4},
         {"pays", Alpha, 80},
         {"quantite", Short, 2},
         {"invites", Alpha, 60},
         {"note", Alpha, 10},
         {"date_conso", Date, 4},
         {"remarque_achat", Memo, 20},
         {"remarque_conso", Memo, 20},
         {"indice_achete", g.keyType, g.keyType == Number ? 8 : 4}},
        {{3, "France", 1, "Paul, Anne", "16", QDate(2012, 12, 24), "achat", QString(3000, u'c'), 1},
         {7, badConsumedCountry.isEmpty() ? QStringLiteral("Italie") : badConsumedCountry, 2, "",
          "", QDate(2013, 1, 1), QVariant(), QVariant(), 6}},
        g.codePage));
    QVERIFY(writeParadoxTable(d.filePath("maturity.db"),
                              {{"couleur_fr", Alpha, 20},
                               {"couleur_us", Alpha, 20},
                               {"region_fr", Alpha, 30},
                               {"region_us", Alpha, 30},
                               {"maturite", Short, 2}},
                              {{"Rouge", "Red", "Bordeaux", "Bordeaux", 8}}, g.codePage));
    // The map has an empty line between its rows. After migration that line is gone and a third
    // coordinate "[ 1]" follows each cell's pair.
    QVERIFY(writeParadoxTable(
        d.filePath("location.db"),
        {{"casier", Alpha, 30},
         {"ligne", Short, 2},
         {"colonne", Short, 2},
         {"rangement", Memo, 20}},
        {{"Casier 1", 2, 2, "[ 1][ 1]*\r\n[ 1][ 2]-\r\n\r\n[ 2][ 1]-\r\n[ 2][ 2]0"}}, g.codePage));
    // The five text lists feed VTRO_COLOUR, VTRO_COUNTRY, VTRO_REGION, VTRO_NOTE and VTRO_FORMAT,
    // each in the order written. Atlantide, which has no country, is expected with Autre or Other.
    QVERIFY(writeTextList(d.filePath("colour.dbf"), {"Rouge", "Blanc", QString::fromUtf8("Rosé")}));
    QVERIFY(writeTextList(d.filePath("country.dbf"), {"France", "Italie"}));
    QVERIFY(writeTextList(d.filePath("region.dbf"), {"Bordeaux", "Atlantide"}));
    QVERIFY(writeTextList(d.filePath("mark.dbf"), {"15/20", "17/20"}));
    QVERIFY(writeTextList(d.filePath("volume.dbf"), {"75 cl", "Magnum"}));
}

// The leading digit of the version matches the generation of the tables written beside the file.
void writeId(const QString& path, const QString& version) {
    IniFile id;
    id.setValue("Save", "Idsave", "12/06/2006 18:30");
    id.setValue("Save", "Version", version);
    QVERIFY(id.save(path));
}

// Puts the set's files in an archive, with upper-case names as a Windows disk may give them.
void archiveSet(const QString& folder, const QString& archive) {
    // Only the id file keeps its name; every table name is upper-cased, so the restore must find
    // tables whatever the case of their names.
    ziparchive::Writer w(archive);
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        QVERIFY(w.addFile(name.toUpper() == "VINTRELO.ID" ? name : name.toUpper(),
                          QDir(folder).filePath(name)));
    QVERIFY(w.close());
}

// The dialog is never shown. Clicking OK must run the whole restore before returning, because the
// result is read straight afterwards; Accepted means the set was taken.
bool restoreFrom(const QString& chosen) {
    TForm_restore form;
    form.repertoire->setText(chosen);
    form.okButton->click();
    return form.result() == QDialog::Accepted;
}

struct Cellar : TestCellar {
    // This is initialised after the TestCellar base has been built, so check_database runs on the
    // fixture's database. Every test checks this flag before doing anything.
    bool ready = check_database();
};

} // namespace

class tst_migration : public QObject {
    Q_OBJECT

private slots:
    // A place line with a rack becomes the cave name, the rack, the position followed by " 1", the
    // cave name again and the text. Each named part is padded to 50 characters.
    void placeLines_data() {
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("expected");
        const QString cave = longueur("Cave Principale", 50);
        QTest::newRow("rack and position")
            << oldPlace("Casier 1", " 3 5", "haut")
            << cave + longueur("Casier 1", 50) + " 3 5 1" + cave + longueur("haut", 50);
        // With no rack, the position "0102" is lost and the first 106 characters (50 + 50 + 6) are
        // spaces.
        QTest::newRow("no rack: only the second half")
            << oldPlace("", "0102", "au fond") << spaces(106) + cave + longueur("au fond", 50);
        // "Casier 3" has only 8 characters, so the position is four spaces. With the " 1" that
        // gives "     1", and the empty text gives 50 spaces.
        QTest::newRow("short line")
            << "Casier 3" << cave + longueur("Casier 3", 50) + "     1" + cave + spaces(50);
        // A line of spaces only converts to an empty string, with no cave name.
        QTest::newRow("blank line") << "     "
                                    << "";
    }
    void placeLines() {
        QFETCH(QString, old);
        QFETCH(QString, expected);
        QCOMPARE(migratedPlaceLine(old, "Cave Principale"), expected);
        // 206 is 50 + 50 + 6 + 50 + 50, the width of every converted line.
        if (!expected.isEmpty())
            QCOMPARE(expected.size(), 206);
    }

    void memosAndMaps() {
        // The leading empty line and the line holding one space are both dropped. The position
        // "0101" is kept as written, an empty text becomes 50 spaces, and every kept line ends
        // with CRLF.
        QCOMPARE(migratedPlaces("\r\n" + oldPlace("A", "0101", "") + "\r\n \r\n", "Main Cellar"),
                 longueur("Main Cellar", 50) + longueur("A", 50) + "0101 1" +
                     longueur("Main Cellar", 50) + spaces(50) + "\r\n");
        // An empty memo gives an empty QString rather than a lone line ending.
        QCOMPARE(migratedPlaces("", "Main Cellar"), QString());
        // The empty line of the map is dropped, and "[ 1]" is inserted after each pair of
        // coordinates.
        QCOMPARE(migratedRackMap("[ 1][ 1]*\r\n\r\n[ 1][ 2]-"),
                 QString("[ 1][ 1][ 1]*\r\n[ 1][ 2][ 1]-"));
    }

    // A picture's bytes are kept as they came, whatever their kind or size; only bytes that are
    // no picture at all are left out.
    void picturesKeptAsTheyCame_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("kept");
        QTest::newRow("JPEG") << pictureBytes("JPG") << true;
        QTest::newRow("PNG") << pictureBytes("PNG") << true;
        QTest::newRow("bitmap") << pictureBytes("BMP") << true;
        // The graphic header stays on these bytes; the test compares the whole array, header
        // included.
        QTest::newRow("bitmap in its graphic header") << generationPicture(5) << true;
        QTest::newRow("JPEG larger than the windows store")
            << pictureBytes("JPG", 3200, 1000) << true;
        // Six bytes are enough for this row to be kept.
        QTest::newRow("metafile") << QByteArray("\xD7\xCD\xC6\x9A\x00\x00", 6) << true;
        QTest::newRow("not a picture") << QByteArray("not a picture at all") << false;
        // Empty input is dropped just like bytes that are no picture.
        QTest::newRow("empty") << QByteArray() << false;
    }
    void picturesKeptAsTheyCame() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, kept);
        const QVariant migrated = migratedPicture(bytes);
        // A dropped picture is an invalid QVariant; a kept one must match its input byte for byte.
        QCOMPARE(migrated.isValid(), kept);
        if (kept)
            QCOMPARE(migrated.toByteArray(), bytes);
    }

    void setsOfBothGenerations_data() {
        QTest::addColumn<int>("generation");
        QTest::addColumn<bool>("compressed");
        QTest::addColumn<int>("language");
        // Each row pairs a generation with a different way of delivering the set and a different
        // language, so both readers and both languages run.
        QTest::newRow("first generation, plain, French") << 5 << false << 0;
        QTest::newRow("second generation, archive, English") << 6 << true << 1;
    }
    void setsOfBothGenerations() {
        QFETCH(int, generation);
        QFETCH(bool, compressed);
        QFETCH(int, language);
        Cellar c;
        QVERIFY(c.ready);
        // The language is set before the fixture rows and the restore, because the cave name,
        // Autre/Other and the colours depend on it.
        anglais = language;
        // The three existing wines must be replaced: afterwards only keys 1, 5 and 9 remain.
        fillCellar(3);
        const Generation& g = generation == 5 ? generation5 : generation6;
        const QString set = c.env.root() + "/old";
        writeSet(set, g);
        writeId(set + "/Vintrelo.id", QStringLiteral("%1.2").arg(generation));
        QString chosen = set + "/Vintrelo.id";
        if (compressed) {
            chosen = c.env.root() + "/old.zip";
            archiveSet(set, chosen);
        }
        // Supplies the answer to the confirmation the restore asks for.
        c.env.sink.answers = {true};
        QVERIFY(restoreFrom(chosen));
        QVERIFY2(c.env.sink.warnings.empty(), qPrintable(c.env.sink.lastWarning()));
        const QString cave = language ? "Main Cellar" : "Cave Principale";

        // Wines: keys kept, the one without key skipped, a two-character vintage dropped.
        QCOMPARE(column("SELECT CLE FROM VTRO_CAVE ORDER BY CLE"), (QStringList{"1", "5", "9"}));
        // Rows are joined with "|" and empty fields show as nothing; accented names such as "Mme
        // Dupré" must survive the code page.
        QCOMPARE(
            rows("SELECT PAYS, DOMAINE, MILLESIME, QUANTITE, PRIX_ACHAT, ANNEE_CONSO, "
                 "INDICE_ACHETE, PROPRIETAIRE FROM VTRO_CAVE ORDER BY CLE"),
            (QStringList{QString::fromUtf8("France|Château Lagrange|2005|6|32.5|2020|1|Mme Dupré"),
                         "France|Domaine Huet||3||2030|2|",
                         QString::fromUtf8("Côtes||2019|12|7||3|")}));
        QCOMPARE(scalar("SELECT DATE_ACHAT FROM VTRO_CAVE WHERE CLE = 1").toDate(),
                 QDate(2008, 4, 2));
        QCOMPARE(scalar("SELECT REMARQUES FROM VTRO_CAVE WHERE CLE = 1").toString(),
                 QString(400, u'r'));
        // The two source lines become two 206-character lines; the empty line between them is
        // gone.
        QCOMPARE(scalar("SELECT PLACE FROM VTRO_CAVE WHERE CLE = 1").toString(),
                 longueur(cave, 50) + longueur("Casier 1", 50) + " 3 5 1" + longueur(cave, 50) +
                     longueur(QString::fromUtf8("près de l'entrée"), 50) + "\r\n" + spaces(106) +
                     longueur(cave, 50) + longueur("au fond", 50) + "\r\n");
        // The picture as it came, loaded as the wine windows load it.
        const QVariant picture = scalar("SELECT IMAGE FROM VTRO_CAVE WHERE CLE = 1");
        // The stored bytes match the source, header included for generation 5. Loading them the
        // way the wine windows do must still give the 120 by 80 image.
        QCOMPARE(picture.toByteArray(), generationPicture(generation));
        QImage shown;
        QVERIFY(LoadPictureFromField(picture, shown) != graphic_none);
        QCOMPARE(shown.size(), QSize(120, 80));
        QCOMPARE(scalar("SELECT IMAGE FROM VTRO_PURCHASE WHERE CLE = 1").toByteArray(),
                 generationPicture(generation));
        // A wine without a picture keeps a null IMAGE.
        QVERIFY(!scalar("SELECT IMAGE FROM VTRO_CAVE WHERE CLE = 5").isValid());
        // Keys 1, 5 and 9 migrated: the next wine is 10.
        QCOMPARE(addRow(Datamodule1->base_cave, {{"PAYS", "France"}}), 10);

        QCOMPARE(rows("SELECT CLE, REMARQUE FROM VTRO_PURCHASE ORDER BY CLE"),
                 (QStringList{"1|achat", "4|"}));
        // The source column invites arrives as INVITE, and purchase 6 is kept although no purchase
        // 6 exists.
        QCOMPARE(rows("SELECT CLE, INVITE, NOTE, INDICE_ACHETE FROM VTRO_CONSUME ORDER BY CLE"),
                 (QStringList{"3|Paul, Anne|16|1", "7|||6"}));
        QCOMPARE(scalar("SELECT REMARQUE_CONSO FROM VTRO_CONSUME WHERE CLE = 3").toString(),
                 QString(3000, u'c'));
        // A new purchase never takes a number a consumption already points to.
        QVERIFY(Datamodule1->get_next_cle_achat() > 6);

        QCOMPARE(
            rows("SELECT PAYS, REGION, APPELLATION, COULEUR, TEMPERATURE_FR, GARDE_US FROM "
                 "VTRO_APPELLATION"),
            QStringList{
                language
                    ? QString::fromUtf8("France|Bordeaux|Pauillac|Red|16 à 18°|10 to 20 years")
                    : QString::fromUtf8("France|Bordeaux|Pauillac|Rouge|16 à 18°|10 to 20 years")});
        // The food memo keeps its inner spaces and its final CRLF.
        QCOMPARE(scalar("SELECT METS_US FROM VTRO_APPELLATION").toString(),
                 QStringLiteral("Meat   :Lamb\r\n"));
        // The Atlantide row gets the language's word for the missing country, and the row without
        // a region is absent.
        QCOMPARE(rows("SELECT PAYS, REGION, DOMAINE FROM VTRO_DOMAINE ORDER BY CLE"),
                 (QStringList{"France|Bordeaux|Lagrange",
                              (language ? "Other|Atlantis|Perdu" : "Autre|Atlantide|Perdu")}));
        QCOMPARE(rows("SELECT COULEUR, REGION, PAYS, MATURITE FROM VTRO_MATURE"),
                 QStringList{language ? "Red|Bordeaux|France|8" : "Rouge|Bordeaux|France|8"});
        // The cave name follows the language, and PROFONDEUR is 1, matching the "[ 1]" added to
        // each map cell.
        QCOMPARE(rows("SELECT CASIER, CAVE, LIGNE, COLONNE, PROFONDEUR FROM VTRO_LOCATION"),
                 QStringList{"Casier 1|" + cave + "|2|2|1"});
        QCOMPARE(
            scalar("SELECT RANGEMENT FROM VTRO_LOCATION").toString(),
            QStringLiteral("[ 1][ 1][ 1]*\r\n[ 1][ 2][ 1]-\r\n[ 2][ 1][ 1]-\r\n[ 2][ 2][ 1]0"));
        QCOMPARE(column("SELECT COULEUR FROM VTRO_COLOUR ORDER BY CLE"),
                 (QStringList{"Rouge", "Blanc", QString::fromUtf8("Rosé")}));
        QCOMPARE(
            rows("SELECT REGION, PAYS FROM VTRO_REGION ORDER BY CLE"),
            (QStringList{"Bordeaux|France", language ? "Atlantide|Other" : "Atlantide|Autre"}));
        QCOMPARE(column("SELECT FORMAT FROM VTRO_FORMAT ORDER BY CLE"),
                 (QStringList{"75 cl", "Magnum"}));
        QCOMPARE(column("SELECT NOTE FROM VTRO_NOTE ORDER BY CLE"),
                 (QStringList{"15/20", "17/20"}));
        QCOMPARE(column("SELECT PAYS FROM VTRO_COUNTRY ORDER BY CLE"),
                 (QStringList{"France", "Italie"}));
        // Nothing extracted from the archive or left over by the conversion stays next to the
        // database.
        QCOMPARE(entries(database_path), QStringList{"vintrelo.fdb"});
    }

    // One bad row: the message names its file and row; every table and generator as before.
    void aBadRowChangesNothing() {
        Cellar c;
        QVERIFY(c.ready);
        // Thirty wines make the snapshot differ from the set, and the later key checks show that
        // the generators stayed on 30.
        fillCellar(30);
        const QStringList before = everyRow();
        const QString set = c.env.root() + "/old";
        // The 70-character country on consumption row 2 is expected to be refused, after the
        // earlier tables have already been read.
        writeSet(set, generation6, QString(70, u'x'));
        writeId(set + "/Vintrelo.id", "6.1");
        QVERIFY(!restoreFrom(set + "/Vintrelo.id"));
        // There is exactly one warning; rows are counted from 1, so the bad consumption is "ligne
        // 2".
        QCOMPARE(c.env.sink.warnings.size(), size_t(1));
        QVERIFY2(c.env.sink.lastWarning().contains("consumed.db, ligne 2"),
                 qPrintable(c.env.sink.lastWarning()));
        // After the failure the database is still connected and holds the same rows.
        QVERIFY(Datamodule1->connected());
        QCOMPARE(everyRow(), before);
        // The wines migrated before the failure set no generator: the next wine follows the 30.
        QCOMPARE(addRow(Datamodule1->base_cave, {{"PAYS", "France"}}), 31);
        // The purchase generator is also left where the fixture put it.
        QVERIFY(Datamodule1->get_next_cle_achat() > 30);
    }

    // A picture whose bytes lie past the end of a memo file cut short is left out, without a
    // message; its wine and the pictures that can be read come through.
    void anUnreadablePictureIsLeftOut() {
        Cellar c;
        QVERIFY(c.ready);
        const QString set = c.env.root() + "/old";
        QDir().mkpath(set);
        const QByteArray readable = generationPicture(5);
        // A set may hold only some of the tables, and a table only some of the columns; the
        // missing ones do not stop the migration.
        QVERIFY(writeParadoxTable(set + "/cellar.db",
                                  {{"cle", Long, 4}, {"pays", Alpha, 20}, {"image", Blob, 10}},
                                  {{1, "France", readable}, {2, "Chili", readable}}, 1252));
        // The second picture is the last thing in the memo file.
        const QByteArray memo = readAll(set + "/cellar.mb");
        // Cutting 100 bytes from the end damages only the second picture; the first lies earlier
        // in the file.
        writeAll(set + "/cellar.mb", memo.left(memo.size() - 100));
        writeId(set + "/Vintrelo.id", "5.1");
        QVERIFY(restoreFrom(set + "/Vintrelo.id"));
        QVERIFY2(c.env.sink.warnings.empty(), qPrintable(c.env.sink.lastWarning()));
        QCOMPARE(rows("SELECT CLE, PAYS FROM VTRO_CAVE ORDER BY CLE"),
                 (QStringList{"1|France", "2|Chili"}));
        QCOMPARE(scalar("SELECT IMAGE FROM VTRO_CAVE WHERE CLE = 1").toByteArray(), readable);
        // The second wine keeps its country and loses only its picture, and no warning is raised.
        QVERIFY(!scalar("SELECT IMAGE FROM VTRO_CAVE WHERE CLE = 2").isValid());
    }

    // A damaged table stops the migration with the reason in the language of the interface.
    void aDamagedTableChangesNothing_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("reason");
        // Byte 5 of the header is set to 9, and the reason quotes that value.
        QTest::newRow("table header")
            << "maturity.db" << 0 << "maturity.db : taille de bloc inconnue 9";
        // The memo file is damaged, but the reason names the .db table that uses it.
        QTest::newRow("memo file cut short")
            << "appellation.mb" << 0
            << QString::fromUtf8("appellation.db : un mémo est situé hors du fichier des mémos");
        QTest::newRow("memo file cut short, English")
            << "appellation.mb" << 1 << "appellation.db : a memo lies outside the memo file";
    }
    void aDamagedTableChangesNothing() {
        QFETCH(QString, damage);
        QFETCH(int, language);
        QFETCH(QString, reason);
        Cellar c;
        QVERIFY(c.ready);
        anglais = language;
        fillCellar(2);
        const QStringList before = everyRow();
        const QString set = c.env.root() + "/old";
        writeSet(set, generation6);
        QByteArray bytes = readAll(set + "/" + damage);
        // A .db gets a bad header byte, while a memo file keeps only its first 4096 bytes.
        if (damage.endsWith(".db"))
            bytes[5] = 9; // an impossible block size
        else
            bytes.truncate(4096); // the memos' blocks are gone
        writeAll(set + "/" + damage, bytes);
        writeId(set + "/Vintrelo.id", "6.1");
        c.env.sink.answers = {true};
        // The restore is refused and the rows read beforehand are unchanged.
        QVERIFY(!restoreFrom(set + "/Vintrelo.id"));
        QVERIFY2(c.env.sink.lastWarning().contains(reason), qPrintable(c.env.sink.lastWarning()));
        QCOMPARE(everyRow(), before);
    }

    // Place lines and rack maps are converted as they stand, whatever the place option: free-text
    // places stay, rack lines take the full 206 characters, and a map is not brought into step
    // with lines it disagrees with (a bottle no line holds, a cell named twice, a line outside
    // its rack).
    void placesConvertedAsTheyStand_data() {
        QTest::addColumn<bool>("managed");
        QTest::newRow("place management on") << true;
        QTest::newRow("place management off") << false;
    }
    void placesConvertedAsTheyStand() {
        QFETCH(bool, managed);
        Cellar c;
        QVERIFY(c.ready);
        // Both rows expect the same stored places, so the option has no effect on the conversion.
        select_loc = managed;
        const QString set = c.env.root() + "/old";
        QDir().mkpath(set);
        const QString stairs = QString::fromUtf8("Sous l'escalier");
        const QString garage = QString::fromUtf8("Garage, étagère du haut");
        // Wine 1 mixes rack lines and a free line, wine 2 names the cell at 1 2 again, and wine 3
        // holds free text only. Position 3 5 lies outside the 2 by 2 rack.
        QVERIFY(writeParadoxTable(
            set + "/cellar.db", {{"cle", Long, 4}, {"place", Memo, 40}},
            {{1, oldPlace("Casier 1", " 1 2", "haut") + "\r\n" + oldPlace("", "", stairs) + "\r\n" +
                     oldPlace("Casier 1", " 3 5", "")},
             {2, oldPlace("Casier 1", " 1 2", "")},
             {3, oldPlace("", "", stairs) + "\r\n" + oldPlace("", "", garage)}},
            1252));
        QVERIFY(writeParadoxTable(
            set + "/location.db",
            {{"casier", Alpha, 30},
             {"ligne", Short, 2},
             {"colonne", Short, 2},
             {"rangement", Memo, 20}},
            {{"Casier 1", 2, 2, "[ 1][ 1]*\r\n[ 1][ 2]-\r\n[ 2][ 1]-\r\n[ 2][ 2]0"}}, 1252));
        writeId(set + "/Vintrelo.id", "6.1");
        c.env.sink.answers = {true};
        QVERIFY(restoreFrom(set + "/Vintrelo.id"));
        QVERIFY2(c.env.sink.warnings.empty(), qPrintable(c.env.sink.lastWarning()));

        const QString cave = longueur("Cave Principale", 50);
        const QString rack = longueur("Casier 1", 50);
        // A free-text line has 106 spaces in place of the cave, rack and position, then the cave
        // name and the text.
        const auto free = [&](const QString& text) {
            return spaces(106) + cave + longueur(text, 50) + "\r\n";
        };
        const QStringList expected{
            cave + rack + " 1 2 1" + cave + longueur("haut", 50) + "\r\n" + free(stairs) + cave +
                rack + " 3 5 1" + cave + spaces(50) + "\r\n",
            cave + rack + " 1 2 1" + cave + spaces(50) + "\r\n", free(stairs) + free(garage)};
        QStringList stored;
        for (int cle = 1; cle <= 3; ++cle)
            stored << scalar(QStringLiteral("SELECT PLACE FROM VTRO_CAVE WHERE CLE = %1").arg(cle))
                          .toString();
        QCOMPARE(stored, expected);
        // SkipEmptyParts drops the empty piece after the final CRLF, so only real lines are
        // measured.
        for (const QString& memo : stored) {
            for (const QString& line : memo.split("\r\n", Qt::SkipEmptyParts))
                QCOMPARE(line.size(), 206);
        }
        // The map comes back with only the depth added; none of the disagreements with the place
        // lines is corrected.
        QCOMPARE(
            scalar("SELECT RANGEMENT FROM VTRO_LOCATION").toString(),
            QStringLiteral("[ 1][ 1][ 1]*\r\n[ 1][ 2][ 1]-\r\n[ 2][ 1][ 1]-\r\n[ 2][ 2][ 1]0"));
    }

    // An archived set is read from its root only: copies in folders, and names on paths that
    // would leave the folder, are never read nor written anywhere.
    void anArchivedSetIsReadFromItsRoot() {
        Cellar c;
        QVERIFY(c.ready);
        // These are read first, because the archive's country and region entries must leave both
        // tables as they were.
        const QStringList countries = column("SELECT PAYS FROM VTRO_COUNTRY ORDER BY CLE");
        const QStringList regions = column("SELECT REGION FROM VTRO_REGION ORDER BY CLE");
        const QString archive = c.env.root() + "/sets/old.zip";
        QDir().mkpath(c.env.root() + "/sets");
        {
            ziparchive::Writer w(archive);
            // The set holds only the id and lists. COLOUR.DBF at the root is the one entry
            // expected to be read; "Vert" from a subfolder must not appear.
            w.addData("Vintrelo.id", "[Save]\r\nIdsave=12/06/2006 18:30\r\nVersion=5.0\r\n");
            w.addData("COLOUR.DBF", "Pourpre\r\n");
            w.addData("old/colour.dbf", "Vert\r\n");
            w.addData("../country.dbf", "Nulle part\r\n");
            w.addData("sub/REGION.DBF", "Atlantide\r\n");
            QVERIFY(w.close());
        }
        QVERIFY(restoreFrom(archive));
        QVERIFY2(c.env.sink.warnings.empty(), qPrintable(c.env.sink.lastWarning()));
        QCOMPARE(column("SELECT COULEUR FROM VTRO_COLOUR"), QStringList{"Pourpre"});
        QCOMPARE(column("SELECT PAYS FROM VTRO_COUNTRY ORDER BY CLE"), countries);
        QCOMPARE(column("SELECT REGION FROM VTRO_REGION ORDER BY CLE"), regions);
        // Nothing is extracted next to the archive.
        QCOMPARE(entries(c.env.root() + "/sets"), QStringList{"old.zip"});
        QCOMPARE(entries(database_path), QStringList{"vintrelo.fdb"});
        // The entry "../country.dbf" must not have been written one level above the database
        // folder.
        QVERIFY(!QFileInfo::exists(QFileInfo(database_path).path() + "/country.dbf"));
    }

    void aMissingSourceLeavesItsTable() {
        Cellar c;
        QVERIFY(c.ready);
        fillCellar(2);
        const QStringList wines = column("SELECT CLE FROM VTRO_CAVE");
        const QString set = c.env.root() + "/old";
        QDir().mkpath(set);
        // The set contains only a colour list and the id file.
        QVERIFY(writeTextList(set + "/COLOUR.DBF", {"Pourpre"}));
        writeId(set + "/Vintrelo.id", "5.0");
        QVERIFY(restoreFrom(set + "/Vintrelo.id"));
        // The colour table is replaced, while the wines and countries, which have no source in the
        // set, are left as they were rather than emptied.
        QCOMPARE(column("SELECT COULEUR FROM VTRO_COLOUR"), QStringList{"Pourpre"});
        QCOMPARE(column("SELECT CLE FROM VTRO_CAVE"), wines);
        QVERIFY(count("VTRO_COUNTRY") > 0);
    }
};

// Qt Test runs each private slot as a test in declaration order, and each _data slot feeds the
// test of the same name.
QTEST_MAIN(tst_migration)
#include "tst_migration.moc"
