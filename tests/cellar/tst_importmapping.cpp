// The guess of which column of another program's file goes to which wine field, the values
// brought to the cellar's own words, and the mapping a user made remembered for the next file
// with the same columns.
#include <QTest>

#include "base/Uglobale.h"
#include "cellar/importfields.h"
#include "cellar/importvalues.h"
#include "testenv.h"

using F = WineField;
// QTest::addColumn and QFETCH need each column type registered as a metatype, so these four
// enum-like types can travel through the data tables.
Q_DECLARE_METATYPE(WineField)
Q_DECLARE_METATYPE(KnownLayout)
Q_DECLARE_METATYPE(importvalue::RatingScale)
Q_DECLARE_METATYPE(importvalue::Reading)

class TestImportMapping : public QObject {
    Q_OBJECT
private slots:
    // Each _data slot fills a table that QTest runs through the slot of the same name, once per
    // row.
    void columns_data();
    void columns();
    void rememberedPerSetOfNames();
    void listedWords_data();
    void listedWords();
    void marks_data();
    void marks();
    void dates_data();
    void dates();
    void numbers_data();
    void numbers();
};

// Each row gives one header line, the layout that guessColumns is expected to recognise, and one
// field per header in the same order, so both lists always have the same length.
void TestImportMapping::columns_data() {
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<KnownLayout>("layout");
    QTest::addColumn<QList<WineField>>("fields");

    // The row key and the link-like "iWine" are dropped (None), while "Type", "Varietal", "Wine",
    // "SubRegion" and "EndConsume" have no field of their own and are kept as remarks;
    // "BeginConsume" is the one that fills Ready.
    QTest::newRow("web cellar service")
        << QStringList{"iWine", "Type", "Color", "Producer", "Varietal", "Vintage", "Wine",
                       "Country", "Region", "SubRegion", "Appellation", "Quantity", "Price",
                       "Size", "BeginConsume", "EndConsume", "Location", "Bin"}
        << KnownLayout::CellarService
        << QList<F>{F::None,     F::AsRemark, F::Colour,      F::Domain,   F::AsRemark,
                    F::Vintage,  F::AsRemark, F::Country,     F::Region,   F::AsRemark,
                    F::Appellation, F::Quantity, F::Price,    F::Format,   F::Ready,
                    F::AsRemark, F::Rack,     F::Cell};
    // "Your rating" becomes the mark and "Personal note" the remarks, while "Wine name" and the
    // wine style only go to the remarks; the link column is dropped.
    QTest::newRow("label-scanning app")
        << QStringList{"Winery", "Wine name", "Vintage", "Region", "Country",
                       "Regional wine style", "Wine type", "Your rating", "Personal note",
                       "User cellar count", "Link to wine"}
        << KnownLayout::LabelApp
        << QList<F>{F::Domain,  F::AsRemark, F::Vintage, F::Region,  F::Country, F::AsRemark,
                    F::Colour,  F::Mark,     F::Remarks, F::Quantity, F::None};
    // The program's own export must come back onto the very same fields it was written from, in
    // the same order.
    QTest::newRow("our own export, in English")
        << QStringList{"Colour", "Country", "Region", "Appellation", "Vintage", "Domain",
                       "Producer", "Comments", "Quantity", "Purchased price", "Purchased date",
                       "Source/Vendor", "Ready to drink", "Opinion", "Bottle Format", "Racks"}
        << KnownLayout::Vintrelo
        << QList<F>{F::Colour, F::Country, F::Region,  F::Appellation, F::Vintage, F::Domain,
                    F::Owner,  F::Remarks, F::Quantity, F::Price,      F::PurchaseDate,
                    F::Vendor, F::Ready,   F::Mark,    F::Format,      F::Rack};
    // The French headers give exactly the field list of the English row, so the recognised layout
    // does not depend on the language the file was exported in.
    QTest::newRow("our own export, in French")
        << QStringList{"Couleur", "Pays", "Région", "Appellation", "Millésime", "Domaine",
                       "Propriétaire", "Commentaires", "Quantité", "Prix d'achat", "Date d'achat",
                       "Lieu d'achat", "Apogée", "Appéciation", "Format", "Rangements"}
        << KnownLayout::Vintrelo
        << QList<F>{F::Colour, F::Country, F::Region,  F::Appellation, F::Vintage, F::Domain,
                    F::Owner,  F::Remarks, F::Quantity, F::Price,      F::PurchaseDate,
                    F::Vendor, F::Ready,   F::Mark,    F::Format,      F::Rack};
    // A spreadsheet of one's own: names matched loosely, a second column of the same field
    // goes to the remarks, an unknown one is left out.
    QTest::newRow("loose names")
        << QStringList{" MILLÉSIME ", "Qty", "Prix (€)", "couleur", "Color", "Cépage", "Year"}
        << KnownLayout::None
        << QList<F>{F::Vintage, F::Quantity, F::Price, F::Colour, F::AsRemark, F::None,
                    F::AsRemark};
}

// guessColumns returns both the layout it recognised and a field per column; each is checked
// against the row on its own.
void TestImportMapping::columns() {
    QFETCH(QStringList, headers);
    QFETCH(KnownLayout, layout);
    QFETCH(QList<WineField>, fields);
    const ColumnGuess guess = guessColumns(headers);
    QCOMPARE(guess.layout, layout);
    QCOMPARE(guess.fields, fields);
}

// A remembered mapping is keyed by the set of header names, not their order, and maps each name to
// its field.
void TestImportMapping::rememberedPerSetOfNames() {
    // The environment starts with nothing remembered, which the first lookup checks before
    // anything is stored.
    TestEnv env;
    const QStringList headers{"Vin", "Cuvée", "Nb"};
    QVERIFY(rememberedMapping(headers).isEmpty());
    // The fields are given in the order of the headers above: Vin to Appellation, Cuvée to the
    // remarks, Nb to Quantity.
    rememberMapping(headers, {F::Appellation, F::AsRemark, F::Quantity});
    // The same names in another order (another export of the same program): the fields follow
    // their names.
    QCOMPARE(rememberedMapping({"Nb", "Vin", "Cuvée"}),
             (QList<F>{F::Quantity, F::Appellation, F::AsRemark}));
    // Another set of names is another mapping.
    QVERIFY(rememberedMapping({"Vin", "Cuvée", "Nb", "Prix"}).isEmpty());
}

// kind picks which importvalue function is tried, list is the cellar's own words for it, language
// is put into anglais for the call, and expected is the list's word or the input kept as written.
void TestImportMapping::listedWords_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    const QStringList coloursFr{"Blanc", "Rouge", "Rosé"};
    const QStringList coloursEn{"White", "Red", "Rose"};
    // Words in English, Spanish or Italian, in any case, with or without accents, are brought to
    // the matching entry of the list for the cellar's language.
    QTest::newRow("colour Red -> Rouge") << "colour" << coloursFr << 0 << "Red" << "Rouge";
    QTest::newRow("colour Tinto -> Rouge") << "colour" << coloursFr << 0 << "Tinto" << "Rouge";
    // With anglais at 1 and the English list, the Italian "Rosso" is expected to give the English
    // "Red".
    QTest::newRow("colour Rosso -> Red") << "colour" << coloursEn << 1 << "Rosso" << "Red";
    QTest::newRow("colour rosé -> Rose") << "colour" << coloursEn << 1 << "rosé" << "Rose";
    QTest::newRow("colour ROUGE -> Rouge") << "colour" << coloursFr << 0 << "ROUGE" << "Rouge";
    // No sparkling colour in the list: the word as written, which joins it.
    QTest::newRow("Sparkling, French cellar") << "colour" << coloursFr << 0 << "Sparkling"
                                              << "Sparkling";
    QTest::newRow("sparkling wine, to the list's own word")
        << "colour" << QStringList{"Rouge", "Effervescent"} << 0 << "Spumante" << "Effervescent";
    // An unknown colour is kept, but trimmed of its blanks.
    QTest::newRow("unknown colour as written") << "colour" << coloursFr << 0 << " Gris " << "Gris";

    const QStringList formatsFr{"Bouteille", "1/2 Bout.", "Magnum", "Db Magnum"};
    // Sizes in ml, cl or l, with a point or a comma, are read as volumes: 750 ml, 0,75 l and 75 cl
    // all give Bouteille, 1.5 l gives Magnum and 375 ml gives the half bottle.
    QTest::newRow("750ml") << "format" << formatsFr << 0 << "750ml" << "Bouteille";
    QTest::newRow("0,75 l") << "format" << formatsFr << 0 << "0,75 l" << "Bouteille";
    QTest::newRow("75 cl") << "format" << formatsFr << 0 << "75 cl" << "Bouteille";
    QTest::newRow("1.5L") << "format" << formatsFr << 0 << "1.5L" << "Magnum";
    QTest::newRow("375 ml") << "format" << formatsFr << 0 << "375 ml" << "1/2 Bout.";
    QTest::newRow("Magnum") << "format" << formatsFr << 0 << "magnum" << "Magnum";
    // The name of a large bottle is brought to the list's largest format here.
    QTest::newRow("Jeroboam -> Db Magnum") << "format" << formatsFr << 0 << "Jeroboam"
                                           << "Db Magnum";
    // 50 cl matches no format in the list, so the text is kept as written.
    QTest::newRow("50 cl kept as written") << "format" << formatsFr << 0 << "50 cl" << "50 cl";

    const QStringList countriesFr{"Allemagne", "Espagne", "Etats-Unis", "France", "Italie"};
    // Country names in English, Spanish or German, and the abbreviation USA, are brought to the
    // French list.
    QTest::newRow("Spain") << "country" << countriesFr << 0 << "Spain" << "Espagne";
    QTest::newRow("España") << "country" << countriesFr << 0 << "España" << "Espagne";
    QTest::newRow("USA") << "country" << countriesFr << 0 << "USA" << "Etats-Unis";
    QTest::newRow("Deutschland") << "country" << countriesFr << 0 << "Deutschland"
                                 << "Allemagne";
    // A country missing from the list is kept as written, not forced onto a neighbour.
    QTest::newRow("Österreich, missing: as written") << "country" << countriesFr << 0
                                                     << "Österreich" << "Österreich";
    const QStringList regionsFr{"Bourgogne", "Rhône", "Pays de Loire", "Toscane"};
    // English, partial and Italian region names find the French entry; "Rhone Valley" finds
    // "Rhône" despite the missing accent and the extra word.
    QTest::newRow("Burgundy") << "region" << regionsFr << 0 << "Burgundy" << "Bourgogne";
    QTest::newRow("Rhone Valley") << "region" << regionsFr << 0 << "Rhone Valley" << "Rhône";
    QTest::newRow("Loire") << "region" << regionsFr << 0 << "Loire" << "Pays de Loire";
    QTest::newRow("Toscana") << "region" << regionsFr << 0 << "Toscana" << "Toscane";
    QTest::newRow("unknown region as written") << "region" << regionsFr << 0 << "Wachau"
                                               << "Wachau";
}

// anglais is a global read by the conversions, so it is set only around the call.
void TestImportMapping::listedWords() {
    QFETCH(QString, kind);
    QFETCH(QStringList, list);
    QFETCH(int, language);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    anglais = language;
    // The row's plain word list becomes the reference that each conversion searches.
    const ReferenceList reference(list);
    QString got;
    // Any kind other than colour, format or country falls to the region conversion.
    if (kind == u"colour")
        got = importvalue::colour(value, reference);
    else if (kind == u"format")
        got = importvalue::format(value, reference);
    else if (kind == u"country")
        got = importvalue::country(value, reference);
    else
        got = importvalue::region(value, reference);
    // anglais goes back to 0 before the comparison, since a failing QCOMPARE returns at once and
    // would otherwise leave English on for the next rows.
    anglais = 0;
    QCOMPARE(got, expected);
}

// column is every rating of one file, scale the scale expected to be detected from the whole
// column, and expected the word from the four-word list for each cell.
void TestImportMapping::marks_data() {
    QTest::addColumn<QStringList>("column");
    QTest::addColumn<importvalue::RatingScale>("scale");
    QTest::addColumn<QStringList>("expected");
    // The French starter list, worst first.
    QTest::newRow("100 points") << QStringList{"95", "88", "80", "70", ""}
                                << importvalue::RatingScale::Hundred
                                << QStringList{"Très Bon", "Bon", "Moyen", "Passable", ""};
    // On 20 points the comma decimal "15,5" is read and gives Bon, while 12 and 9 both land on the
    // lowest word.
    QTest::newRow("20 points") << QStringList{"18", "15,5", "12", "9"}
                               << importvalue::RatingScale::Twenty
                               << QStringList{"Très Bon", "Bon", "Passable", "Passable"};
    // On five stars 4.5 gives the top word and 1 the bottom one, with 3.5 and 2 between.
    QTest::newRow("5 stars") << QStringList{"4.5", "3.5", "2", "1"}
                             << importvalue::RatingScale::Stars
                             << QStringList{"Très Bon", "Bon", "Moyen", "Passable"};
    // Ratings already in words are matched whatever their case ("bon" to "Bon"); "Excellent",
    // absent from the list, is kept as written.
    QTest::newRow("words") << QStringList{"bon", "Excellent"} << importvalue::RatingScale::Words
                           << QStringList{"Bon", "Excellent"};
}

// The scale is detected once from the whole column, and that single scale is then used to convert
// each cell.
void TestImportMapping::marks() {
    QFETCH(QStringList, column);
    QFETCH(importvalue::RatingScale, scale);
    QFETCH(QStringList, expected);
    QCOMPARE(importvalue::ratingScale(column), scale);
    // The four words go from worst to best, the order the data rows are written against.
    const ReferenceList list({"Passable", "Moyen", "Bon", "Très Bon"});
    QStringList got;
    for (const QString& v : column)
        got << importvalue::mark(v, scale, list);
    QCOMPARE(got, expected);
}

// Cells come as QVariant, either text or values a workbook gives directly; a cell that is not a
// date is expected as an invalid QDate.
void TestImportMapping::dates_data() {
    QTest::addColumn<QVariantList>("column");
    QTest::addColumn<QList<QDate>>("expected");
    // A date with or without a time, and with either a blank or a T before it, gives only the day.
    QTest::newRow("ISO, with and without a time")
        << QVariantList{"2010-03-15", "2011-12-01 10:22:00", "2012-01-02T08:00:00"}
        << QList<QDate>{QDate(2010, 3, 15), QDate(2011, 12, 1), QDate(2012, 1, 2)};
    // Slash, dot and dash all separate the parts, and "1-2-2012" is read day first as 1 February.
    QTest::newRow("day first") << QVariantList{"15/03/2010", "02.04.2011", "1-2-2012"}
                               << QList<QDate>{QDate(2010, 3, 15), QDate(2011, 4, 2),
                                               QDate(2012, 2, 1)};
    // The file shows month first: a second number above 12, never a first one.
    QTest::newRow("month first when the file shows it")
        << QVariantList{"3/15/2010", "4/2/2011"}
        << QList<QDate>{QDate(2010, 3, 15), QDate(2011, 4, 2)};
    // Alone, "4/2/2011" has no part above 12 to tell the order, so it stays day first: 4 February.
    QTest::newRow("ambiguous stays day first") << QVariantList{"4/2/2011"}
                                               << QList<QDate>{QDate(2011, 2, 4)};
    // A QDate is taken as it is, the number 43771.0 is expected to give the same day as the QDate
    // cell, and a QDateTime loses its time.
    QTest::newRow("workbook dates and day numbers")
        << QVariantList{QDate(2019, 11, 2), 43771.0, QDateTime(QDate(2020, 1, 1), QTime(9, 0))}
        << QList<QDate>{QDate(2019, 11, 2), QDate(2019, 11, 2), QDate(2020, 1, 1)};
    // Month names are read in English ("Mar") and in French ("mars").
    QTest::newRow("month names") << QVariantList{"Mar 15, 2010", "15 mars 2010"}
                                 << QList<QDate>{QDate(2010, 3, 15), QDate(2010, 3, 15)};
    // 31 February is not a real day, "soon" is a word and "2010" alone has no day, so none of them
    // gives a date.
    QTest::newRow("not dates") << QVariantList{"31/02/2010", "soon", "2010"}
                               << QList<QDate>{QDate(), QDate(), QDate()};
}

// The order is decided from the texts of all cells before any one is converted, which is how
// "4/2/2011" is read as 2 April in one column and 4 February in another.
void TestImportMapping::dates() {
    QFETCH(QVariantList, column);
    QFETCH(QList<QDate>, expected);
    QStringList texts;
    for (const QVariant& v : column)
        texts << importvalue::cellText(v);
    const importvalue::DateOrder order = importvalue::dateOrder(texts);
    QList<QDate> got;
    for (const QVariant& v : column)
        got << importvalue::date(v, order).value_or(QDate());
    QCOMPARE(got, expected);
}

// kind picks the price, quantity or year reader; reading is the status it returns and value its
// output, written as text.
void TestImportMapping::numbers_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QVariant>("cell");
    QTest::addColumn<importvalue::Reading>("reading");
    QTest::addColumn<QString>("value");
    using R = importvalue::Reading;
    // A euro sign with a comma decimal, a dollar with comma thousands and a blank as thousands
    // separator all come to plain numbers: 12.5, 1234.5 and 1234.5.
    QTest::newRow("price 12,50 €") << "price" << QVariant("12,50 €") << R::Value << "12.5";
    QTest::newRow("price $1,234.50") << "price" << QVariant("$1,234.50") << R::Value << "1234.5";
    QTest::newRow("price 1 234,50") << "price" << QVariant("1 234,50") << R::Value << "1234.5";
    QTest::newRow("price workbook number") << "price" << QVariant(19.9) << R::Value << "19.9";
    // An empty cell is Empty rather than Unreadable, and the output is still set to 0.
    QTest::newRow("price empty") << "price" << QVariant("") << R::Empty << "0";
    QTest::newRow("price words") << "price" << QVariant("cher") << R::Unreadable << "0";
    // A negative price is refused as Unreadable.
    QTest::newRow("price negative") << "price" << QVariant("-3") << R::Unreadable << "0";
    QTest::newRow("quantity 6") << "quantity" << QVariant("6") << R::Value << "6";
    // A workbook gives whole numbers as doubles, so 6.0 is accepted as 6, while 2.5 bottles is
    // refused.
    QTest::newRow("quantity 6.0 from a workbook") << "quantity" << QVariant(6.0) << R::Value << "6";
    QTest::newRow("quantity 2.5") << "quantity" << QVariant("2.5") << R::Unreadable << "0";
    QTest::newRow("year 2015") << "year" << QVariant("2015") << R::Value << "2015";
    QTest::newRow("year 2015.0") << "year" << QVariant(2015.0) << R::Value << "2015";
    // A drinking span keeps only its first year.
    QTest::newRow("year span") << "year" << QVariant("2018-2025") << R::Value << "2018";
    // NV is read as no year (Empty), while a two-digit "15" is refused as Unreadable; both leave
    // the text empty.
    QTest::newRow("year NV") << "year" << QVariant("NV") << R::Empty << "";
    QTest::newRow("year 15") << "year" << QVariant("15") << R::Unreadable << "";
}

// Each output starts at -1 or empty, so the check also proves the reader wrote its output on every
// status, zero included.
void TestImportMapping::numbers() {
    QFETCH(QString, kind);
    QFETCH(QVariant, cell);
    QFETCH(importvalue::Reading, reading);
    QFETCH(QString, value);
    if (kind == u"price") {
        double v = -1;
        QCOMPARE(importvalue::price(cell, v), reading);
        // QString::number writes 12.5 and 1234.5 without trailing zeros, which is the form the
        // rows give.
        QCOMPARE(QString::number(v), value);
    } else if (kind == u"quantity") {
        int v = -1;
        QCOMPARE(importvalue::quantity(cell, v), reading);
        QCOMPARE(QString::number(v), value);
    } else {
        QString v;
        QCOMPARE(importvalue::year(cell, v), reading);
        QCOMPARE(v, value);
    }
}

QTEST_MAIN(TestImportMapping)
#include "tst_importmapping.moc"
