/*
 * The options dialog: four tabbed pages built in code, filled from the program's global settings,
 * and on OK written back both to the globals and to the settings store. Construction calls
 * buildControls, then FormCreate, which sets captions from the controlTexts table and values
 * through showGlobals, and finally applies the window conventions for Enter, Escape and F1. OK
 * writes the Options and Software keys inside one registry::WriteBatch. Saving the Software key
 * may close and reopen the database, falling back to the previous folder when the new file will
 * not open. The proxy password lives in the keyring: loadProxyPassword reads it when the values
 * are shown, and saveProxyPassword writes or removes it on OK.
 */
#include "Uoption.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "base/Uglobale.h"
#include "base/helpers.h"
#include "base/vocabulary.h"
#include "base/windowstyle.h"
#include "database/Udata.h"
#include "database/database.h"
#include "platform/filechooser.h"
#include "platform/pageprint.h"
#include "platform/registry.h"
#include "platform/secretstore.h"
#include "platform/systeminfo.h"
#include "platform/uisink.h"
#include "platform/windowkit.h"

namespace {

// Keys under which the options are stored. gridKey holds the saved column layouts, which
// BitBtn1Click and a change of scale erase.
const QString optionsKey = QStringLiteral("Software\\Vintrelo\\Options");
const QString softwareKey = QStringLiteral("Software\\Vintrelo\\Software");
const QString gridKey = QStringLiteral("Software\\Vintrelo\\Grid");
const QString yes = QStringLiteral("Yes");
const QString no = QStringLiteral("No");
// The stored value for an unset proxy field or backup folder. showGlobals shows it as an empty
// field, and saveOptionsKey turns an empty field back into it.
const QString none = QStringLiteral("None");

// The size the pages were laid out for; the window conventions scale it to the screen.
constexpr QSize designedSize(600, 470);

// Captions and hints, French and English side by side. A null caption or hint is not set.
const ControlText controlTexts[] = {
    {"TForm_option", "Options de Vintrelo", "Vintrelo Options", nullptr, nullptr},
    {"general", "Général", "Main", nullptr, nullptr},
    {"select_scale", "Affichage proportionnel à la définition de l'écran",
     "Scale windows with screen resolution",
     "Taille des fenêtres proportionnel à la définition de l'écran",
     "Scale windows with screen resolution"},
    {"type_ecran", nullptr, nullptr, "Type d'écran", "kind of screen"},
    {"Select_debut", "Affichage de la fenêtre A propos au démarrage",
     "Display about window when Vintrelo starts",
     "Affiche l'écran d'accueil au démarrage du programme",
     "Display about window when Vintrelo starts"},
    {"select_select", "Afficher les appellations de la région sélectionnée",
     "Only display appellations of the selected region",
     "Seules les appellations d'une région seront affichées",
     "Only display appellations of the selected region"},
    {"select_aide", "Affiche les bulles d'aide", "Display help bubbles",
     "Affiche les bulles d'aide", "Display help bubbles"},
    {"select_location", "Gestion des emplacements", "Cellar location management",
     "Cette option permet de gérer les emplacements des bouteilles en cave",
     "Cellar location management"},
    {"select_letter", "Afficher les rangées des emplacements en lettres",
     "Display raw as letters for racks",
     "Les rangées des emplacements seront affichées par les lettres au lieu de chiffres",
     "Display raw as letters instead of numbers for racks"},
    {"select_verif", "Vérification automatique des mises à jour",
     "Check automatically for new version", "Vérifie les mises à jour logicielles automatiquement",
     "Automatically checks if new version are available"},
    {"Label3", "Emplacement des bases de données :", "Databases directory :", nullptr, nullptr},
    {"rep_databases", nullptr, nullptr, "Emplacements des bases de données", "Databases directory"},
    {"Button1", "Explorer", "Browse", "Explorer l'emplacement des bases",
     "Browse database directory"},

    {"impression", "Impression", "Report", nullptr, nullptr},
    {"preview_option", "Prévisualisation avant l'impression", "Preview before printing",
     "Prévisualisation avant impression", "Preview before printing"},
    {"select_livre", "Impression simplifiée du livre de cave", "Short report for cellar book",
     "Impression simplifiée du livre de cave", "Short report for cellar book"},
    {"rack_oneline", "Impression des emplacements sur une ligne", "Print rack location on one line",
     "Impression des emplacements sur une ligne", "Print rack location on one line"},
    {"BitBtn4", "Configuration", "Setup", "Configuration de l'imprimante", "Printer setup"},

    {"langue", "Interface", "Interface", nullptr, nullptr},
    {"liste_langue", "Langue", "Language", "Choix de la langue", "Language"},
    {"BitBtn1", "Position des colonnes par défaut", "Default position of columns",
     "Revient à la position par défaut dans toutes les listes",
     "Return to default position in all lists"},
    {"Label1",
     "Ce bouton permet d'effacer la position des champs dans les listes afin de revenir au "
     "positionnement par défaut.",
     "This button clears all fields positions recorded for the lists.", nullptr, nullptr},
    {"BitBtn2", "Modifier", "Modifiy", "Modifie la devise par défaut", "Change default currency"},
    {"select_compress", "Compression des sauvegardes", "Compress backup data",
     "Compression des sauvegardes afin qu'elle prennent moins d'espace", "Compress backup data"},
    {"select_save", "Sauvegarde des bases de données à la fermeture de Vintrelo",
     "Backup databases on exit", "Sauvegarde des bases de données à la fermeture de Vintrelo",
     "Backup database files on exit"},
    {"repertoire", nullptr, nullptr, "Répertoire de sauvegarde", "Répertoire de sauvegarde"},
    {"Label4", "Nombre de sauvegardes conservées :", "Number of backup available :", nullptr,
     nullptr},
    {"nb_backup", nullptr, nullptr, "Nombre de sauvegardes conservées", "Number of backup history"},

    {"Internet", "Internet", "Internet", nullptr, nullptr},
    {"liste_version",
     "Procole de téléchargement des mises à jour :", "Protocol used to download new versions :",
     "Protocole pour télécharger les nouvelles versions", "Protocol used to download new versions"},
    {"select_proxy", "Connexion internet via proxy", "Internet connection through proxy",
     "Cocher si vous vous connecté à internet à travers un proxy",
     "Check if you connect to internet through proxy"},
    {"select_adresseproxyLabel", "Adresse du proxy :", "Proxy address :", "Adresse du proxy",
     "Proxy address"},
    {"select_loginLabel", "Utilisateur :", "Login :", nullptr, nullptr},
    {"select_login", nullptr, nullptr, "Utilisateur proxy", "Proxy user"},
    {"select_passwordLabel", "Mot de passe :", "Password :", nullptr, nullptr},
    {"select_password", nullptr, nullptr, "Mot de passe proxy", "Proxy password"},
    {"select_portLabel", "Port :", "Port :", nullptr, nullptr},
    {"select_port", nullptr, nullptr, "Port du proxy", "Proxy Port"},

    {"LMDShapeButton1", "&OK", "&OK", "Retour au menu", "Return to main menu"},
    {"LMDShapeButton2", "A&nnuler", "&Cancel", "Annuler", "Cancel"},
    {"LMDShapeButton3", "&Aide", "&Help", "Aide", "Help"},
};

// A trailing separator is removed first, so "/home/x/" is checked as "/home/x". A path to a file
// gives false.
bool folderExists(const QString& folder) {
    const QString f = withoutTrailingSeparator(folder);
    // QFileInfo("") would be the working directory.
    return !f.isEmpty() && QFileInfo(f).isDir();
}

// The object name set by these helpers is the key that controlTexts uses to give the control its
// caption and hint.
QLabel* wrappedLabel(const char* name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    return label;
}

QCheckBox* checkBox(const char* name, QWidget* parent) {
    auto* box = new QCheckBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QPushButton* button(const char* name, QWidget* parent) {
    auto* b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// The frame has no parent; addTab reparents it into the tab widget.
QFrame* page(const char* name) {
    auto* frame = new QFrame;
    frame->setObjectName(QString::fromLatin1(name));
    return frame;
}

// The button sits on the left at its natural width, as on the other pages.
QHBoxLayout* leftAligned(QWidget* w) {
    auto* row = new QHBoxLayout;
    row->addWidget(w);
    row->addStretch();
    return row;
}

} // namespace

// ---------------------------------------------------------------- OptionRadioGroup

OptionRadioGroup::OptionRadioGroup(int columns, QWidget* parent)
    : QGroupBox(parent), columns_(std::max(1, columns)), buttons_(new QButtonGroup(this)) {
    // The grid is installed on the group here, and setItems fetches it back through layout().
    new QGridLayout(this);
}

void OptionRadioGroup::setItems(const QStringList& items) {
    // The checked index is kept across the rebuild, so relabelling the items in another language
    // keeps the choice.
    const int chosen = itemIndex();
    const QList<QAbstractButton*> old = buttons_->buttons();
    for (QAbstractButton* b : old) {
        buttons_->removeButton(b);
        delete b;
    }
    auto* grid = static_cast<QGridLayout*>(layout());
    // Rows are rounded up: five items in two columns give three rows.
    const int rows = int((items.size() + columns_ - 1) / columns_);
    for (int i = 0; i < items.size(); ++i) {
        auto* radio = new QRadioButton(items[i], this);
        buttons_->addButton(radio, i);
        // Items fill each column downwards before the next one. With five items in three rows,
        // item 3 goes to row 0 of column 1.
        grid->addWidget(radio, i % std::max(1, rows), i / std::max(1, rows));
    }
    // An index that no longer exists, or -1, clears the selection.
    setItemIndex(chosen);
}

// QButtonGroup gives -1 when no button is checked.
int OptionRadioGroup::itemIndex() const {
    return buttons_->checkedId();
}

void OptionRadioGroup::setItemIndex(int index) {
    if (QAbstractButton* b = buttons_->button(index)) {
        b->setChecked(true);
    } else if (QAbstractButton* checked = buttons_->checkedButton()) {
        // An exclusive group will not uncheck its only checked button, so exclusivity is lifted
        // just long enough to clear it.
        buttons_->setExclusive(false);
        checked->setChecked(false);
        buttons_->setExclusive(true);
    }
}

QAbstractButton* OptionRadioGroup::item(int index) const {
    return buttons_->button(index);
}

// ---------------------------------------------------------------- OptionFolderField

OptionFolderField::OptionFolderField(QWidget* parent)
    : QWidget(parent), edit_(new QLineEdit(this)), browse_(new QToolButton(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    // The folder can change only through browse() or setText().
    edit_->setReadOnly(true);
    browse_->setText(QStringLiteral("…"));
    row->addWidget(edit_, 1);
    row->addWidget(browse_);
    connect(browse_, &QToolButton::clicked, this, &OptionFolderField::browse);
}

QString OptionFolderField::text() const {
    return edit_->text();
}

void OptionFolderField::setText(const QString& folder) {
    edit_->setText(folder);
    // The cursor moves to the start so a long path shows its beginning.
    edit_->setCursorPosition(0);
}

void OptionFolderField::browse() {
    // Cancelling the chooser returns an empty string and leaves the field unchanged; a chosen
    // folder is shown with the platform's separators.
    const QString chosen = chooseFolder(this, browseTitle, withoutTrailingSeparator(text()));
    if (!chosen.isEmpty())
        setText(QDir::toNativeSeparators(chosen));
}

// ---------------------------------------------------------------- TForm_option

TForm_option::TForm_option(QWidget* parent) : QDialog(parent) {
    // The object name matches the first row of controlTexts, which gives the window its title.
    setObjectName(QStringLiteral("TForm_option"));
    // The controls must exist before FormCreate fills them.
    buildControls();
    FormCreate();
    // Enter runs OK and Escape Cancel from anywhere in the window (the design's FormKeyDown
    // and FormKeyPress); F1 opens the guide.
    styleWindow(
        this, designedSize, [this] { LMDShapeButton1Click(); }, [this] { LMDShapeButton2Click(); });
}

void TForm_option::buildControls() {
    auto* main = new QVBoxLayout(this);
    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("pages"));
    // The same width in both languages, whatever the longest caption of the page in front.
    pages->setMinimumWidth(fontMetrics().averageCharWidth() * 62);
    // The common look writes every caption in white, also when the control is disabled (the
    // screen kinds while scaling is off); a dimmed colour tells that they cannot be chosen.
    setStyleSheet(QStringLiteral("QRadioButton:disabled, QCheckBox:disabled, QLabel:disabled "
                                 "{ color: #b89a9a; }"));
    main->addWidget(pages, 1);

    // ---- general
    general = page("general");
    {
        auto* v = new QVBoxLayout(general);
        select_scale = checkBox("select_scale", general);
        // Two columns put the two screen kinds side by side on one row.
        type_ecran = new OptionRadioGroup(2, general);
        type_ecran->setObjectName(QStringLiteral("type_ecran"));
        Select_debut = checkBox("Select_debut", general);
        select_select = checkBox("select_select", general);
        select_aide = checkBox("select_aide", general);
        select_location = checkBox("select_location", general);
        select_letter = checkBox("select_letter", general);
        select_verif = checkBox("select_verif", general);
        Label3 = wrappedLabel("Label3", general);
        rep_databases = new OptionFolderField(general);
        rep_databases->setObjectName(QStringLiteral("rep_databases"));
        // The member names differ from the object names; controlTexts and the slots go by the
        // object name, here "Button1".
        browseDatabaseButton = button("Button1", general);

        v->addWidget(select_scale);
        auto* indented = new QHBoxLayout;
        indented->addSpacing(20);
        indented->addWidget(type_ecran, 1);
        v->addLayout(indented);
        for (QCheckBox* box : {Select_debut, select_select, select_aide, select_location,
                               select_letter, select_verif})
            v->addWidget(box);
        v->addSpacing(8);
        v->addWidget(Label3);
        v->addWidget(rep_databases);
        v->addLayout(leftAligned(browseDatabaseButton));
        v->addStretch();
    }
    pages->addTab(general, QString());

    // ---- impression
    impression = page("impression");
    {
        auto* v = new QVBoxLayout(impression);
        preview_option = checkBox("preview_option", impression);
        select_livre = checkBox("select_livre", impression);
        rack_oneline = checkBox("rack_oneline", impression);
        printerSetupButton = button("BitBtn4", impression);
        v->addWidget(preview_option);
        v->addWidget(select_livre);
        v->addWidget(rack_oneline);
        v->addSpacing(12);
        v->addLayout(leftAligned(printerSetupButton));
        v->addStretch();
    }
    pages->addTab(impression, QString());

    // ---- langue
    langue = page("langue");
    {
        auto* v = new QVBoxLayout(langue);
        liste_langue = new OptionRadioGroup(2, langue);
        liste_langue->setObjectName(QStringLiteral("liste_langue"));
        defaultLayoutsButton = button("BitBtn1", langue);
        Label1 = wrappedLabel("Label1", langue);
        Label2 = wrappedLabel("Label2", langue);
        // Label2 has no row in controlTexts. setTexts writes it, with the currency appended.
        Label2->setWordWrap(false);
        currencyButton = button("BitBtn2", langue);
        select_compress = checkBox("select_compress", langue);
        select_save = checkBox("select_save", langue);
        repertoire = new OptionFolderField(langue);
        repertoire->setObjectName(QStringLiteral("repertoire"));
        Label4 = wrappedLabel("Label4", langue);
        Label4->setWordWrap(false);
        nb_backup = new QSpinBox(langue);
        nb_backup->setObjectName(QStringLiteral("nb_backup"));
        // The automatic backup keeps 1 to 99 sets.
        nb_backup->setRange(1, 99);

        v->addWidget(liste_langue);
        v->addLayout(leftAligned(defaultLayoutsButton));
        v->addWidget(Label1);
        auto* currency = new QHBoxLayout;
        currency->addWidget(Label2);
        currency->addSpacing(12);
        currency->addWidget(currencyButton);
        currency->addStretch();
        v->addLayout(currency);
        v->addSpacing(8);
        v->addWidget(select_compress);
        v->addWidget(select_save);
        auto* backup = new QGridLayout;
        backup->setContentsMargins(20, 0, 0, 0);
        backup->addWidget(repertoire, 0, 0, 1, 3);
        backup->addWidget(Label4, 1, 0);
        backup->addWidget(nb_backup, 1, 1);
        backup->setColumnStretch(2, 1);
        v->addLayout(backup);
        v->addStretch();
    }
    pages->addTab(langue, QString());

    // ---- Internet
    Internet = page("Internet");
    {
        auto* v = new QVBoxLayout(Internet);
        liste_version = new OptionRadioGroup(2, Internet);
        liste_version->setObjectName(QStringLiteral("liste_version"));
        // The protocol choice is hidden, but showGlobals still sets it from protocol_version and
        // saveOptionsKey still saves it; its two items are not translated.
        liste_version->setItems({QStringLiteral("Ftp"), QStringLiteral("Http")});
        liste_version->hide();
        select_proxy = checkBox("select_proxy", Internet);

        // Each label is named after its field plus "Label", matching rows such as
        // "select_adresseproxyLabel" in controlTexts. The buddy lets the label's shortcut move
        // focus to the field.
        auto labelled = [this](const char* name, QLabel*& label, QLineEdit*& edit) {
            label = new QLabel(Internet);
            label->setObjectName(QString::fromLatin1(name) + QStringLiteral("Label"));
            edit = new QLineEdit(Internet);
            edit->setObjectName(QString::fromLatin1(name));
            label->setBuddy(edit);
        };
        labelled("select_adresseproxy", select_adresseproxyLabel, select_adresseproxy);
        labelled("select_login", select_loginLabel, select_login);
        labelled("select_password", select_passwordLabel, select_password);
        labelled("select_port", select_portLabel, select_port);
        select_password->setEchoMode(QLineEdit::Password);
        // Digits, or the word "None" that stands for an unset port (and its beginnings, so
        // that it can be erased one character at a time).
        select_port->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("\\d{0,5}|N|No|Non|None")), select_port));
        select_port->setMaximumWidth(90);

        auto* form = new QFormLayout;
        form->setContentsMargins(20, 0, 0, 0);
        form->addRow(select_adresseproxyLabel, select_adresseproxy);
        form->addRow(select_loginLabel, select_login);
        form->addRow(select_passwordLabel, select_password);
        form->addRow(select_portLabel, select_port);
        v->addWidget(liste_version);
        v->addWidget(select_proxy);
        v->addLayout(form);
        v->addStretch();
    }
    pages->addTab(Internet, QString());

    // ---- buttons below the pages
    okButton = button("LMDShapeButton1", this);
    cancelButton = button("LMDShapeButton2", this);
    helpButton = button("LMDShapeButton3", this);
    // Enter is handled by the window conventions; a default button would run OK a second time.
    for (QPushButton* b : {okButton, cancelButton, helpButton})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    buttons->addWidget(helpButton);
    main->addLayout(buttons);

    connect(okButton, &QPushButton::clicked, this, &TForm_option::LMDShapeButton1Click);
    connect(cancelButton, &QPushButton::clicked, this, &TForm_option::LMDShapeButton2Click);
    connect(helpButton, &QPushButton::clicked, this, &TForm_option::LMDShapeButton3Click);
    connect(defaultLayoutsButton, &QPushButton::clicked, this, &TForm_option::BitBtn1Click);
    connect(currencyButton, &QPushButton::clicked, this, &TForm_option::BitBtn2Click);
    connect(printerSetupButton, &QPushButton::clicked, this, &TForm_option::BitBtn4Click);
    connect(browseDatabaseButton, &QPushButton::clicked, this, &TForm_option::Button1Click);
    connect(select_scale, &QCheckBox::toggled, this, &TForm_option::select_scaleChange);
    connect(select_save, &QCheckBox::toggled, this, &TForm_option::select_saveChange);
    // Toggling compression re-runs the same visibility update, which depends on select_save alone.
    connect(select_compress, &QCheckBox::toggled, this, &TForm_option::select_saveChange);
    connect(select_proxy, &QCheckBox::toggled, this, &TForm_option::select_proxyChange);
}

void TForm_option::FormCreate() {
    // setTexts rebuilds the radio items, which must exist before showGlobals picks their indexes.
    setTexts();
    showGlobals();
}

void TForm_option::setTexts() {
    applyControlTexts(this, controlTexts, MissingControls::Forbidden);
    // The items follow the language currently in force; setItems keeps whichever item was already
    // checked.
    type_ecran->setItems(
        anglais == 1 ? QStringList{QStringLiteral("Screen 4/3"), QStringLiteral("Screen 16/9")}
                     : QStringList{QStringLiteral("Ecran 4/3"), QStringLiteral("Ecran 16/9")});
    liste_langue->setItems(
        anglais == 1 ? QStringList{QStringLiteral("French"), QStringLiteral("English")}
                     : QStringList{QStringLiteral("Français"), QStringLiteral("Anglais")});
    // The label is followed by the currency text returned by new_devise().
    Label2->setText(byLanguage(QStringLiteral("Devise : "), QStringLiteral("Currency : ")) +
                    new_devise());
    const QString folderTitle =
        byLanguage(QStringLiteral("Choisir un répertoire"), QStringLiteral("Choose a folder"));
    // Both folder fields share the same chooser title.
    rep_databases->browseTitle = folderTitle;
    repertoire->browseTitle = folderTitle;
}

void TForm_option::showGlobals() {
    // Index 0 is French and index 1 English, the same values the global anglais holds.
    liste_langue->setItemIndex(anglais);
    select_scale->setChecked(scale_ecran);
    type_ecran->setItemIndex(ecran169);
    Select_debut->setChecked(affiche_propos);
    select_select->setChecked(select_app);
    select_aide->setChecked(affiche_aide);
    select_location->setChecked(select_loc);
    select_letter->setChecked(affiche_letter);
    select_verif->setChecked(select_check);
    rep_databases->setText(database_path);

    preview_option->setChecked(affiche_preview);
    select_livre->setChecked(affiche_simple);
    rack_oneline->setChecked(emplacement_uneligne);

    select_compress->setChecked(zip_backup);
    select_save->setChecked(select_saveauto);
    // A stored None is shown as an empty field.
    repertoire->setText(path_saveauto == none ? QString() : path_saveauto);
    nb_backup->setValue(select_saveautonb);

    liste_version->setItemIndex(protocol_version);

    if (proxy_address != none) {
        // The keyring is read before proxy_password is shown. A failed read sets
        // proxyPasswordUnread_, so that saveProxyPassword does not erase a password it never saw.
        proxyPasswordUnread_ = !loadProxyPassword();
        select_proxy->setChecked(true);
        select_adresseproxy->setText(proxy_address);
        select_login->setText(proxy_user);
        select_password->setText(proxy_password);
        select_port->setText(proxy_port);
    } else {
        select_proxy->setChecked(false);
        for (QLineEdit* e : {select_adresseproxy, select_login, select_password, select_port})
            e->clear();
    }

    // setChecked signals only a change; the dependent controls must follow in every case.
    select_scaleChange();
    select_saveChange();
    select_proxyChange();
    // The dialog always opens on the general page.
    pages->setCurrentWidget(general);
}

void TForm_option::select_scaleChange() {
    type_ecran->setEnabled(select_scale->isChecked());
}

void TForm_option::select_saveChange() {
    // The backup controls are hidden rather than disabled, and nb_saveauto is still saved when
    // they are hidden.
    const bool visible = select_save->isChecked();
    repertoire->setVisible(visible);
    nb_backup->setVisible(visible);
    Label4->setVisible(visible);
}

void TForm_option::select_proxyChange() {
    // When the proxy is off, the fields are hidden and their text is ignored on save, since all
    // four values become None.
    const bool visible = select_proxy->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{
             select_adresseproxyLabel, select_adresseproxy, select_loginLabel, select_login,
             select_passwordLabel, select_password, select_portLabel, select_port})
        w->setVisible(visible);
}

void TForm_option::LMDShapeButton1Click() {
    {
        registry::WriteBatch once; // every option reaches the file in one write
        // Both saves run, and the dialog closes, even when one of them stopped early after an
        // error message.
        saveOptionsKey();
        saveSoftwareKey();
    }
    accept();
}

void TForm_option::saveOptionsKey() {
    registry::Key key;
    // When the key cannot be opened, no option is saved and no global changes, yet the dialog is
    // still accepted.
    if (!key.open(optionsKey, true))
        return;

    // Any index other than 1, including -1, stands for French.
    const bool english = liste_langue->itemIndex() == 1;
    // The page named langue hides the global of the same name here.
    ::langue = english ? QStringLiteral("English") : QStringLiteral("Francais");
    key.writeString(QStringLiteral("Language"), ::langue);
    anglais = english ? 1 : 0;

    // Each flag sets its global first and then stores it as Yes or No.
    auto flag = [&key](const QString& name, const QCheckBox* box, bool& global) {
        global = box->isChecked();
        key.writeString(name, global ? yes : no);
    };
    flag(QStringLiteral("Welcome"), Select_debut, affiche_propos);
    flag(QStringLiteral("Preview"), preview_option, affiche_preview);
    // Saved column widths were measured at the old scale: a change of scale forgets them.
    if (select_scale->isChecked() != scale_ecran)
        registry::deleteKey(gridKey);
    // The scale comparison just above must come before this call, which overwrites scale_ecran.
    flag(QStringLiteral("Scale"), select_scale, scale_ecran);
    flag(QStringLiteral("Select"), select_select, select_app);
    flag(QStringLiteral("Location"), select_location, select_loc);
    flag(QStringLiteral("Simple"), select_livre, affiche_simple);
    flag(QStringLiteral("Help"), select_aide, affiche_aide);
    setHintsShown(affiche_aide); // the windows already open follow at once
    flag(QStringLiteral("Letter"), select_letter, affiche_letter);
    flag(QStringLiteral("Saveauto"), select_save, select_saveauto);
    flag(QStringLiteral("Rackoneline"), rack_oneline, emplacement_uneligne);
    flag(QStringLiteral("Compress"), select_compress, zip_backup);

    if (select_proxy->isChecked()) {
        // An empty field is stored as None. A proxy that is ticked but has no address is therefore
        // stored as None and shows unticked the next time the dialog opens.
        auto orNone = [](const QLineEdit* e) { return e->text().isEmpty() ? none : e->text(); };
        proxy_address = orNone(select_adresseproxy);
        proxy_user = orNone(select_login);
        proxy_password = orNone(select_password);
        proxy_port = orNone(select_port);
    } else {
        proxy_address = proxy_user = proxy_password = proxy_port = none;
    }
    key.writeString(QStringLiteral("Proxyurl"), proxy_address);
    key.writeString(QStringLiteral("Proxyport"), proxy_port);
    key.writeString(QStringLiteral("Proxylogin"), proxy_user);
    // The password goes to the keyring only; an older version kept it here in clear.
    key.deleteValue(QStringLiteral("Proxypassword"));
    // This call comes after proxy_password has been updated, because the keyring receives that
    // value.
    saveProxyPassword();

    // Index -1 counts as Ftp, as does index 0.
    const bool http = liste_version->itemIndex() == 1;
    key.writeString(QStringLiteral("Protocol"),
                    http ? QStringLiteral("Http") : QStringLiteral("Ftp"));
    protocol_version = http ? 1 : 0;

    ecran169 = type_ecran->itemIndex() == 1 ? 1 : 0;
    key.writeString(QStringLiteral("ecran169"), ecran169 == 1 ? yes : no);

    // The backup count is written whether or not automatic backup is on.
    select_saveautonb = nb_backup->value();
    key.writeString(QStringLiteral("nb_saveauto"), QString::number(select_saveautonb));

    // SavePath is written only when automatic backup is on. A folder that does not exist is stored
    // as None after error 69 is shown.
    if (select_saveauto) {
        if (folderExists(repertoire->text())) {
            path_saveauto = repertoire->text();
        } else {
            path_saveauto = none;
            err(QStringLiteral("Le répertoire de destination n'existe pas"), 69);
        }
        key.writeString(QStringLiteral("SavePath"), path_saveauto);
    }
}

void TForm_option::saveProxyPassword() {
    // The stored password is unknown here and the user typed none: keep it, since erasing it
    // because the keyring was locked when the window opened would lose it.
    if (proxyPasswordUnread_ && select_proxy->isChecked() && proxy_password == none)
        return;
    // The keyring entry is named by the two proxy_secret constants, which loadProxyPassword reads
    // as well.
    const QString service = QString::fromLatin1(proxy_secret_service);
    const QString secretKey = QString::fromLatin1(proxy_secret_key);
    // None, from a cleared field or a proxy turned off, removes the stored secret, except in the
    // unread case handled above.
    if (proxy_password == none) {
        secretstore::removeSecret(service, secretKey);
    } else {
        const secretstore::Status status =
            secretstore::writeSecret(service, secretKey, proxy_password);
        // In either failure case the password stays in proxy_password, so it works until the
        // program closes.
        if (status == secretstore::Status::Unavailable)
            err(byLanguage(QStringLiteral("Aucun trousseau de clés n'est disponible sur ce "
                                          "bureau : le mot de passe du proxy n'est pas "
                                          "enregistré et ne servira que jusqu'à la fermeture "
                                          "de Vintrelo."),
                           QStringLiteral("No keyring is available on this desktop: the proxy "
                                          "password is not saved and will only be used until "
                                          "Vintrelo closes.")),
                0);
        else if (status != secretstore::Status::Ok)
            err(byLanguage(QStringLiteral("Le trousseau de clés a refusé d'enregistrer le mot "
                                          "de passe du proxy : il ne servira que jusqu'à la "
                                          "fermeture de Vintrelo."),
                           QStringLiteral("The keyring refused to store the proxy password: it "
                                          "will only be used until Vintrelo closes.")),
                0);
    }
}

void TForm_option::saveSoftwareKey() {
    registry::Key key;
    if (!key.open(softwareKey, true))
        return;
    const QString shown = rep_databases->text();
    // A missing folder stops the save: neither the database path nor the update check is written,
    // and the database is not reopened.
    if (!folderExists(shown)) {
        err(QStringLiteral("Le répertoire des bases de données n'existe pas"), 80);
        return;
    }
    // The warning only informs the user; the new folder is saved anyway.
    if (shown != database_path)
        err(byLanguage(
                QStringLiteral(
                    "Attention : vous avez modifié le répertoire des bases de données, vous "
                    "devez copier manuellement les bases dans ce répertoire. Les bases sont les "
                    "fichiers ayant des extensions : *.db, *.mb et *.px"),
                QStringLiteral("Caution : you have modified the directory where databases are "
                               "located. You must copy database files into this new directory. "
                               "Database files are file with the floowing extensions : *.db, "
                               "*.mb et *.px")),
            0);
    // The previous folder is kept so that reopenDatabase can fall back to it.
    const QString previous = database_path;
    database_path = shown;
    key.writeString(QStringLiteral("Path_Database"), database_path);
    select_check = select_verif->isChecked();
    key.writeString(QStringLiteral("Check"), select_check ? yes : no);
    // Also without a change of folder: the reopening commits and refreshes everything. A folder
    // without a database file leaves this run on the file it has open until the next start.
    if (QFile::exists(database_file_path()))
        reopenDatabase(previous);
}

void TForm_option::reopenDatabase(const QString& previousFolder) {
    // Nothing is reopened when no data module exists.
    if (!Datamodule1)
        return;
    // The file that was open is noted before closing, so the fallback reopens exactly that file.
    const QString previousFile = Datamodule1->databaseName();
    try {
        // A failure while closing is shown, and opening the new file is still attempted.
        ferme_database();
    } catch (const fb::Error& e) {
        showDatabaseError(e);
    }
    QString failure;
    try {
        ouvre_database(database_file_path());
        return;
    } catch (const fb::Error& e) {
        failure = databaseErrorText(e);
    }
    // The program cannot run without a database: go back to the one that worked, so that
    // this run and the next start keep their data.
    const QString refused = database_file_path();
    err(byLanguage(QStringLiteral("La base de données %1 ne peut pas être ouverte (%2). "
                                  "Vintrelo continue avec la base du répertoire %3."),
                   QStringLiteral("The database %1 cannot be opened (%2). Vintrelo goes on "
                                  "with the database of the folder %3."))
            .arg(refused, failure, previousFolder),
        0);
    // The old folder is restored both in the global and in the settings, so the next start also
    // uses it.
    database_path = previousFolder;
    registry::Key key;
    if (key.open(softwareKey, true))
        key.writeString(QStringLiteral("Path_Database"), database_path);
    try {
        // When no file name was recorded, the file in the restored folder is opened instead. A
        // failure here is shown and nothing more is attempted.
        ouvre_database(previousFile.isEmpty() ? database_file_path() : previousFile);
    } catch (const fb::Error& e) {
        showDatabaseError(e);
    }
}

void TForm_option::LMDShapeButton2Click() {
    reject();
}

void TForm_option::LMDShapeButton3Click() {
    openHelp();
}

void TForm_option::BitBtn1Click() {
    // The layouts are erased at once; Cancel does not bring them back.
    registry::deleteKey(gridKey);
}

void TForm_option::BitBtn2Click() {
    // The currency symbol comes from the desktop's regional settings, which this program
    // reads at start-up; it has no setting of its own for it.
    if (const auto command = systeminfo::regionSettingsCommand()) {
        // A missing command, or one that does not start, leads to the message below.
        if (QProcess::startDetached(command->program, command->arguments))
            return;
    }
    err(byLanguage(QStringLiteral("Les réglages régionaux de ce bureau ne peuvent pas être "
                                  "ouverts depuis Vintrelo. Le symbole monétaire se choisit dans "
                                  "les réglages « Région et langue » du système ; Vintrelo "
                                  "l'utilisera à son prochain démarrage."),
                   QStringLiteral("The regional settings of this desktop cannot be opened from "
                                  "Vintrelo. The currency symbol is chosen in the system's "
                                  "region and language settings; Vintrelo will use it from its "
                                  "next start.")),
        0);
}

void TForm_option::BitBtn4Click() {
    const QStringList installed = QPrinterInfo::availablePrinterNames();
    if (installed.isEmpty()) {
        err(byLanguage(QStringLiteral("Aucune imprimante n'est installée sur cet ordinateur."),
                       QStringLiteral("No printer is installed on this computer.")),
            0);
        return;
    }
    // The printer and its paper, kept for the rest of the session: the lists, labels and sheets
    // printed afterwards go there.
    PrinterChoice choice = printerChoice();
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("printerSetup"));
    dialog.setWindowTitle(byLanguage(QStringLiteral("Configuration de l'imprimante"),
                                     QStringLiteral("Printer setup")));
    auto* printers = new QComboBox(&dialog);
    printers->setObjectName(QStringLiteral("printers"));
    printers->addItems(installed);
    printers->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    printers->setMinimumContentsLength(28);
    printers->setCurrentText(
        targetPrinterName(installed, QPrinterInfo::defaultPrinterName(), choice.printerName));
    // A4 is shown, and handed to the page setup, until a valid size has been chosen.
    const auto paperName = [&choice] {
        return choice.pageSize.isValid() ? choice.pageSize.name() : QPageSize(QPageSize::A4).name();
    };
    auto* paper = new QLabel(paperName(), &dialog);
    auto* page = new QPushButton(
        byLanguage(QStringLiteral("Mise en page..."), QStringLiteral("Page setup...")), &dialog);
    page->setObjectName(QStringLiteral("pageSetup"));
    // The page setup works on a printer for the name currently selected in the list. Its size is
    // kept in the local choice only when accepted, and it reaches the session only if the outer
    // dialog also ends with OK.
    connect(page, &QPushButton::clicked, &dialog, [&] {
        QPrinter printer(QPrinterInfo::printerInfo(printers->currentText()));
        printer.setPageSize(choice.pageSize.isValid() ? choice.pageSize : QPageSize(QPageSize::A4));
        QPageSetupDialog setup(&printer, nullptr);
        keepOver(&setup, &dialog);
        if (execModal(setup) == QDialog::Accepted) {
            choice.pageSize = printer.pageLayout().pageSize();
            paper->setText(paperName());
        }
    });
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    auto* cancel =
        new QPushButton(byLanguage(QStringLiteral("Annuler"), QStringLiteral("Cancel")), &dialog);
    connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    auto* form = new QFormLayout;
    form->addRow(byLanguage(QStringLiteral("Imprimante :"), QStringLiteral("Printer :")), printers);
    auto* paperRow = new QHBoxLayout;
    paperRow->addWidget(paper, 1);
    paperRow->addWidget(page);
    form->addRow(byLanguage(QStringLiteral("Papier :"), QStringLiteral("Paper :")), paperRow);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(&dialog);
    layout->setSpacing(12);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // A small dialog of its own: the program's look, at its natural size rather than scaled to
    // the screen as the designed windows are.
    WindowConventions conventions;
    conventions.look = currentLook();
    conventions.look.scaleToScreen = false;
    conventions.centreOn = this;
    // Enter accepts the dialog, as the OK button does.
    conventions.onOk = [&dialog] { dialog.accept(); };
    conventions.onHelp = openHelp;
    applyWindowConventions(&dialog, conventions);

    // Cancelling discards both the printer and any page size chosen meanwhile.
    if (execModal(dialog) != QDialog::Accepted)
        return;
    // The printer name is read only now, when OK is pressed.
    choice.printerName = printers->currentText();
    setPrinterChoice(choice);
}

void TForm_option::Button1Click() {
    // The folder opened is the one shown in the field, which may differ from the folder saved in
    // the settings.
    const QString folder = withoutTrailingSeparator(rep_databases->text());
    if (!folderExists(folder)) {
        err(QStringLiteral("Le répertoire des bases de données n'existe pas"), 80);
        return;
    }
    if (!openDocument(folder))
        err(byLanguage(QStringLiteral("Le gestionnaire de fichiers ne peut pas ouvrir le "
                                      "répertoire %1."),
                       QStringLiteral("The file manager cannot open the folder %1."))
                .arg(folder),
            0);
}

bool loadProxyPassword() {
    // A password already known is kept, and the keyring is not read.
    if (proxy_password != none)
        return true;
    const secretstore::ReadResult stored = secretstore::readSecret(
        QString::fromLatin1(proxy_secret_service), QString::fromLatin1(proxy_secret_key));
    // Only a successful, non-empty read replaces None.
    if (stored.status == secretstore::Status::Ok && !stored.secret.isEmpty())
        proxy_password = stored.secret;
    // NotFound counts as success, leaving the password as None. Any other status, for example an
    // unavailable keyring, gives false.
    return stored.status == secretstore::Status::Ok ||
           stored.status == secretstore::Status::NotFound;
}
