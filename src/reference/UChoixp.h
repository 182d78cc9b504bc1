#pragma once
// Dish and wine pairing: the user checks dish types and picks a dish among those the
// appellations name; the window lists the appellation rows that suit it (or only those the
// cellar holds) with their serving temperature, and prints the pairing.

#include <QDialog>
#include <QList>
#include <QSet>
#include <optional>

#include "pairing.h"

class HeaderList;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;

class TForm_choixp : public QDialog {
    Q_OBJECT
public:
    explicit TForm_choixp(QWidget* parent = nullptr);

    void FormCreate();
    void cherche_plat();
    void Liste_platsClick();
    void liste_vinsClick();
    void LMDShapeButton1Click(); // keeps the column widths and closes
    void LMDShapeButton2Click(); // prints
    void LMDShapeButton3Click();

    const QList<PairingLine>& lines() const { return lines_; }
    QString selectedDish() const;

    QGroupBox* select_plats = nullptr;
    QList<QCheckBox*> select_platsItems;
    QListWidget* Liste_plats = nullptr;
    QGroupBox* select_cave = nullptr;
    QButtonGroup* select_caveItems = nullptr;
    HeaderList* liste_vins = nullptr;
    QLineEdit* temperature = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* printButton = nullptr;
    QPushButton* helpButton = nullptr;

private:
    void buildControls();
    void showLines();

    QList<PairingRow> rows_;
    DishSuggestions dishes_;
    std::optional<QSet<QString>> cellar_; // read when the cellar display is first chosen
    QList<PairingLine> lines_;
};
