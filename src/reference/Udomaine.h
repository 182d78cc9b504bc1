#pragma once
// The domains window: the producers (domains or châteaux) with their country, region,
// appellation, owner, web site and comments. The grid lists them; the controls below show the
// highlighted one, and Apply alone stores what was typed there.

#include <QDialog>

class DataGrid;
class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QueryModel;

class TForm_domaine : public QDialog {
    Q_OBJECT
public:
    explicit TForm_domaine(QWidget* parent = nullptr);
    ~TForm_domaine() override;

    void FormCreate();
    void liste_vinsCellClick(int row);
    void Nouveau1Click();
    void appliqueClick();
    void Supprimer1Click();
    void liste_vinsTitleClick(int column);
    void FormClose();
    void done(int result) override;

    // Whether a new domain is being entered (New was chosen and not applied yet).
    bool inserting() const { return inserting_; }
    int shownKey() const { return shownKey_; }

    DataGrid* liste_vins = nullptr;
    QLineEdit* nom_domaine = nullptr;
    QLineEdit* prop = nullptr;
    QComboBox* liste_pays = nullptr;
    QComboBox* liste_region = nullptr;
    QComboBox* liste_appel = nullptr;
    QLineEdit* web = nullptr;
    QPlainTextEdit* info = nullptr;
    QPushButton* applyButton = nullptr;
    QMenu* domaine_menu = nullptr;
    QAction* Nouveau1 = nullptr;
    QAction* Supprimer1 = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QPushButton* helpButton = nullptr;

private:
    void buildControls();
    void openGrid(const QString& orderLine);
    int keyOfRow(int row) const;
    // Shows the stored domain of that key in the controls (empty controls for -1).
    void showDomain(int cle);
    void setEdited(bool edited);
    void moveToKey(int cle);

    QueryModel* model_ = nullptr;
    bool inserting_ = false;
    bool filling_ = false;
    bool closed_ = false;
    bool restoredLayout_ = false;
    int shownKey_ = -1;
};
