// The appellations window over a real database: Apply stores the row and its memos in the
// language in force, one place per name, the vintage and dish checks, the two deletes, the
// filters and the starter set merged from the window.
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "base/Uglobale.h"
#include "base/vocabulary.h"
#include "database/Udata.h"
#include "database/database.h"
#include "platform/headerlist.h"
#include "reference/Uadmin.h"
#include "testcellar.h"
#include "userhand.h"

namespace {

// The base TestCellar part is built before this member, so `ready` holds the result of
// check_database() run on that fixture. Every test verifies it before it builds a window.
struct Cellar : TestCellar {
    bool ready = check_database();
};

// Inserts one row with the country fixed to France, the temperatures "16 °C" and "61 °F", and a
// single vintage mark, 2005 rated 16, in the "year,rating\r\n" form. Tests read these back as "16
// °C", as "61 °F" with anglais set, and as "2005|16/20" in the vintage list. The two memos are
// empty unless given.
void addAppellation(const QString& name, const QString& couleur, const QString& region,
                    const QString& metsFr = {}, const QString& metsUs = {}) {
    addRow(Datamodule1->base_appellation, {{"PAYS", "France"},
                                           {"REGION", region},
                                           {"APPELLATION", name},
                                           {"COULEUR", couleur},
                                           {"TEMPERATURE_FR", QStringLiteral("16 °C")},
                                           {"TEMPERATURE_US", QStringLiteral("61 °F")},
                                           {"METS_FR", metsFr},
                                           {"METS_US", metsUs},
                                           {"MILLESIME", QStringLiteral("2005,16\r\n")}});
}

// Collects the name list's texts in display order, so a comparison checks order as well as
// contents (Chablis before Graves).
QStringList names(const TForm_admin& form) {
    QStringList items;
    for (int i = 0; i < form.filtre_appel->count(); ++i)
        items << form.filtre_appel->item(i)->text();
    return items;
}

// QVERIFY returns from this helper only, so a missing name is recorded as a failure while the
// calling test goes on. The tests rely on the current-item change alone to make the window show
// that row.
void select(TForm_admin& form, const QString& name) {
    const auto found = form.filtre_appel->findItems(name, Qt::MatchExactly);
    QVERIFY(!found.isEmpty());
    form.filtre_appel->setCurrentItem(found.first());
}

// New, with the strip filled in.
void startNew(TForm_admin& form, const QString& couleur, const QString& pays, const QString& region,
              const QString& name) {
    // New must come first; colour, country and region are then set in that order. The name goes in
    // as key presses on liste_appel, as a user would type it, rather than as set text.
    form.Nouveau1Click();
    form.liste_coul->setCurrentText(couleur);
    form.liste_pays->setCurrentText(pays);
    form.liste_region->setCurrentText(region);
    QTest::keyClicks(form.liste_appel, name);
}

// `kind` is the button id in select_platItems. In these tests 0 gives the label "Entrées", and 1
// gives "Plats  " in French and "Courses" in English. Surrounding spaces on the dish are trimmed
// by the window: " Agneau rôti " is stored as "Agneau rôti".
void addDish(TForm_admin& form, int kind, const QString& dish) {
    form.select_platItems->button(kind)->click();
    form.liste_des_plats->setEditText(dish);
    form.addDishButton->click();
}

// Year and rating go in as text and are checked by the window when the add button is pressed; a
// refusal shows as a warning in the sink.
void addVintage(TForm_admin& form, const QString& year, const QString& rating) {
    form.millesime->setText(year);
    form.note->setText(rating);
    form.addVintageButton->click();
}

// The column name is put into the statement with arg, because bound placeholders carry values
// only; the name and colour are bound. The result is returned through toString.
QString stored(const QString& column, const QString& name, const QString& couleur) {
    return scalar(QStringLiteral("select %1 from VTRO_APPELLATION where APPELLATION=? and "
                                 "COULEUR=?")
                      .arg(column),
                  {name, couleur})
        .toString();
}

} // namespace

// Each slot builds its own Cellar and form, so no state carries over through the database. Each
// _data slot feeds the slot of the same name one row at a time, as QTest does.
class TestAdmin : public QObject {
    Q_OBJECT
private slots:
    void newAppellationIsStoredWithItsMemos();
    void advicePagesComeWithTheFirstAppellation();
    void onePlacePerName();
    void applyInOneLanguageLeavesTheOther();
    void vintageChecks_data();
    void vintageChecks();
    void dishChecks();
    void dishPageOffersTheNamedDishes();
    void deletes_data();
    void deletes();
    void filtersAndColourChange();
    void emptyTable();
    void starterSetFromTheWindow();
    void mouseDeletesTheRowItShows();
    void appellationByHand();
};

void TestAdmin::newAppellationIsStoredWithItsMemos() {
    Cellar cellar;
    QVERIFY(cellar.ready);
    TForm_admin form;
    // The strip of colour, country, region and name stays hidden until New or a selection.
    QVERIFY(!form.stripShown());
    startNew(form, "Rouge", "France", "Bordeaux", "Clos Test");
    QVERIFY(form.stripShown());
    QVERIFY(form.applyButton->isEnabled());
    QTest::keyClicks(form.Temperature, QStringLiteral("16-18 °C"));
    QTest::keyClicks(form.Garde, QStringLiteral("10 ans"));
    // Kind 1 is added before kind 0, yet the list and the memo show the starters first, so the
    // window sorts by type rather than by order of entry.
    addDish(form, 1, QStringLiteral(" Agneau rôti "));
    addDish(form, 0, QStringLiteral("Foie gras"));
    addVintage(form, "2005", "5");
    // The vintage rated "5" is shown as "05/20" and stored as "2005,05": ratings are padded to two
    // digits. 2010, added last, is listed first.
    addVintage(form, "2010", "20");
    // The list shows the dishes by type and the newest vintage first.
    QCOMPARE(form.liste_plats->cellText(0, 0), QStringLiteral("Entrées"));
    QCOMPARE(form.liste_plats->cellText(0, 1), QStringLiteral("Foie gras"));
    QCOMPARE(form.liste_plats->cellText(1, 0), QStringLiteral("Plats  "));
    QCOMPARE(form.liste_plats->cellText(1, 1), QStringLiteral("Agneau rôti"));
    // lineText joins the columns with "|".
    QCOMPARE(form.liste_annee->lineText(0), QStringLiteral("2010|20/20"));
    QCOMPARE(form.liste_annee->lineText(1), QStringLiteral("2005|05/20"));
    form.applyButton->click();
    QVERIFY(cellar.env.sink.warnings.empty());
    // The memo keeps one "Label:Dish\r\n" line per dish. The labels are padded to the same width:
    // "Entrées" has 7 characters and "Plats  " is padded to 7.
    QCOMPARE(stored("METS_FR", "Clos Test", "Rouge"),
             QStringLiteral("Entrées:Foie gras\r\nPlats  :Agneau rôti\r\n"));
    QCOMPARE(stored("MILLESIME", "Clos Test", "Rouge"), QStringLiteral("2010,20\r\n2005,05\r\n"));
    QCOMPARE(stored("TEMPERATURE_FR", "Clos Test", "Rouge"), QStringLiteral("16-18 °C"));
    // Garde was typed, but only the French column gets it here, so the English column reads back
    // empty.
    QCOMPARE(stored("GARDE_US", "Clos Test", "Rouge"), QString());
    // After a successful Apply, creation is over, Apply is disabled until the next edit, and the
    // list highlights the new name.
    QVERIFY(!form.applyButton->isEnabled());
    QVERIFY(!form.creating());
    QCOMPARE(form.filtre_appel->currentItem()->text(), QStringLiteral("Clos Test"));
    // Shown again, the row reads back as it was written.
    form.filtre_appel->setCurrentRow(-1);
    select(form, "Clos Test");
    QCOMPARE(form.dishes().size(), 2);
    QCOMPARE(form.Temperature->text(), QStringLiteral("16-18 °C"));
    QCOMPARE(form.liste_annee->lineCount(), 2);
}

// The window opens on the names alone; the advice pages' controls are made when the first
// appellation is shown, in the window's scale, visible, and in their place for the Tab key.
void TestAdmin::advicePagesComeWithTheFirstAppellation() {
    Cellar cellar;
    QVERIFY(cellar.ready);
    addAppellation("Pauillac", "Rouge", "Bordeaux", QStringLiteral("Plats  :Agneau\r\n"));
    // scale_ecran is switched on only while the window is built and is restored at once. The
    // window reads it at construction, and the other tests see the old value.
    const bool scaled = scale_ecran;
    scale_ecran = true;
    TForm_admin form;
    scale_ecran = scaled;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The advice controls do not exist yet: they are created on the first selection, which is why
    // Temperature is a null pointer here.
    QVERIFY(!form.Temperature);
    select(form, "Pauillac");
    QVERIFY(form.Temperature);
    QCOMPARE(form.Temperature->text(), QStringLiteral("16 °C"));
    QCOMPARE(form.liste_plats->cellText(0, 1), QStringLiteral("Agneau"));
    QCOMPARE(form.liste_annee->lineText(0), QStringLiteral("2005|16/20"));
    QCOMPARE(form.Temperature->font(), form.liste_appel->font());
    QCOMPARE(form.liste_des_plats->font(), form.liste_coul->font());
    form.PageControl1->setCurrentWidget(form.TabSheet4);
    QVERIFY(form.Temperature->isVisible());
    form.PageControl1->setCurrentWidget(form.TabSheet2);
    QVERIFY(form.liste_plats->isVisible());
    // Kind 1 on the dish page offers "Agneau", the main course read from the row's memo.
    form.select_platItems->button(1)->click();
    QVERIFY(form.liste_des_plats->findText("Agneau") >= 0);

    // Qt's focus chain is circular, so the walk stops when it comes back to the window itself.
    QList<QWidget*> chain;
    for (QWidget* w = form.nextInFocusChain(); w != &form; w = w->nextInFocusChain())
        chain << w;
    // A widget missing from the chain has index -1. The first test makes `a` required, and a
    // missing `b` makes the answer false.
    const auto before = [&](QWidget* a, QWidget* b) {
        return chain.indexOf(a) >= 0 && chain.indexOf(a) < chain.indexOf(b);
    };
    QVERIFY(before(form.Temperature, form.liste_coul));
    QVERIFY(before(form.liste_annee, form.liste_coul));
    QVERIFY(before(form.liste_appel, form.applyButton));
    QVERIFY(before(form.applyButton, form.cancelButton));
    QVERIFY(before(form.cancelButton, form.helpButton));
}

void TestAdmin::onePlacePerName() {
    Cellar cellar;
    QVERIFY(cellar.ready);
    addAppellation("Graves", "Rouge", "Bordeaux");
    TForm_admin form;
    // Same name, other colour, same region: accepted as a second row, so the table goes from 1 to
    // 2.
    startNew(form, "Blanc", "France", "Bordeaux", "Graves");
    form.applyButton->click();
    QCOMPARE(count("VTRO_APPELLATION"), 2);
    // Same name again in another region is refused with message 61 and nothing is written, so the
    // count stays 2.
    startNew(form, QStringLiteral("Rosé"), "France", "Bourgogne", "Graves");
    form.applyButton->click();
    QCOMPARE(cellar.env.sink.lastWarning(), loadchaine(61, QString()));
    QCOMPARE(count("VTRO_APPELLATION"), 2);
    // A strip left incomplete is refused in the design's order.
    form.Nouveau1Click();
    QVERIFY(!form.applyButton->isEnabled());
    // The disabled button is bypassed by calling appliqueClick directly, so the first check of an
    // empty strip is reached; it gives message 3.
    form.appliqueClick();
    QCOMPARE(cellar.env.sink.lastWarning(), loadchaine(3, QString()));
}

void TestAdmin::applyInOneLanguageLeavesTheOther() {
    Cellar cellar;
    QVERIFY(cellar.ready);
    addAppellation("Pomerol", "Rouge", "Bordeaux", QStringLiteral("Plats  :Veau\r\n"));
    // With anglais at 1 the window shows the _US columns. The row has no English dishes, and the
    // temperature read is "61 °F".
    anglais = 1;
    TForm_admin form;
    select(form, "Pomerol");
    QCOMPARE(form.Temperature->text(), QStringLiteral("61 °F"));
    QVERIFY(form.dishes().isEmpty());
    addDish(form, 1, QStringLiteral("Veal"));
    form.Garde->setText(QStringLiteral("10 years"));
    form.applyButton->click();
    // Only the _US memos change. The French memos and the single MILLESIME column are left as they
    // were.
    QCOMPARE(stored("METS_US", "Pomerol", "Rouge"), QStringLiteral("Courses:Veal\r\n"));
    QCOMPARE(stored("GARDE_US", "Pomerol", "Rouge"), QStringLiteral("10 years"));
    QCOMPARE(stored("METS_FR", "Pomerol", "Rouge"), QStringLiteral("Plats  :Veau\r\n"));
    QCOMPARE(stored("TEMPERATURE_FR", "Pomerol", "Rouge"), QStringLiteral("16 °C"));
    QCOMPARE(stored("MILLESIME", "Pomerol", "Rouge"), QStringLiteral("2005,16\r\n"));
}

// Each row gives the number of the expected message, or 0 when the pair is accepted. The listed
// vintages are always just 2005, so "2005" is refused as already listed. "205" fails on length,
// and 21 and 20 bracket the upper bound of the rating.
void TestAdmin::vintageChecks_data() {
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("rating");
    QTest::addColumn<int>("message");
    QTest::newRow("no year") << ""
                             << "12" << 22;
    QTest::newRow("short year") << "205"
                                << "12" << 29;
    QTest::newRow("no rating") << "2001"
                               << "" << 28;
    QTest::newRow("over 20") << "2001"
                             << "21" << 27;
    QTest::newRow("year listed") << "2005"
                                 << "12" << 26;
    QTest::newRow("20 is accepted") << "2001"
                                    << "20" << 0;
}

void TestAdmin::vintageChecks() {
    QFETCH(QString, year);
    QFETCH(QString, rating);
    QFETCH(int, message);
    // The free function is tested alone, without a window or a database.
    QCOMPARE(vintageRatingRefusal(year, rating, {{"2005", "16"}}), message);
}

void TestAdmin::dishChecks() {
    Cellar cellar;
    QVERIFY(cellar.ready);
    addAppellation("Pomerol", "Rouge", "Bordeaux", QStringLiteral("Plats  :Veau\r\n"));
    TForm_admin form;
    select(form, "Pomerol");
    // Veau is already in the memo under kind 1, so it is refused with message 23.
    addDish(form, 1, QStringLiteral("Veau"));
    QCOMPARE(cellar.env.sink.lastWarning(), loadchaine(23, QString()));
    // The same name under another type is another dish.
    addDish(form, 2, QStringLiteral("Veau"));
    QCOMPARE(form.dishes().size(), 2);
    // Two spaces, trimmed, leave an empty dish, which is refused with message 51.
    addDish(form, 0, QStringLiteral("  "));
    QCOMPARE(cellar.env.sink.lastWarning(), loadchaine(51, QString()));
    // With no line current, removal has nothing to act on and warns with message 19.
    form.liste_plats->setCurrentLine(-1);
    form.removeDishButton->click();
    QCOMPARE(cellar.env.sink.lastWarning(), loadchaine(19, QString()));
    // The suggestions hold the mains named when the window opened.
    QCOMPARE(form.suggestions().kinds[1], QStringList{"Veau"});
}

void TestAdmin::dishPageOffersTheNamedDishes() {
    Cellar cellar;
    QVERIFY(cellar.ready);
    addAppellation("Pomerol", "Rouge", "Bordeaux",
                   QStringLiteral("Plats  :Veau\r\nEntrées:Terrine\r\n"));
    addAppellation("Graves", "Blanc", "Bordeaux", QStringLiteral("Entrées:Huîtres\r\n"));
    TForm_admin form;
    select(form, "Pomerol");
    // The dish page, shown, offers the starters every row names.
    form.PageControl1->setCurrentWidget(form.TabSheet2);
    QStringList offered;
    for (int i = 0; i < form.liste_des_plats->count(); ++i)
        offered << form.liste_des_plats->itemText(i);
    // The starters come from both rows, sorted ("Huîtres" before "Terrine"). The main "Veau" is
    // not offered, and nothing is preselected in the edit field.
    QCOMPARE(offered, (QStringList{QStringLiteral("Huîtres"), "Terrine"}));
    QVERIFY(form.liste_des_plats->currentText().isEmpty());
    // After the starter set, the page offers its dishes too the next time it is shown.
    form.PageControl1->setCurrentWidget(form.TabSheet1);
    // The starter set asks a question first; the queued answer true lets it go ahead.
    cellar.env.sink.answers = {true};
    form.starterSetButton->click();
    // The row is selected again so that the dish page is refilled after the merge.
    select(form, "Pomerol");
    form.PageControl1->setCurrentWidget(form.TabSheet2);
    QVERIFY(form.liste_des_plats->count() > 2);
    QVERIFY(form.liste_des_plats->findText("Terrine") >= 0);
}

// Setting oneColour filters on Rouge before the selection. `answer` is the reply to the
// confirmation, and `left` lists the remaining rows as "name|colour", sorted. `listed` says
// whether Graves is still named once the filter is cleared. Traced: "all colours" plus yes removes
// both Graves rows, "one colour" removes only Graves Rouge, and "no" removes nothing.
void TestAdmin::deletes_data() {
    QTest::addColumn<bool>("oneColour");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<bool>("listed");
    QTest::newRow("all colours") << false << true << QStringList{"Chablis|Blanc"} << false;
    QTest::newRow("one colour") << true << true << QStringList{"Chablis|Blanc", "Graves|Blanc"}
                                << true;
    QTest::newRow("answered no") << false << false
                                 << QStringList{"Chablis|Blanc", "Graves|Blanc", "Graves|Rouge"}
                                 << true;
}

void TestAdmin::deletes() {
    QFETCH(bool, oneColour);
    QFETCH(bool, answer);
    QFETCH(QStringList, left);
    QFETCH(bool, listed);
    Cellar cellar;
    QVERIFY(cellar.ready);
    addAppellation("Graves", "Rouge", "Bordeaux");
    addAppellation("Graves", "Blanc", "Bordeaux");
    addAppellation("Chablis", "Blanc", "Bourgogne");
    TForm_admin form;
    if (oneColour)
        form.filtre_coul->setCurrentText("Rouge");
    select(form, "Graves");
    // In both cases the strip shows Rouge for Graves: with no filter, that is the colour the
    // window picks.
    QCOMPARE(form.liste_coul->currentText(), QStringLiteral("Rouge"));
    cellar.env.sink.answers = {answer};
    form.Supprimer1Click();
    QCOMPARE(rows("select APPELLATION,COULEUR from VTRO_APPELLATION order by APPELLATION,COULEUR"),
             left);
    // Index 0 of a filter combo shows every row again, as the region filter does in
    // filtersAndColourChange.
    form.filtre_coul->setCurrentIndex(0);
    QCOMPARE(names(form).contains("Graves"), listed);
    // The strip is hidden after the delete, even when the answer was no.
    QVERIFY(!form.stripShown());
}

void TestAdmin::filtersAndColourChange() {
    Cellar cellar;
    QVERIFY(cellar.ready);
    addAppellation("Graves", "Rouge", "Bordeaux");
    addAppellation("Graves", "Blanc", "Bordeaux");
    addAppellation("Chablis", "Blanc", "Bourgogne");
    TForm_admin form;
    QCOMPARE(names(form), (QStringList{"Chablis", "Graves"}));
    form.filtre_region->setCurrentText("Bourgogne");
    QCOMPARE(names(form), QStringList{"Chablis"});
    form.filtre_region->setCurrentIndex(0);
    form.filtre_coul->setCurrentText("Rouge");
    QCOMPARE(names(form), QStringList{"Graves"});
    form.filtre_coul->setCurrentIndex(0);
    select(form, "Graves");
    // For a name that already exists, the country cannot be changed.
    QVERIFY(!form.liste_pays->isEnabled());
    // Another colour of the same name shows that row; a colour without a row shows it empty,
    // and Apply creates it.
    form.liste_coul->setCurrentText("Blanc");
    QCOMPARE(form.Temperature->text(), QStringLiteral("16 °C"));
    // Rosé has no Graves row, so the advice is cleared but the strip stays shown. Apply then
    // inserts Graves Rosé with the typed temperature.
    form.liste_coul->setCurrentText(QStringLiteral("Rosé"));
    QVERIFY(form.Temperature->text().isEmpty());
    QVERIFY(form.stripShown());
    QTest::keyClicks(form.Temperature, QStringLiteral("10 °C"));
    form.applyButton->click();
    QCOMPARE(stored("TEMPERATURE_FR", "Graves", QStringLiteral("Rosé")), QStringLiteral("10 °C"));
    // Creating, the regions offered are those free or already of the chosen country.
    addRow(Datamodule1->base_region, {{"REGION", "Mendoza"}, {"PAYS", "Argentine"}});
    addAppellation("Cafayate", "Blanc", "Mendoza");
    Datamodule1->execSql(
        "update VTRO_APPELLATION set PAYS='Argentine' where APPELLATION='Cafayate'");
    TForm_admin again;
    again.Nouveau1Click();
    again.liste_pays->setCurrentText("France");
    // With France chosen, Mendoza is left out because it belongs to Argentine. Alsace, which no
    // row uses, is offered.
    QCOMPARE(again.liste_region->findText("Mendoza"), -1);
    QVERIFY(again.liste_region->findText("Alsace") >= 0);
    again.liste_pays->setCurrentText("Argentine");
    QVERIFY(again.liste_region->findText("Mendoza") >= 0);
}

void TestAdmin::emptyTable() {
    Cellar cellar;
    QVERIFY(cellar.ready);
    TForm_admin form;
    // With no rows, the list is empty, every suggestion kind is empty, and the page at index 1 is
    // hidden.
    QCOMPARE(form.filtre_appel->count(), 0);
    for (const QStringList& kind : form.suggestions().kinds)
        QVERIFY(kind.isEmpty());
    QCOMPARE(form.PageControl1->isTabVisible(1), false);
    form.Copier1Click();
    // Copying with nothing selected warns with message 25.
    QCOMPARE(cellar.env.sink.lastWarning(), loadchaine(25, QString()));
    // Entering the first appellation, the dish page has nothing to offer.
    form.Nouveau1Click();
    form.PageControl1->setCurrentWidget(form.TabSheet2);
    QCOMPARE(form.liste_des_plats->count(), 0);
}

// The set merged from the window's button; the summary is an information, and names the
// appellation the set left under the user's own region.
void TestAdmin::starterSetFromTheWindow() {
    // These tests drive the window through userhand with real input on a shown window, not by
    // calling its slots.
    Cellar cellar;
    QVERIFY(cellar.ready);
    addAppellation("Margaux", "Rouge", QStringLiteral("Médoc"));
    TForm_admin form;
    QVERIFY(userhand::showWindow(&form));
    cellar.env.sink.answers = {true};
    QVERIFY(userhand::click(form.starterSetButton));
    // The merge adds more than 400 rows on top of Margaux.
    QVERIFY(count("VTRO_APPELLATION") > 400);
    QVERIFY(names(form).contains(QStringLiteral("Châteauneuf-du-Pape")));
    QVERIFY(form.suggestions().kinds[1].contains(QStringLiteral("Agneau de Pauillac")));
    QVERIFY(cellar.env.sink.warnings.empty());
    const QString summary = cellar.env.sink.lastInformation();
    // The summary counts every row but the one that was there before: for a final count of N, it
    // names N-1.
    QVERIFY2(summary.contains(QString::number(count("VTRO_APPELLATION") - 1)), qPrintable(summary));
    QVERIFY2(summary.contains(QStringLiteral("autre région : Margaux.")), qPrintable(summary));
    // The merge leaves Margaux in its user's region, Médoc.
    QCOMPARE(rows("select REGION from VTRO_APPELLATION where APPELLATION='Margaux'"),
             QStringList{QStringLiteral("Médoc")});
}

// A name with a red and a white row, the red one looked at with the keys, then the colour
// filter "Blanc", a click on the name, Supprimer, Oui: the white row goes and the red one stays
// with its advice and its 30 vintage marks.
void TestAdmin::mouseDeletesTheRowItShows() {
    Cellar cellar;
    QVERIFY(cellar.ready);
    QString marks;
    // There are 30 marks, 1990 to 2019, each rated 16, in the stored "year,16\r\n" form.
    for (int year = 1990; year < 2020; ++year)
        marks += QStringLiteral("%1,16\r\n").arg(year);
    addRow(Datamodule1->base_appellation,
           {{"PAYS", "France"},
            {"REGION", "Bordeaux"},
            {"APPELLATION", QStringLiteral("Pessac-Léognan")},
            {"COULEUR", "Rouge"},
            {"GARDE_FR", QStringLiteral("6 à 20 ans")},
            {"METS_FR", QStringLiteral("Plats  :Filet de boeuf\r\n")},
            {"MILLESIME", marks}});
    addAppellation(QStringLiteral("Pessac-Léognan"), "Blanc", "Bordeaux");
    addAppellation("Margaux", "Rouge", "Bordeaux");
    TForm_admin form;
    QVERIFY(userhand::showWindow(&form));
    // Margaux sorts first, so the Down key moves to Pessac-Léognan, whose red row is shown first.
    QVERIFY(userhand::clickRowShowing(form.filtre_appel, "Margaux"));
    QVERIFY(form.stripShown());
    QCOMPARE(form.liste_appel->text(), QStringLiteral("Margaux"));
    QVERIFY(userhand::press(&form, Qt::Key_Down));
    QCOMPARE(form.liste_appel->text(), QStringLiteral("Pessac-Léognan"));
    QCOMPARE(form.liste_coul->currentText(), QStringLiteral("Rouge"));
    QCOMPARE(form.Garde->text(), QStringLiteral("6 à 20 ans"));

    // The name stays highlighted under the new filter, and the strip follows it.
    QVERIFY(userhand::choose(form.filtre_coul, "Blanc"));
    QCOMPARE(form.liste_coul->currentText(), QStringLiteral("Blanc"));
    QVERIFY(userhand::clickRowShowing(form.filtre_appel, QStringLiteral("Pessac-Léognan")));
    QCOMPARE(form.liste_coul->currentText(), QStringLiteral("Blanc"));
    // The white row was added without GARDE_FR, so its field is empty; this confirms the strip now
    // shows the white row.
    QCOMPARE(form.Garde->text(), QString());
    cellar.env.sink.answers = {true};
    QVERIFY(userhand::click(userhand::buttonShowing(&form, QStringLiteral("Supprimer"))));
    // A single confirmation is asked.
    QCOMPARE(cellar.env.sink.questions.size(), size_t(1));
    QCOMPARE(rows("select APPELLATION,COULEUR from VTRO_APPELLATION order by APPELLATION"),
             (QStringList{"Margaux|Rouge", QStringLiteral("Pessac-Léognan|Rouge")}));
    // The red row keeps its advice and its 30 marks unchanged.
    QCOMPARE(stored("MILLESIME", QStringLiteral("Pessac-Léognan"), "Rouge"), marks);
    QCOMPARE(stored("GARDE_FR", QStringLiteral("Pessac-Léognan"), "Rouge"),
             QStringLiteral("6 à 20 ans"));
}

// The main path with the mouse and the keys: a new appellation with its advice, dishes and
// vintages; another colour of a listed name; a vintage taken away.
void TestAdmin::appellationByHand() {
    Cellar cellar;
    QVERIFY(cellar.ready);
    addAppellation("Graves", "Rouge", "Bordeaux");
    addAppellation("Chablis", "Blanc", "Bourgogne");
    TForm_admin form;
    QVERIFY(userhand::showWindow(&form));
    using userhand::buttonShowing;
    QVERIFY(userhand::click(buttonShowing(&form, "Nouveau")));
    QVERIFY(userhand::choose(form.liste_coul, "Rouge"));
    QVERIFY(userhand::choose(form.liste_pays, "France"));
    QVERIFY(userhand::choose(form.liste_region, "Bordeaux"));
    QVERIFY(userhand::typeInto(form.liste_appel, "Listrac"));
    QVERIFY(userhand::clickTab(form.PageControl1, form.PageControl1->indexOf(form.TabSheet4)));
    QVERIFY(userhand::typeInto(form.Temperature, QStringLiteral("17 °C")));
    QVERIFY(userhand::typeInto(form.Garde, QStringLiteral("8 à 20 ans")));
    QVERIFY(userhand::clickTab(form.PageControl1, form.PageControl1->indexOf(form.TabSheet2)));
    QVERIFY(userhand::click(buttonShowing(&form, "Plats")));
    QVERIFY(userhand::typeInto(form.liste_des_plats, QStringLiteral("Agneau rôti")));
    QVERIFY(userhand::click(buttonShowing(&form, "Ajoute")));
    QVERIFY(userhand::clickTab(form.PageControl1, form.PageControl1->indexOf(form.TabSheet3)));
    // 2016 is rated "9", and the stored memo lists it first as "2016,09", padded and newest first.
    for (const auto& [year, rating] : {std::pair{"2015", "17"}, std::pair{"2016", "9"}}) {
        QVERIFY(userhand::typeInto(form.millesime, year));
        QVERIFY(userhand::typeInto(form.note, rating));
        QVERIFY(userhand::click(buttonShowing(&form, "Ajoute")));
    }
    QVERIFY(userhand::click(buttonShowing(&form, "Appliquer")));
    QVERIFY(cellar.env.sink.warnings.empty());
    QCOMPARE(rows("select PAYS,REGION,TEMPERATURE_FR,GARDE_FR,METS_FR,MILLESIME from "
                  "VTRO_APPELLATION where APPELLATION='Listrac' and COULEUR='Rouge'"),
             QStringList{QStringLiteral(
                 "France|Bordeaux|17 °C|8 à 20 ans|Plats  :Agneau rôti|2016,09\r\n2015,17")});

    // Another colour of a listed name: shown empty, created by Apply.
    QVERIFY(userhand::clickTab(form.PageControl1, 0));
    QVERIFY(userhand::clickRowShowing(form.filtre_appel, "Graves"));
    QCOMPARE(form.liste_coul->currentText(), QStringLiteral("Rouge"));
    // Graves already exists, so its country is locked. Choosing Blanc, which has no row, clears
    // the advice for a new row.
    QVERIFY(!form.liste_pays->isEnabled());
    QVERIFY(userhand::choose(form.liste_coul, "Blanc"));
    QVERIFY(userhand::clickTab(form.PageControl1, form.PageControl1->indexOf(form.TabSheet4)));
    QVERIFY(form.Temperature->text().isEmpty());
    QVERIFY(userhand::typeInto(form.Temperature, QStringLiteral("11 °C")));
    QVERIFY(userhand::click(buttonShowing(&form, "Appliquer")));
    QCOMPARE(stored("TEMPERATURE_FR", "Graves", "Blanc"), QStringLiteral("11 °C"));
    // The red Graves row keeps the 16 °C from addAppellation.
    QCOMPARE(stored("TEMPERATURE_FR", "Graves", "Rouge"), QStringLiteral("16 °C"));

    // A vintage taken away: Ctrl and a click leave none highlighted, and none goes.
    QVERIFY(userhand::clickTab(form.PageControl1, 0));
    QVERIFY(userhand::clickRowShowing(form.filtre_appel, "Listrac"));
    QVERIFY(userhand::clickTab(form.PageControl1, form.PageControl1->indexOf(form.TabSheet3)));
    QVERIFY(userhand::clickRowShowing(form.liste_annee, "2016"));
    // A plain click on a vintage copies its year into the entry field.
    QCOMPARE(form.millesime->text(), QStringLiteral("2016"));
    QVERIFY(userhand::clickRowShowing(form.liste_annee, "2016", 0, Qt::ControlModifier));
    QVERIFY(userhand::click(buttonShowing(&form, "Supprime")));
    // After the Ctrl-click nothing is highlighted, so removal warns with message 22 and both
    // vintages remain.
    QCOMPARE(cellar.env.sink.lastWarning(), loadchaine(22, QString()));
    QCOMPARE(form.vintages().size(), 2);
    QVERIFY(userhand::clickRowShowing(form.liste_annee, "2016"));
    QVERIFY(userhand::click(buttonShowing(&form, "Supprime")));
    QVERIFY(userhand::click(buttonShowing(&form, "Appliquer")));
    // Only 2015 is left, and only after Apply writes the memo.
    QCOMPARE(stored("MILLESIME", "Listrac", "Rouge"), QStringLiteral("2015,17\r\n"));
}

// QTEST_MAIN supplies main and the application object. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestAdmin)
#include "tst_admin.moc"
