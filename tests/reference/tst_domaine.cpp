// The domains window over a real database: Apply alone stores, a comment typed alone can be
// applied, delete asks and removes the highlighted domain, a pending new domain is left when
// another row is clicked.
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include "base/Uglobale.h"
#include "base/vocabulary.h"
#include "database/Udata.h"
#include "database/database.h"
#include "platform/datagrid.h"
#include "reference/Udomaine.h"
#include "testcellar.h"
#include "userhand.h"

namespace {

struct Cellar : TestCellar {
    // The member initializer runs before the constructor body, so ready already holds the result
    // of check_database() when the body tests it; if the database is not usable, nothing is seeded
    // and each test then fails at its QVERIFY(cellar.ready).
    bool ready = check_database();
    Cellar() {
        if (!ready)
            return;
        // One Pauillac appellation, which both seeded domains name, so their rows match an entry
        // the window can list.
        addRow(Datamodule1->base_appellation, {{"PAYS", "France"},
                                               {"REGION", "Bordeaux"},
                                               {"APPELLATION", "Pauillac"},
                                               {"COULEUR", "Rouge"}});
        // Exactly two domains are seeded, so a count of 2 in a test means nothing was stored or
        // removed; both share owner, appellation, country and region and differ only by name.
        for (const char* name : {"Château Alpha", "Château Beta"})
            addRow(Datamodule1->base_domaine, {{"DOMAINE", QString::fromUtf8(name)},
                                               {"PROPRIETAIRE", "Famille Martin"},
                                               {"APPELLATION", "Pauillac"},
                                               {"PAYS", "France"},
                                               {"REGION", "Bordeaux"}});
    }
};

// Reads the names straight from the table in name order, so tests check what was stored rather
// than what the window shows.
QStringList domains() {
    return column("select DOMAINE from VTRO_DOMAINE order by DOMAINE");
}

} // namespace

class TestDomaine : public QObject {
    Q_OBJECT
private slots:
    void newDomainIsStoredByApplyOnly();
    void applyRefusals_data();
    void applyRefusals();
    void commentAloneCanBeApplied();
    void deleteAsksAndRemovesTheHighlightedDomain();
    void clickingAnotherRowLeavesThePendingDomain();
    void domainsByHand();
    void everyColumnShowsAtTheOpeningSize_data();
    void everyColumnShowsAtTheOpeningSize();
};

// First a form is closed with reject after a name is typed under New, and the count stays 2; then
// a second form fills the required fields, Apply stores the row once, and a later Apply on that
// row updates it.
void TestDomaine::newDomainIsStoredByApplyOnly() {
    Cellar cellar;
    QVERIFY(cellar.ready);
    {
        // The inner block destroys this form before the count below is read.
        TForm_domaine form;
        QCOMPARE(form.nom_domaine->text(), QStringLiteral("Château Alpha"));
        // On opening, the first domain is loaded and Apply stays disabled until something is
        // edited.
        QVERIFY(!form.applyButton->isEnabled());
        form.Nouveau1Click();
        form.nom_domaine->setText(QStringLiteral("Clos Nouveau"));
        // reject closes without applying, so the typed name must not reach the table.
        form.reject();
    }
    QCOMPARE(domains().size(), 2);
    TForm_domaine form;
    form.Nouveau1Click();
    // Name and owner are typed as key events; the appellation is set directly on the list.
    QTest::keyClicks(form.nom_domaine, QStringLiteral("Clos Nouveau"));
    QTest::keyClicks(form.prop, QStringLiteral("Jeanne Durand"));
    // The first entry of lib_autre_appel is chosen; the query below expects "[Autre Appellation]"
    // stored as the appellation.
    form.liste_appel->setCurrentText(lib_autre_appel[0]);
    QVERIFY(form.applyButton->isEnabled());
    form.applyButton->click();
    // rows joins the selected columns of each row with "|", so one row of three fields gives one
    // string.
    QCOMPARE(rows("select DOMAINE,PROPRIETAIRE,APPELLATION from VTRO_DOMAINE where "
                  "DOMAINE='Clos Nouveau'"),
             QStringList{"Clos Nouveau|Jeanne Durand|[Autre Appellation]"});
    // After a successful Apply, the button is disabled again until the next edit.
    QVERIFY(!form.applyButton->isEnabled());
    // The grid's current row follows the new domain after it is stored.
    QCOMPARE(form.liste_vins->value(form.liste_vins->currentRow(), "DOMAINE").toString(),
             QStringLiteral("Clos Nouveau"));
    // A second Apply edits the same row, it adds none.
    QTest::keyClicks(form.web, QStringLiteral("https://clos.example"));
    form.applyButton->click();
    // Three rows, two seeded plus one new, after two Applies: the second one wrote over the row
    // the first one added.
    QCOMPARE(domains().size(), 3);
    // Neither Apply raised a warning.
    QVERIFY(cellar.env.sink.warnings.empty());
}

// Each data row leaves one required input blank: a name of spaces only, no appellation chosen, or
// an owner of one space; message is the number whose text the refusal must warn with.
void TestDomaine::applyRefusals_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("appellation");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<int>("message");
    QTest::newRow("no name") << QStringLiteral("  ") << true << QStringLiteral("X") << 37;
    QTest::newRow("no appellation") << QStringLiteral("Clos") << false << QStringLiteral("X") << 6;
    QTest::newRow("no owner") << QStringLiteral("Clos") << true << QStringLiteral(" ") << 38;
}

// The form enters New, gets the three inputs from the data row, and the Apply handler is called
// directly instead of through the button.
void TestDomaine::applyRefusals() {
    QFETCH(QString, name);
    QFETCH(bool, appellation);
    QFETCH(QString, owner);
    QFETCH(int, message);
    Cellar cellar;
    QVERIFY(cellar.ready);
    TForm_domaine form;
    form.Nouveau1Click();
    form.nom_domaine->setText(name);
    form.prop->setText(owner);
    // Index 0 picks the first appellation in the list; index -1 leaves the list without a choice.
    form.liste_appel->setCurrentIndex(appellation ? 0 : -1);
    form.appliqueClick();
    // The last warning must equal the text loadchaine gives for that number, e.g. 6 for the row
    // with no appellation.
    QCOMPARE(cellar.env.sink.lastWarning(), loadchaine(message, QString()));
    // Still the two seeded domains: a refused Apply stores nothing.
    QCOMPARE(domains().size(), 2);
}

// Only the comment of the domain shown at opening is edited; that alone enables Apply, and the
// text is stored on the Château Alpha row.
void TestDomaine::commentAloneCanBeApplied() {
    Cellar cellar;
    QVERIFY(cellar.ready);
    TForm_domaine form;
    form.info->setPlainText(QStringLiteral("Vendanges à la main"));
    QVERIFY(form.applyButton->isEnabled());
    form.applyButton->click();
    QCOMPARE(scalar("select INFO from VTRO_DOMAINE where DOMAINE='Château Alpha'").toString(),
             QStringLiteral("Vendanges à la main"));
}

void TestDomaine::deleteAsksAndRemovesTheHighlightedDomain() {
    Cellar cellar;
    QVERIFY(cellar.ready);
    TForm_domaine form;
    // Setting the current row and then calling the click handler makes the form load that row, as
    // a mouse click would; the question checked later shows row 1 is Château Beta.
    form.liste_vins->setCurrentRow(1);
    form.liste_vinsCellClick(1);
    // New empties the controls; the domain removed is still the highlighted one.
    form.Nouveau1Click();
    // The sink answers questions in this order: the first delete is declined, the second accepted.
    cellar.env.sink.answers = {false, true};
    // Declined: the count stays at 2 and the form stays in New mode.
    form.Supprimer1Click();
    QCOMPARE(domains().size(), 2);
    QVERIFY(form.inserting());
    // Accepted: Château Beta goes, although New had emptied the name field.
    form.Supprimer1Click();
    QCOMPARE(cellar.env.sink.questions.size(), size_t(2));
    QVERIFY(cellar.env.sink.questions.back().contains(QStringLiteral("Château Beta")));
    QCOMPARE(domains(), QStringList{QStringLiteral("Château Alpha")});
    // After the delete, the form leaves New mode and shows the remaining domain.
    QVERIFY(!form.inserting());
    QCOMPARE(form.nom_domaine->text(), QStringLiteral("Château Alpha"));
    // The last domain gone, delete says none is chosen.
    form.Supprimer1Click();
    // With no domain left, this delete must end in the warning with number 60.
    form.Supprimer1Click();
    QCOMPARE(cellar.env.sink.lastWarning(), loadchaine(60, QString()));
}

// A name typed under New is dropped when another row is clicked: the form loads that row, and
// closing with OK then stores nothing and warns of nothing.
void TestDomaine::clickingAnotherRowLeavesThePendingDomain() {
    Cellar cellar;
    QVERIFY(cellar.ready);
    TForm_domaine form;
    form.Nouveau1Click();
    form.nom_domaine->setText(QStringLiteral("Sans Propriétaire"));
    form.liste_vins->setCurrentRow(1);
    form.liste_vinsCellClick(1);
    QVERIFY(!form.inserting());
    QCOMPARE(form.nom_domaine->text(), QStringLiteral("Château Beta"));
    // accept closes the dialog as OK; the count of 2 shows the pending name was not written then
    // either.
    form.accept();
    QCOMPARE(domains().size(), 2);
    QVERIFY(cellar.env.sink.warnings.empty());
}

// The main path with the mouse and the keys: a domain clicked and changed, a new one entered,
// one removed after the question.
void TestDomaine::domainsByHand() {
    Cellar cellar;
    QVERIFY(cellar.ready);
    TForm_domaine form;
    // The window has to be shown for the simulated mouse and key events to reach its widgets.
    QVERIFY(userhand::showWindow(&form));
    QTableView* grid = form.liste_vins->view();
    const int domainColumn = 4; // after the hidden key: country, region, appellation, domain
    using userhand::buttonShowing;

    // clickRowShowing finds the grid row whose cell in that column shows the text and clicks it,
    // which loads that domain into the fields.
    QVERIFY(userhand::clickRowShowing(grid, QStringLiteral("Château Beta"), domainColumn));
    QCOMPARE(form.nom_domaine->text(), QStringLiteral("Château Beta"));
    QVERIFY(userhand::typeInto(form.prop, QStringLiteral("Famille Durand")));
    // buttonShowing finds the button of the form by the caption given.
    QVERIFY(userhand::click(buttonShowing(&form, "Applique")));
    QCOMPARE(rows("select PROPRIETAIRE from VTRO_DOMAINE where DOMAINE='Château Beta'"),
             QStringList{"Famille Durand"});

    QVERIFY(userhand::click(buttonShowing(&form, "Nouveau")));
    QVERIFY(form.nom_domaine->text().isEmpty());
    QVERIFY(userhand::typeInto(form.nom_domaine, QStringLiteral("Clos des Lys")));
    QVERIFY(userhand::typeInto(form.prop, QStringLiteral("Jeanne Lys")));
    // choose picks the list entry by its text, as a user would.
    QVERIFY(userhand::choose(form.liste_appel, "Pauillac"));
    QVERIFY(userhand::choose(form.liste_pays, "France"));
    QVERIFY(userhand::choose(form.liste_region, "Bordeaux"));
    QVERIFY(userhand::typeInto(form.web, QStringLiteral("https://lys.example")));
    QVERIFY(userhand::typeInto(form.info, QStringLiteral("Vendanges à la main")));
    QVERIFY(userhand::click(buttonShowing(&form, "Applique")));
    QCOMPARE(rows("select PAYS,REGION,APPELLATION,PROPRIETAIRE,WEB,INFO from VTRO_DOMAINE where "
                  "DOMAINE='Clos des Lys'"),
             QStringList{QStringLiteral("France|Bordeaux|Pauillac|Jeanne Lys|"
                                        "https://lys.example|Vendanges à la main")});
    // The grid's current row moves to the domain just added.
    QCOMPARE(form.liste_vins->value(form.liste_vins->currentRow(), "DOMAINE").toString(),
             QStringLiteral("Clos des Lys"));

    QVERIFY(userhand::clickRowShowing(grid, QStringLiteral("Château Alpha"), domainColumn));
    // One accepting answer for the delete question that follows.
    cellar.env.sink.answers = {true};
    QVERIFY(userhand::click(buttonShowing(&form, "Supprime")));
    // The delete asks its question and gives no warning.
    QVERIFY(cellar.env.sink.lastWarning().isEmpty());
    QVERIFY(cellar.env.sink.questions.back().contains(QStringLiteral("Château Alpha")));
    QCOMPARE(domains(), (QStringList{QStringLiteral("Château Beta"), "Clos des Lys"}));
    // The grid drops the deleted row too, keeping the same two rows as the table.
    QCOMPARE(grid->model()->rowCount(), 2);
    QVERIFY(userhand::click(buttonShowing(&form, "OK")));
    // Clicking OK closes the dialog with the Accepted result.
    QCOMPARE(form.result(), int(QDialog::Accepted));
}

// Four rows: French and English, each unscaled and scaled.
void TestDomaine::everyColumnShowsAtTheOpeningSize_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("scaled");
    for (int language : {0, 1}) {
        for (bool scaled : {false, true})
            QTest::addRow("%s, %s", language ? "en" : "fr", scaled ? "scaled" : "unscaled")
                << language << scaled;
    }
}

// On a screen of 1024 × 768, the window opens inside the screen with every column of its grid
// in view, each at least as wide as its title, long names or not.
void TestDomaine::everyColumnShowsAtTheOpeningSize() {
    QFETCH(int, language);
    QFETCH(bool, scaled);
    Cellar cellar;
    QVERIFY(cellar.ready);
    // A long name and owner, so columns sized to their content would widen beyond the defaults.
    addRow(Datamodule1->base_domaine,
           {{"DOMAINE", QStringLiteral("Château Pichon-Longueville Comtesse de Lalande")},
            {"PROPRIETAIRE", QStringLiteral("Société civile des grands crus de Pauillac")},
            {"APPELLATION", "Pauillac"},
            {"PAYS", "France"},
            {"REGION", "Bordeaux"}});
    // Both globals are set before the form is built; the data rows vary only these two.
    anglais = language;
    scale_ecran = scaled;
    TForm_domaine form;
    QVERIFY(userhand::showWindow(&form));
    const QScreen* screen = form.screen();
    // The screen set up in main must be the one the window opens on.
    QCOMPARE(screen->geometry().size(), QSize(1024, 768));
    // The whole frame, title bar included, must fit within the screen's available area.
    QVERIFY(screen->availableGeometry().contains(form.frameGeometry()));

    const QTableView* view = form.liste_vins->view();
    const QHeaderView* header = view->horizontalHeader();
    int shown = 0;
    // Hidden sections, such as the key column, are skipped; each shown section must lie fully
    // inside the viewport and be at least as wide as its title text.
    for (int section = 0; section < header->count(); ++section) {
        if (header->isSectionHidden(section))
            continue;
        ++shown;
        const QString title = view->model()->headerData(section, Qt::Horizontal).toString();
        // sectionViewportPosition is negative for a section scrolled off to the left, so from >= 0
        // rules that out.
        const int from = header->sectionViewportPosition(section);
        QVERIFY2(from >= 0 && from + header->sectionSize(section) <= view->viewport()->width(),
                 qPrintable(title));
        QVERIFY2(header->sectionSize(section) >= header->fontMetrics().horizontalAdvance(title),
                 qPrintable(title));
    }
    // Five columns are expected to be shown, whatever the language or scaling.
    QCOMPARE(shown, 5);
    QVERIFY(!view->horizontalScrollBar()->isVisible());
}

int main(int argc, char** argv) {
    // Called before QApplication is built, because the application takes its platform and screen
    // when it is constructed; that is also why main is written out here instead of with
    // QTEST_MAIN.
    useOffscreenScreen(1024, 768);
    QApplication app(argc, argv);
    TestDomaine test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_domaine.moc"
