// The reference and statistics windows from the main window's commands and the cellar book's
// button, in both languages, on a cellar that holds the starter reference set and some wines.
// With VINTRELO_SHOTS set, each window is also saved for the user guides.
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include "app/menuwindows.h"
#include "app/umenu.h"
#include "base/Uglobale.h"
#include "base/windowopeners.h"
#include "cellar/Ulivre.h"
#include "database/Udata.h"
#include "database/database.h"
#include "platform/datagrid.h"
#include "reference/UChoixp.h"
#include "reference/Uadmin.h"
#include "reference/Uchoixv.h"
#include "reference/Udomaine.h"
#include "reference/Umature.h"
#include "reference/Uother.h"
#include "stats/Ustat.h"
#include "testcellar.h"

namespace {

// A cellar built in the given language: anglais is set first, the starter reference set is asked
// for, then six wines and one domain are added so the windows have data to list. ready keeps the
// result of check_database; the constructor goes on either way, so callers must check it first.
struct Cellar : TestCellar {
    bool ready = false;
    explicit Cellar(int language) {
        anglais = language;
        module.setStarterSetOnCreation(true);
        ready = check_database();
        // Colour names are spelled in the cellar's language: 1 gives the English names and 0 the
        // French ones.
        const QString red = language ? QStringLiteral("Red") : QStringLiteral("Rouge");
        const QString white = language ? QStringLiteral("White") : QStringLiteral("Blanc");
        const QString rose = language ? QStringLiteral("Rose") : QStringLiteral("Rosé");
        // Each entry holds a reference to one of the three colour strings above, which outlive the
        // loop. The six wines (48 bottles in all) fall into five regions, so the statistics have
        // several groups.
        const struct {
            const QString& couleur;
            const char* region;
            const char* appellation;
            int bottles;
            double price;
            const char* vintage;
        } wines[] = {{red, "Bordeaux", "Pauillac", 12, 48.5, "2010"},
                     {red, "Bordeaux", "Pomerol", 6, 62.0, "2015"},
                     {red, "Rhône", "Gigondas", 9, 21.0, "2016"},
                     {white, "Alsace", "Alsace Riesling", 6, 14.9, "2019"},
                     {white, "Bourgogne", "Chablis", 12, 19.5, "2020"},
                     {rose, "Provence", "Côtes de Provence", 3, 11.0, "2022"}};
        for (const auto& w : wines) {
            // Only the region goes through traductRegion, so "Rhône" becomes "Rhone" in English
            // and "Bordeaux" stays as it is. Appellations stay in French in both languages.
            const QString region =
                language ? traductRegion(QString::fromUtf8(w.region)) : QString::fromUtf8(w.region);
            addRow(Datamodule1->base_cave, {{"COULEUR", w.couleur},
                                            {"PAYS", "France"},
                                            {"REGION", region},
                                            {"APPELLATION", QString::fromUtf8(w.appellation)},
                                            {"QUANTITE", w.bottles},
                                            {"PRIX_ACHAT", w.price},
                                            {"MILLESIME", QString::fromLatin1(w.vintage)},
                                            {"ANNEE_CONSO", QStringLiteral("2026")}});
        }
        // One domain, whose region and appellation also appear among the wines, so the domains
        // window has a row to show.
        addRow(Datamodule1->base_domaine, {{"DOMAINE", QStringLiteral("Château Lacombe")},
                                           {"PROPRIETAIRE", QStringLiteral("Famille Lacombe")},
                                           {"PAYS", "France"},
                                           {"REGION", "Bordeaux"},
                                           {"APPELLATION", "Pauillac"},
                                           {"WEB", "https://lacombe.example"}});
    }
    // Any name other than "Rhône" comes back unchanged.
    static QString traductRegion(const QString& region) {
        return region == QStringLiteral("Rhône") ? QStringLiteral("Rhone") : region;
    }
};

// Puts each window in a state worth showing before the picture is taken.
void prepare(QDialog& dialog) {
    // Only these three window classes are changed. The qobject_cast chain stops at the first class
    // that matches.
    if (auto* admin = qobject_cast<TForm_admin*>(&dialog)) {
        // If Pauillac is not in the filter list, the selection is left as it is and the picture is
        // still taken.
        const auto found = admin->filtre_appel->findItems("Pauillac", Qt::MatchExactly);
        if (!found.isEmpty())
            admin->filtre_appel->setCurrentItem(found.first());
        admin->PageControl1->setCurrentWidget(admin->TabSheet2);
    } else if (auto* pairing = qobject_cast<TForm_choixp*>(&dialog)) {
        // Ticks the item at index 1 of select_platsItems. The dish is then looked up by its name
        // in the current language, because the list shows different names in French and English.
        pairing->select_platsItems[1]->setChecked(true);
        const auto found = pairing->Liste_plats->findItems(
            anglais ? QStringLiteral("Roast lamb") : QStringLiteral("Gigot d'agneau"),
            Qt::MatchExactly);
        if (!found.isEmpty())
            pairing->Liste_plats->setCurrentItem(found.first());
    } else if (auto* other = qobject_cast<TForm_other*>(&dialog)) {
        // Clicks the button with id 2 in the select_baseItems group.
        other->select_baseItems->button(2)->click();
    }
}

} // namespace

class TestReferenceWindows : public QObject {
    Q_OBJECT
private slots:
    void eachCommandOpensItsWindow_data();
    void eachCommandOpensItsWindow();
    void statisticsFromTheCellarBook();
};

// Seven commands, each listed once per language, give fourteen rows named like "conseilchoixp en".
// The title comes from the fr or en text, and the shot name gets a suffix, e.g. "pairing" becomes
// "pairing-en".
void TestReferenceWindows::eachCommandOpensItsWindow_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shot");
    const struct {
        const char* command;
        const char* windowClass;
        const char* fr;
        const char* en;
        const char* shot;
    } windows[] = {
        {"administrationappellation", "TForm_admin", "Administration des appellations",
         "Appellations Management", "appellations"},
        {"administrationdomaine", "TForm_domaine", "Gestion des domaines", "Domains management",
         "domains"},
        {"administrationmaturite", "TForm_Maturite", "Maturités des vins", "Maturity management",
         "maturity"},
        {"administrationautres", "TForm_other", "Autres bases de données", "Other databases",
         "otherlists"},
        {"conseilchoixvin", "TForm_choixv", "Choix d'un vin", "Choose a wine", "choosewine"},
        {"conseilchoixp", "TForm_choixp", "Mariage Mets / Vins", "Pairing dishes and wines",
         "pairing"},
        {"livredecavestat", "TForm_stat", "Statistiques sur le livre de cave",
         "Statistics on cellar content", "statistics"},
    };
    for (int language : {0, 1}) {
        for (const auto& w : windows) {
            QTest::addRow("%s %s", w.command, language ? "en" : "fr")
                << language << QString::fromLatin1(w.command) << QString::fromLatin1(w.windowClass)
                << QString::fromUtf8(language ? w.en : w.fr)
                << QString::fromLatin1(w.shot) + (language ? "-en" : "-fr");
        }
    }
}

void TestReferenceWindows::eachCommandOpensItsWindow() {
    QFETCH(int, language);
    QFETCH(QString, command);
    QFETCH(QString, windowClass);
    QFETCH(QString, title);
    QFETCH(QString, shot);
    Cellar cellar(language);
    QVERIFY(cellar.ready);
    TMainForm form;
    plugWindows(form);
    QString shownTitle;
    // The hook runs in place of the dialog's exec. It notes the title, prepares the window and
    // saves its picture. Returning Accepted ends the window at once, so trigger returns only after
    // the whole exchange.
    cellar.env.sink.onExec = [&](QDialog& dialog) {
        shownTitle = dialog.windowTitle();
        prepare(dialog);
        saveShot(dialog, shot);
        return int(QDialog::Accepted);
    };
    QAction* action = form.action(command);
    // QAction::trigger does nothing when the action is disabled, so this check gives a clear
    // failure in that case.
    QVERIFY(action->isEnabled());
    action->trigger();
    // Exactly one window of this class must open. A second window, or none at all, fails the row.
    QCOMPARE(cellar.env.sink.execClasses, QStringList{windowClass});
    QCOMPARE(shownTitle, title);
    QVERIFY2(cellar.env.sink.warnings.empty(), qPrintable(cellar.env.sink.lastWarning()));
    // After the window, the database is open again for the next command.
    QVERIFY(Datamodule1->connected());
    clearWindowOpeners();
}

// The book's hook selects row 2 (the third wine) and clicks the statistics button. The statistics
// window's exec therefore runs inside the book's exec, and both classes are recorded in that
// order.
void TestReferenceWindows::statisticsFromTheCellarBook() {
    Cellar cellar(0);
    QVERIFY(cellar.ready);
    TMainForm form;
    plugWindows(form);
    cellar.env.sink.onExec = [](QDialog& dialog) {
        if (auto* book = qobject_cast<TForm_livre*>(&dialog)) {
            book->liste_vins->setCurrentRow(2);
            book->statisticsButton->click();
        }
        return int(QDialog::Accepted);
    };
    form.action("livredecaveouvrir")->trigger();
    QCOMPARE(cellar.env.sink.execClasses, (QStringList{"TForm_livre", "TForm_stat"}));
    QVERIFY(cellar.env.sink.warnings.empty());
    clearWindowOpeners();
}

QTEST_MAIN(TestReferenceWindows)
#include "tst_referencewindows.moc"
