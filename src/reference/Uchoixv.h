#pragma once
// Choosing a wine: the appellations of the reference table, or those the cellar holds, of a
// colour and a country; the characteristics of the chosen line open on request.

#include <QDialog>

class DataGrid;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QPushButton;
class QueryModel;

class TForm_choixv : public QDialog {
    Q_OBJECT
public:
    explicit TForm_choixv(QWidget* parent = nullptr);
    ~TForm_choixv() override;

    void FormCreate();
    void cherche();
    void liste_vinsTitleClick(int column);
    // Opens the characteristics of the current line; nothing for an empty list.
    void LMDShapeButton2Click();
    void FormClose();
    void done(int result) override;

    QComboBox* Liste_coul = nullptr;
    QComboBox* liste_pays = nullptr;
    QGroupBox* select_cave = nullptr;
    QButtonGroup* select_caveItems = nullptr;
    DataGrid* liste_vins = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* featuresButton = nullptr;
    QPushButton* helpButton = nullptr;

private:
    void buildControls();

    QueryModel* model_ = nullptr;
    bool filling_ = false;
    bool closed_ = false;
    bool restoredLayout_ = false;
};
