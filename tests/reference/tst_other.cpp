// The other-lists window over a real database: each change stores the whole list in the order
// shown, a region keeps its country whatever its name holds, and a rewrite the database refuses
// loses nothing.
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "base/Uglobale.h"
#include "base/vocabulary.h"
#include "database/Udata.h"
#include "database/database.h"
#include "database/fbclient.h"
#include "reference/Uother.h"
#include "testcellar.h"
#include "userhand.h"

namespace {

// ready holds check_database()'s result, taken once the TestCellar base is built; every test
// verifies it first, so nothing runs against a database that failed its check.
struct Cellar : TestCellar {
    bool ready = check_database();
};

// The list is switched by clicking its button in select_baseItems, as a user would, so whatever
// the window does on that button runs too.
void chooseList(TForm_other& form, int list) {
    form.select_baseItems->button(list)->click();
}

// Gives the rows' texts from top to bottom, exactly as the window displays them, for comparison
// with what the database holds.
QStringList shown(const TForm_other& form) {
    QStringList items;
    for (int i = 0; i < form.liste_item->count(); ++i)
        items << form.liste_item->item(i)->text();
    return items;
}

// Each row comes back as its columns joined by '|', as expectations such as "Bekaa|Autre" show.
QStringList stored(const QString& sql) {
    return rows(sql);
}

// The name is passed untrimmed, so the window's own handling of blanks is what gets tested.
void add(TForm_other& form, const QString& name) {
    form.nom_item->setText(name);
    form.addButton->click();
}

} // namespace

class TestOther : public QObject {
    Q_OBJECT
private slots:
    void regionKeepsItsCountry();
    void refusals_data();
    void refusals();
    void orderIsStored();
    void failedRewriteLosesNothing();
    void emptiedListIsSeededAgain();
    void regionsByHand();
    void removeTakesOnlyAHighlightedEntry();
};

void TestOther::regionKeepsItsCountry() {
    Cellar cellar;
    QVERIFY(cellar.ready);
    {
        TForm_other form;
        chooseList(form, otherRegions);
        // The country box must exist for regions, whether or not the window is shown yet.
        QVERIFY(form.liste_pays->isVisible() || !form.liste_pays->isHidden());
        form.liste_pays->setCurrentText(QStringLiteral("France"));
        // The spaces around the name go, the country is appended in brackets, and the name carries
        // brackets of its own.
        add(form, QStringLiteral("  Côtes (Nord)  "));
        QCOMPARE(shown(form).last(), QStringLiteral("Côtes (Nord) (France)"));
        // No country chosen stands for "Autre".
        form.liste_pays->setCurrentIndex(0);
        add(form, QStringLiteral("Bekaa"));
    }
    // Descending keys give the newest row first: Bekaa, added last, is stored with Autre.
    QCOMPARE(stored("select REGION,PAYS from VTRO_REGION order by CLE desc rows 2"),
             (QStringList{"Bekaa|Autre", "Côtes (Nord)|France"}));
    // Any later change stores the region as it was entered.
    TForm_other form;
    chooseList(form, otherRegions);
    form.liste_item->setCurrentRow(0);
    // Removing the first row rewrites the list; the bracketed name must still be stored with
    // France, not cut at its own brackets.
    form.removeButton->click();
    QCOMPARE(scalar("select PAYS from VTRO_REGION where REGION='Côtes (Nord)'").toString(),
             QStringLiteral("France"));
    // Neither window may have warned at any step.
    QVERIFY(cellar.env.sink.warnings.empty());
}

void TestOther::refusals_data() {
    // Each row gives the text typed, whether Remove is clicked instead of Add, and the message
    // number loadchaine must produce.
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("select");
    QTest::addColumn<int>("message");
    // "rouge" differs from the stored "Rouge" only in letter case.
    QTest::newRow("same entry in other letter case") << QStringLiteral("rouge") << false << 32;
    QTest::newRow("nothing typed") << QStringLiteral("   ") << false << 52;
    // With select set the entry is never used: Remove is clicked while nothing is highlighted.
    QTest::newRow("remove without a selection") << QString() << true << 30;
}

void TestOther::refusals() {
    QFETCH(QString, entry);
    QFETCH(bool, select);
    QFETCH(int, message);
    Cellar cellar;
    QVERIFY(cellar.ready);
    // The window opens on the colours, so this table is the one a refused change must leave as it
    // was.
    const QStringList before = column("select COULEUR from VTRO_COLOUR order by CLE");
    TForm_other form;
    if (select)
        form.removeButton->click();
    else
        add(form, entry);
    // Exactly one warning per refusal, never none and never two.
    QCOMPARE(cellar.env.sink.warnings.size(), size_t(1));
    QCOMPARE(cellar.env.sink.lastWarning(), loadchaine(message, QString()));
    QCOMPARE(column("select COULEUR from VTRO_COLOUR order by CLE"), before);
}

void TestOther::orderIsStored() {
    Cellar cellar;
    QVERIFY(cellar.ready);
    TForm_other form;
    QCOMPARE(shown(form), (QStringList{"Blanc", "Rouge", QStringLiteral("Rosé")}));
    // The first entry moved up goes last.
    form.liste_item->setCurrentRow(0);
    form.upButton->click();
    QCOMPARE(column("select COULEUR from VTRO_COLOUR order by CLE"),
             (QStringList{"Rouge", QStringLiteral("Rosé"), "Blanc"}));
    // The highlight follows the moved entry to its new row.
    QCOMPARE(form.liste_item->currentRow(), 2);
    add(form, QStringLiteral("Jaune"));
    // Button 1 sorts alphabetically, and the sorted order, Jaune included, is stored as well.
    form.select_triItems->button(1)->click();
    QCOMPARE(column("select COULEUR from VTRO_COLOUR order by CLE"),
             (QStringList{"Blanc", "Jaune", QStringLiteral("Rosé"), "Rouge"}));
    // Sorted, the list takes a new entry at its place and moves nothing.
    add(form, QStringLiteral("Orange"));
    form.liste_item->setCurrentRow(0);
    // Down on the first row of a sorted list leaves the order unchanged.
    form.downButton->click();
    QCOMPARE(shown(form),
             (QStringList{"Blanc", "Jaune", "Orange", QStringLiteral("Rosé"), "Rouge"}));
}

void TestOther::failedRewriteLosesNothing() {
    Cellar cellar;
    QVERIFY(cellar.ready);
    // Taken before the trigger exists, this is the list every check below must still find.
    const QStringList before = column("select COULEUR from VTRO_COLOUR order by CLE");
    {
        // The engine refuses the second entry of every rewrite of the colours.
        fb::Transaction ddl(Datamodule1->attachment());
        // The exception gets its own committed transaction before the trigger that raises it is
        // created.
        fb::executeImmediate(ddl, QStringLiteral("CREATE EXCEPTION NO_RED 'refused'"));
        ddl.commit();
    }
    {
        fb::Transaction ddl(Datamodule1->attachment());
        fb::executeImmediate(
            ddl, QStringLiteral("CREATE TRIGGER COLOUR_REFUSE FOR VTRO_COLOUR BEFORE INSERT "
                                "AS BEGIN IF (NEW.COULEUR = 'Rouge') THEN EXCEPTION "
                                "NO_RED; END"));
        ddl.commit();
    }
    TForm_other form;
    // Adding Jaune rewrites the whole list, so the insert of Rouge reaches the trigger.
    add(form, QStringLiteral("Jaune"));
    QCOMPARE(cellar.env.sink.warnings.size(), size_t(1));
    // The warning carries the engine's own message text.
    QVERIFY(cellar.env.sink.lastWarning().contains(QStringLiteral("refused")));
    // The user's list is whole: not cut where the engine refused, not replaced by the
    // built-in one, and the window shows what is stored.
    Datamodule1->commitIfIdle();
    // Jaune is not stored either: the table holds exactly the earlier list.
    QCOMPARE(column("select COULEUR from VTRO_COLOUR order by CLE"), before);
    QCOMPARE(shown(form), before);
}

void TestOther::emptiedListIsSeededAgain() {
    Cellar cellar;
    QVERIFY(cellar.ready);
    TForm_other form;
    // Button 3 is the list whose entries live in VTRO_NOTE, as the queries below show.
    chooseList(form, 3);
    while (form.liste_item->count() > 1) {
        form.liste_item->setCurrentRow(0);
        form.removeButton->click();
    }
    // Removing row 0 each time leaves the last entry in key order.
    QCOMPARE(column("select NOTE from VTRO_NOTE"), QStringList{QStringLiteral("Très Bon")});
    form.liste_item->setCurrentRow(0);
    // Removing the very last entry refills the table with the four built-in notes, in this order.
    form.removeButton->click();
    QCOMPARE(column("select NOTE from VTRO_NOTE order by CLE"),
             (QStringList{"Passable", "Moyen", "Bon", QStringLiteral("Très Bon")}));
    QCOMPARE(shown(form), column("select NOTE from VTRO_NOTE order by CLE"));
}

// The regions list walked with the mouse and the keys: a region typed with its country, moved
// up, then removed.
void TestOther::regionsByHand() {
    Cellar cellar;
    QVERIFY(cellar.ready);
    TForm_other form;
    // From here on, every step goes through real mouse and key events on a shown window.
    QVERIFY(userhand::showWindow(&form));
    QVERIFY(userhand::click(userhand::buttonShowing(&form, QStringLiteral("Régions"))));
    QVERIFY(userhand::choose(form.liste_pays, "France"));
    QVERIFY(userhand::typeInto(form.nom_item, QStringLiteral("Entre-Deux-Mers")));
    QVERIFY(userhand::click(userhand::buttonShowing(&form, QStringLiteral("Ajoute"))));
    // The newest row holds the typed name with the chosen country.
    QCOMPARE(stored("select REGION,PAYS from VTRO_REGION order by CLE desc rows 1"),
             QStringList{"Entre-Deux-Mers|France"});
    // The name field is emptied after a successful add.
    QVERIFY(form.nom_item->text().isEmpty());

    const int before = form.liste_item->count();
    QVERIFY(userhand::clickRowShowing(form.liste_item, QStringLiteral("Entre-Deux-Mers (France)")));
    // Up swaps it with Vaud, the entry above it, so Vaud now holds the newest key.
    QVERIFY(userhand::click(form.upButton));
    QCOMPARE(stored("select REGION from VTRO_REGION order by CLE desc rows 2"),
             (QStringList{"Vaud", "Entre-Deux-Mers"}));
    QCOMPARE(form.liste_item->currentItem()->text(), QStringLiteral("Entre-Deux-Mers (France)"));
    // Sorted, the list keeps the same entry highlighted.
    QVERIFY(userhand::click(userhand::buttonShowing(&form, QStringLiteral("Tri alphabétique"))));
    QCOMPARE(form.liste_item->selectedItems().value(0)->text(),
             QStringLiteral("Entre-Deux-Mers (France)"));
    // The sort is stored too: Alsace takes the lowest key.
    QCOMPARE(stored("select REGION from VTRO_REGION order by CLE rows 1"), QStringList{"Alsace"});

    QVERIFY(userhand::clickRowShowing(form.liste_item, QStringLiteral("Vaud (Suisse)")));
    QVERIFY(userhand::click(userhand::buttonShowing(&form, QStringLiteral("Supprime"))));
    // Exactly one row goes, and none named Vaud remains.
    QCOMPARE(count("VTRO_REGION"), before - 1);
    QCOMPARE(scalar("select count(*) from VTRO_REGION where REGION='Vaud'").toInt(), 0);
    QVERIFY(cellar.env.sink.warnings.empty());
}

// Ctrl and a click take the highlight off an entry: Remove then has nothing to remove.
void TestOther::removeTakesOnlyAHighlightedEntry() {
    Cellar cellar;
    QVERIFY(cellar.ready);
    TForm_other form;
    QVERIFY(userhand::showWindow(&form));
    QVERIFY(userhand::clickRowShowing(form.liste_item, "Rouge"));
    // The Control-click on the same row takes its highlight off.
    QVERIFY(userhand::clickRowShowing(form.liste_item, "Rouge", 0, Qt::ControlModifier));
    QVERIFY(form.liste_item->selectedItems().isEmpty());
    QVERIFY(userhand::click(userhand::buttonShowing(&form, QStringLiteral("Supprime"))));
    // The same message as the "remove without a selection" refusal.
    QCOMPARE(cellar.env.sink.lastWarning(), loadchaine(30, QString()));
    QCOMPARE(column("select COULEUR from VTRO_COLOUR order by CLE"),
             (QStringList{"Blanc", "Rouge", QStringLiteral("Rosé")}));
    // Nor do the arrows move it.
    QVERIFY(userhand::click(form.upButton));
    QCOMPARE(column("select COULEUR from VTRO_COLOUR order by CLE"),
             (QStringList{"Blanc", "Rouge", QStringLiteral("Rosé")}));
}

// QTEST_MAIN creates the application and runs every private slot in order.
QTEST_MAIN(TestOther)
#include "tst_other.moc"
