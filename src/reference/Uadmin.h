#pragma once
// The appellations window: for each colour, country, region and appellation name, the serving
// temperature and keeping time in the language in force, the dishes that suit the wine and the
// vintage ratings. Changes gather in the window and reach the table only through Apply; the
// starter reference set can be merged from here.

#include <QDialog>
#include <QList>

#include "adminlists.h"

class HeaderList;
class QAction;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTabWidget;

class TForm_admin : public QDialog {
    Q_OBJECT
public:
    explicit TForm_admin(QWidget* parent = nullptr);

    void FormCreate();
    void filtre_appellation();
    void filtre_appelClick();
    void affiche_appellation();
    void liste_coulChange();
    void liste_paysChange();
    void Nouveau1Click();
    void Copier1Click();
    void Supprimer1Click();
    void cherche_plat();
    void Ajout_platClick();
    void supprime_platClick();
    void liste_anneeClick();
    void ajoute_anneeClick();
    void supprime_anneeClick();
    void appliqueClick();
    void starterSetClick();
    void LMDShapeButton2Click();
    void LMDShapeButton3Click();

    // Whether a new appellation is being entered (after New or Duplicate).
    bool creating() const { return creating_; }
    bool stripShown() const;
    const QList<DishRow>& dishes() const { return dishes_; }
    const QList<VintageRating>& vintages() const { return vintages_; }
    // Read from the dish memos the first time they are asked for after the rows were read.
    const DishSuggestions& suggestions() const;

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QWidget* TabSheet3 = nullptr;
    QWidget* TabSheet4 = nullptr;
    QComboBox* filtre_coul = nullptr;
    QComboBox* filtre_pays = nullptr;
    QComboBox* filtre_region = nullptr;
    QListWidget* filtre_appel = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Nouveau1 = nullptr;
    QAction* Copier1 = nullptr;
    QAction* Supprimer1 = nullptr;
    QPushButton* starterSetButton = nullptr;
    QWidget* editStrip = nullptr;
    QComboBox* liste_coul = nullptr;
    QComboBox* liste_pays = nullptr;
    QComboBox* liste_region = nullptr;
    QLineEdit* liste_appel = nullptr;
    QPushButton* applyButton = nullptr;
    // The controls of TabSheet4, TabSheet2 and TabSheet3 exist once an appellation has been
    // shown or entered, or one of those pages chosen: until then they are null.
    QLineEdit* Temperature = nullptr;
    QLineEdit* Garde = nullptr;
    QComboBox* liste_des_plats = nullptr;
    QGroupBox* select_plat = nullptr;
    QButtonGroup* select_platItems = nullptr;
    QPushButton* addDishButton = nullptr;
    QPushButton* removeDishButton = nullptr;
    HeaderList* liste_plats = nullptr;
    QLineEdit* millesime = nullptr;
    QLineEdit* note = nullptr;
    QPushButton* addVintageButton = nullptr;
    QPushButton* removeVintageButton = nullptr;
    HeaderList* liste_annee = nullptr;
    QPushButton* cancelButton = nullptr;
    QPushButton* helpButton = nullptr;

private:
    void buildControls();
    QWidget* buildFilterPage();
    // The advice pages' controls, made the first time any of them is needed.
    void ensureAdvicePages();
    void buildDetailPage(QWidget* page);
    void buildDishPage(QWidget* page);
    void buildVintagePage(QWidget* page);
    void setTexts();
    // Reads the rows' names, fills the lists and the dish suggestions.
    void loadRows();
    void fillLists();
    // The dish choices follow the suggestions when the dish page is shown next.
    void refreshDishChoices();
    void showStrip(bool shown);
    void setBrowseStyle(bool browse);
    void clearAdvice();
    void showDishes();
    void showVintages();
    void setChanged(bool changed);
    void startCreating(bool keepAdvice);
    QString selectedName() const;
    // The row showing `name` shows: its first row in the colour filter's colour.
    AdminRow rowToShow(const QString& name) const;
    QString filterValue(QComboBox* filter) const;
    void selectInList(QComboBox* list, const QString& value);
    void selectName(const QString& name);

    QList<AdminRow> rows_;
    RankedNames names_;
    QStringList dishMemos_; // each row's dish memo in the language in force
    mutable DishSuggestions suggestions_;
    mutable bool suggestionsRead_ = false;
    bool dishChoicesStale_ = false;
    QList<DishRow> dishes_;
    QList<VintageRating> vintages_;
    QStringList regionEntries_; // filtre_region's entries after the "all" one
    AdminRow shown_;            // the row the strip shows while browsing (no name: none)
    bool advicePagesBuilt_ = false;
    bool creating_ = false;
    bool filling_ = false;
    bool colourChanged_ = false;
};
