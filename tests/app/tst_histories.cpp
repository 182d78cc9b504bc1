// The histories as the program reaches them: the ribbon's three commands open their lists in
// the language in force, and the windows the lower floors ask for (a record's purchase or
// consumption, a wine drunk away) are registered by the roof.
#include <QAction>
#include <QTest>

#include "app/menuwindows.h"
#include "app/umenu.h"
#include "base/Uglobale.h"
#include "base/windowopeners.h"
#include "database/Udata.h"
#include "database/database.h"
#include "history/Uzoomachat.h"
#include "records/Uzoom.h"
#include "records/winehistory.h"
#include "testcellar.h"
#include "testenv.h"

class TestHistories : public QObject {
    Q_OBJECT
private slots:
    void ribbonOpensTheLists_data();
    void ribbonOpensTheLists();
    void recordsOpenThroughTheRoof();
};

// Each row gives a ribbon command, the language, the window class it must open and that window's
// title in that language.
void TestHistories::ribbonOpensTheLists_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("title");
    QTest::newRow("purchases, French") << "Recherchevinachete" << 0 << "TForm_achat"
                                       << "Vins achetés";
    QTest::newRow("purchases, English") << "Recherchevinachete" << 1 << "TForm_achat"
                                        << "List of wines purchased";
    QTest::newRow("consumptions, French") << "Recherchevinconso" << 0 << "TForm_conso"
                                          << "Vins consommés";
    QTest::newRow("consumptions, English") << "Recherchevinconso" << 1 << "TForm_conso"
                                           << "List of wines consumed";
    QTest::newRow("guests, French") << "conseilinvites" << 0 << "TForm_invite"
                                    << "Invités";
    QTest::newRow("guests, English") << "conseilinvites" << 1 << "TForm_invite"
                                     << "Guests";
}

void TestHistories::ribbonOpensTheLists() {
    QFETCH(QString, command);
    QFETCH(int, language);
    QFETCH(QString, window);
    QFETCH(QString, title);
    TestCellar w;
    anglais = language;
    QVERIFY(check_database());
    TMainForm form;
    plugWindows(form);
    QString shownTitle;
    // The title is taken while the window is shown, then the window is accepted so the command
    // returns at once.
    w.env.sink.onExec = [&](QDialog& d) {
        shownTitle = d.windowTitle();
        d.accept();
        return int(QDialog::Accepted);
    };
    QVERIFY(form.action(command)->isEnabled());
    form.action(command)->trigger();
    QCOMPARE(w.env.sink.execClasses, QStringList{window});
    QCOMPARE(shownTitle, title);
    QVERIFY2(w.env.sink.warnings.empty(), qPrintable(w.env.sink.lastWarning()));
    // Clears the window openers that plugWindows registered, so the next test starts without them.
    clearWindowOpeners();
}

// The wine editor (a lower floor) opens the purchase of its wine through the roof's opener.
void TestHistories::recordsOpenThroughTheRoof() {
    TestCellar w;
    QVERIFY(check_database());
    TMainForm form;
    plugWindows(form);
    // Each of these openers must be registered once plugWindows has run; a missing one fails with
    // its name as the message.
    for (const char* name : {opener::purchaseList, opener::purchaseView, opener::consumptionList,
                             opener::consumptionView, opener::drunkAway})
        QVERIFY2(hasWindowOpener(QString::fromLatin1(name)), name);

    // A purchase of six red bottles and a cellar row pointing at it through INDICE_ACHETE;
    // indice_tri is set to the cellar row's key so the editor opens that wine.
    const int bought = addRow(Datamodule1->base_achete, {{"QUANTITE", 6}, {"COULEUR", "Rouge"}});
    indice_tri = addRow(Datamodule1->base_cave, {{"INDICE_ACHETE", bought}, {"QUANTITE", 6}});
    int shown = 0;
    // Any purchase view shown records its key and is rejected, so the double-click returns without
    // waiting.
    w.env.sink.onExec = [&](QDialog& d) {
        if (auto* view = qobject_cast<TForm_Zoomachat*>(&d))
            shown = view->shownKey();
        d.reject();
        return int(QDialog::Rejected);
    };
    TForm_zoom zoom;
    // Double-clicking the first line of the wine's history must open the purchase view through the
    // roof's opener.
    zoom.liste_historyDblClick(historyLineAt(zoom.liste_history, 0));
    QCOMPARE(w.env.sink.execClasses, QStringList{"TForm_Zoomachat"});
    // The view must show the purchase row the cellar row points to, not the cellar row itself.
    QCOMPARE(shown, bought);
    clearWindowOpeners();
}

QTEST_MAIN(TestHistories)
#include "tst_histories.moc"
