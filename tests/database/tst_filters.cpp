// The record filters of the cellar book, purchase and consumption lists.
#include <QBuffer>
#include <QImage>
#include <QTest>

#include "base/Uglobale.h"
#include "base/vocabulary.h"
#include "database/Udata.h"
#include "database/filters.h"
#include "database/database.h"
#include "testcellar.h"
#include "testenv.h"

namespace {

// A RecordView that reads its fields from a plain map, so the filter functions can be fed a record
// with no database behind it. A field that is not in the map reads as an invalid QVariant, and
// that is how the rows below leave a field unset.
class MapRecord : public RecordView {
public:
    explicit MapRecord(QVariantMap values) : values_(std::move(values)) {}
    // The lookup is by exact field name, so a row must spell the names the filters ask for, such
    // as "ANNEE_CONSO" or "REMARQUES".
    QVariant value(const QString& field) const override { return values_.value(field); }

private:
    QVariantMap values_;
};

// One line of the PLACE memo. It is the cellar name and "Casier A", each padded to 50 characters,
// then " 1 1 1", then the cellar again padded to 50, then the rack tag. With a cellar name shorter
// than 50, the tag starts at character 156 (50 + 50 + 6 + 50). The row "tag beyond 100 not
// searched" expects a search for part of that tag to find nothing.
QString placeLine(const QString& cellar) {
    return cellar.leftJustified(50) + QStringLiteral("Casier A").leftJustified(50) + QStringLiteral(" 1 1 1") +
           cellar.leftJustified(50) + QStringLiteral("Casier A-R1-C1-H1");
}

// Joins `count` place lines, each followed by CRLF. The cellarBook rows compare six and four such
// lines against the wine's QUANTITE of 6.
QString places(const QString& cellar, int count) {
    QString memo;
    for (int i = 0; i < count; ++i)
        memo += placeLine(cellar) + QStringLiteral("\r\n");
    return memo;
}

// Puts every global criterion the three filters read back to its widest value. Colour, appellation
// and cellar take the lib_toutes entry for the language in force. Text and guest are cleared,
// r_datec is 0, and the period runs from 1900 to 2100. The criteria are globals shared by every
// test, so each test calls this before setting its own.
void noCriteria() {
    r_coul = r_appel = r_cave = lib_toutes[anglais];
    r_chaine.clear();
    r_invite.clear();
    r_datec = 0;
    r_dateb = QDate(1900, 1, 1);
    r_datef = QDate(2100, 1, 1);
}

} // namespace

class TestFilters : public QObject {
    Q_OBJECT
private slots:
    void cellarBook_data();
    void cellarBook();
    void purchases_data();
    void purchases();
    void guestOverridesEverything();
    void listSearchAgreesWithRecordFilter_data();
    void listSearchAgreesWithRecordFilter();
    void pictureKinds_data();
    void pictureKinds();
    void loadsRealPictures();
};

// Each row gives a cellar-book record, the search text, a cellar (an empty one keeps the "all"
// cellar), the value put in r_datec, and whether Query_livreFilterRecord should pass the record.
void TestFilters::cellarBook_data() {
    QTest::addColumn<QVariantMap>("wine");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("cellar");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("shown");

    // The base wine. Every other map copies it and changes one or two fields, so a row differs
    // from it only in what that row tests.
    const QVariantMap bordeaux{{"COULEUR", "Rouge"}, {"REGION", "Bordeaux"}, {"APPELLATION", "Pauillac"},
                               {"MILLESIME", "2005"}, {"ANNEE_CONSO", "2015"}, {"QUANTITE", 6}};
    QVariantMap rhone = bordeaux;
    rhone["REGION"] = "Rhône";
    rhone["MILLESIME"] = "2001";
    rhone["ANNEE_CONSO"] = "2012";
    // 2005 is the vintage here, ANNEE_CONSO in apogeeOnly, and in neither field of rhone (2001 and
    // 2012). The first three rows expect a numeric search to look at both year fields.
    QVariantMap vintageOnly = bordeaux;
    vintageOnly["MILLESIME"] = "2005";
    vintageOnly["ANNEE_CONSO"] = "2020";
    QVariantMap apogeeOnly = bordeaux;
    apogeeOnly["MILLESIME"] = "1999";
    apogeeOnly["ANNEE_CONSO"] = "2005";
    // A remark on two lines. The "remark line" row expects the second line to be searched and
    // ASCII capitals to match lower case.
    QVariantMap remark = bordeaux;
    remark["REMARQUES"] = "offert par Paul\r\nà boire avec un gigot";
    // sixPlaced and fourPlaced are both in "Cave Principale"; elsewhere is in "Cave du Bas". They
    // drive the cellar rows and the mode -1 rows.
    QVariantMap sixPlaced = bordeaux;
    sixPlaced["PLACE"] = places("Cave Principale", 6);
    QVariantMap fourPlaced = bordeaux;
    fourPlaced["PLACE"] = places("Cave Principale", 4);
    QVariantMap elsewhere = bordeaux;
    elsewhere["PLACE"] = places("Cave du Bas", 2);
    QVariantMap rackSearch = bordeaux;
    rackSearch["PLACE"] = places("Cave Principale", 1);

    QTest::newRow("vintage number") << vintageOnly << "2005" << "" << 0 << true;
    QTest::newRow("apogee number") << apogeeOnly << "2005" << "" << 0 << true;
    QTest::newRow("number nowhere") << rhone << "2005" << "" << 0 << false;
    QTest::newRow("lower case finds capitals") << bordeaux << "bordeaux" << "" << 0 << true;
    // An accented capital is expected not to match its lower-case letter, while "rhône" written in
    // lower case does match. Only ASCII letters are expected to fold.
    QTest::newRow("accented capital not folded") << rhone << "RHÔNE" << "" << 0 << false;
    QTest::newRow("accented lower case") << rhone << "rhône" << "" << 0 << true;
    QTest::newRow("remark line") << remark << "GIGOT" << "" << 0 << true;
    QTest::newRow("rack name in place line") << rackSearch << "casier a" << "" << 0 << true;
    // "R1-C1" sits inside the rack tag, which placeLine puts past character 150 of the line.
    QTest::newRow("tag beyond 100 not searched") << rackSearch << "R1-C1" << "" << 0 << false;
    // A wine with no PLACE stays visible whatever cellar is chosen. A wine placed only in another
    // cellar is hidden.
    QTest::newRow("no place stays for a cellar") << bordeaux << "" << "Cave du Bas" << 0 << true;
    QTest::newRow("other cellar hidden") << sixPlaced << "" << "Cave du Bas" << 0 << false;
    QTest::newRow("same cellar shown") << elsewhere << "" << "Cave du Bas" << 0 << true;
    // In mode -1, six place lines against QUANTITE 6 hide the wine, and four place lines against 6
    // show it.
    QTest::newRow("all placed hidden in mode -1") << sixPlaced << "" << "" << -1 << false;
    QTest::newRow("partly placed shown in mode -1") << fourPlaced << "" << "" << -1 << true;
    // A positive mode acts as a year. ANNEE_CONSO 2015 hides the wine for 2010 and shows it for
    // 2020.
    QTest::newRow("apogee after the year hidden") << bordeaux << "" << "" << 2010 << false;
    QTest::newRow("apogee before the year shown") << bordeaux << "" << "" << 2020 << true;
}

void TestFilters::cellarBook() {
    QFETCH(QVariantMap, wine);
    QFETCH(QString, search);
    QFETCH(QString, cellar);
    QFETCH(int, mode);
    QFETCH(bool, shown);
    TestEnv env;
    noCriteria();
    r_chaine = search;
    // An empty cellar column leaves r_cave at the "all" label set by noCriteria.
    if (!cellar.isEmpty())
        r_cave = cellar;
    // r_datec is set even when it is 0, so every row runs with the mode it names.
    r_datec = mode;
    QCOMPARE(Query_livreFilterRecord(MapRecord(wine)), shown);
}

// The regions are the letters A to F, given by insertion order in the test. Each expected list
// therefore names the rows whose remark, colour or place contains the search.
void TestFilters::listSearchAgreesWithRecordFilter_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("regions");
    QTest::newRow("end of one remark") << "pau" << QStringList{"A", "E", "F"};
    // A's remark ends "PAU" and B's starts "LLAC". "paullac" only appears if the two remarks are
    // read as one text, and the row expects no match.
    QTest::newRow("not across two remarks") << "paullac" << QStringList{};
    QTest::newRow("start of a remark") << "llac en" << QStringList{"B"};
    // "à" is accented lower case and matches D's remark as written. The capital form on the next
    // row is expected to match nothing.
    QTest::newRow("accented lower case") << "à boire" << QStringList{"D"};
    QTest::newRow("accented capital not folded") << "À BOIRE" << QStringList{};
    QTest::newRow("last characters read") << "cassis" << QStringList{"E"};
    // "Œ" lies outside Latin-1, and the search is expected to find no row at all.
    QTest::newRow("outside the character set") << "Œil" << QStringList{};
    // Only row C has a place line, and it holds the rack name "Casier A".
    QTest::newRow("rack slice") << "casier a" << QStringList{"C"};
    // Every row is COULEUR "Rouge", so a colour prefix shows all six rows.
    QTest::newRow("colour") << "rou" << QStringList{"A", "B", "C", "D", "E", "F"};
}

void TestFilters::listSearchAgreesWithRecordFilter() {
    // The list searches its rows through indexes built once; the result must be the record
    // filter's, row by row.
    QFETCH(QString, search);
    QFETCH(QStringList, regions);
    TestCellar world;
    QVERIFY(check_database());
    select_loc = true;
    const QStringList remarks{"fin de bouteille PAU",  "LLAC en magnum", "",
                              "à boire avec un gigot", "Paul : cassis",  "fin de bouteille PAU"};
    for (int i = 0; i < remarks.size(); ++i) {
        // REGION is 'A' + i, so ordering by REGION keeps insertion order and the regions name the
        // rows.
        QVariantMap wine{{"COULEUR", "Rouge"}, {"REGION", QString(QChar(u'A' + i))}, {"QUANTITE", 1}};
        if (!remarks[i].isEmpty())
            wine["REMARQUES"] = remarks[i];
        // Row C, the one with no remark, is the only row given a place line.
        if (i == 2)
            wine["PLACE"] = placeLine("Cave") + QStringLiteral("\r\n");
        addRow(Datamodule1->base_cave, wine);
    }
    noCriteria();
    FbQuery& list = Datamodule1->query_livre;
    // F's remark, equal to A's, is kept once and searched once.
    list.setShareEqualMemos(true);
    list.setSql(QStringLiteral("select * from VTRO_CAVE order by REGION"));
    list.open();
    r_chaine = search;
    // r_chaine is set before filtering is switched on, so the filter pass reads this row's search
    // text.
    list.setFiltered(true);
    QStringList shown;
    // Reads the rows the filtered list still holds, in query order.
    for (int r = 0; r < list.recordCount(); ++r)
        shown << list.valueAt(r, QStringLiteral("REGION")).toString();
    QCOMPARE(shown, regions);

    // With filtering off, every row is rebuilt as a map and passed to the record filter. Its
    // verdict must match the list's for hidden rows as well as shown ones.
    list.setFiltered(false);
    for (int r = 0; r < list.recordCount(); ++r) {
        QVariantMap values;
        for (const QString& field : list.fieldNames())
            values[field] = list.valueAt(r, field);
        const QString region = values.value(QStringLiteral("REGION")).toString();
        QCOMPARE(Query_livreFilterRecord(MapRecord(values)), regions.contains(region));
    }
}

// Each row gives colour, appellation, period start and search text against one fixed purchase: a
// red Chablis bought on 2020-06-01 at "Le Caviste du coin".
void TestFilters::purchases_data() {
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("appellation");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("shown");
    QTest::newRow("no criteria") << "[Toutes]" << "[Toutes]" << QDate(2000, 1, 1) << "" << true;
    QTest::newRow("colour differs") << "Blanc" << "[Toutes]" << QDate(2000, 1, 1) << "" << false;
    QTest::newRow("appellation equal") << "[Toutes]" << "Chablis" << QDate(2000, 1, 1) << "" << true;
    // A period from 2021-01-01 starts after the purchase date, so the record is left out.
    QTest::newRow("before the period") << "[Toutes]" << "[Toutes]" << QDate(2021, 1, 1) << "" << false;
    // "caviste" matches LIEU whatever the case, and "SALON" matches REMARQUE. "Pomerol" appears in
    // no field.
    QTest::newRow("vendor contains") << "[Toutes]" << "[Toutes]" << QDate(2000, 1, 1) << "caviste" << true;
    QTest::newRow("remark contains") << "[Toutes]" << "[Toutes]" << QDate(2000, 1, 1) << "SALON" << true;
    QTest::newRow("search misses") << "[Toutes]" << "[Toutes]" << QDate(2000, 1, 1) << "Pomerol" << false;
}

void TestFilters::purchases() {
    QFETCH(QString, colour);
    QFETCH(QString, appellation);
    QFETCH(QDate, from);
    QFETCH(QString, search);
    QFETCH(bool, shown);
    TestEnv env;
    noCriteria();
    // These overwrite noCriteria's values. The "no criteria" row expects "[Toutes]" to act as no
    // colour or appellation restriction.
    r_coul = colour;
    r_appel = appellation;
    r_dateb = from;
    r_chaine = search;
    const MapRecord purchase({{"COULEUR", "Rouge"},
                              {"APPELLATION", "Chablis"},
                              {"LIEU", "Le Caviste du coin"},
                              {"DATE_ACHAT", QDate(2020, 6, 1)},
                              {"MILLESIME", "2018"},
                              {"REMARQUE", "acheté au salon"}});
    QCOMPARE(query_achatFilterRecord(purchase), shown);
}

// Every other criterion is set to exclude the record: colour Blanc, appellation Pauillac, a period
// from 2030, and a search that matches nothing. A chosen guest is expected to override them all.
void TestFilters::guestOverridesEverything() {
    TestEnv env;
    noCriteria();
    r_coul = QStringLiteral("Blanc");
    r_appel = QStringLiteral("Pauillac");
    r_dateb = QDate(2030, 1, 1);
    r_chaine = QStringLiteral("introuvable");
    r_invite = QStringLiteral("Marie");
    const MapRecord withMarie({{"COULEUR", "Rouge"}, {"INVITE", "Marie"}, {"DATE_CONSO", QDate(2020, 1, 1)}});
    const MapRecord withPaul({{"COULEUR", "Rouge"}, {"INVITE", "Paul"}, {"DATE_CONSO", QDate(2020, 1, 1)}});
    const MapRecord alone({{"COULEUR", "Rouge"}, {"DATE_CONSO", QDate(2020, 1, 1)}});
    // Only an INVITE equal to the chosen guest passes. Paul does not pass, and neither does a
    // record with no guest.
    QVERIFY(query_consoFilterRecord(withMarie));
    QVERIFY(!query_consoFilterRecord(withPaul));
    QVERIFY(!query_consoFilterRecord(alone));
    r_invite.clear();
    // With the guest cleared, the Blanc colour and the 2030 period exclude the red consumption of
    // 2020.
    QVERIFY(!query_consoFilterRecord(withMarie)); // now the colour and the period count
}

// Each row gives a stream's first bytes and the kind number GetGraphicType is expected to return.
// Empty data, two bytes and plain text all give 0.
void TestFilters::pictureKinds_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("kind");
    QTest::newRow("empty") << QByteArray() << 0;
    // These are the first two bytes of the jpeg row. Too short a stream is expected to give 0 even
    // when its start matches a known kind.
    QTest::newRow("two bytes") << QByteArray("\xFF\xD8", 2) << 0;
    QTest::newRow("jpeg") << QByteArray("\xFF\xD8\xFF\xE0", 4) << 4;
    QTest::newRow("bitmap") << QByteArray("BM\x10\x00", 4) << 2;
    QTest::newRow("icon") << QByteArray("\x00\x00\x01\x00", 4) << 1;
    QTest::newRow("metafile") << QByteArray("\xD7\xCD\xC6\x9A", 4) << 3;
    QTest::newRow("png") << QByteArray("\x89PNG", 4) << 5;
    QTest::newRow("text") << QByteArray("hello") << 0;
}

void TestFilters::pictureKinds() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, kind);
    QCOMPARE(GetGraphicType(bytes), kind);
}

// A 40x30 image is encoded in JPG, PNG and BMP into memory through QBuffer. Each encoding must
// load back at the same size.
void TestFilters::loadsRealPictures() {
    QImage source(40, 30, QImage::Format_RGB32);
    source.fill(Qt::darkRed);
    for (const char* format : {"JPG", "PNG", "BMP"}) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(source.save(&buffer, format));
        QImage picture;
        QVERIFY(LoadPictureFromStream(bytes, picture) != graphic_none);
        QCOMPARE(picture.size(), QSize(40, 30));
    }
    // A bitmap in the graphic header of the earlier generations' tables; a stream whose header
    // length disagrees is not taken for one.
    QByteArray bitmap;
    QBuffer buffer(&bitmap);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(source.save(&buffer, "BMP"));
    // Builds the wrapped form: four header bytes, then the bitmap length as four bytes, lowest
    // first, then the bitmap. For example, a 1234-byte bitmap gives the length bytes D2 04 00 00.
    QByteArray wrapped("\x01\x00\x00\x01", 4);
    for (int i = 0; i < 4; ++i)
        wrapped.append(char((bitmap.size() >> (8 * i)) & 0xFF));
    wrapped += bitmap;
    // pictureFileBytes is expected to strip the eight header bytes and return the bitmap alone.
    QCOMPARE(pictureFileBytes(wrapped), bitmap);
    QImage picture;
    QCOMPARE(LoadPictureFromStream(wrapped, picture), int(graphic_bitmap));
    QCOMPARE(picture.size(), QSize(40, 30));
    // wrapped[4] is the lowest length byte. Adding one makes the stored length exceed the bitmap
    // by one byte, so the stream is no longer taken for the wrapped form: its bytes come back
    // unchanged and no picture loads.
    wrapped[4] = char(wrapped[4] + 1);
    QCOMPARE(pictureFileBytes(wrapped), wrapped);
    QCOMPARE(LoadPictureFromStream(wrapped, picture), int(graphic_none));
    // A field that is null leaves the picture as it was; a broken one clears it.
    QImage kept = source;
    QCOMPARE(LoadPictureFromField(QVariant(), kept), 0);
    QVERIFY(!kept.isNull());
    // Starts with the same two bytes as the "two bytes" row but holds no image. The load is
    // expected to fail and leave kept null.
    QCOMPARE(LoadPictureFromStream(QByteArray("\xFF\xD8garbage", 9), kept), 0);
    QVERIFY(kept.isNull());
}

QTEST_GUILESS_MAIN(TestFilters)
#include "tst_filters.moc"
