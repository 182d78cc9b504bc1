#pragma once
// The characteristics window: for the wine described by coulg, paysg, regig, appelg and anneeg,
// the advice of its appellation row (serving temperature, keeping time, dishes, vintage
// ratings, the wine's vintage selected), which can be printed. It writes nothing to the
// database; OK keeps the widths of the vintage columns.

#include <QDialog>

class HeaderList;
class QLabel;
class QLineEdit;
class QPushButton;

class TForm_caract : public QDialog {
    Q_OBJECT
public:
    explicit TForm_caract(QWidget* parent = nullptr);
    ~TForm_caract() override;

    // Handlers, callable as the buttons call them.
    void FormCreate();
    void LMDShapeButton1Click(); // OK: keeps the vintage column widths and closes
    void LMDShapeButton2Click(); // print (message 70 when the appellation row is gone)
    void LMDShapeButton3Click(); // the user guide

    QLineEdit* liste_pays = nullptr;
    QLineEdit* liste_region = nullptr;
    QLineEdit* liste_appel = nullptr;
    QLineEdit* liste_coul = nullptr;
    QLineEdit* temperature = nullptr;
    QLineEdit* garde = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    HeaderList* liste_plats = nullptr; // type | dish
    HeaderList* liste_annee = nullptr; // year | rating "/20"
    QPushButton* okButton = nullptr;
    QPushButton* printButton = nullptr;
    QPushButton* helpButton = nullptr;

private:
    void buildControls();
    // Positions base_appellation on the row of the four globals; false when there is none.
    bool locateAppellation();
    void loadColumnWidths();
};

// The window while it exists (one at a time, opened modally).
extern TForm_caract* Form_caract;
