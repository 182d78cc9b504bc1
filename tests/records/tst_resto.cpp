// A wine drunk away from the cellar, driven as a user drives it, on a real database: what OK
// writes (one consumption, no purchase key, the reference additions, all as one action), the
// checks, and each way in which this window differs from the new wine entry it resembles.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>

#include "base/Uglobale.h"
#include "base/vocabulary.h"
#include "database/Udata.h"
#include "database/database.h"
#include "platform/datecombo.h"
#include "records/Unouveau.h"
#include "records/Uresto.h"
#include "records/consumptionpage.h"
#include "records/winefields.h"
#include "testcellar.h"
#include "testenv.h"

namespace {

QStringList items(const QComboBox* combo) {
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// Selects by exact visible text. findText gives -1 when the text is absent, and QVERIFY2 then
// fails the test with that text as its message. A failure returns only from this helper, so the
// caller keeps running but is already marked failed.
void choose(QComboBox* combo, const QString& text) {
    const int i = combo->findText(text);
    QVERIFY2(i >= 0, qPrintable(text));
    combo->setCurrentIndex(i);
}

// A red Pauillac typed the way a user picks it.
void typeWine(WineFields* f) {
    // Each pick is followed by its change handler, called by hand before the next list is touched.
    // The region is therefore chosen only after liste_paysChange has run, and the appellation only
    // after Liste_regionChange.
    choose(f->liste_coul, QStringLiteral("Rouge"));
    choose(f->liste_pays, QStringLiteral("France"));
    f->liste_paysChange();
    choose(f->liste_region, QStringLiteral("Bordeaux"));
    f->Liste_regionChange();
    f->liste_appel->setEditText(QStringLiteral("Pauillac"));
    f->Liste_appelChange();
}

// Reads one column of VTRO_CONSUME through scalar and trims it. This is only meaningful while the
// table holds a single row, as it does after each successful OK in these tests.
QString consumed(const QString& column) {
    return scalar(QStringLiteral("SELECT %1 FROM VTRO_CONSUME").arg(column)).toString().trimmed();
}

} // namespace

// Each slot builds its own TestCellar and window. Each *_data slot supplies rows to the slot of
// the same name without the suffix.
class TestResto : public QObject {
    Q_OBJECT
private slots:
    void drunkAwayIsOneConsumption();
    void failedSaveWritesNothing();
    void checks_data();
    void checks();
    void listsDifferFromTheNewWine();
    void colourListWithoutPurchases();
    void domainPick_data();
    void domainPick();
    void startsWithItsDefaults_data();
    void startsWithItsDefaults();
    void cancelWritesNothing();
};

void TestResto::drunkAwayIsOneConsumption() {
    TestCellar w;
    QVERIFY(check_database());
    // A purchase row exists before the window opens. cellarBefore is read after it is added, so
    // the later cellar comparison measures only what OK wrote.
    addRow(Datamodule1->base_achete, {{"COULEUR", "Rouge"}, {"QUANTITE", 6}});
    const int cellarBefore = count(QStringLiteral("VTRO_CAVE"));
    TForm_resto form;
    form.show();
    typeWine(form.fields);
    form.fields->liste_domaine->setEditText(QStringLiteral("Clos Neuf"));
    form.fields->Proprietaire->setText(QStringLiteral("M. Neuf"));
    form.fields->Millesime->setText(QStringLiteral("2016"));
    form.fields->Prix_achat->setText(QStringLiteral("42.5"));
    form.fields->lieu->setEditText(QStringLiteral("Chez Paul"));
    form.consumption->qte_conso->setText(QStringLiteral("2"));
    form.consumption->date_conso->setDate(QDate(2024, 2, 14));
    form.consumption->invite->setEditText(QStringLiteral("Paul;Marie"));
    choose(form.consumption->appreciation, QStringLiteral("Très Bon"));
    form.consumption->DBMemo1->setPlainText(QStringLiteral("Superbe\navec le gigot"));
    // OK. The checks below expect no warning, a closed window and the rows written by this single
    // click.
    form.LMDShapeButton1Click();

    QVERIFY2(w.env.sink.warnings.empty(), qPrintable(w.env.sink.lastWarning()));
    QVERIFY(!form.isVisible());
    // VOLUME was never typed and comes out as "Bouteille", the format shown at start.
    // INDICE_ACHETE comes back empty, which leaves the trailing bar at the end of the expected
    // string.
    QCOMPARE(rows(QStringLiteral("SELECT COULEUR, PAYS, REGION, APPELLATION, MILLESIME, QUANTITE, "
                                 "DOMAINE, PROPRIETAIRE, PRIX_ACHAT, LIEU, VOLUME, INVITE, NOTE, "
                                 "DATE_CONSO, INDICE_ACHETE FROM VTRO_CONSUME")),
             QStringList{"Rouge|France|Bordeaux|Pauillac|2016|2|Clos Neuf|M. Neuf|42.5|Chez "
                         "Paul|Bouteille|Paul;Marie|Très Bon|2024-02-14|"});
    // The single LF typed in the memo is stored as CR LF.
    QCOMPARE(consumed(QStringLiteral("REMARQUE_CONSO")),
             QStringLiteral("Superbe\r\navec le gigot"));
    // No purchase date was typed; the stored value matches dateachat's start value, today.
    QCOMPARE(scalar(QStringLiteral("SELECT DATE_ACHAT FROM VTRO_CONSUME")).toDate(),
             QDate::currentDate());
    // The cellar is untouched, and VTRO_PURCHASE holds just one row.
    QCOMPARE(count(QStringLiteral("VTRO_CAVE")), cellarBefore);
    QCOMPARE(count(QStringLiteral("VTRO_PURCHASE")), 1);
    // The typed domain and owner become one domain reference row, with the country, region and
    // appellation typed with them.
    QCOMPARE(rows(QStringLiteral("SELECT PAYS, REGION, APPELLATION, DOMAINE, PROPRIETAIRE FROM "
                                 "VTRO_DOMAINE")),
             QStringList{"France|Bordeaux|Pauillac|Clos Neuf|M. Neuf"});
    QCOMPARE(rows(QStringLiteral("SELECT COULEUR, PAYS, REGION, APPELLATION FROM "
                                 "VTRO_APPELLATION")),
             QStringList{"Rouge|France|Bordeaux|Pauillac"});
}

// The consumption and its reference additions are one action: a refused domain leaves no
// consumption either, and the window keeps what was typed.
void TestResto::failedSaveWritesNothing() {
    TestCellar w;
    QVERIFY(check_database());
    // The CHECK constraint makes the database refuse a domain named 'Refusé', so the domain insert
    // fails partway through the save.
    Datamodule1->execSql(QStringLiteral(
        "ALTER TABLE VTRO_DOMAINE ADD CONSTRAINT NO_REFUS CHECK (DOMAINE <> 'Refusé')"));
    // Commits the schema change so that the form's later work does not share a transaction with
    // it.
    Datamodule1->commitIfIdle();
    TForm_resto form;
    form.show();
    typeWine(form.fields);
    form.fields->liste_domaine->setEditText(QStringLiteral("Refusé"));
    form.LMDShapeButton1Click();
    // After the refusal the window stays open with one warning. No consumption and no appellation
    // row are left, so the whole save was undone together.
    QVERIFY(form.isVisible());
    QCOMPARE(w.env.sink.warnings.size(), size_t(1));
    QCOMPARE(count(QStringLiteral("VTRO_CONSUME")), 0);
    QCOMPARE(count(QStringLiteral("VTRO_APPELLATION")), 0);

    // Only the domain is retyped; everything else still comes from the first attempt, which shows
    // the window kept its input.
    form.fields->liste_domaine->setEditText(QStringLiteral("Accepté"));
    form.LMDShapeButton1Click();
    QVERIFY(!form.isVisible());
    QCOMPARE(count(QStringLiteral("VTRO_CONSUME")), 1);
    QCOMPARE(consumed(QStringLiteral("DOMAINE")), QStringLiteral("Accepté"));
    QCOMPARE(count(QStringLiteral("VTRO_APPELLATION")), 1);
}

void TestResto::checks_data() {
    QTest::addColumn<QString>("vintage");
    QTest::addColumn<QString>("quantity");
    // Rows: quantities 0 and empty are refused; a letter in the vintage is refused; an empty
    // vintage is accepted.
    QTest::addColumn<QString>("message"); // empty: saved
    QTest::newRow("quantity 0") << "2016"
                                << "0"
                                << "La quantité saisie est incorrecte";
    QTest::newRow("empty quantity") << "2016"
                                    << ""
                                    << "La quantité saisie est incorrecte";
    QTest::newRow("vintage with a letter") << "20a6"
                                           << "1"
                                           << "Le millésime saisi est incorrect (format aaaa)";
    QTest::newRow("empty vintage") << ""
                                   << "1" << QString();
}

void TestResto::checks() {
    QFETCH(QString, vintage);
    QFETCH(QString, quantity);
    QFETCH(QString, message);
    TestCellar w;
    QVERIFY(check_database());
    TForm_resto form;
    form.show();
    typeWine(form.fields);
    form.fields->Millesime->setText(vintage);
    form.consumption->qte_conso->setText(quantity);
    form.LMDShapeButton1Click();
    // The window stays visible exactly when a message is expected, and exactly one row is written
    // only when none is.
    QCOMPARE(w.env.sink.lastWarning(), message);
    QCOMPARE(form.isVisible(), !message.isEmpty());
    QCOMPARE(count(QStringLiteral("VTRO_CONSUME")), message.isEmpty() ? 1 : 0);
}

// Side by side on one database: the colours the purchases use, "Autre" in its alphabetical
// place among the countries, the formats by name, the marks by name with "Aucune" last.
void TestResto::listsDifferFromTheNewWine() {
    TestCellar w;
    QVERIFY(check_database());
    // Three purchases use two colours, with "Rouge" repeated.
    addRow(Datamodule1->base_achete, {{"COULEUR", "Rouge"}});
    addRow(Datamodule1->base_achete, {{"COULEUR", "Orange"}});
    addRow(Datamodule1->base_achete, {{"COULEUR", "Rouge"}});
    TForm_resto away;
    TForm_new entry;

    // Purchase colours are listed once each, in alphabetical order. The new wine entry shows its
    // own colour table instead, which includes colours no purchase used.
    QCOMPARE(items(away.fields->liste_coul), (QStringList{"Orange", "Rouge"}));
    QCOMPARE(items(entry.fields->liste_coul), (QStringList{"Blanc", "Rosé", "Rouge"}));

    const QStringList awayCountries = items(away.fields->liste_pays);
    // "Autre" sorts between "Australie" and "Autriche" here, while the new wine entry puts it
    // first. The region lists are the same in both windows.
    QCOMPARE(awayCountries.mid(awayCountries.indexOf("Australie"), 3),
             (QStringList{"Australie", "Autre", "Autriche"}));
    QCOMPARE(items(entry.fields->liste_pays).first(), QStringLiteral("Autre"));
    QCOMPARE(items(away.fields->liste_region), items(entry.fields->liste_region));

    // Formats are sorted by name here; the new wine entry keeps its own order.
    QCOMPARE(items(away.fields->formatb), (QStringList{"1/2 Bout.", "Bouteille", "Db Magnum",
                                                       "Impérial", "Magnum", "Vintrelo"}));
    QCOMPARE(items(entry.fields->formatb), (QStringList{"Bouteille", "1/2 Bout.", "Magnum",
                                                        "Db Magnum", "Vintrelo", "Impérial"}));

    // Marks are sorted by name with "Aucune" moved last; the new wine entry lists them in its own
    // order.
    QCOMPARE(items(away.consumption->appreciation),
             (QStringList{"Bon", "Moyen", "Passable", "Très Bon", "Aucune"}));
    QCOMPARE(items(entry.fields->Appreciation),
             (QStringList{"Passable", "Moyen", "Bon", "Très Bon", "Aucune"}));

    // No stock, no ready-to-drink year and no advice of the appellation on the wine's page.
    QVERIFY(!away.fields->quantite && !away.fields->apogee && !away.fields->garde &&
            !away.fields->Appreciation);
    // These fields exist only in the new wine entry; in this window they are null pointers.
    QVERIFY(entry.fields->quantite && entry.fields->apogee && entry.fields->garde);
}

// Before the first purchase the colour list falls back on the colour table: a colour is
// required, and an empty list would make every OK fail.
void TestResto::colourListWithoutPurchases() {
    TestCellar w;
    QVERIFY(check_database());
    TForm_resto form;
    // With no purchase rows, the list equals the new wine entry's colour list.
    QCOMPARE(items(form.fields->liste_coul), (QStringList{"Blanc", "Rosé", "Rouge"}));
    form.show();
    typeWine(form.fields);
    // "Rouge" picked from this fallback list is enough for OK to save.
    form.LMDShapeButton1Click();
    QVERIFY2(w.env.sink.warnings.empty(), qPrintable(w.env.sink.lastWarning()));
    QCOMPARE(consumed(QStringLiteral("COULEUR")), QStringLiteral("Rouge"));
}

void TestResto::domainPick_data() {
    // Outcomes covered: away, a known domain copies its owner and country. New wine with no owner
    // typed leaves the owner empty and keeps France, but takes Toscane and Chianti. Away, an
    // unknown domain changes nothing. New wine, an unknown domain clears owner, region and
    // appellation and keeps France.
    QTest::addColumn<bool>("drunkAway");
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QString>("ownerTyped");
    // owner, country, region, appellation after the pick
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("away: known domain, owner and country copied")
        << true << "Clos Connu"
        << "" << QStringList{"M. Connu", "Italie", "Toscane", "Chianti"};
    QTest::newRow("new wine: owner only over one typed, country kept")
        << false << "Clos Connu"
        << "" << QStringList{"", "France", "Toscane", "Chianti"};
    QTest::newRow("away: unknown domain changes nothing")
        << true << "Clos Inconnu"
        << "Mme Avant" << QStringList{"Mme Avant", "France", "Bordeaux", "Pauillac"};
    QTest::newRow("new wine: unknown domain empties owner, region and appellation")
        << false << "Clos Inconnu"
        << "Mme Avant" << QStringList{"", "France", "", ""};
}

void TestResto::domainPick() {
    QFETCH(bool, drunkAway);
    QFETCH(QString, domain);
    QFETCH(QString, ownerTyped);
    QFETCH(QStringList, expected);
    TestCellar w;
    QVERIFY(check_database());
    // The known domain's country, region and appellation all differ from the Pauillac that
    // typeWine picks, so every copied field is visible in the result.
    addRow(Datamodule1->base_domaine, {{"DOMAINE", "Clos Connu"},
                                       {"PAYS", "Italie"},
                                       {"REGION", "Toscane"},
                                       {"APPELLATION", "Chianti"},
                                       {"PROPRIETAIRE", "M. Connu"}});
    // Either window is owned as a QDialog, so both cases share the steps below. f points into that
    // window and is valid only while window holds it.
    std::unique_ptr<QDialog> window;
    WineFields* f = nullptr;
    if (drunkAway) {
        auto* away = new TForm_resto;
        f = away->fields;
        window.reset(away);
    } else {
        auto* entry = new TForm_new;
        f = entry->fields;
        window.reset(entry);
    }
    window->show();
    typeWine(f);
    f->Proprietaire->setText(ownerTyped);
    f->liste_domaine->setEditText(domain);
    // The domain handler is called directly after the text is set, like the pickers in typeWine.
    f->liste_domaineChange();
    QCOMPARE((QStringList{f->Proprietaire->text(), comboText(f->liste_pays),
                          comboText(f->liste_region), f->liste_appel->currentText()}),
             expected);
}

void TestResto::startsWithItsDefaults_data() {
    // 0 builds the French window, 1 the English one.
    QTest::addColumn<int>("language");
    // title, mark, format, the pages, the quantity's label
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("fr") << 0
                        << QStringList{"Vin consommé à l'extérieur", "Aucune", "Bouteille",
                                       "Vin|Divers|Consommation", "Quantité consommée :"};
    QTest::newRow("en") << 1
                        << QStringList{"Wine consumed to the restaurant", "None", "Bottle",
                                       "Wine|Remarks|Consumed", "Quantity consumed :"};
}

void TestResto::startsWithItsDefaults() {
    QFETCH(int, language);
    QFETCH(QStringList, expected);
    TestCellar w;
    // anglais is set before the database check and before the window is built, so every text below
    // is produced in the chosen language.
    anglais = language;
    QVERIFY(check_database());
    TForm_resto form;
    form.show();
    QStringList tabs;
    // Tab titles are joined with bars, for example "Vin|Divers|Consommation" in French.
    for (int i = 0; i < form.pages.Page_ajout->count(); ++i)
        tabs << form.pages.Page_ajout->tabText(i);
    QCOMPARE((QStringList{form.windowTitle(), form.consumption->appreciation->currentText(),
                          form.fields->formatb->currentText(), tabs.join(QLatin1Char('|')),
                          form.findChild<QLabel*>(QStringLiteral("qte_consoLabel"))->text()}),
             expected);
    // The window starts with a quantity of 1, and both dates start at today.
    QCOMPARE(form.consumption->qte_conso->text(), QStringLiteral("1"));
    QCOMPARE(form.fields->dateachat->date(), QDate::currentDate());
    QCOMPARE(form.consumption->date_conso->date(), QDate::currentDate());
    // No colour is preselected; currentIndex is -1 until the user picks one.
    QCOMPARE(form.fields->liste_coul->currentIndex(), -1);
    // One screenshot is saved per language, named resto-fr or resto-en.
    saveShot(form, language ? QStringLiteral("resto-en") : QStringLiteral("resto-fr"));
}

void TestResto::cancelWritesNothing() {
    TestCellar w;
    QVERIFY(check_database());
    TForm_resto form;
    form.show();
    typeWine(form.fields);
    // Cancel after a full wine has been typed.
    form.LMDShapeButton2Click();
    QVERIFY(!form.isVisible());
    QCOMPARE(count(QStringLiteral("VTRO_CONSUME")), 0);
    // The consumption table is back in Browse, with no insert or edit left pending.
    QCOMPARE(Datamodule1->base_consome.state(), FbTable::State::Browse);
}

// QTEST_MAIN supplies main and runs every private slot of TestResto in declaration order.
QTEST_MAIN(TestResto)
#include "tst_resto.moc"
