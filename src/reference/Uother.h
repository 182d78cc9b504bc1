#pragma once
// The other-lists window: colours, countries, regions with their country, marks and bottle
// formats. The user adds, removes and orders entries; every change stores the whole list at once,
// in the order shown, so OK and Cancel only close the window.

#include <QDialog>
#include <QList>

#include "otherlists.h"

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

class TForm_other : public QDialog {
    Q_OBJECT
public:
    explicit TForm_other(QWidget* parent = nullptr);

    void FormCreate();
    // Shows the list chosen in select_base, as stored.
    void affiche_base();
    // Stores the list as shown; false (with the message shown and the stored list shown again)
    // when the database refused it.
    bool savebase();
    void AjouteClick();
    void SupprimeClick();
    // The up-down buttons: up moves the selected entry towards the top, wrapping around.
    void Type_triClick(bool up);
    void select_triClick();
    void LMDShapeButton1Click();
    void LMDShapeButton2Click();
    void LMDShapeButton3Click();

    int currentList() const;
    bool sorted() const;
    const QList<OtherEntry>& entries() const { return entries_; }

    QGroupBox* select_base = nullptr;
    QButtonGroup* select_baseItems = nullptr;
    QListWidget* liste_item = nullptr;
    QLineEdit* nom_item = nullptr;
    QComboBox* liste_pays = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* addButton = nullptr;
    QPushButton* removeButton = nullptr;
    QWidget* Type_tri = nullptr;
    QToolButton* upButton = nullptr;
    QToolButton* downButton = nullptr;
    QGroupBox* select_tri = nullptr;
    QButtonGroup* select_triItems = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QPushButton* helpButton = nullptr;

private:
    void buildControls();
    void setTexts();
    void showEntries(int selected);
    int selectedRow() const; // -1 when no entry is highlighted
    void sortEntries();

    QList<OtherEntry> entries_;
};
