// The purchase and consumption record views on a real database, driven as a user drives them:
// the history each shows, dates left empty, the checks, saving as one action, delete, previous
// and next, the domain picked, and the way from a wine to its purchase, to one of its
// consumptions, and back.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include "base/Uglobale.h"
#include "base/vocabulary.h"
#include "base/windowopeners.h"
#include "database/Udata.h"
#include "database/database.h"
#include "history/Uachat.h"
#include "history/Uconso.h"
#include "history/Uzoomachat.h"
#include "history/Uzoomconso.h"
#include "platform/datecombo.h"
#include "platform/dates.h"
#include "platform/headerlist.h"
#include "records/Uzoom.h"
#include "records/consumptionpage.h"
#include "records/winefields.h"
#include "testcellar.h"
#include "testenv.h"

namespace {

// Expected history lines are built with this helper, so their dates take whatever short form
// shortDateText gives under the locale the test runs in.
QString day(const QDate& d) {
    return shortDateText(d);
}

// Gathers every line's text in list order, so a whole history is compared in one QCOMPARE; a list
// with no lines gives an empty QStringList, which the "away" row expects.
QStringList lines(const HeaderList* list) {
    QStringList texts;
    for (int i = 0; i < list->lineCount(); ++i)
        texts << list->lineText(i);
    return texts;
}

// Adds a purchase in base_achete: a red 2014 Pauillac, 12 bottles, bought 3 May 2014. Each key in
// changes replaces or adds a column, so {"DATE_ACHAT", QVariant()} stores a null date. The value
// addRow returns is used by the tests as the record's key, CLE.
int purchase(const QVariantMap& changes = {}) {
    QVariantMap row{{"COULEUR", "Rouge"},
                    {"PAYS", "France"},
                    {"REGION", "Bordeaux"},
                    {"APPELLATION", "Pauillac"},
                    {"MILLESIME", "2014"},
                    {"QUANTITE", 12},
                    {"DATE_ACHAT", QDate(2014, 5, 3)}};
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        row[it.key()] = it.value();
    return addRow(Datamodule1->base_achete, row);
}

// Same as purchase for base_consome: 2 bottles drunk 24 Dec 2015. No INDICE_ACHETE is set here, so
// the consumption is tied to a purchase only when the caller passes one.
int consumption(const QVariantMap& changes = {}) {
    QVariantMap row{{"COULEUR", "Rouge"},   {"PAYS", "France"},
                    {"REGION", "Bordeaux"}, {"APPELLATION", "Pauillac"},
                    {"QUANTITE", 2},        {"DATE_CONSO", QDate(2015, 12, 24)}};
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        row[it.key()] = it.value();
    return addRow(Datamodule1->base_consome, row);
}

// The row of the line that reads `text` in the list.
int lineOf(const HeaderList* list, const QString& text) {
    // indexOf gives -1 when no line reads exactly text; the int cast narrows its result.
    return int(lines(list).indexOf(text));
}

} // namespace

// QTest runs each private slot as a test. A slot with a _data twin runs once per row added there,
// and reads that row's columns with QFETCH.
class TestRecordViews : public QObject {
    Q_OBJECT
private slots:
    void historyOfThePurchase_data();
    void historyOfThePurchase();
    void emptyDatesStayEmpty_data();
    void emptyDatesStayEmpty();
    void checks_data();
    void checks();
    void saveIsOneAction();
    void placesComeWhenThePlaceIsReached();
    void placesWithTheConnectionLost();
    void deleteAsksFirst();
    void previousAndNext();
    void domainPick_data();
    void domainPick();
    void fromTheWineToItsConsumptionAndBack();
    void captionsFollowLanguage_data();
    void captionsFollowLanguage();
};

// Each expected line reads "date|quantity|label". Today's date marks the line for what is still in
// the cellar, and the rows are listed in the order each view shows them.
void TestRecordViews::historyOfThePurchase_data() {
    QTest::addColumn<bool>("purchaseView");
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QStringList>("expected");
    const QString today = day(QDate::currentDate());
    const QString bought = day(QDate(2014, 5, 3));
    const QString drunk = day(QDate(2015, 12, 24));
    QTest::newRow("purchase view: all still in the cellar")
        << true << "cellar" << QStringList{today + "|12|Toujours en cave", bought + "|+12|Achat"};
    // The consumption row given only INDICE_ACHETE shows as "--/--/--|---|Consommé (-)". The
    // undated purchase gives no line at all, so only two lines remain.
    QTest::newRow("purchase view: a consumption with nothing known, and an undated purchase")
        << true << "blank consumption"
        << QStringList{today + "|10|Toujours en cave", "--/--/--|---|Consommé (-)"};
    // In the consumption view, the guest stored as " Paul et Marie " shows trimmed. The blank
    // consumption reads "|-|Consommé ()" here, unlike its form in the purchase view. The numbers
    // are 12 bought, 2 drunk, one unknown, 9 left.
    QTest::newRow("consumption view: purchase, both consumptions, then the cellar")
        << false << "two consumptions"
        << QStringList{bought + "|+12|Achat", drunk + "|-2|Consommé (Paul et Marie)",
                       "|-|Consommé ()", today + "|9|Toujours en cave"};
    // With the purchase row gone, the Achat line drops, but both consumptions and the cellar line
    // stay.
    QTest::newRow("consumption view: the purchase deleted")
        << false << "purchase deleted"
        << QStringList{drunk + "|-2|Consommé (Paul et Marie)", "|-|Consommé ()",
                       today + "|9|Toujours en cave"};
    // A consumption linked to no purchase shows no history at all.
    QTest::newRow("consumption view: drunk away, no purchase") << false << "away" << QStringList{};
}

// The test builds the rows for the situation, sets indice_tri, then only constructs the view. The
// history must already be filled by then, since show() is never called.
void TestRecordViews::historyOfThePurchase() {
    QFETCH(bool, purchaseView);
    QFETCH(QString, situation);
    QFETCH(QStringList, expected);
    TestCellar w;
    QVERIFY(check_database());
    const int key = purchase(situation == QLatin1String("blank consumption")
                                 ? QVariantMap{{"DATE_ACHAT", QVariant()}}
                                 : QVariantMap{});
    // This is the key the view opens on: the purchase, unless the situation creates a consumption
    // to show instead.
    int shown = key;
    if (situation == QLatin1String("cellar")) {
        addRow(Datamodule1->base_cave, {{"INDICE_ACHETE", key}, {"QUANTITE", 12}});
    } else if (situation == QLatin1String("blank consumption")) {
        addRow(Datamodule1->base_cave, {{"INDICE_ACHETE", key}, {"QUANTITE", 10}});
        addRow(Datamodule1->base_consome, {{"INDICE_ACHETE", key}});
    } else if (situation == QLatin1String("away")) {
        shown = consumption();
    } else {
        // The "two consumptions" and "purchase deleted" cases add a named consumption of 2, a
        // blank one holding only its link, and 9 bottles left in the cellar.
        shown = consumption({{"INDICE_ACHETE", key}, {"INVITE", " Paul et Marie "}});
        addRow(Datamodule1->base_consome, {{"INDICE_ACHETE", key}});
        addRow(Datamodule1->base_cave, {{"INDICE_ACHETE", key}, {"QUANTITE", 9}});
        if (situation == QLatin1String("purchase deleted"))
            Datamodule1->execSql(QStringLiteral("DELETE FROM VTRO_PURCHASE"));
        Datamodule1->commitIfIdle();
    }
    // indice_tri is read by the view as it is built, so it must be set before make_unique.
    indice_tri = shown;
    // Both kinds of view are held through HistoryRecordView, so the same checks drive either one.
    std::unique_ptr<HistoryRecordView> view;
    if (purchaseView)
        view = std::make_unique<TForm_Zoomachat>();
    else
        view = std::make_unique<TForm_Zoomconso>();
    QCOMPARE(lines(view->liste_history), expected);
}

// Purchases are saved once with OK (LMDShapeButton1Click) and once with Next
// (LMDShapeButton7Click); consumptions only with OK.
void TestRecordViews::emptyDatesStayEmpty_data() {
    QTest::addColumn<bool>("purchaseView");
    QTest::addColumn<bool>("next");
    QTest::newRow("purchase view, OK") << true << false;
    QTest::newRow("purchase view, next") << true << true;
    QTest::newRow("consumption view, OK") << false << false;
}

// A purchase or a consumption whose date was never given keeps it empty when it is saved.
void TestRecordViews::emptyDatesStayEmpty() {
    QFETCH(bool, purchaseView);
    QFETCH(bool, next);
    TestCellar w;
    QVERIFY(check_database());
    // Two purchases exist so the first has a next one. The test expects row 0 of the list's query
    // to be the undated Margaux, as the isEmpty check below confirms.
    if (purchaseView) {
        purchase({{"DATE_ACHAT", QVariant()}, {"APPELLATION", "Margaux"}});
        purchase({{"APPELLATION", "Pauillac"}});
    } else {
        consumption({{"DATE_CONSO", QVariant()}});
    }
    std::unique_ptr<HistoryList> list;
    std::unique_ptr<HistoryRecordView> view;
    // The list is created first and lives as long as the view. previousAndNext shows that the
    // view's Previous and Next follow what the list holds.
    if (purchaseView) {
        list = std::make_unique<TForm_achat>();
        indice_tri = list->query().valueAt(0, QStringLiteral("CLE")).toInt();
        view = std::make_unique<TForm_Zoomachat>();
    } else {
        list = std::make_unique<TForm_conso>();
        indice_tri = list->query().valueAt(0, QStringLiteral("CLE")).toInt();
        view = std::make_unique<TForm_Zoomconso>();
    }
    // The key is kept here because Next moves the view to another record before the database is
    // read.
    const int key = indice_tri;
    // The empty date field is checked only for the purchase view.
    QVERIFY(view->fields->dateachat->isEmpty() || !purchaseView);
    view->show();
    // Typing a place gives the save something to write, so the row is really stored and the null
    // date must survive that write.
    view->fields->lieu->setEditText(QStringLiteral("Salon"));
    if (next) {
        QVERIFY(view->buttons.nextButton->isVisible());
        view->LMDShapeButton7Click();
    } else {
        view->LMDShapeButton1Click();
    }
    // Saving with no date must raise no warning from the checks.
    QVERIFY2(w.env.sink.warnings.empty(), qPrintable(w.env.sink.lastWarning()));
    const QString table = purchaseView ? "VTRO_PURCHASE" : "VTRO_CONSUME";
    QCOMPARE(
        scalar(QStringLiteral("SELECT LIEU FROM %1 WHERE CLE = ?").arg(table), {key}).toString(),
        QStringLiteral("Salon"));
    // Consumption rows carry a DATE_ACHAT column too; it must stay null, like DATE_CONSO.
    QVERIFY(scalar(QStringLiteral("SELECT DATE_ACHAT FROM %1 WHERE CLE = ?").arg(table), {key})
                .isNull());
    if (!purchaseView)
        QVERIFY(scalar(QStringLiteral("SELECT DATE_CONSO FROM VTRO_CONSUME WHERE CLE = ?"), {key})
                    .isNull());
}

// An empty message means the save passes and the view closes.
void TestRecordViews::checks_data() {
    QTest::addColumn<bool>("purchaseView");
    QTest::addColumn<QString>("vintage");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("message"); // empty: saved
    QTest::newRow("purchase, quantity 0") << true << "2014"
                                          << "0"
                                          << "La quantité achetée saisie est incorrecte";
    QTest::newRow("consumption, quantity 0") << false << "2014"
                                             << "0"
                                             << "La quantité consommée saisie est incorrecte";
    QTest::newRow("vintage with a letter") << true << "20a4"
                                           << "6"
                                           << "Le millésime saisi est incorrect (format aaaa)";
    // An empty vintage is accepted, not refused as a bad format.
    QTest::newRow("empty vintage") << false << ""
                                   << "1" << QString();
}

// For a refused row, the warning is shown, the view stays open, and QUANTITE keeps the default
// from purchase() or consumption(): 12 or 2. For the accepted row, the view closes and QUANTITE
// becomes "1".
void TestRecordViews::checks() {
    QFETCH(bool, purchaseView);
    QFETCH(QString, vintage);
    QFETCH(QString, quantity);
    QFETCH(QString, message);
    TestCellar w;
    QVERIFY(check_database());
    indice_tri = purchaseView ? purchase() : consumption();
    std::unique_ptr<HistoryRecordView> view;
    if (purchaseView)
        view = std::make_unique<TForm_Zoomachat>();
    else
        view = std::make_unique<TForm_Zoomconso>();
    view->show();
    view->fields->Millesime->setText(vintage);
    (purchaseView ? view->fields->quantite : view->consumption->qte_conso)->setText(quantity);
    view->LMDShapeButton1Click();
    QCOMPARE(w.env.sink.lastWarning(), message);
    QCOMPARE(view->isVisible(), !message.isEmpty());
    const QString table = purchaseView ? "VTRO_PURCHASE" : "VTRO_CONSUME";
    // No WHERE clause is needed: the table holds only the one row made above.
    QCOMPARE(scalar(QStringLiteral("SELECT QUANTITE FROM %1").arg(table)).toString(),
             message.isEmpty() ? quantity : QString::number(purchaseView ? 12 : 2));
}

// The record and its reference additions are one action: a refused domain leaves the record
// as it was, and the window keeps what was typed.
void TestRecordViews::saveIsOneAction() {
    TestCellar w;
    QVERIFY(check_database());
    // The CHECK makes any domain named Refusé fail on insert, so the save breaks partway through.
    Datamodule1->execSql(QStringLiteral(
        "ALTER TABLE VTRO_DOMAINE ADD CONSTRAINT NO_REFUS CHECK (DOMAINE <> 'Refusé')"));
    Datamodule1->commitIfIdle();
    indice_tri = consumption();
    TForm_Zoomconso view;
    view.show();
    // Three edits are made: a guest on the record, a new appellation, and the refused domain.
    view.consumption->invite->setEditText(QStringLiteral("Paul"));
    view.fields->liste_appel->setEditText(QStringLiteral("Pessac"));
    view.fields->liste_domaine->setEditText(QStringLiteral("Refusé"));
    // The failed save keeps the window open. INVITE stays null, and the count of 0 shows that
    // Pessac is not kept either, though only the domain broke a rule.
    view.LMDShapeButton1Click();
    QVERIFY(view.isVisible());
    QVERIFY(scalar(QStringLiteral("SELECT INVITE FROM VTRO_CONSUME")).isNull());
    QCOMPARE(count(QStringLiteral("VTRO_APPELLATION")), 0);

    // The guest and appellation typed before the failure are still in the window, and the second
    // save stores them all.
    view.fields->liste_domaine->setEditText(QStringLiteral("Accepté"));
    view.LMDShapeButton1Click();
    QVERIFY(!view.isVisible());
    QCOMPARE(scalar(QStringLiteral("SELECT INVITE FROM VTRO_CONSUME")).toString(),
             QStringLiteral("Paul"));
    QCOMPARE(column(QStringLiteral("SELECT APPELLATION FROM VTRO_APPELLATION")),
             QStringList{"Pessac"});
}

// The places of purchase are read when the place field is first reached, by the pointer or the
// keyboard: each place once, sorted, and the record's own place still shown, unchanged.
void TestRecordViews::placesComeWhenThePlaceIsReached() {
    // Each pass builds a fresh TestCellar: the first reaches the place field by mouse click, the
    // second by keyboard focus.
    for (const bool byPointer : {true, false}) {
        TestCellar w;
        QVERIFY(check_database());
        // Salon appears twice, so the list must hold three places: Caviste, Domaine, Salon.
        purchase({{"LIEU", "Salon"}});
        purchase({{"LIEU", "Caviste"}});
        purchase({{"LIEU", "Salon"}});
        indice_tri = purchase({{"LIEU", "Domaine"}});
        TForm_Zoomachat view;
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QComboBox* lieu = view.fields->lieu;
        // Page 0 is made current so the place field can be clicked or focused.
        view.pages.Page_ajout->setCurrentIndex(0);
        // Before the field is reached, it shows only the record's own place.
        QCOMPARE(lieu->currentText(), QStringLiteral("Domaine"));
        if (byPointer) {
            QTest::mouseClick(lieu->lineEdit(), Qt::LeftButton);
        } else {
            lieu->setFocus();
            // Focus arrives through the event loop, so QTRY_VERIFY waits for it.
            QTRY_VERIFY(lieu->hasFocus());
        }
        QStringList items;
        for (int i = 0; i < lieu->count(); ++i)
            items << lieu->itemText(i);
        QCOMPARE(items, (QStringList{"Caviste", "Domaine", "Salon"}));
        QCOMPARE(lieu->currentText(), QStringLiteral("Domaine"));
        // The view is left with LMDShapeButton2Click, and no warning may have come from reading
        // the places.
        view.LMDShapeButton2Click();
        QVERIFY2(w.env.sink.warnings.empty(), qPrintable(w.env.sink.lastWarning()));
    }
}

// With the connection lost before the place is reached, the engine's words are told once and
// the window goes on: the place can still be typed.
void TestRecordViews::placesWithTheConnectionLost() {
    TestCellar w;
    QVERIFY(check_database());
    indice_tri = purchase({{"LIEU", "Domaine"}});
    TForm_Zoomachat view;
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The connection drops after the window is up, so the record is already loaded and only the
    // reading of places meets the lost connection.
    dropTheConnection();
    QComboBox* lieu = view.fields->lieu;
    // The field is reached twice, yet exactly one warning must be recorded.
    QTest::mouseClick(lieu->lineEdit(), Qt::LeftButton);
    QTest::mouseClick(lieu->lineEdit(), Qt::LeftButton);
    QCOMPARE(w.env.sink.warnings.size(), size_t(1));
    QVERIFY(view.isVisible());
    QCOMPARE(lieu->currentText(), QStringLiteral("Domaine"));
}

// The sink answers queued questions in order. The first delete is refused, the second confirmed.
void TestRecordViews::deleteAsksFirst() {
    TestCellar w;
    QVERIFY(check_database());
    indice_tri = purchase();
    addRow(Datamodule1->base_cave, {{"INDICE_ACHETE", indice_tri}, {"QUANTITE", 12}});
    TForm_Zoomachat view;
    view.show();
    view.fields->lieu->setEditText(QStringLiteral("Typed before the delete"));
    w.env.sink.answers = {false, true};
    view.LMDShapeButton4Click();
    // After the first press, exactly one question has been asked, and the purchase row is
    // untouched.
    QCOMPARE(w.env.sink.questions, std::vector<QString>{"Voulez vous supprimer ce vin ?"});
    QVERIFY(view.isVisible());
    QCOMPARE(count(QStringLiteral("VTRO_PURCHASE")), 1);

    // The second press, answered yes, closes the view, sets deleted(), and removes the purchase
    // row.
    view.LMDShapeButton4Click();
    QVERIFY(!view.isVisible());
    QVERIFY(view.deleted());
    QCOMPARE(count(QStringLiteral("VTRO_PURCHASE")), 0);
    // The cellar keeps its wine.
    QCOMPARE(count(QStringLiteral("VTRO_CAVE")), 1);
}

// The list orders the three purchases Margaux, Pauillac, Pomerol. The first has no Previous, and
// the last has no Next.
void TestRecordViews::previousAndNext() {
    TestCellar w;
    QVERIFY(check_database());
    const int margaux = purchase({{"APPELLATION", "Margaux"}});
    const int pauillac = purchase({{"APPELLATION", "Pauillac"}});
    const int pomerol = purchase({{"APPELLATION", "Pomerol"}});
    TForm_achat list;
    indice_tri = margaux;
    TForm_Zoomachat view;
    view.show();
    QVERIFY(!view.buttons.previousButton->isVisible());
    QVERIFY(view.buttons.nextButton->isVisible());

    // Next saves the purchase shown, then shows the next one.
    view.fields->lieu->setEditText(QStringLiteral("Salon"));
    // Salon is written to Margaux before the view moves to Pauillac, as the LIEU query on margaux
    // checks.
    view.LMDShapeButton7Click();
    QCOMPARE(view.shownKey(), pauillac);
    QCOMPARE(view.fields->liste_appel->currentText(), QStringLiteral("Pauillac"));
    QCOMPARE(scalar(QStringLiteral("SELECT LIEU FROM VTRO_PURCHASE WHERE CLE = ?"), {margaux})
                 .toString(),
             QStringLiteral("Salon"));
    QVERIFY(view.buttons.previousButton->isVisible() && view.buttons.nextButton->isVisible());
    view.LMDShapeButton7Click();
    QCOMPARE(view.shownKey(), pomerol);
    QVERIFY(!view.buttons.nextButton->isVisible());

    // A check that fails keeps the view where it is.
    view.fields->quantite->setText(QStringLiteral("0"));
    view.LMDShapeButton6Click();
    QCOMPARE(view.shownKey(), pomerol);
    // After the view closes, indice_tri holds the last record shown, not the one the view opened
    // on.
    view.LMDShapeButton2Click();
    QCOMPARE(indice_tri, pomerol);

    // Alone in the list: neither button.
    list.liste_appellation->setCurrentIndex(
        list.liste_appellation->findText(QStringLiteral("Pauillac")));
    indice_tri = pauillac;
    TForm_Zoomachat alone;
    alone.show();
    QVERIFY(!alone.buttons.previousButton->isVisible() && !alone.buttons.nextButton->isVisible());
}

// A picked domain always gives the purchase its owner, even a blank one that replaces "Ancien".
// The consumption keeps "Ancien" when the domain has no owner.
void TestRecordViews::domainPick_data() {
    QTest::addColumn<bool>("purchaseView");
    QTest::addColumn<QVariant>("domainOwner");
    QTest::addColumn<QString>("owner");
    QTest::newRow("purchase: the domain's owner, even none") << true << QVariant() << "";
    QTest::newRow("purchase: the domain's owner") << true << QVariant("M. Val") << "M. Val";
    QTest::newRow("consumption: an owner the domain lacks stays")
        << false << QVariant() << "Ancien";
    QTest::newRow("consumption: the domain's owner") << false << QVariant("M. Val") << "M. Val";
}

// The domain Clos du Val is in Bourgogne, Chablis. The record starts with owner Ancien and a
// Bordeaux, Pauillac place.
void TestRecordViews::domainPick() {
    QFETCH(bool, purchaseView);
    QFETCH(QVariant, domainOwner);
    QFETCH(QString, owner);
    TestCellar w;
    QVERIFY(check_database());
    addRow(Datamodule1->base_domaine, {{"DOMAINE", "Clos du Val"},
                                       {"PAYS", "France"},
                                       {"REGION", "Bourgogne"},
                                       {"APPELLATION", "Chablis"},
                                       {"PROPRIETAIRE", domainOwner}});
    indice_tri = purchaseView ? purchase({{"PROPRIETAIRE", "Ancien"}})
                              : consumption({{"PROPRIETAIRE", "Ancien"}});
    std::unique_ptr<HistoryRecordView> view;
    if (purchaseView)
        view = std::make_unique<TForm_Zoomachat>();
    else
        view = std::make_unique<TForm_Zoomconso>();
    view->fields->liste_domaine->setEditText(QStringLiteral("Clos du Val"));
    // The test calls liste_domaineChange itself after setting the text; it fills the owner, region
    // and appellation from the domain row.
    view->fields->liste_domaineChange();
    QCOMPARE(view->fields->Proprietaire->text(), owner);
    QCOMPARE(comboText(view->fields->liste_region), QStringLiteral("Bourgogne"));
    QCOMPARE(view->fields->liste_appel->currentText(), QStringLiteral("Chablis"));
}

// A wine's history leads to its purchase, whose history leads to a consumption; each is saved
// on its own, and each window reads its history again when the one it opened closes.
void TestRecordViews::fromTheWineToItsConsumptionAndBack() {
    TestCellar w;
    QVERIFY(check_database());
    // Each opener builds its view parented to the active window and runs it through execModal,
    // where the sink's onExec below plays the user's part.
    registerWindowOpener(QString::fromLatin1(opener::purchaseView), [] {
        TForm_Zoomachat view(QApplication::activeWindow());
        execModal(view);
    });
    registerWindowOpener(QString::fromLatin1(opener::consumptionView), [] {
        TForm_Zoomconso view(QApplication::activeWindow());
        execModal(view);
    });
    // One purchase of 12, one consumption of 2 by Paul linked to it, and 10 bottles in the cellar.
    const int bought = purchase();
    const int drunk = consumption({{"INDICE_ACHETE", bought}, {"INVITE", "Paul"}});
    const int wine = addRow(Datamodule1->base_cave, {{"INDICE_ACHETE", bought},
                                                     {"QUANTITE", 10},
                                                     {"COULEUR", "Rouge"},
                                                     {"PAYS", "France"},
                                                     {"REGION", "Bordeaux"},
                                                     {"APPELLATION", "Pauillac"}});
    const QString today = day(QDate::currentDate());
    // Changing the guest from Paul to Paul;Marie must turn drunkLine into changedLine in every
    // history still open.
    const QString drunkLine = day(QDate(2015, 12, 24)) + "|-2|Consommé (Paul)";
    const QString changedLine = day(QDate(2015, 12, 24)) + "|-2|Consommé (Paul;Marie)";

    QStringList purchaseLinesAfter;
    int purchaseShown = 0;
    int consumptionShown = 0;
    // onExec stands in for each modal loop. The purchase view records its key, types Salon, opens
    // the consumption by double-click, captures its history after that window closes, then saves.
    // The consumption view tries its purchase line, changes the guest, then saves.
    w.env.sink.onExec = [&](QDialog& d) -> int {
        if (auto* view = qobject_cast<TForm_Zoomachat*>(&d)) {
            purchaseShown = view->shownKey();
            view->fields->lieu->setEditText(QStringLiteral("Salon"));
            view->liste_historyDblClick(
                historyLineAt(view->liste_history, lineOf(view->liste_history, drunkLine)));
            purchaseLinesAfter = lines(view->liste_history);
            view->LMDShapeButton1Click();
            return int(QDialog::Accepted);
        }
        if (auto* view = qobject_cast<TForm_Zoomconso*>(&d)) {
            consumptionShown = view->shownKey();
            // Its purchase is open further down: not opened a second time.
            view->liste_historyDblClick(historyLineAt(view->liste_history, 0));
            view->consumption->invite->setEditText(QStringLiteral("Paul;Marie"));
            view->LMDShapeButton1Click();
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    };
    indice_tri = wine;
    TForm_zoom zoom;
    zoom.show();
    // The wine's history is the purchase, the consumption, then the 10 bottles in the cellar.
    QCOMPARE(lines(zoom.liste_history), (QStringList{day(QDate(2014, 5, 3)) + "|+12|Achat",
                                                     drunkLine, today + "|10|Toujours en cave"}));
    zoom.liste_historyDblClick(historyLineAt(zoom.liste_history, 0));
    // Exactly one purchase view and one consumption view ran. The consumption's double-click on
    // its purchase opened nothing.
    QCOMPARE(w.env.sink.execClasses, (QStringList{"TForm_Zoomachat", "TForm_Zoomconso"}));
    QVERIFY2(w.env.sink.warnings.empty(), qPrintable(w.env.sink.lastWarning()));
    // indice_tri is back on the wine after the nested views have used it for their own records.
    QCOMPARE(indice_tri, wine);
    QCOMPARE(purchaseShown, bought);
    QCOMPARE(consumptionShown, drunk);
    QVERIFY(purchaseLinesAfter.contains(changedLine));
    QVERIFY(lines(zoom.liste_history).contains(changedLine));
    // The zoom closes on OK. The checks below show the place and guest were each saved by their
    // own window, while the cellar quantity stays 10.
    zoom.LMDShapeButton1Click();
    QVERIFY(!zoom.isVisible());

    QCOMPARE(scalar(QStringLiteral("SELECT LIEU FROM VTRO_PURCHASE")).toString(),
             QStringLiteral("Salon"));
    QCOMPARE(scalar(QStringLiteral("SELECT INVITE FROM VTRO_CONSUME")).toString(),
             QStringLiteral("Paul;Marie"));
    QCOMPARE(scalar(QStringLiteral("SELECT QUANTITE FROM VTRO_CAVE")).toInt(), 10);
    // The openers are removed so that no later test opens these views.
    clearWindowOpeners();
}

// Language 0 is French and 1 is English. The consumption view has one more tab, for the
// consumption itself.
void TestRecordViews::captionsFollowLanguage_data() {
    QTest::addColumn<bool>("purchaseView");
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("expected"); // title, tabs
    QTest::newRow("zoomachat-fr") << true << 0
                                  << QStringList{"Caractéristiques d'un vin acheté", "Vin",
                                                 "Divers", "Historique"};
    QTest::newRow("zoomachat-en") << true << 1
                                  << QStringList{"Detail on a wine purchased", "Wine", "Remarks",
                                                 "History"};
    QTest::newRow("zoomconso-fr") << false << 0
                                  << QStringList{"Caractéristiques d'un vin consommé", "Vin",
                                                 "Divers", "Consommation", "Historique"};
    QTest::newRow("zoomconso-en") << false << 1
                                  << QStringList{"Detail on wine consumed", "Wine", "Remarks",
                                                 "Consumed", "History"};
}

void TestRecordViews::captionsFollowLanguage() {
    QFETCH(bool, purchaseView);
    QFETCH(int, language);
    QFETCH(QStringList, expected);
    TestCellar w;
    // anglais is set before any view is built, so the captions are chosen in that language.
    anglais = language;
    // The pictures show the dates as a user of that language reads them.
    QLocale::setDefault(language ? QLocale(QLocale::English, QLocale::UnitedKingdom)
                                 : QLocale(QLocale::French, QLocale::France));
    // The guard puts back the system locale when the test ends, even when a QCOMPARE returns
    // early.
    const auto systemLocale = qScopeGuard([] { QLocale::setDefault(QLocale::system()); });
    QVERIFY(check_database());
    // The record is filled out fully so the saved pictures show filled fields.
    const int bought = purchase({{"DOMAINE", "Château Latour"},
                                 {"PROPRIETAIRE", "Famille Martin"},
                                 {"PRIX_ACHAT", 45.0},
                                 {"LIEU", "Caviste"},
                                 {"VOLUME", language ? "Bottle" : "Bouteille"}});
    const int drunk = consumption({{"INDICE_ACHETE", bought},
                                   {"INVITE", "Paul et Marie"},
                                   {"NOTE", language ? "Very Good" : "Très Bon"},
                                   {"DOMAINE", "Château Latour"},
                                   {"REMARQUE_CONSO", "Superbe avec le gigot"}});
    // A second consumption of 1 on 2 April 2016 lengthens the history: 12 − 2 − 1 leaves the 9 in
    // the cellar.
    consumption({{"INDICE_ACHETE", bought},
                 {"INVITE", "Jean"},
                 {"QUANTITE", 1},
                 {"DATE_CONSO", QDate(2016, 4, 2)}});
    addRow(Datamodule1->base_cave, {{"INDICE_ACHETE", bought}, {"QUANTITE", 9}});
    indice_tri = purchaseView ? bought : drunk;
    std::unique_ptr<HistoryRecordView> view;
    if (purchaseView)
        view = std::make_unique<TForm_Zoomachat>();
    else
        view = std::make_unique<TForm_Zoomconso>();
    // The window title comes first, then each tab's text in order, matching the expected columns.
    QStringList seen{view->windowTitle()};
    for (int i = 0; i < view->pages.Page_ajout->count(); ++i)
        seen << view->pages.Page_ajout->tabText(i);
    QCOMPARE(seen, expected);
    // The name is built as e.g. "zoomachat-en" or "zoomconso-fr".
    const QString name = QString(purchaseView ? "zoomachat" : "zoomconso") +
                         (language ? QStringLiteral("-en") : QStringLiteral("-fr"));
    // The purchase view is shot on its current page and on the TabSheet5 page; the consumption
    // view on its consumption page.
    if (purchaseView) {
        saveShot(*view, name);
        view->pages.Page_ajout->setCurrentWidget(view->pages.TabSheet5);
        saveShot(*view, name + QStringLiteral("-history"));
    } else {
        view->pages.Page_ajout->setCurrentWidget(view->consumption->page);
        saveShot(*view, name + QStringLiteral("-page"));
    }
}

// QTEST_MAIN creates the application and runs every slot. The moc include is needed because the
// Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestRecordViews)
#include "tst_recordviews.moc"
