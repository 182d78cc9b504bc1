#pragma once
// The maturity table: for a colour, country and region, the years a wine needs after its
// vintage to be ready to drink (the wine windows propose the ready year from it). Every
// addition, change and deletion is stored at once; OK and Cancel only close the window.

#include <QDialog>

class DataGrid;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QueryModel;

class TForm_Maturite : public QDialog {
    Q_OBJECT
public:
    explicit TForm_Maturite(QWidget* parent = nullptr);
    ~TForm_Maturite() override;

    void FormCreate();
    void liste_couleurChange();
    void liste_matureCellClick(int row);
    void ajouteClick();
    void liste_matureDeleteRecord();
    void liste_matureTitleClick(int column);
    void FormClose();
    void done(int result) override;

    QComboBox* Liste_couleur = nullptr;
    QComboBox* liste_pays = nullptr;
    QComboBox* liste_region = nullptr;
    QSpinBox* mature = nullptr; // 1 to 99, wrapping
    QPushButton* addButton = nullptr;
    QPushButton* deleteButton = nullptr;
    DataGrid* liste_mature = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QPushButton* helpButton = nullptr;

private:
    void buildControls();
    void openGrid(const QString& orderLine);
    // Shows the row of that key in the three lists and the years.
    void showRow(int cle);
    int currentKey() const;
    void moveToKey(int cle);

    QueryModel* model_ = nullptr;
    bool filling_ = false;
    bool closed_ = false;
    bool restoredLayout_ = false;
};
