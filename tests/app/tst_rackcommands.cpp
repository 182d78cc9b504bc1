// The racks from the main window, on a new database, as a user meets them: a cellar and two
// racks created, bottles placed by the new wine entry, moved and stored in the rack view, one
// taken out from its cell, racks renamed (a "|" in the name), resized and removed; the maps and
// the place lines stay in step throughout.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTest>

#include "../racks/rackcellar.h"
#include "app/menuwindows.h"
#include "app/umenu.h"
#include "base/Uglobale.h"
#include "database/database.h"
#include "platform/headerlist.h"
#include "racks/Ulocation.h"
#include "racks/uemplacement.h"
#include "records/Unouveau.h"
#include "records/Usortie.h"
#include "records/winefields.h"
#include "records/wineplacement.h"

using namespace rackcellar;
using placement::Cell;
using placement::CellState;

namespace {

void choose(QComboBox* combo, const QString& text) {
    const int i = combo->findText(text);
    QVERIFY2(i >= 0, qPrintable(text));
    combo->setCurrentIndex(i);
}

// Rack management as a user drives it: each step one button.
void manageRacks(TForm_location& form, const std::function<void(TForm_location&)>& steps) {
    form.show();
    steps(form);
    form.LMDShapeButton1Click();
}

void addRackIn(TForm_location& form, const QString& cave, const QString& name, int rows, int cols,
               int levels) {
    form.liste_cave->setEditText(cave);
    form.nom_emplacement->setText(name);
    form.nb_rang->setValue(rows);
    form.nb_col->setValue(cols);
    form.nb_haut->setValue(levels);
    form.bt_ajouteClick();
}

void selectRack(TForm_location& form, const QString& name) {
    for (int i = 0; i < form.liste_emplacement->lineCount(); ++i) {
        if (form.liste_emplacement->cellText(i, 1) == name) {
            form.liste_emplacement->setCurrentLine(i);
            form.liste_emplacement->topLevelItem(i)->setSelected(true);
            form.liste_emplacementClick();
            return;
        }
    }
    QFAIL(qPrintable(name));
}

} // namespace

class TestRackCommands : public QObject {
    Q_OBJECT
private slots:
    void commandsOpenTheRackWindows();
    void aNewCellarFromStartToEnd();
};

void TestRackCommands::commandsOpenTheRackWindows() {
    TestCellar w;
    QVERIFY(check_database());
    select_loc = true;
    TMainForm form;
    plugWindows(form);
    form.action("administrationcasier")->trigger();
    form.action("livredecaveemplacements")->trigger();
    QCOMPARE(w.env.sink.execClasses, (QStringList{"TForm_location", "TForm_zoomcasier"}));
    // Without place management the rack view is not offered.
    select_loc = false;
    form.action("livredecaveemplacements")->trigger();
    QCOMPARE(w.env.sink.execClasses.size(), 2);
    QCOMPARE(w.env.sink.lastWarning(),
             QStringLiteral("Vous ne gérez pas les emplacements (menu options)"));
}

void TestRackCommands::aNewCellarFromStartToEnd() {
    TestCellar w;
    QVERIFY(check_database());
    select_loc = true;
    TMainForm form;
    plugWindows(form);
    std::function<void(QDialog&)> drive;
    w.env.sink.onExec = [&drive](QDialog& window) {
        drive(window);
        return window.result();
    };

    // A cellar and two racks.
    drive = [](QDialog& window) {
        manageRacks(static_cast<TForm_location&>(window), [](TForm_location& f) {
            addRackIn(f, cellar, "Casier A", 3, 4, 1);
            addRackIn(f, cellar, "Casier B", 2, 2, 2);
        });
    };
    form.action("administrationcasier")->trigger();
    QCOMPARE(count("VTRO_LOCATION"), 2);

    // A wine of three bottles, two of them placed by the new wine entry.
    drive = [](QDialog& window) {
        auto& entry = static_cast<TForm_new&>(window);
        entry.show();
        WineFields* f = entry.fields;
        choose(f->liste_coul, "Rouge");
        f->Liste_coulChange();
        choose(f->liste_pays, "France");
        f->liste_paysChange();
        choose(f->liste_region, "Bordeaux");
        f->Liste_regionChange();
        f->liste_appel->setEditText("Pauillac");
        f->Liste_appelChange();
        f->Millesime->setText("2015");
        f->millesimeExit();
        f->quantite->setText("3");
        f->QuantiteExit();
        for (int i = 0; i < 2; ++i) {
            entry.place->liste_location_libre->setCurrentLine(0);
            entry.place->BitBtn4Click();
        }
        entry.LMDShapeButton1Click();
        entry.LMDShapeButton2Click();
    };
    form.action("livredecavenouveau")->trigger();
    QCOMPARE(count("VTRO_CAVE"), 1);
    const int wine = scalar("SELECT CLE FROM VTRO_CAVE").toInt();
    QCOMPARE(placeLines(wine).size(), 2);
    QCOMPARE(mapsAndPlacesDisagree(), QString());

    // In the rack view: the third bottle stored, one moved, then one taken out from its cell.
    drive = [wine](QDialog& window) {
        auto& view = static_cast<TForm_zoomcasier&>(window);
        view.show();
        QCOMPARE(view.libreText(0), QStringLiteral("(%1").arg(wine));
        QCOMPARE(view.placeText(1, 1), QStringLiteral("(%1").arg(wine));
        view.liste_libreMouseDown(0, Qt::LeftButton);
        view.liste_placeDragDrop(4, 3);
        view.liste_placeMouseDown(1, 1, Qt::LeftButton);
        view.liste_placeDragDrop(2, 3);
        QCOMPARE(view.placeText(2, 3), QStringLiteral("(%1").arg(wine));
        view.liste_placeMouseDown(4, 3, Qt::LeftButton);
        view.Sortie1Click();
        view.LMDShapeButton1Click();
    };
    auto takeOut = [](QDialog& window) {
        auto& exit = static_cast<TForm_exit&>(window);
        exit.show();
        // The bottle of the cell is ticked already.
        QCOMPARE(exit.tickedLines().count(true), 1);
        exit.LMDShapeButton1Click();
    };
    w.env.sink.onExec = [&](QDialog& window) {
        if (qobject_cast<TForm_exit*>(&window))
            takeOut(window);
        else
            drive(window);
        return window.result();
    };
    form.action("livredecaveemplacements")->trigger();
    QCOMPARE(scalar("SELECT QUANTITE FROM VTRO_CAVE").toInt(), 2);
    QCOMPARE(everyPlace(),
             (QStringList{"Cave Principale|Casier A|1|2|1", "Cave Principale|Casier A|3|2|1"}));
    QCOMPARE(mapsAndPlacesDisagree(), QString());

    // Casier A renamed with a "|" in its name, Casier B resized, then Casier A removed.
    drive = [](QDialog& window) {
        manageRacks(static_cast<TForm_location&>(window), [](TForm_location& f) {
            selectRack(f, "Casier A");
            f.nom_emplacement->setText("Mur|Nord");
            f.bt_renommeClick();
            addRackIn(f, cellar, "Casier B", 3, 3, 1);
        });
    };
    form.action("administrationcasier")->trigger();
    QCOMPARE(everyPlace(),
             (QStringList{"Cave Principale|Mur|Nord|1|2|1", "Cave Principale|Mur|Nord|3|2|1"}));
    QCOMPARE(rows("SELECT CASIER, LIGNE, COLONNE, PROFONDEUR FROM VTRO_LOCATION ORDER BY CLE"),
             (QStringList{"Mur|Nord|3|4|1", "Casier B|3|3|1"}));
    drive = [](QDialog& window) {
        manageRacks(static_cast<TForm_location&>(window), [](TForm_location& f) {
            selectRack(f, "Mur|Nord");
            f.bt_supprimeClick();
        });
    };
    form.action("administrationcasier")->trigger();
    QCOMPARE(column("SELECT CASIER FROM VTRO_LOCATION"), QStringList{"Casier B"});
    QVERIFY(everyPlace().isEmpty());
    QCOMPARE(mapsAndPlacesDisagree(), QString());
    QVERIFY(w.env.sink.warnings.empty());
}

QTEST_MAIN(TestRackCommands)
#include "tst_rackcommands.moc"
