#pragma once
// The options dialog: the user options on four pages, all written to the settings and to the
// option globals at once on OK. It also moves the database folder, clears the saved column
// layouts and opens the printer set-up, the desktop's regional settings and the database folder.

#include <QDialog>
#include <QGroupBox>
#include <QStringList>

#include "base/settingsreader.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QFrame;

// A titled group of radio buttons chosen by index, laid out in `columns` columns.
class OptionRadioGroup : public QGroupBox {
public:
    explicit OptionRadioGroup(int columns, QWidget* parent = nullptr);
    void setItems(const QStringList& items);
    int itemIndex() const;
    void setItemIndex(int index);
    QAbstractButton* item(int index) const;

private:
    int columns_;
    QButtonGroup* buttons_;
};

// A read-only folder text with a button that browses for another folder.
class OptionFolderField : public QWidget {
public:
    explicit OptionFolderField(QWidget* parent = nullptr);
    QString text() const;
    void setText(const QString& folder);
    QLineEdit* edit() const { return edit_; }
    QToolButton* browseButton() const { return browse_; }
    // Title of the folder dialog.
    QString browseTitle;

private:
    void browse();
    QLineEdit* edit_;
    QToolButton* browse_;
};

class TForm_option : public QDialog {
    Q_OBJECT
public:
    explicit TForm_option(QWidget* parent = nullptr);

    // Handlers, callable as the buttons call them.
    void FormCreate();
    void LMDShapeButton1Click(); // OK: writes every option
    void LMDShapeButton2Click(); // Cancel: writes nothing
    void LMDShapeButton3Click(); // Help
    void BitBtn1Click();         // default column positions
    void BitBtn2Click();         // regional settings (currency)
    void BitBtn4Click();         // printer set-up
    void Button1Click();         // open the database folder
    void select_scaleChange();
    void select_saveChange();
    void select_proxyChange();

    // ---- controls, as the design names them
    QTabWidget* pages = nullptr;

    QFrame* general = nullptr;
    QCheckBox* select_scale = nullptr;
    OptionRadioGroup* type_ecran = nullptr;
    QCheckBox* Select_debut = nullptr;
    QCheckBox* select_select = nullptr;
    QCheckBox* select_aide = nullptr;
    QCheckBox* select_location = nullptr;
    QCheckBox* select_letter = nullptr;
    QCheckBox* select_verif = nullptr;
    QLabel* Label3 = nullptr;
    OptionFolderField* rep_databases = nullptr;
    QPushButton* browseDatabaseButton = nullptr;

    QFrame* impression = nullptr;
    QCheckBox* preview_option = nullptr;
    QCheckBox* select_livre = nullptr;
    QCheckBox* rack_oneline = nullptr;
    QPushButton* printerSetupButton = nullptr;

    QFrame* langue = nullptr;
    OptionRadioGroup* liste_langue = nullptr;
    QPushButton* defaultLayoutsButton = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* currencyButton = nullptr;
    QCheckBox* select_compress = nullptr;
    QCheckBox* select_save = nullptr;
    OptionFolderField* repertoire = nullptr;
    QLabel* Label4 = nullptr;
    QSpinBox* nb_backup = nullptr;

    QFrame* Internet = nullptr;
    OptionRadioGroup* liste_version = nullptr; // never shown; carries protocol_version through
    QCheckBox* select_proxy = nullptr;
    QLabel* select_adresseproxyLabel = nullptr;
    QLineEdit* select_adresseproxy = nullptr;
    QLabel* select_loginLabel = nullptr;
    QLineEdit* select_login = nullptr;
    QLabel* select_passwordLabel = nullptr;
    QLineEdit* select_password = nullptr;
    QLabel* select_portLabel = nullptr;
    QLineEdit* select_port = nullptr;

    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QPushButton* helpButton = nullptr;

private:
    void buildControls();
    void setTexts();
    void showGlobals();
    void saveOptionsKey();
    void saveSoftwareKey();
    void reopenDatabase(const QString& previousFolder);
    void saveProxyPassword();

    // The keyring could not be read when the window opened: the password shown is not the
    // stored one, and the stored one is left alone unless the user types another.
    bool proxyPasswordUnread_ = false;
};

// Fills proxy_password from the keyring when this session does not know it yet. False when
// the keyring could not be read (locked, refused, absent), so the password is still unknown.
bool loadProxyPassword();
