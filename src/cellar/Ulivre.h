#pragma once

#include <optional>

#include "database/filters.h"
// The cellar book: the wines of the cellar in a grid with the bottles totalled in its footer,
// narrowed by colour, appellation, cellar, display mode and free text, sorted by a click on a
// column title, printed, and changed by deleting or duplicating wines, importing or exporting.
// The column layout and sort are kept between sessions under the "List_CellarBook" grid key.

#include <QDialog>
#include <QString>

class DataGrid;
class LivreWelcome;
class QAction;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QueryModel;

class TForm_livre : public QDialog {
    Q_OBJECT
public:
    explicit TForm_livre(QWidget* parent = nullptr);
    ~TForm_livre() override;

    // Handlers, callable as the controls call them.
    void FormCreate();
    void Cherch(); // applies the filters after any change of a criterion
    void BitBtn2Click();
    // The grid has already moved the column's sort mark; the query follows it.
    void liste_vinsTitleClick(int column);
    void LMDShapeButton1Click(); // OK: closes the window
    void LMDShapeButton2Click(); // print
    void LMDShapeButton3Click(); // help
    void LMDShapeButton4Click(); // opens the current wine
    void LMDShapeButton5Click(); // new wine
    void LMDShapeButton6Click(); // takes bottles out
    // Statistics: message 68 for an empty list, else the statistics window on this wine.
    void LMDShapeButton7Click();
    void Supprimer1Click();
    void Copier1Click();
    void Importer1Click();
    void Exporter1Click();
    // Brings a cellar from another program's file (the import window).
    void importOtherProgramClick();
    void FormClose();

    // ---- controls, as the design names them
    DataGrid* liste_vins = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* liste_coul = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* liste_appellation = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* liste_cave = nullptr;
    QGroupBox* select_cave = nullptr;
    QButtonGroup* select_caveItems = nullptr; // ids 0 to 2, the display modes
    QLabel* rechercheLabel = nullptr;
    QLineEdit* recherche = nullptr;
    QPushButton* noFilterButton = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* printButton = nullptr;
    QPushButton* helpButton = nullptr;
    QPushButton* openWineButton = nullptr;
    QPushButton* newWineButton = nullptr;
    QPushButton* takeOutButton = nullptr;
    QPushButton* statisticsButton = nullptr;
    // What the button under the pointer does, whatever the hints option: the buttons of the
    // list are pictures without words.
    QLabel* hintLine = nullptr;
    QMenu* livrepopup = nullptr;
    QAction* Ajouter1 = nullptr;
    QAction* Sortievin1 = nullptr;
    QAction* Modifier1 = nullptr;
    QAction* Supprimer1 = nullptr;
    QAction* Copier1 = nullptr;
    QAction* Importer1 = nullptr;
    QAction* Exporter1 = nullptr;
    QAction* importOtherProgram = nullptr;
    // How to begin, in place of the grid while the cellar holds no wine.
    LivreWelcome* welcome = nullptr;

protected:
    // Every way out (OK, Escape, the title bar) ends here, so the layout is saved once.
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void followEmptyCellar();
    void afterCellarReplaced();
    void setTexts();
    void wireRecordWindows();
    void fillLists();
    QStringList cellarPlacesInKeyOrder() const;
    QStringList distinctValues(const QString& column) const;
    // After a record window: commit, read the list again, filter it and go back to indice_tri.
    void afterRecordWindow(bool keepAppellation);
    // The criteria of the last filtering, while the list has not been read again since.
    std::optional<LivreCriteria> lastCriteria_;
    void openQuery(const QString& orderLine);
    int displayMode() const;
    int currentKey() const;
    void moveToKey(int key);
    void showFirstRow();

    QueryModel* model_ = nullptr;
    QString lastExportName_ = QStringLiteral("export");
    bool creating_ = false;
    bool closed_ = false;
};
