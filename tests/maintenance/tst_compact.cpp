// The optimisation: purchase links decided case by case, then a damaged cellar repaired on a
// real database (links, out-of-rack lines, maps of the wrong length, duplicated cells), the
// repair run twice, broken off half way and killed half way, and the window in both languages.
#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include "base/Uglobale.h"
#include "base/helpers.h"
#include "database/Udata.h"
#include "database/database.h"
#include "maintenance/Ucompact.h"
#include "maintenance/compactrepair.h"
#include "storage/placement.h"
#include "testcellar.h"
#include "testenv.h"
#include "userhand.h"

using compact::LinkedRow;
using compact::Purchase;
using compact::PurchaseFacts;
using placement::Cell;
using placement::CellMap;
using placement::CellState;
using placement::TagForm;

// Registering the type lets PurchaseFacts sit in a QVariant, so it can fill the QTest data columns
// of linkDecision_data, including the QList<PurchaseFacts> column.
Q_DECLARE_METATYPE(compact::PurchaseFacts)

namespace {

// Racks are built in this cellar, and placeLabels passes it to repairPlaces as the cellar that
// rewritten labels name.
const QString mainCellar = QStringLiteral("Cave Principale");

// Each case copies these facts and changes one field, so a row and its purchase differ in exactly
// one compared value. Price and date are both set, so the optional price and the date column are
// written unless a case removes them.
PurchaseFacts pauillac() {
    PurchaseFacts f;
    f.pays = QStringLiteral("France");
    f.region = QStringLiteral("Bordeaux");
    f.appellation = QStringLiteral("Pauillac");
    f.couleur = QStringLiteral("Rouge");
    f.millesime = QStringLiteral("2015");
    f.proprietaire = QStringLiteral("M. Latour");
    f.domaine = QStringLiteral("Château Latour");
    f.lieu = QStringLiteral("Caviste du port");
    f.prix = 42.5;
    f.date = QDate(2020, 3, 1);
    return f;
}

// The fields of a wine or purchase row as the data module writes them.
QVariantMap rowFields(const PurchaseFacts& f) {
    // QUANTITE is always 6 and is not among the facts, so it plays no part in matching a row to a
    // purchase.
    QVariantMap m{
        {"PAYS", f.pays},       {"REGION", f.region},       {"APPELLATION", f.appellation},
        {"COULEUR", f.couleur}, {"MILLESIME", f.millesime}, {"PROPRIETAIRE", f.proprietaire},
        {"DOMAINE", f.domaine}, {"LIEU", f.lieu},           {"QUANTITE", 6}};
    // The test checks whether the optional holds a value, not whether it is nonzero: a price of
    // 0.0 is still written, and only a reset price leaves PRIX_ACHAT null.
    if (f.prix)
        m.insert("PRIX_ACHAT", *f.prix);
    // An invalid date leaves DATE_ACHAT out, so the column stays null.
    if (f.date.isValid())
        m.insert("DATE_ACHAT", f.date);
    return m;
}

// Callers read an invalid result as "no link", as in the QVERIFY(!linkOf(...).isValid()) checks.
QVariant linkOf(const QString& table, int cle) {
    return scalar(QStringLiteral("SELECT INDICE_ACHETE FROM %1 WHERE CLE = ?").arg(table), {cle});
}

// Everything the repair may write, to compare a database before and after.
QStringList snapshot() {
    // Links, places and maps are each ordered by key. Two runs can be compared list to list, and
    // any write to one of these columns changes the result.
    return rows(QStringLiteral("SELECT CLE, INDICE_ACHETE, PLACE FROM VTRO_CAVE ORDER BY CLE")) +
           rows(QStringLiteral("SELECT CLE, INDICE_ACHETE FROM VTRO_CONSUME ORDER BY CLE")) +
           rows(QStringLiteral("SELECT CLE, RANGEMENT FROM VTRO_LOCATION ORDER BY CLE"));
}

// Returns the new rack's key, which mapOf later reads back. The map text is stored as given, even
// when its length does not fit the rows, columns and levels.
int addRack(const QString& cave, const QString& casier, int rows, int cols, int levels,
            const QString& map) {
    return addRow(Datamodule1->base_location, {{"CAVE", cave},
                                               {"CASIER", casier},
                                               {"LIGNE", rows},
                                               {"COLONNE", cols},
                                               {"PROFONDEUR", levels},
                                               {"RANGEMENT", map}});
}

// The wine has no purchase link, so only its places can be repaired. Its lines are joined with
// joinPlaces, and placesOf splits them back with splitPlaces.
int addPlacedWine(const QStringList& lines) {
    return addRow(Datamodule1->base_cave, {{"COULEUR", "Rouge"},
                                           {"PAYS", "France"},
                                           {"REGION", "Bordeaux"},
                                           {"APPELLATION", "Margaux"},
                                           {"QUANTITE", 6},
                                           {"PLACE", placement::joinPlaces(lines)}});
}

QStringList placesOf(int cle) {
    return placement::splitPlaces(
        scalar(QStringLiteral("SELECT PLACE FROM VTRO_CAVE WHERE CLE = ?"), {cle}).toString());
}

QString mapOf(int rackCle) {
    return scalar(QStringLiteral("SELECT RANGEMENT FROM VTRO_LOCATION WHERE CLE = ?"), {rackCle})
        .toString();
}

// The cells of a map in a given state, in map order.
QList<Cell> cellsIn(const CellMap& map, CellState state) {
    QList<Cell> cells;
    // Level is the outer loop, then row, then column, so expected lists must follow that order:
    // {1,1,1}, {2,1,1}, {2,2,1}, and not {2,2,1} before {2,1,1}.
    for (int l = 1; l <= map.levels(); ++l)
        for (int r = 1; r <= map.rows(); ++r)
            for (int c = 1; c <= map.cols(); ++c)
                if (map.state({r, c, l}) == state)
                    cells << Cell{r, c, l};
    return cells;
}

// The damaged racks and places shared by the places cases. Keys in `wines` are in the order
// the wines were written (their key order).
struct DamagedRacks {
    int rackA = 0; // 10 x 4 x 1, complete map with a stray bottle and two disabled cells
    int rackB = 0; // 2 x 2 x 1, map one line short
    // Wine keys are kept in write order. repairsPlaces expects that wine 1 claims cell (2,1,1)
    // before wine 3, so wine 3's line for that cell is dropped.
    QList<int> wines;
    QString rackViewLine;
    QString outsideLine;
    QString missingRackLine;
    QString unreadableLine; // its row is not a number
};

DamagedRacks addDamagedRacks() {
    DamagedRacks d;
    // Rack A has 10 rows, 4 columns and 1 level. After the repair, the stray bottle at (3,3,1) is
    // expected to be cleared. The disabled cell (2,2,1), where wine 4 has a line, is expected to
    // become a bottle. The disabled cell (4,4,1), which no line names, is expected to stay
    // disabled.
    CellMap a = CellMap::blank(10, 4, 1);
    a.setState({1, 1, 1}, CellState::Bottle);
    a.setState({3, 3, 1}, CellState::Bottle); // no wine is there
    a.setState({2, 2, 1}, CellState::Disabled);
    a.setState({4, 4, 1}, CellState::Disabled);
    d.rackA = addRack(mainCellar, QStringLiteral("Casier A"), 10, 4, 1, a.text());
    // This drops the last map line and rewrites the first after its twelfth character.
    // repairsPlaces later expects no disabled cell in this rack, so whatever this edit marks is
    // lost when the map of the wrong length is rebuilt free.
    QStringList shortMap = CellMap::blank(2, 2, 1).text().split(QStringLiteral("\r\n"));
    shortMap.removeLast();
    shortMap[0] = shortMap[0].left(12) + u'0';
    d.rackB = addRack(QStringLiteral("Cave du Bas"), QStringLiteral("Casier B"), 2, 2, 1,
                      shortMap.join(QStringLiteral("\r\n")));

    // Row 12 lies outside a 10-row rack, so this line must stay in the places and mark no cell.
    d.outsideLine = placement::placeLine(mainCellar, QStringLiteral("Casier A"), {12, 1, 1});
    d.rackViewLine =
        placement::placeLine(mainCellar, QStringLiteral("Casier A"), {2, 1, 1}, TagForm::RackView);
    // No rack named "Casier Z" is ever added, so this line names a missing rack and must be left
    // as written.
    d.missingRackLine = placement::placeLine(mainCellar, QStringLiteral("Casier Z"), {1, 1, 1});
    // Row 12 of a 10-row rack comes first: it must not take the first cell from the bottle
    // that really lies there.
    d.wines << addPlacedWine({d.outsideLine, d.rackViewLine});
    // Wine 2 really lies in cell (1,1,1), the cell the out-of-rack line of wine 1 must not take
    // from it.
    d.wines << addPlacedWine(
        {placement::placeLine(mainCellar, QStringLiteral("Casier A"), {1, 1, 1})});
    // Wine 3 mixes four kinds of line: a cell already held by wine 1's rack-view line, the missing
    // rack, a free-text place and a sound cell in rack B. Only the first is expected to go.
    d.wines << addPlacedWine(
        {placement::placeLine(mainCellar, QStringLiteral("Casier A"), {2, 1, 1}), d.missingRackLine,
         placement::freeTextLine(QStringLiteral("Garage"), QStringLiteral("Étagère")),
         placement::placeLine(QStringLiteral("Cave du Bas"), QStringLiteral("Casier B"),
                              {1, 2, 1})});
    // This line is built by hand so its row field reads "x". Cellar and rack take 50 characters
    // each and "x 1 1 " takes six, so the numbers end at position 106. The label's cellar takes
    // the next 50 and the tag starts at 156.
    d.unreadableLine = longueur(QStringLiteral("Cave du Bas"), 50) +
                       longueur(QStringLiteral("Casier B"), 50) + QStringLiteral("x 1 1 ") +
                       longueur(QStringLiteral("Cave du Bas"), 50) +
                       QStringLiteral("Casier B-Rx-C1-H1");
    // Wine 4 points at (2,2,1), which the map of rack A marks disabled.
    d.wines << addPlacedWine(
        {placement::placeLine(mainCellar, QStringLiteral("Casier A"), {2, 2, 1}),
         d.unreadableLine});
    return d;
}

} // namespace

class TestCompact : public QObject {
    Q_OBJECT
private slots:
    void linkDecision_data();
    void linkDecision();
    void repairsLinks();
    void remarksTellPurchasesApart();
    void repairsPlaces();
    void placeLabels_data();
    void placeLabels();
    void consistentCellarHasNothingToCorrect();
    void placesLeftAloneWhenUnmanaged();
    void brokenOffRepairChangesNothing();
    void killedRepairChangesNothing();
    void createsLinkIndexesOnOldFiles();
    void window_data();
    void window();
    void byHand();
};

// Each row gives purchase keys with their facts and memos, a wine row with its remark lines and
// current link, and the link expected after repair, or an invalid QVariant for none.
void TestCompact::linkDecision_data() {
    QTest::addColumn<QList<int>>("purchaseKeys");
    QTest::addColumn<QList<PurchaseFacts>>("purchases");
    // An invalid memo builds a Purchase flagged as having no memo. A QStringList, even an empty
    // one, flags a memo, so "no memo" and "empty memo" are separate cases.
    QTest::addColumn<QList<QVariant>>("memos"); // a QStringList, or invalid for no memo
    QTest::addColumn<PurchaseFacts>("row");
    QTest::addColumn<QStringList>("rowRemarks");
    QTest::addColumn<QVariant>("link");
    QTest::addColumn<QVariant>("expected");

    const PurchaseFacts p = pauillac();
    PurchaseFacts white = p;
    white.couleur = QStringLiteral("Blanc");
    PurchaseFacts cheaper = p;
    cheaper.prix = 38.0;
    PurchaseFacts elsewhere = p;
    elsewhere.lieu = QStringLiteral("Salon des vins");
    PurchaseFacts otherDay = p;
    otherDay.date = QDate(2021, 6, 1);
    PurchaseFacts noVintage = p;
    noVintage.millesime.clear();
    PurchaseFacts noPrice = p;
    noPrice.prix.reset();
    // The invalid QVariant serves three roles: no memo, no current link, and no link expected.
    const QVariant none;
    const QStringList remarks{QStringLiteral("Bien emballé"), QStringLiteral("Caisse bois")};
    using Facts = QList<PurchaseFacts>;

    QTest::newRow("sound link kept although the place of purchase differs")
        << QList<int>{1} << Facts{p} << QList<QVariant>{none} << elsewhere << QStringList{}
        << QVariant(1) << QVariant(1);
    QTest::newRow("purchase without price: any price of the row is sound")
        << QList<int>{1} << Facts{noPrice} << QList<QVariant>{none} << cheaper << QStringList{}
        << QVariant(1) << QVariant(1);
    // Purchase 1 turned white and the red row still points at it. Purchase 2 agrees in every
    // compared value, so the link moves from 1 to 2.
    QTest::newRow("colour edited in the purchase: relinked to the one that agrees")
        << QList<int>{1, 2} << Facts{white, p} << QList<QVariant>{none, none} << p << QStringList{}
        << QVariant(1) << QVariant(2);
    QTest::newRow("colour edited and none agrees: the purchase exists, the link stays")
        << QList<int>{1} << Facts{white} << QList<QVariant>{none} << p << QStringList{}
        << QVariant(1) << QVariant(1);
    QTest::newRow("price corrected in the purchase: the link stays")
        << QList<int>{1} << Facts{cheaper} << QList<QVariant>{none} << p << QStringList{}
        << QVariant(1) << QVariant(1);
    // Purchase 1 has no vintage and the row has 2015, so purchase 1 no longer agrees, and purchase
    // 2, which does, takes the link.
    QTest::newRow("purchase without vintage wants a row without one")
        << QList<int>{1, 2} << Facts{noVintage, p} << QList<QVariant>{none, none} << p
        << QStringList{} << QVariant(1) << QVariant(2);
    // Key 9 is among no purchase keys, so the link names a deleted purchase and a search replaces
    // it.
    QTest::newRow("deleted purchase, one agrees: relinked")
        << QList<int>{2} << Facts{p} << QList<QVariant>{none} << p << QStringList{} << QVariant(9)
        << QVariant(2);
    // The only candidate differs from the row in its date alone and is still chosen, showing the
    // date is not compared when searching.
    QTest::newRow("deleted purchase, the date does not count in the search")
        << QList<int>{2} << Facts{otherDay} << QList<QVariant>{none} << p << QStringList{}
        << QVariant(9) << QVariant(2);
    QTest::newRow("deleted purchase, none agrees: no link")
        << QList<int>{2} << Facts{white} << QList<QVariant>{none} << p << QStringList{}
        << QVariant(9) << none;
    // Two purchases agree with the row equally, so the search is ambiguous and the dead link 9 is
    // left untouched.
    QTest::newRow("deleted purchase, two agree: unchanged")
        << QList<int>{2, 3} << Facts{p, p} << QList<QVariant>{none, none} << p << QStringList{}
        << QVariant(9) << QVariant(9);
    QTest::newRow("no link, one agrees: linked")
        << QList<int>{4} << Facts{p} << QList<QVariant>{none} << p << QStringList{} << none
        << QVariant(4);
    QTest::newRow("no link, two agree: still none")
        << QList<int>{4, 5} << Facts{p, p} << QList<QVariant>{none, none} << p << QStringList{}
        << none << none;
    // Both purchases agree on every fact. Only purchase 5's memo equals the row's remark lines, so
    // it is chosen from two candidates that would otherwise be ambiguous.
    QTest::newRow("remark lines tell two purchases apart")
        << QList<int>{4, 5} << Facts{p, p}
        << QList<QVariant>{QStringList{QStringLiteral("Autre")}, remarks} << p << remarks << none
        << QVariant(5);
    QTest::newRow("remark lines: letter case counts")
        << QList<int>{4} << Facts{p}
        << QList<QVariant>{QStringList{QStringLiteral("bien emballé"),
                                       QStringLiteral("Caisse bois")}}
        << p << remarks << none << none;
    // The purchase has a memo but with no lines, while the row has two remark lines, so they do
    // not agree and no link is made.
    QTest::newRow("remark lines: an empty memo wants none")
        << QList<int>{4} << Facts{p} << QList<QVariant>{QStringList{}} << p << remarks << none
        << none;
}

// Case data is turned into Purchase values of key, facts and memo flag, and a hash from key to
// memo lines. The wine row always has key 7.
void TestCompact::linkDecision() {
    QFETCH(QList<int>, purchaseKeys);
    QFETCH(QList<PurchaseFacts>, purchases);
    QFETCH(QList<QVariant>, memos);
    QFETCH(PurchaseFacts, row);
    QFETCH(QStringList, rowRemarks);
    QFETCH(QVariant, link);
    QFETCH(QVariant, expected);

    std::vector<Purchase> list;
    QHash<int, QStringList> purchaseMemos;
    for (int i = 0; i < purchaseKeys.size(); ++i) {
        list.push_back({purchaseKeys[i], purchases[i], memos[i].isValid()});
        purchaseMemos.insert(purchaseKeys[i], memos[i].toStringList());
    }
    // The lambda captures purchaseMemos by reference, so the hash must live as long as the index,
    // which it does within this function.
    const compact::PurchaseIndex index(list, [&](int cle) { return purchaseMemos.value(cle); });
    LinkedRow r{7, row, std::nullopt};
    if (link.isValid())
        r.link = link.toInt();
    // The remark lookup answers only for key 7. Any other key gets a line no memo holds, so a
    // lookup under the wrong key fails the remark cases.
    const std::optional<int> got = index.repairedLink(r, [&](int cle) {
        return cle == 7 ? rowRemarks : QStringList{QStringLiteral("wrong row")};
    });
    // Presence is compared before the value, so an expected "no link" never dereferences an empty
    // optional.
    QCOMPARE(got.has_value(), expected.isValid());
    if (got)
        QCOMPARE(*got, expected.toInt());
}

// Five rows are expected to change. In the cellar these are relinked (white to red), gone (999 to
// none) and unlinked (none to Margaux). In consumptions they are consumedRelinked (996 to the
// cheap purchase) and consumedCase (995 to none). That gives 3 + 2 = 5 rows written.
void TestCompact::repairsLinks() {
    TestCellar cellar;
    QVERIFY(check_database());
    // Place repair is switched off, so only purchase links can be written here.
    select_loc = false;
    FbTable& purchases = Datamodule1->base_achete;
    FbTable& wines = Datamodule1->base_cave;
    FbTable& consumed = Datamodule1->base_consome;
    // Extra columns override the facts' own, so a case can add a link or remarks to the common
    // fields.
    const auto with = [](const PurchaseFacts& f, const QVariantMap& extra) {
        QVariantMap m = rowFields(f);
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            m.insert(it.key(), it.value());
        return m;
    };

    PurchaseFacts white = pauillac();
    white.couleur = QStringLiteral("Blanc");
    PurchaseFacts cheap = pauillac();
    cheap.prix = 30.0;
    PurchaseFacts margaux = pauillac();
    margaux.appellation = QStringLiteral("Margaux");
    margaux.millesime = QStringLiteral("    "); // blanks in the fixed-width column
    PurchaseFacts julien = pauillac();
    julien.appellation = QStringLiteral("Saint-Julien");
    PurchaseFacts chablis = pauillac();
    chablis.appellation = QStringLiteral("Chablis");
    PurchaseFacts pricier = pauillac();
    pricier.prix = 25.0;

    const int whitePurchase = addRow(purchases, rowFields(white));
    const int redPurchase = addRow(purchases, rowFields(pauillac()));
    // The purchase remark ends in a line break. consumedRelinked carries the same text without it
    // and is still expected to match, while consumedCase differs only in letter case and is not.
    const int cheapPurchase =
        addRow(purchases, with(cheap, {{"REMARQUE", QStringLiteral("Carton abîmé\r\n")}}));
    const int margauxPurchase = addRow(purchases, rowFields(margaux));
    // Two identical Saint-Julien purchases make the search for the twins row ambiguous, so its
    // dead link 997 is expected to stay.
    addRow(purchases, rowFields(julien));
    addRow(purchases, rowFields(julien));

    const int relinked = addRow(wines, with(pauillac(), {{"INDICE_ACHETE", whitePurchase}}));
    // The purchase price was corrected afterwards: no purchase agrees, but the purchase exists.
    const int priceCorrected = addRow(wines, with(pricier, {{"INDICE_ACHETE", cheapPurchase}}));
    const int gone = addRow(wines, with(chablis, {{"INDICE_ACHETE", 999}}));
    // Like "gone" but with no purchase date. The test expects this row's dead link 998 to be kept,
    // while gone's dead link 999 is cleared.
    QVariantMap undated = with(chablis, {{"INDICE_ACHETE", 998}});
    undated.remove("DATE_ACHAT");
    const int noDate = addRow(wines, undated);
    QVariantMap noVintage = rowFields(margaux);
    noVintage.remove("MILLESIME"); // null
    // The row's vintage is null and the Margaux purchase's is four blanks. The test expects them
    // to match, so blanks count as no vintage.
    const int unlinked = addRow(wines, noVintage);
    const int twins = addRow(wines, with(julien, {{"INDICE_ACHETE", 997}}));

    const int consumedRelinked =
        addRow(consumed, with(cheap, {{"INDICE_ACHETE", 996}, {"REMARQUE_ACHAT", "Carton abîmé"}}));
    const int consumedCase =
        addRow(consumed, with(cheap, {{"INDICE_ACHETE", 995}, {"REMARQUE_ACHAT", "carton abîmé"}}));
    const int consumedSound = addRow(consumed, with(pauillac(), {{"INDICE_ACHETE", redPurchase}}));

    const compact::Outcome outcome = compact::optimiseDatabase(*Datamodule1, select_loc);
    QCOMPARE(outcome.cellarLinks, 3);
    QCOMPARE(outcome.consumedLinks, 2);
    QCOMPARE(outcome.rowsWritten, 5);

    const QString cave = QStringLiteral("VTRO_CAVE");
    const QString consume = QStringLiteral("VTRO_CONSUME");
    QCOMPARE(linkOf(cave, relinked), QVariant(redPurchase));
    QCOMPARE(linkOf(cave, priceCorrected), QVariant(cheapPurchase));
    QVERIFY(!linkOf(cave, gone).isValid());
    QCOMPARE(linkOf(cave, noDate), QVariant(998));
    QCOMPARE(linkOf(cave, unlinked), QVariant(margauxPurchase));
    QCOMPARE(linkOf(cave, twins), QVariant(997));
    QCOMPARE(linkOf(consume, consumedRelinked), QVariant(cheapPurchase));
    QVERIFY(!linkOf(consume, consumedCase).isValid());
    QCOMPARE(linkOf(consume, consumedSound), QVariant(redPurchase));

    // A repaired database has nothing left to repair.
    const QStringList repaired = snapshot();
    // A second run on the repaired database must write nothing and leave every snapshot column as
    // it was.
    QCOMPARE(compact::optimiseDatabase(*Datamodule1, select_loc).rowsWritten, 0);
    QCOMPARE(snapshot(), repaired);
}

// Purchases equal in every compared value, told apart only by their remark lines, and wines and
// consumptions that each carry remarks: every row's remarks are read, not only the first of its
// table.
void TestCompact::remarksTellPurchasesApart() {
    TestCellar cellar;
    QVERIFY(check_database());
    select_loc = false;
    // Remarks sit in a different column per table: REMARQUE for purchases, REMARQUES for wines,
    // REMARQUE_ACHAT for consumptions. An invalid link leaves INDICE_ACHETE null.
    const auto with = [](const char* column, const QString& remarks, const QVariant& link) {
        QVariantMap m = rowFields(pauillac());
        m.insert(QString::fromLatin1(column), remarks);
        if (link.isValid())
            m.insert("INDICE_ACHETE", link);
        return m;
    };
    const QString a = QStringLiteral("Caisse A");
    const QString b = QStringLiteral("Caisse B");
    const QString c = QStringLiteral("Caisse C\r\nDeux cartons");
    FbTable& purchases = Datamodule1->base_achete;
    const int purchaseA = addRow(purchases, with("REMARQUE", a, {}));
    const int purchaseB = addRow(purchases, with("REMARQUE", b, {}));
    const int purchaseC = addRow(purchases, with("REMARQUE", c, {}));

    FbTable& wines = Datamodule1->base_cave;
    const int wineA = addRow(wines, with("REMARQUES", a, 999));
    const int wineB = addRow(wines, with("REMARQUES", b, 998));
    // "Caisse D" matches no purchase's remarks, so this dead link is expected to be cleared. That
    // makes four cellar links written: A, B, D and C.
    const int wineD = addRow(wines, with("REMARQUES", QStringLiteral("Caisse D"), 997));
    // This row has no link, and its two-line remark must match purchase C's two-line memo as a
    // whole.
    const int wineC = addRow(wines, with("REMARQUES", c, {}));
    FbTable& consumed = Datamodule1->base_consome;
    const int consumedB = addRow(consumed, with("REMARQUE_ACHAT", b, 996));
    const int consumedC = addRow(consumed, with("REMARQUE_ACHAT", c, 995));

    const compact::Outcome outcome = compact::optimiseDatabase(*Datamodule1, select_loc);
    const QString cave = QStringLiteral("VTRO_CAVE");
    const QString consume = QStringLiteral("VTRO_CONSUME");
    QCOMPARE(linkOf(cave, wineA), QVariant(purchaseA));
    QCOMPARE(linkOf(cave, wineB), QVariant(purchaseB));
    QVERIFY(!linkOf(cave, wineD).isValid());
    QCOMPARE(linkOf(cave, wineC), QVariant(purchaseC));
    QCOMPARE(linkOf(consume, consumedB), QVariant(purchaseB));
    QCOMPARE(linkOf(consume, consumedC), QVariant(purchaseC));
    QCOMPARE(outcome.cellarLinks, 4);
    QCOMPARE(outcome.consumedLinks, 2);
    QCOMPARE(compact::optimiseDatabase(*Datamodule1, select_loc).rowsWritten, 0);
}

void TestCompact::repairsPlaces() {
    TestCellar cellar;
    QVERIFY(check_database());
    // With place management on, both links and places are repaired. No links are damaged in this
    // cellar, so every write comes from places.
    select_loc = true;
    const DamagedRacks d = addDamagedRacks();

    const compact::Outcome outcome = compact::optimiseDatabase(*Datamodule1, select_loc);
    // Two wines are expected to change: wine 3 loses its duplicated line and wine 4's unreadable
    // line is relabelled. Two racks are rewritten, so four rows are written in all.
    QCOMPARE(outcome.wines, 2);
    QCOMPARE(outcome.racks, 2);
    QCOMPARE(outcome.rowsWritten, 4);

    const QString casierA = QStringLiteral("Casier A");
    // The out-of-rack line stays and marks nothing; the rack view's line stays as it wrote it.
    QCOMPARE(placesOf(d.wines[0]), (QStringList{d.outsideLine, d.rackViewLine}));
    // The bottle that really lies in the first cell keeps it.
    QCOMPARE(placesOf(d.wines[1]),
             QStringList{placement::placeLine(mainCellar, casierA, {1, 1, 1})});
    // A cell already held by an earlier wine goes; a missing rack's line stays, and so does a
    // free-text line, as the user wrote it.
    QCOMPARE(placesOf(d.wines[2]),
             (QStringList{d.missingRackLine,
                          placement::freeTextLine(QStringLiteral("Garage"),
                                                  QStringLiteral("Étagère")),
                          placement::placeLine(QStringLiteral("Cave du Bas"),
                                               QStringLiteral("Casier B"), {1, 2, 1})}));
    // A line whose numbers cannot be read stays, marks nothing, and is labelled with the main
    // cellar.
    QCOMPARE(placesOf(d.wines[3]),
             (QStringList{placement::placeLine(mainCellar, casierA, {2, 2, 1}),
                          d.unreadableLine.left(106) + longueur(mainCellar, 50) +
                              QStringLiteral("-Rx-C1-H1")}));

    // The map is parsed with the rack's own dimensions. complete() is expected to hold once the
    // map has the length those dimensions need.
    const CellMap a = CellMap::parse(mapOf(d.rackA), 10, 4, 1);
    QVERIFY(a.complete());
    // The bottles at (1,1,1), (2,1,1) and (2,2,1) come from wines 2, 1 and 4. The stray (3,3,1) is
    // gone, and the disabled (2,2,1) gave way to wine 4's bottle.
    QCOMPARE(cellsIn(a, CellState::Bottle), (QList<Cell>{{1, 1, 1}, {2, 1, 1}, {2, 2, 1}}));
    QCOMPARE(cellsIn(a, CellState::Disabled), (QList<Cell>{Cell{4, 4, 1}}));
    // The map of the wrong length is rebuilt free, its disabled cell lost, then marked again.
    const CellMap b = CellMap::parse(mapOf(d.rackB), 2, 2, 1);
    QVERIFY(b.complete());
    QCOMPARE(cellsIn(b, CellState::Bottle), (QList<Cell>{Cell{1, 2, 1}}));
    QCOMPARE(cellsIn(b, CellState::Disabled), QList<Cell>{});

    const QStringList repaired = snapshot();
    QCOMPARE(compact::optimiseDatabase(*Datamodule1, select_loc).rowsWritten, 0);
    QCOMPARE(snapshot(), repaired);
}

namespace {

// A rack name longer than the 50 characters of its field: cut there, whole in the label.
const QString longRack = QStringLiteral("Casier du fond, sous l'escalier, derrière la porte bleue");

} // namespace

// The label after position 106 of a line that stays: left alone when it reads as the line's own
// cellar, rack and cell in a form the program writes, rewritten in the editor's form otherwise.
void TestCompact::placeLabels_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("kept");
    const QString casierA = QStringLiteral("Casier A");
    const QString editor = placement::placeLine(mainCellar, casierA, {2, 1, 1});
    const QString rackView =
        placement::placeLine(mainCellar, casierA, {2, 1, 1}, TagForm::RackView);
    QTest::newRow("wine editor") << editor << true;
    QTest::newRow("rack view") << rackView << true;
    // A rack-view line written under an old rack name, then passed through renamedLine for the new
    // name, must read as the line's own label.
    QTest::newRow("rack view, then the rack renamed")
        << placement::renamedLine(placement::placeLine(mainCellar, QStringLiteral("Ancien"),
                                                       {2, 1, 1}, TagForm::RackView),
                                  mainCellar, casierA)
        << true;
    QTest::newRow("rack name longer than its field")
        << placement::placeLine(mainCellar, longRack, {1, 2, 1}, TagForm::RackView) << true;
    // Positions 0 to 155 hold the place and the label's cellar, so swapping what follows tests a
    // wrong tag on its own.
    QTest::newRow("tag of another cell")
        << editor.left(156) + QStringLiteral("Casier A-R3-C1-H1") << false;
    QTest::newRow("tag with a leading zero")
        << rackView.left(156) + QStringLiteral("Casier A R02-C1-I1") << false;
    QTest::newRow("label of another rack")
        << editor.left(156) + QStringLiteral("Casier B-R2-C1-H1") << false;
    QTest::newRow("label of another cellar")
        << editor.left(106) + longueur(QStringLiteral("Cave du Bas"), 50) +
               QStringLiteral("Casier A-R2-C1-H1")
        << false;
    QTest::newRow("free text where the label goes")
        << editor.left(106) + longueur(mainCellar, 50) + longueur(QStringLiteral("Etagère"), 50)
        << false;
    // Cut at 130, the line ends inside the label's cellar field and has no tag at all.
    QTest::newRow("label cut short") << editor.left(130) << false;
}

// The rack list goes straight to repairPlaces without a database. Wine 7 has the single line under
// test, and unreadable or wrong labels are named after mainCellar.
void TestCompact::placeLabels() {
    QFETCH(QString, line);
    QFETCH(bool, kept);
    const std::vector<compact::Rack> racks{
        {1, mainCellar, QStringLiteral("Casier A"), 10, 4, 1, CellMap::blank(10, 4, 1).text()},
        {2, mainCellar, longRack.left(50), 2, 2, 1, CellMap::blank(2, 2, 1).text()}};
    // The result holds, for each changed wine, a pair of key and new places text, and it lists the
    // racks whose maps change.
    const compact::PlacesRepair repair =
        compact::repairPlaces(racks, {{7, placement::joinPlaces({line})}}, mainCellar);
    if (kept) {
        QVERIFY(repair.wines.empty());
    } else {
        // A rewritten label keeps the first 106 characters of the line and replaces the rest with
        // the main cellar and the editor's tag for cell (2,1,1).
        QCOMPARE(repair.wines.size(), size_t(1));
        QCOMPARE(placement::splitPlaces(repair.wines[0].second),
                 QStringList{line.left(106) + longueur(mainCellar, 50) +
                             QStringLiteral("Casier A-R2-C1-H1")});
    }
    // Right or rewritten, the line's bottle is marked in its rack.
    QCOMPARE(repair.racks.size(), size_t(1));
}

// A cellar whose places were written by every writer of the program, maps in step: nothing to
// correct, nothing written.
void TestCompact::consistentCellarHasNothingToCorrect() {
    TestCellar cellar;
    QVERIFY(check_database());
    select_loc = true;
    const QString casierA = QStringLiteral("Casier A");
    const QString bas = QStringLiteral("Cave du Bas");
    CellMap a = CellMap::blank(3, 3, 2);
    for (const Cell& cell : {Cell{1, 1, 1}, Cell{2, 3, 2}, Cell{3, 3, 1}})
        a.setState(cell, CellState::Bottle);
    a.setState({2, 2, 1}, CellState::Disabled);
    addRack(mainCellar, casierA, 3, 3, 2, a.text());
    CellMap b = CellMap::blank(1, 2, 1);
    b.setState({1, 1, 1}, CellState::Bottle);
    b.setState({1, 2, 1}, CellState::Bottle);
    // The rack is stored with the name cut to 50 characters, while the wine lines below use the
    // whole longRack.
    addRack(bas, longRack.left(50), 1, 2, 1, b.text());
    addPlacedWine({placement::placeLine(mainCellar, casierA, {1, 1, 1}),
                   placement::placeLine(mainCellar, casierA, {2, 3, 2}, TagForm::RackView)});
    addPlacedWine({placement::renamedLine(
        placement::placeLine(mainCellar, QStringLiteral("Ancien"), {3, 3, 1}, TagForm::RackView),
        mainCellar, casierA)});
    addPlacedWine({placement::placeLine(bas, longRack, {1, 1, 1}),
                   placement::placeLine(bas, longRack, {1, 2, 1}, TagForm::RackView)});
    const QStringList before = snapshot();

    const compact::Outcome outcome = compact::optimiseDatabase(*Datamodule1, select_loc);
    QCOMPARE(outcome.wines, 0);
    QCOMPARE(outcome.racks, 0);
    QCOMPARE(outcome.rowsWritten, 0);
    QCOMPARE(snapshot(), before);
}

// Even with the damaged racks of repairsPlaces present, turning place management off must leave
// places and maps untouched.
void TestCompact::placesLeftAloneWhenUnmanaged() {
    TestCellar cellar;
    QVERIFY(check_database());
    addDamagedRacks();
    select_loc = false;
    const QStringList before = snapshot();
    QCOMPARE(compact::optimiseDatabase(*Datamodule1, select_loc).rowsWritten, 0);
    QCOMPARE(snapshot(), before);
}

namespace {

// An empty type thrown from the progress callback breaks the repair off at a chosen write.
struct BrokenOff {};

// Links and places to repair: at least four rows to write.
void addDamage() {
    addDamagedRacks();
    // The same fields with dead link 999 go into both the cellar and the consumptions, adding a
    // link repair in each table.
    QVariantMap wine = rowFields(pauillac());
    wine.insert("INDICE_ACHETE", 999);
    addRow(Datamodule1->base_cave, wine);
    addRow(Datamodule1->base_consome, wine);
}

} // namespace

void TestCompact::brokenOffRepairChangesNothing() {
    TestCellar cellar;
    QVERIFY(check_database());
    addDamage();
    const QStringList before = snapshot();

    compact::Progress progress;
    int total = 0;
    // The callback gets the rows written so far and the total to write. Throwing on the second
    // write leaves at least one row already written, which must not survive.
    progress.written = [&total](int written, int all) {
        total = all;
        if (written == 2)
            throw BrokenOff{};
    };
    // The throw must come through optimiseDatabase. The data module must then not be left in
    // action, and every snapshot column must equal the state before the run.
    QVERIFY_THROWS_EXCEPTION(BrokenOff, compact::optimiseDatabase(*Datamodule1, true, progress));
    QVERIFY(total >= 4);
    QVERIFY(!Datamodule1->inAction());
    QCOMPARE(snapshot(), before);

    // Nothing was half done: the whole repair still runs.
    QCOMPARE(compact::optimiseDatabase(*Datamodule1, true).rowsWritten, total);
}

void TestCompact::killedRepairChangesNothing() {
    TestCellar cellar;
    QVERIFY(check_database());
    addDamage();
    const QStringList before = snapshot();
    // The database is closed here so the child process can open the same file on its own.
    ferme_database();

    // The repair runs in another process, which dies without a word after its second write.
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VINTRELO_REPAIR_TO_KILL"), database_file_path());
    child.setProcessEnvironment(environment);
    // The child runs this same test program. main sees the variable and calls repairAndDie instead
    // of running tests.
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    // An exit code of 42 proves the child reached its second write and left through _Exit. Any
    // other code means it ended some other way.
    QCOMPARE(child.exitCode(), 42);

    // Reopened, the file must show none of the child's writes, and the repair must still find at
    // least four rows to write.
    ouvre_database();
    QCOMPARE(snapshot(), before);
    QVERIFY(compact::optimiseDatabase(*Datamodule1, true).rowsWritten >= 4);
}

void TestCompact::createsLinkIndexesOnOldFiles() {
    TestCellar cellar;
    QVERIFY(check_database());
    // This counts the two link indexes in the database's system table of indexes.
    const QString count = QStringLiteral(
        "SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME IN ('VTRO_CAVE_INDICE_ACHETE', "
        "'VTRO_CONSUME_INDICE_ACHETE')");
    // A file made before the indexes existed.
    if (scalar(count).toInt() > 0) {
        Datamodule1->execSql(QStringLiteral("DROP INDEX VTRO_CAVE_INDICE_ACHETE"));
        Datamodule1->execSql(QStringLiteral("DROP INDEX VTRO_CONSUME_INDICE_ACHETE"));
        Datamodule1->commitIfIdle();
    }
    QCOMPARE(scalar(count).toInt(), 0);
    QVariantMap wine = rowFields(pauillac());
    wine.insert("INDICE_ACHETE", 999);
    addRow(Datamodule1->base_cave, wine);

    // The first run must create both indexes and repair the one dead link. A second run finds both
    // indexes present and creates none.
    const compact::Outcome first = compact::optimiseDatabase(*Datamodule1, true);
    QCOMPARE(first.indexesCreated, 2);
    QCOMPARE(first.rowsWritten, 1);
    QCOMPARE(scalar(count).toInt(), 2);
    QCOMPARE(compact::optimiseDatabase(*Datamodule1, true).indexesCreated, 0);
}

void TestCompact::window_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("done");
    QTest::addColumn<QString>("repaired");
    QTest::addColumn<QString>("hint");
    // Language 0 is French and 1 English. Each row gives the expected status text, a line of the
    // summary, and the OK button's tooltip.
    QTest::newRow("French") << 0 << "Optimisation effectuée avec succès"
                            << "Liens d'achat corrigés (vins en cave) : 1"
                            << "Retour au menu";
    QTest::newRow("English") << 1 << "Database Optimized successfully"
                             << "Purchase links repaired (cellar wines): 1"
                             << "Back to main menu";
}

void TestCompact::window() {
    QFETCH(int, language);
    QFETCH(QString, done);
    QFETCH(QString, repaired);
    QFETCH(QString, hint);
    TestCellar cellar;
    QVERIFY(check_database());
    // The language is set through the global anglais before the form is built, so the form's texts
    // follow the case's language.
    anglais = language;
    addDamage();

    TForm_compact form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Vintrelo"));
    form.show();
    // Before the work is done, Escape does not close the window and OK is not offered.
    QTest::keyClick(&form, Qt::Key_Escape);
    QVERIFY(form.isVisible());
    QVERIFY(!form.okButton->isVisible());

    // QTRY_VERIFY polls until the form reports it has finished, letting the work run between
    // checks.
    QTRY_VERIFY(form.finished());
    QCOMPARE(form.Texte->text(), done);
    QVERIFY2(form.Resume->text().contains(repaired), qPrintable(form.Resume->text()));
    QVERIFY(form.okButton->isVisible());
    QCOMPARE(form.okButton->toolTip(), hint);
    QCOMPARE(form.outcome().wines, 2);
    // No warning may reach the test sink during the repair, even on a damaged cellar.
    QVERIFY(cellar.env.sink.warnings.empty());
    saveShot(form, language == 1 ? QStringLiteral("compact-en") : QStringLiteral("compact-fr"));

    // Once the work is done, the same Escape closes the window.
    QTest::keyClick(&form, Qt::Key_Escape);
    QVERIFY(!form.isVisible());
}

// The window as a person uses it: opened, it works, then OK once it is done; the links and
// places it reports are repaired in the database.
void TestCompact::byHand() {
    TestCellar cellar;
    QVERIFY(check_database());
    select_loc = true;
    const auto bought = [](const char* column, const char* remarks, const QVariantMap& extra) {
        QVariantMap m = rowFields(pauillac());
        m.insert(QString::fromLatin1(column), QString::fromUtf8(remarks));
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            m.insert(it.key(), it.value());
        return m;
    };
    const int purchaseB = addRow(Datamodule1->base_achete, bought("REMARQUE", "Caisse B", {}));
    const int purchaseA = addRow(Datamodule1->base_achete, bought("REMARQUE", "Caisse A", {}));
    const QString casier = QStringLiteral("Casier A");
    CellMap stale = CellMap::blank(2, 2, 1);
    stale.setState({1, 2, 1}, CellState::Bottle); // no wine lies there
    const int rack = addRack(mainCellar, casier, 2, 2, 1, stale.text());
    const QString first = placement::placeLine(mainCellar, casier, {1, 1, 1});
    const QString moved = placement::placeLine(mainCellar, casier, {2, 2, 1}, TagForm::RackView);
    const int wineA =
        addRow(Datamodule1->base_cave,
               bought("REMARQUES", "Caisse A",
                      {{"INDICE_ACHETE", 999}, {"PLACE", placement::joinPlaces({first})}}));
    const int wineB =
        addRow(Datamodule1->base_cave,
               bought("REMARQUES", "Caisse B", {{"PLACE", placement::joinPlaces({first, moved})}}));

    TForm_compact form;
    // The userhand helpers drive the form as a person would: show it, wait for a visible button
    // labelled "OK", then click it.
    QVERIFY(userhand::showWindow(&form));
    QWidget* ok = nullptr;
    QTRY_VERIFY((ok = userhand::buttonShowing(&form, QStringLiteral("OK"))) != nullptr);
    QCOMPARE(form.Texte->text(), QStringLiteral("Optimisation effectuée avec succès"));
    // The summary must report two links (wine A's dead link and wine B's missing one), one wine's
    // places and one rack.
    for (const char* line : {"Liens d'achat corrigés (vins en cave) : 2",
                             "Emplacements de vins corrigés : 1", "Casiers corrigés : 1"})
        QVERIFY2(form.Resume->text().contains(QString::fromUtf8(line)),
                 qPrintable(form.Resume->text()));
    QVERIFY(userhand::click(ok));
    QVERIFY(!form.isVisible());
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QVERIFY(cellar.env.sink.warnings.empty());

    QCOMPARE(linkOf(QStringLiteral("VTRO_CAVE"), wineA), QVariant(purchaseA));
    QCOMPARE(linkOf(QStringLiteral("VTRO_CAVE"), wineB), QVariant(purchaseB));
    // The second wine named the first wine's cell: that line goes, the one it moved stays.
    QCOMPARE(placesOf(wineA), QStringList{first});
    QCOMPARE(placesOf(wineB), QStringList{moved});
    // The stale bottle at (1,2,1) is gone. The map marks only the cells the remaining lines name.
    QCOMPARE(cellsIn(CellMap::parse(mapOf(rack), 2, 2, 1), CellState::Bottle),
             (QList<Cell>{{1, 1, 1}, {2, 2, 1}}));
}

// Run with VINTRELO_REPAIR_TO_KILL naming a database, the program is the process that repairs
// it and dies half way.
int repairAndDie(const QString& path) {
    // The child process has no test fixture. It builds its own data module, points the global at
    // it, and connects to the file named by the environment variable.
    TDatamodule1 module;
    Datamodule1 = &module;
    module.connect(path);
    compact::Progress progress;
    // _Exit ends the process at once, with no unwinding and no commit, after the second write is
    // reported.
    progress.written = [](int written, int) {
        if (written == 2)
            std::_Exit(42);
    };
    compact::optimiseDatabase(module, true, progress);
    // Returning 1 means the second write was never reached. The parent expects exit code 42, so it
    // reads this as a failure.
    return 1;
}

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // The variable is checked before qExec, so a child started by killedRepairChangesNothing runs
    // only the repair and no test.
    const QString toKill = qEnvironmentVariable("VINTRELO_REPAIR_TO_KILL");
    if (!toKill.isEmpty())
        return repairAndDie(toKill);
    TestCompact test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_compact.moc"
