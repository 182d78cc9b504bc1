// The cellar book and the record windows it opens, used the way a person uses them: mouse
// clicks on the lists, the grid, its titles and the buttons, keys typed, the popup menu opened
// by a right click, the questions answered. Only what the user sees is read back (the rows the
// grid shows, the fields of a window, the message asked) and the rows the database keeps.
#include <QAbstractItemModel>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include "base/Uglobale.h"
#include "base/vocabulary.h"
#include "cellar/Ulivre.h"
#include "database/Udata.h"
#include "database/database.h"
#include "platform/datagrid.h"
#include "platform/datecombo.h"
#include "records/Usortie.h"
#include "records/Uzoom.h"
#include "records/winefields.h"
#include "storage/placement.h"
#include "testcellar.h"
#include "testenv.h"
#include "userhand.h"

namespace {

struct Cellar : TestCellar {
    bool ok = false;
    Cellar() { ok = check_database(); }
};

int addWine(const QVariantMap& fields) {
    return addRow(Datamodule1->base_cave, fields);
}

QString freeText(const QString& cellar, const QString& location) {
    return placement::joinPlaces({placement::freeTextLine(cellar, location)});
}

// The header section under the title the user reads.
int sectionTitled(DataGrid* grid, const QString& title) {
    QString field;
    for (int c = 0; c < grid->columnCount(); ++c) {
        if (grid->columnTitle(c) == title)
            field = grid->columnField(c);
    }
    const QHeaderView* header = grid->view()->horizontalHeader();
    for (int s = 0; s < header->count(); ++s) {
        if (!header->isSectionHidden(s) &&
            header->model()->headerData(s, Qt::Horizontal, Qt::UserRole).toString() == field)
            return s;
    }
    return -1;
}

// The texts the grid shows under a title, top to bottom.
QStringList shownUnder(DataGrid* grid, const QString& title) {
    const int section = sectionTitled(grid, title);
    QStringList texts;
    const QAbstractItemModel* model = grid->view()->model();
    for (int r = 0; section >= 0 && r < model->rowCount(); ++r)
        texts << model->data(model->index(r, section)).toString().trimmed();
    return texts;
}

QModelIndex cellShowing(DataGrid* grid, const QString& title, const QString& text) {
    const int section = sectionTitled(grid, title);
    const QAbstractItemModel* model = grid->view()->model();
    for (int r = 0; section >= 0 && r < model->rowCount(); ++r) {
        const QModelIndex index = model->index(r, section);
        if (model->data(index).toString().trimmed() == text)
            return index;
    }
    return {};
}

// The reference lists a wine is described with.
void addReferenceLists() {
    for (const char* colour : {"Rouge", "Blanc"})
        addRow(Datamodule1->base_couleur, {{"COULEUR", colour}});
    addRow(Datamodule1->base_pays, {{"PAYS", "France"}});
    for (const char* region : {"Alsace", "Bordeaux", "Loire"})
        addRow(Datamodule1->base_region, {{"REGION", region}, {"PAYS", "France"}});
    for (const char* format : {"Bouteille", "Magnum"})
        addRow(Datamodule1->base_volume, {{"FORMAT", format}});
    for (const char* mark : {"Bon", "Très bon"})
        addRow(Datamodule1->base_note, {{"NOTE", mark}});
    addRow(Datamodule1->base_appellation, {{"APPELLATION", "Pauillac"},
                                           {"COULEUR", "Rouge"},
                                           {"PAYS", "France"},
                                           {"REGION", "Bordeaux"},
                                           {"GARDE_FR", "10 à 20 ans"},
                                           {"TEMPERATURE_FR", "17°"},
                                           {"MILLESIME", "2010,16\r\n2016,18\r\n"}});
    addRow(Datamodule1->base_mature,
           {{"COULEUR", "Rouge"}, {"PAYS", "France"}, {"REGION", "Bordeaux"}, {"MATURITE", 10}});
}

QString wineText(const QString& appellation, const QString& column) {
    return scalar(QStringLiteral("SELECT %1 FROM VTRO_CAVE WHERE APPELLATION = ?").arg(column),
                  {appellation})
        .toString()
        .trimmed();
}

QString footerUnder(DataGrid* grid, const QString& title) {
    for (int c = 0; c < grid->columnCount(); ++c) {
        if (grid->columnTitle(c) == title)
            return grid->footerText(c);
    }
    return {};
}

} // namespace

class TestLivreByHand : public QObject {
    Q_OBJECT
private slots:
    void cellarBook();
    void wineEditor();
    void clickBelowTheRowsKeepsTheChosenWine();
};

// Filters chosen with the mouse, a search typed, a wine opened from the button, the Enter key
// and a double click, and wines deleted from the popup menu. (A title clicked to sort is
// driven by the mouse in the cellar book's own tests.)
void TestLivreByHand::cellarBook() {
    Cellar c;
    QVERIFY(c.ok);
    select_loc = false;
    const int pauillac = addWine({{"COULEUR", "Rouge"},
                                  {"PAYS", "France"},
                                  {"REGION", "Bordeaux"},
                                  {"APPELLATION", "Pauillac"},
                                  {"MILLESIME", "2010"},
                                  {"QUANTITE", 6},
                                  {"DOMAINE", "Château Alpha"},
                                  {"PLACE", freeText("Cave du Bas", "Mur")}});
    addWine({{"COULEUR", "Rouge"},
             {"PAYS", "France"},
             {"REGION", "Loire"},
             {"APPELLATION", "Chinon"},
             {"MILLESIME", "2015"},
             {"QUANTITE", 3},
             {"DOMAINE", "Domaine Beta"},
             {"PLACE", freeText("Cave Principale", "Étagère")}});
    addWine({{"COULEUR", "Blanc"},
             {"PAYS", "France"},
             {"REGION", "Alsace"},
             {"APPELLATION", "Riesling"},
             {"MILLESIME", "2018"},
             {"QUANTITE", 2},
             {"DOMAINE", "Domaine Gamma"},
             {"PLACE", freeText("Cave du Bas", "Porte")}});
    addWine({{"COULEUR", "Rosé"},
             {"PAYS", "France"},
             {"REGION", "Provence"},
             {"APPELLATION", "Bandol"},
             {"MILLESIME", "2020"},
             {"QUANTITE", 4}});
    Datamodule1->commitIfIdle();

    TForm_livre w;
    QVERIFY(userhand::showWindow(&w));
    DataGrid* grid = w.liste_vins;
    QTableView* view = grid->view();
    const QString appellation = QStringLiteral("Appellation");
    QCOMPARE(shownUnder(grid, appellation).size(), 4);
    QCOMPARE(footerUnder(grid, QStringLiteral("Qté")), QStringLiteral("15"));

    // The three lists, each chosen with the mouse, and the button that clears them.
    QVERIFY(userhand::choose(w.liste_coul, QStringLiteral("Rouge")));
    QCOMPARE(shownUnder(grid, appellation), (QStringList{"Pauillac", "Chinon"}));
    QCOMPARE(footerUnder(grid, QStringLiteral("Qté")), QStringLiteral("9"));
    QVERIFY(userhand::choose(w.liste_cave, QStringLiteral("Cave du Bas")));
    QCOMPARE(shownUnder(grid, appellation), QStringList{"Pauillac"});
    QVERIFY(userhand::click(w.noFilterButton));
    QCOMPARE(shownUnder(grid, appellation).size(), 4);
    QCOMPARE(w.liste_coul->currentText(), lib_toutes[0]);
    QVERIFY(userhand::choose(w.liste_appellation, QStringLiteral("Riesling")));
    QCOMPARE(shownUnder(grid, appellation), QStringList{"Riesling"});
    QVERIFY(userhand::click(w.noFilterButton));

    // A search typed letter by letter, then cleared the same way.
    QVERIFY(userhand::typeInto(w.recherche, QStringLiteral("beta")));
    QCOMPARE(shownUnder(grid, appellation), QStringList{"Chinon"});
    QVERIFY(userhand::typeInto(w.recherche, QString()));
    QCOMPARE(shownUnder(grid, appellation).size(), 4);

    // The wine opened is the one clicked, whichever way it is opened.
    QStringList opened;
    c.env.sink.onExec = [&](QDialog& d) {
        auto* zoom = qobject_cast<TForm_zoom*>(&d);
        if (!zoom || !userhand::showWindow(zoom))
            return int(QDialog::Rejected);
        opened << zoom->fields->liste_appel->currentText();
        if (!userhand::click(zoom->buttons.cancelButton))
            opened << QStringLiteral("(Annuler could not be clicked)");
        return zoom->result();
    };
    QVERIFY(userhand::clickIndex(view, cellShowing(grid, appellation, "Chinon")));
    QVERIFY(userhand::click(w.openWineButton));
    QVERIFY(userhand::clickIndex(view, cellShowing(grid, appellation, "Riesling")));
    QVERIFY(userhand::press(&w, Qt::Key_Return));
    QVERIFY(userhand::doubleClickIndex(view, cellShowing(grid, appellation, "Pauillac")));
    QCOMPARE(opened, (QStringList{"Chinon", "Riesling", "Pauillac"}));
    QCOMPARE(c.env.sink.execClasses, (QStringList{"TForm_zoom", "TForm_zoom", "TForm_zoom"}));
    QVERIFY2(c.env.sink.warnings.empty(), qPrintable(c.env.sink.lastWarning()));

    // A right click on another wine than the current one, "Supprimer", "Oui": that wine goes.
    QVERIFY(userhand::contextClickIndex(view, cellShowing(grid, appellation, "Bandol")));
    QVERIFY(userhand::chooseFromPopup(QStringLiteral("Supprimer")));
    QCOMPARE(c.env.sink.questions, std::vector<QString>{"Voulez vous supprimer ce vin ?"});
    QCOMPARE(column(QStringLiteral("SELECT APPELLATION FROM VTRO_CAVE ORDER BY CLE")),
             (QStringList{"Pauillac", "Chinon", "Riesling"}));
    QVERIFY(!shownUnder(grid, appellation).contains(QStringLiteral("Bandol")));
    QCOMPARE(footerUnder(grid, QStringLiteral("Qté")), QStringLiteral("11"));

    // Two wines marked with Ctrl and deleted together from the menu of one of them.
    QVERIFY(userhand::clickIndex(view, cellShowing(grid, appellation, "Chinon")));
    QVERIFY(userhand::clickIndex(view, cellShowing(grid, appellation, "Riesling"),
                                 Qt::ControlModifier));
    QVERIFY(userhand::contextClickIndex(view, cellShowing(grid, appellation, "Riesling")));
    QVERIFY(userhand::chooseFromPopup(QStringLiteral("Supprimer")));
    QCOMPARE(c.env.sink.questions.back(), QStringLiteral("Voulez vous supprimer ces vins ?"));
    QCOMPARE(column(QStringLiteral("SELECT CLE FROM VTRO_CAVE")),
             QStringList{QString::number(pauillac)});
    QCOMPARE(shownUnder(grid, appellation), QStringList{"Pauillac"});
    QCOMPARE(footerUnder(grid, QStringLiteral("Qté")), QStringLiteral("6"));
}

// The editor opened by a double click in the book: fields typed, the next and previous wines,
// then Enter for OK; the book shows what was saved and stands on the wine shown last.
void TestLivreByHand::wineEditor() {
    Cellar c;
    QVERIFY(c.ok);
    select_loc = false;
    addReferenceLists();
    // In the book's order (colour, region, vintage): Riesling, Pauillac, Chinon.
    addWine({{"COULEUR", "Rouge"},
             {"PAYS", "France"},
             {"REGION", "Loire"},
             {"APPELLATION", "Chinon"},
             {"MILLESIME", "2015"},
             {"QUANTITE", 3}});
    addWine({{"COULEUR", "Blanc"},
             {"PAYS", "France"},
             {"REGION", "Alsace"},
             {"APPELLATION", "Riesling"},
             {"MILLESIME", "2018"},
             {"QUANTITE", 2}});
    addWine({{"COULEUR", "Rouge"},
             {"PAYS", "France"},
             {"REGION", "Bordeaux"},
             {"APPELLATION", "Pauillac"},
             {"MILLESIME", "2010"},
             {"QUANTITE", 6},
             {"NOTE", "Bon"},
             {"VOLUME", "Bouteille"}});
    Datamodule1->commitIfIdle();

    TForm_livre w;
    QVERIFY(userhand::showWindow(&w));
    DataGrid* grid = w.liste_vins;
    const QString appellation = QStringLiteral("Appellation");
    QCOMPARE(shownUnder(grid, appellation), (QStringList{"Riesling", "Pauillac", "Chinon"}));

    QStringList seen;
    c.env.sink.onExec = [&](QDialog& d) {
        auto* zoom = qobject_cast<TForm_zoom*>(&d);
        if (!zoom || !userhand::showWindow(zoom))
            return int(QDialog::Rejected);
        WineFields* f = zoom->fields;
        const RecordButtons& b = zoom->buttons;
        const auto shows = [&] { seen << f->liste_appel->currentText(); };
        shows();
        // Leaving the vintage proposes the year of maturity and shows the vintage's mark.
        if (!userhand::typeInto(f->Millesime, QStringLiteral("2016")) ||
            !userhand::press(zoom, Qt::Key_Tab) || !userhand::typeInto(f->quantite, "5") ||
            !userhand::choose(f->Appreciation, QStringLiteral("Très bon")) ||
            !userhand::choose(f->formatb, QStringLiteral("Magnum")))
            return int(QDialog::Rejected);
        seen << f->apogee->text() << f->Note->text();
        if (!userhand::clickTab(zoom->pages.Page_ajout, 1) ||
            !userhand::typeInto(f->remarque, QStringLiteral("Belle robe")))
            return int(QDialog::Rejected);
        // Next saves this wine and shows the last one, which has no next.
        if (!userhand::click(b.nextButton))
            return int(QDialog::Rejected);
        shows();
        seen << (b.nextButton->isVisible() ? "next shown" : "no next");
        if (!userhand::click(b.previousButton) || !userhand::click(b.previousButton))
            return int(QDialog::Rejected);
        shows();
        seen << (b.previousButton->isVisible() ? "previous shown" : "no previous");
        // Enter in a field is OK.
        if (!userhand::clickTab(zoom->pages.Page_ajout, 0) ||
            !userhand::typeInto(f->quantite, "4") || !userhand::press(zoom, Qt::Key_Return))
            return int(QDialog::Rejected);
        return zoom->isVisible() ? int(QDialog::Rejected) : zoom->result();
    };
    QVERIFY(userhand::doubleClickIndex(grid->view(), cellShowing(grid, appellation, "Pauillac")));
    QCOMPARE(c.env.sink.execClasses, QStringList{"TForm_zoom"});
    QVERIFY2(c.env.sink.warnings.empty(), qPrintable(c.env.sink.lastWarning()));
    QCOMPARE(seen, (QStringList{"Pauillac", "2026", "Note : 18/20", "Chinon", "no next", "Riesling",
                                "no previous"}));

    QCOMPARE(wineText("Pauillac", "MILLESIME"), QStringLiteral("2016"));
    QCOMPARE(wineText("Pauillac", "QUANTITE"), QStringLiteral("5"));
    QCOMPARE(wineText("Pauillac", "ANNEE_CONSO"), QStringLiteral("2026"));
    QCOMPARE(wineText("Pauillac", "NOTE"), QStringLiteral("Très bon"));
    QCOMPARE(wineText("Pauillac", "VOLUME"), QStringLiteral("Magnum"));
    QCOMPARE(wineText("Pauillac", "REMARQUES"), QStringLiteral("Belle robe"));
    QCOMPARE(wineText("Riesling", "QUANTITE"), QStringLiteral("4"));
    QCOMPARE(wineText("Chinon", "QUANTITE"), QStringLiteral("3"));

    // The book shows what was saved, on the wine the editor showed last.
    QCOMPARE(shownUnder(grid, QStringLiteral("Qté")), (QStringList{"4", "5", "3"}));
    QCOMPARE(shownUnder(grid, QStringLiteral("Année")), (QStringList{"2018", "2016", "2015"}));
    QCOMPARE(grid->currentRow(), 0);
}

// A click in the empty part of the list, below its rows, then "Supprimer" from the menu of that
// empty part: the wine deleted is the one the list shows chosen.
void TestLivreByHand::clickBelowTheRowsKeepsTheChosenWine() {
    Cellar c;
    QVERIFY(c.ok);
    addWine({{"COULEUR", "Rouge"},
             {"REGION", "Bordeaux"},
             {"APPELLATION", "Pauillac"},
             {"QUANTITE", 6}});
    addWine(
        {{"COULEUR", "Rouge"}, {"REGION", "Loire"}, {"APPELLATION", "Chinon"}, {"QUANTITE", 3}});
    Datamodule1->commitIfIdle();
    TForm_livre w;
    QVERIFY(userhand::showWindow(&w));
    DataGrid* grid = w.liste_vins;
    QTableView* view = grid->view();
    const QModelIndex chinon = cellShowing(grid, QStringLiteral("Appellation"), "Chinon");
    QVERIFY(userhand::clickIndex(view, chinon));
    const QPoint below(view->viewport()->width() / 2, view->viewport()->height() - 8);
    QVERIFY(!view->indexAt(below).isValid());
    QVERIFY(userhand::clickAt(view->viewport(), below));
    QCOMPARE(grid->markedRows(), QList<int>{chinon.row()});

    QVERIFY(userhand::clickAt(view->viewport(), below, Qt::RightButton));
    QVERIFY(userhand::chooseFromPopup(QStringLiteral("Supprimer")));
    QCOMPARE(c.env.sink.questions, std::vector<QString>{"Voulez vous supprimer ce vin ?"});
    QCOMPARE(column(QStringLiteral("SELECT APPELLATION FROM VTRO_CAVE")), QStringList{"Pauillac"});
}

QTEST_MAIN(TestLivreByHand)
#include "tst_livrebyhand.moc"
