// The options dialog: what it shows, what OK writes to the settings and the globals, what
// Cancel leaves alone, the database folder, the proxy password and the side buttons.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "app/Uoption.h"
#include "base/Uglobale.h"
#include "database/Udata.h"
#include "database/database.h"
#include "platform/registry.h"
#include "platform/secretstore.h"
#include "testcellar.h"
#include "testenv.h"

namespace {

// Registry paths under which the dialog stores its options; value() and write() reach them through
// registry::Key, and every key and value checked below lives under one of these three.
const QString optionsKey = QStringLiteral("Software\\Vintrelo\\Options");
const QString softwareKey = QStringLiteral("Software\\Vintrelo\\Software");
const QString gridKey = QStringLiteral("Software\\Vintrelo\\Grid");
// Sentinel returned when an entry is absent, so a test can tell "nothing stored" apart from any
// stored text, including the literal "None" the dialog writes for empty proxy fields.
const QString missing = QStringLiteral("<missing>");

// A fresh world whose keyring is in memory, so no test ever reaches the desktop's keyring.
struct World {
    // Members are built in declaration order, so the test environment exists before the keyring is
    // installed and is torn down after it is removed.
    TestEnv env;
    secretstore::MemoryBackend keyring;
    // The constructor installs the in-memory keyring for the whole test, and the destructor clears
    // it before the member is destroyed, so no later code is left pointing at a dead backend.
    World() { secretstore::setBackend(&keyring); }
    ~World() { secretstore::setBackend(nullptr); }

    // Creates the folder under the test root, along with any missing parents, and returns its
    // path; calling it for a folder that already exists just returns the path again.
    QString folder(const QString& name) const {
        const QString path = QDir(env.root()).filePath(name);
        QDir().mkpath(path);
        return path;
    }
    // Reads the memory backend's map directly rather than going through secretstore, so the check
    // sees exactly what was stored; it returns missing when no password entry exists.
    QString storedPassword() const {
        return keyring.entries.value(QStringLiteral("Vintrelo/Proxypassword"), missing);
    }
    // Returns the raw bytes of the settings file, or an empty array if it cannot be opened; tests
    // compare these bytes before and after, or search them for text that must not appear.
    QByteArray settingsBytes() const {
        QFile f(env.settingsFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// Opens the key with false, unlike write(), and returns missing when the key cannot be opened or
// the name is absent, so an empty string never hides a missing value.
QString value(const QString& keyPath, const QString& name) {
    registry::Key key;
    if (!key.open(keyPath, false) || !key.valueExists(name))
        return missing;
    return key.readString(name);
}

// Opens the key with true and writes the value; the result of open() is not checked, so a failed
// write shows up only in later value() checks.
void write(const QString& keyPath, const QString& name, const QString& text) {
    registry::Key key;
    key.open(keyPath, true);
    key.writeString(name, text);
}

// Collects the text of each recorded warning, in order, so a test can compare the whole list at
// once; an empty list means the dialog raised no warning.
QStringList warningTexts(const RecordingSink& sink) {
    QStringList texts;
    for (const auto& m : sink.warnings)
        texts << m.text;
    return texts;
}

// One checkbox and where OK puts its state: the child's objectName, the key and value name that
// receive "Yes" or "No", and the global bool that takes the new state; key refers to one of the
// namespace constants above, which outlive every case.
struct FlagCase {
    const char* control;
    const QString& key;
    const char* value;
    bool* global;
};

// Twelve cases, each addressed by its index from the data rows; only "Check" is stored under the
// Software key, and all the others go under Options.
const FlagCase flagCases[] = {
    {"Select_debut", optionsKey, "Welcome", &affiche_propos},
    {"preview_option", optionsKey, "Preview", &affiche_preview},
    {"select_scale", optionsKey, "Scale", &scale_ecran},
    {"select_select", optionsKey, "Select", &select_app},
    {"select_location", optionsKey, "Location", &select_loc},
    {"select_livre", optionsKey, "Simple", &affiche_simple},
    {"select_aide", optionsKey, "Help", &affiche_aide},
    {"select_letter", optionsKey, "Letter", &affiche_letter},
    {"select_save", optionsKey, "Saveauto", &select_saveauto},
    {"rack_oneline", optionsKey, "Rackoneline", &emplacement_uneligne},
    {"select_compress", optionsKey, "Compress", &zip_backup},
    {"select_verif", softwareKey, "Check", &select_check},
};

} // namespace

// Each private slot is a QtTest test; a slot ending in _data supplies the rows for the slot of the
// same name, which is then run once per row.
class TestOptions : public QObject {
    Q_OBJECT
private slots:
    void captionsFollowLanguage_data();
    void captionsFollowLanguage();
    void dependentControlsFollowTheirBox();
    void flagRoundTrip_data();
    void flagRoundTrip();
    void choicesRoundTrip_data();
    void choicesRoundTrip();
    void closingWays_data();
    void closingWays();
    void scaleChangeForgetsLayouts_data();
    void scaleChangeForgetsLayouts();
    void defaultColumnsButtonDeletesAtOnce();
    void backupFolder_data();
    void backupFolder();
    void proxyUncheckedStoresNone();
    void proxyEmptyFieldsStoreNone();
    void proxyPasswordGoesToKeyring();
    void legacyPasswordMovesToKeyring();
    void noKeyringKeepsPasswordForSession();
    void unreadableKeyringKeepsStoredPassword();
    void missingDatabaseFolderKeepsSoftwareValues();
    void okReopensTheDatabase();
    void changeDatabaseFolder_data();
    void changeDatabaseFolder();
    void browseChoosesAFolder();
    void regionalSettings_data();
    void regionalSettings();
    void printerSetupGoesThroughTheModalRunner();
};

// The language column is the value given to anglais: 0 gives the French captions and 1 the English
// ones.
void TestOptions::captionsFollowLanguage_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("tabs");
    QTest::addColumn<QString>("cancel");
    QTest::addColumn<QString>("wideScreen");
    QTest::addColumn<QString>("currencyPrefix");
    QTest::addColumn<QString>("proxyHint");
    QTest::newRow("French") << 0 << "Options de Vintrelo"
                            << QStringList{"Général", "Impression", "Interface", "Internet"}
                            << "A&nnuler"
                            << "Ecran 16/9"
                            << "Devise : "
                            << "Adresse du proxy";
    QTest::newRow("English") << 1 << "Vintrelo Options"
                             << QStringList{"Main", "Report", "Interface", "Internet"} << "&Cancel"
                             << "Screen 16/9"
                             << "Currency : "
                             << "Proxy address";
}

// Globals are set before the dialog is built because the dialog reads them when it is constructed;
// the proxy and backup values make the Internet and backup controls visible in the screenshots.
void TestOptions::captionsFollowLanguage() {
    QFETCH(int, language);
    World w;
    anglais = language;
    scale_ecran = false; // the dialog at its natural size, as the pictures show it
    database_path = w.env.userFolder();
    proxy_address = QStringLiteral("proxy.example.lan");
    proxy_port = QStringLiteral("3128");
    proxy_user = QStringLiteral("cave");
    proxy_password = QStringLiteral("secret");
    select_saveauto = true;
    path_saveauto = w.folder(QStringLiteral("backups"));

    TForm_option form;
    // QTEST compares the value against the column of the same name in the current row.
    QTEST(form.windowTitle(), "title");
    QStringList tabs;
    for (int i = 0; i < form.pages->count(); ++i)
        tabs << form.pages->tabText(i);
    QTEST(tabs, "tabs");
    // The dialog must open on the general page, whatever page was shown last.
    QCOMPARE(form.pages->currentWidget(), form.general);
    QTEST(form.cancelButton->text(), "cancel");
    // Item 1 of the screen kind list is the 16/9 entry, matching ecran169 == 1 in
    // choicesRoundTrip.
    QTEST(form.type_ecran->item(1)->text(), "wideScreen");
    QFETCH(QString, currencyPrefix);
    // Only the prefix is compared, because the label carries more text after it.
    QVERIFY(form.Label2->text().startsWith(currencyPrefix));
    // The address hint sits on its label, as the other labelled edits keep theirs on the edit.
    QTEST(form.select_adresseproxyLabel->toolTip(), "proxyHint");
    QVERIFY(form.liste_version->isHidden());

    const QString suffix = language == 1 ? QStringLiteral("-en") : QStringLiteral("-fr");
    // The guide's pictures: "options-fr.png" for the first page, then one per other page.
    for (int i = 0; i < form.pages->count(); ++i) {
        form.pages->setCurrentIndex(i);
        // Page 0 adds nothing to the name, and every other page adds "-" plus its widget's
        // objectName, giving for example options-<name>-en.
        const QString page = i == 0 ? QString() : u'-' + form.pages->widget(i)->objectName();
        saveShot(form, QStringLiteral("options") + page + suffix);
    }
}

// The screen kind list is only disabled while Scale is off, whereas the backup and proxy controls
// are hidden outright until their box is checked.
void TestOptions::dependentControlsFollowTheirBox() {
    World w;
    scale_ecran = false;
    select_saveauto = false;
    // "None" as the proxy address makes the dialog open with the proxy box unchecked, as
    // proxyUncheckedStoresNone confirms.
    proxy_address = QStringLiteral("None");
    TForm_option form;

    QVERIFY(!form.type_ecran->isEnabled());
    form.select_scale->setChecked(true);
    QVERIFY(form.type_ecran->isEnabled());

    const QList<QWidget*> backup{form.repertoire, form.nb_backup, form.Label4};
    for (QWidget* c : backup)
        QVERIFY(c->isHidden());
    form.select_save->setChecked(true);
    for (QWidget* c : backup)
        QVERIFY(!c->isHidden());

    const QList<QWidget*> proxy{form.select_adresseproxy, form.select_adresseproxyLabel,
                                form.select_login,        form.select_password,
                                form.select_port,         form.select_portLabel};
    for (QWidget* c : proxy)
        QVERIFY(c->isHidden());
    form.select_proxy->setChecked(true);
    for (QWidget* c : proxy)
        QVERIFY(!c->isHidden());
}

// Two rows per flag, one for each starting state, named for example "Welcome No to Yes"; the row
// stores the flag's index into flagCases.
void TestOptions::flagRoundTrip_data() {
    QTest::addColumn<int>("flag");
    QTest::addColumn<bool>("before");
    for (int i = 0; i < int(std::size(flagCases)); ++i) {
        for (bool before : {false, true})
            QTest::addRow("%s %s", flagCases[i].value, before ? "Yes to No" : "No to Yes")
                << i << before;
    }
}

void TestOptions::flagRoundTrip() {
    QFETCH(int, flag);
    QFETCH(bool, before);
    const FlagCase& c = flagCases[flag];
    World w;
    // An existing backup folder keeps the Saveauto row from raising the missing-folder warning
    // that backupFolder shows, because the test requires no warnings at all.
    path_saveauto = w.folder(QStringLiteral("backups"));
    *c.global = before;

    TForm_option form;
    // Looks the box up by objectName, so renaming a control fails the QVERIFY instead of crashing.
    auto* box = form.findChild<QCheckBox*>(QString::fromLatin1(c.control));
    QVERIFY(box);
    QCOMPARE(box->isChecked(), before);
    box->setChecked(!before);
    form.okButton->click();

    QCOMPARE(form.result(), int(QDialog::Accepted));
    // A flag is stored as the text "Yes" or "No", not as a number.
    QCOMPARE(value(c.key, QString::fromLatin1(c.value)),
             before ? QStringLiteral("No") : QStringLiteral("Yes"));
    QCOMPARE(*c.global, !before);
    QCOMPARE(warningTexts(w.env.sink), QStringList());
}

void TestOptions::choicesRoundTrip_data() {
    QTest::addColumn<int>("before"); // language, screen kind and protocol all start here
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("wideScreen");
    QTest::addColumn<QString>("protocol");
    // Row 0 starts from index 0 everywhere, so flipping gives "English" and "Yes"; the protocol is
    // not flipped, so index 0 comes back as "Ftp" (index 1 gives "Http").
    QTest::newRow("from French, 4/3, Ftp") << 0 << "English"
                                           << "Yes"
                                           << "Ftp";
    QTest::newRow("from English, 16/9, Http") << 1 << "Francais"
                                              << "No"
                                              << "Http";
}

void TestOptions::choicesRoundTrip() {
    QFETCH(int, before);
    World w;
    anglais = before;
    ecran169 = before;
    protocol_version = before;
    // The spin box must show the global's value, which is then changed to 12 and must reach both
    // the settings and the global.
    select_saveautonb = 7;

    TForm_option form;
    QCOMPARE(form.liste_langue->itemIndex(), before);
    QCOMPARE(form.type_ecran->itemIndex(), before);
    QCOMPARE(form.nb_backup->value(), 7);
    // 1 - before switches between indexes 0 and 1.
    form.liste_langue->setItemIndex(1 - before);
    form.type_ecran->setItemIndex(1 - before);
    form.nb_backup->setValue(12);
    form.okButton->click();

    QTEST(value(optionsKey, QStringLiteral("Language")), "language");
    QCOMPARE(anglais, 1 - before);
    QTEST(value(optionsKey, QStringLiteral("ecran169")), "wideScreen");
    QCOMPARE(ecran169, 1 - before);
    QCOMPARE(value(optionsKey, QStringLiteral("nb_saveauto")), QStringLiteral("12"));
    QCOMPARE(select_saveautonb, 12);
    // The protocol cannot be changed here: it goes back as it came.
    QTEST(value(optionsKey, QStringLiteral("Protocol")), "protocol");
    QCOMPARE(protocol_version, before);
}

// Two ways to accept and two ways to reject; the saved column says which outcome to expect.
void TestOptions::closingWays_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("saved");
    QTest::newRow("OK button") << "ok" << true;
    QTest::newRow("Enter key") << "enter" << true;
    QTest::newRow("Cancel button") << "cancel" << false;
    QTest::newRow("Escape key") << "escape" << false;
}

void TestOptions::closingWays() {
    QFETCH(QString, how);
    QFETCH(bool, saved);
    World w;
    // Welcome starts as Yes, so the "No" written on OK is a visible change; the snapshot is taken
    // after this write, so Cancel must leave the file exactly as it was.
    write(optionsKey, QStringLiteral("Welcome"), QStringLiteral("Yes"));
    const QByteArray settingsBefore = w.settingsBytes();

    TForm_option form;
    form.Select_debut->setChecked(false);
    form.liste_langue->setItemIndex(1);
    form.select_proxy->setChecked(true);
    form.select_adresseproxy->setText(QStringLiteral("proxy.example.lan"));
    form.select_password->setText(QStringLiteral("pw"));
    // Another button has focus before the keys are sent, so the Enter row checks that Return still
    // accepts the dialog rather than acting on that button.
    form.printerSetupButton->setFocus();
    if (how == QLatin1String("ok"))
        form.okButton->click();
    else if (how == QLatin1String("enter"))
        QTest::keyClick(form.select_adresseproxy, Qt::Key_Return);
    else if (how == QLatin1String("cancel"))
        form.cancelButton->click();
    else
        QTest::keyClick(form.select_adresseproxy, Qt::Key_Escape);

    QCOMPARE(form.result(), int(saved ? QDialog::Accepted : QDialog::Rejected));
    if (saved) {
        QCOMPARE(value(optionsKey, QStringLiteral("Welcome")), QStringLiteral("No"));
        QCOMPARE(affiche_propos, false);
        QCOMPARE(anglais, 1);
        QCOMPARE(proxy_address, QStringLiteral("proxy.example.lan"));
    } else {
        // The checks rely on a fresh World starting with anglais 0 and proxy_address "None", so no
        // change made in the dialog may reach the globals, the file or the keyring.
        QCOMPARE(w.settingsBytes(), settingsBefore);
        QCOMPARE(affiche_propos, true);
        QCOMPARE(anglais, 0);
        QCOMPARE(proxy_address, QStringLiteral("None"));
        QCOMPARE(w.storedPassword(), missing);
    }
}

// Saved grid layouts must survive only when the Scale setting comes out unchanged.
void TestOptions::scaleChangeForgetsLayouts_data() {
    QTest::addColumn<bool>("before");
    QTest::addColumn<bool>("after");
    QTest::addColumn<bool>("layoutsKept");
    QTest::newRow("stays on") << true << true << true;
    QTest::newRow("stays off") << false << false << true;
    QTest::newRow("on to off") << true << false << false;
    QTest::newRow("off to on") << false << true << false;
}

void TestOptions::scaleChangeForgetsLayouts() {
    QFETCH(bool, before);
    QFETCH(bool, after);
    World w;
    scale_ecran = before;
    // One layout subkey is written so that the Grid key exists before OK; a change of scale must
    // delete the whole Grid key.
    write(gridKey + QStringLiteral("\\List_CellarBook"), QStringLiteral("Count"),
          QStringLiteral("3"));

    TForm_option form;
    form.select_scale->setChecked(after);
    form.okButton->click();

    QTEST(registry::keyExists(gridKey), "layoutsKept");
    QCOMPARE(scale_ecran, after);
}

// The default-columns button deletes the saved layouts as soon as it is clicked; Cancel does not
// bring them back, and it still leaves the other options alone.
void TestOptions::defaultColumnsButtonDeletesAtOnce() {
    World w;
    write(gridKey + QStringLiteral("\\List_Purchased"), QStringLiteral("Count"),
          QStringLiteral("4"));
    write(optionsKey, QStringLiteral("Welcome"), QStringLiteral("Yes"));
    TForm_option form;
    form.defaultLayoutsButton->click();
    QVERIFY(!registry::keyExists(gridKey));
    form.cancelButton->click();
    QVERIFY(!registry::keyExists(gridKey));
    QCOMPARE(value(optionsKey, QStringLiteral("Welcome")), QStringLiteral("Yes"));
}

// Rows give the backup box state, the folder typed, the SavePath expected after OK and the single
// warning expected, if any.
void TestOptions::backupFolder_data() {
    QTest::addColumn<bool>("saveauto");
    QTest::addColumn<QString>("shown"); // $ROOT: the test's folder, which exists
    QTest::addColumn<QString>("savePath");
    QTest::addColumn<QString>("message");
    const QString noTarget = QStringLiteral("The target directory does not exist");
    QTest::newRow("existing folder") << true << "$ROOT"
                                     << "$ROOT"
                                     << "";
    QTest::newRow("trailing separator kept") << true << "$ROOT/"
                                             << "$ROOT/"
                                             << "";
    // A folder that does not exist, or an empty field, stores "None" and raises one warning.
    QTest::newRow("missing folder") << true << "$ROOT/gone"
                                    << "None" << noTarget;
    QTest::newRow("no folder") << true << ""
                               << "None" << noTarget;
    // With the backup box off, the missing folder is neither checked nor saved, so SavePath keeps
    // its earlier value and no warning appears.
    QTest::newRow("off: left alone") << false << "$ROOT/gone"
                                     << "before"
                                     << "";
}

void TestOptions::backupFolder() {
    QFETCH(bool, saveauto);
    QFETCH(QString, shown);
    QFETCH(QString, savePath);
    QFETCH(QString, message);
    World w;
    // English captions make the expected warning text the English one.
    anglais = 1;
    // A distinct prior value lets the "left alone" row prove that SavePath was not rewritten.
    write(optionsKey, QStringLiteral("SavePath"), QStringLiteral("before"));
    shown.replace(QLatin1String("$ROOT"), w.env.root());
    savePath.replace(QLatin1String("$ROOT"), w.env.root());

    TForm_option form;
    form.select_save->setChecked(saveauto);
    form.repertoire->setText(shown);
    // Compress is checked so the last QCOMPARE can show that the other options are still saved
    // when the folder is rejected.
    form.select_compress->setChecked(true);
    form.okButton->click();

    QCOMPARE(value(optionsKey, QStringLiteral("SavePath")), savePath);
    // The global is only checked when the backup box is on, because the "off" row leaves it
    // untouched.
    if (saveauto)
        QCOMPARE(path_saveauto, savePath);
    QCOMPARE(warningTexts(w.env.sink), message.isEmpty() ? QStringList() : QStringList{message});
    // The other options are saved all the same.
    QCOMPARE(value(optionsKey, QStringLiteral("Compress")), QStringLiteral("Yes"));
}

// Unchecking the proxy must store "None" for every proxy value, reset all four globals and remove
// the keyring entry, and a new dialog must show the proxy as off.
void TestOptions::proxyUncheckedStoresNone() {
    World w;
    proxy_address = QStringLiteral("proxy.example.lan");
    proxy_port = QStringLiteral("8080");
    proxy_user = QStringLiteral("cave");
    // The global holds "None" while the keyring holds "kept", so the password field must be filled
    // from the keyring.
    proxy_password = QStringLiteral("None");
    w.keyring.entries.insert(QStringLiteral("Vintrelo/Proxypassword"), QStringLiteral("kept"));
    {
        TForm_option form;
        QVERIFY(form.select_proxy->isChecked());
        QCOMPARE(form.select_password->text(), QStringLiteral("kept"));
        form.select_proxy->setChecked(false);
        form.okButton->click();
    }
    for (const char* name : {"Proxyurl", "Proxyport", "Proxylogin"})
        QCOMPARE(value(optionsKey, QString::fromLatin1(name)), QStringLiteral("None"));
    for (const QString* global : {&proxy_address, &proxy_port, &proxy_user, &proxy_password})
        QCOMPARE(*global, QStringLiteral("None"));
    QCOMPARE(w.storedPassword(), missing);

    // A second dialog reads back what OK stored: unchecked, with empty, hidden fields.
    TForm_option again;
    QVERIFY(!again.select_proxy->isChecked());
    for (QLineEdit* e : {again.select_adresseproxy, again.select_login, again.select_password,
                         again.select_port}) {
        QVERIFY(e->text().isEmpty());
        QVERIFY(e->isHidden());
    }
}

// Only the address is filled in: the empty port and login are stored as "None", and no password
// goes to the settings or the keyring.
void TestOptions::proxyEmptyFieldsStoreNone() {
    World w;
    {
        TForm_option form;
        form.select_proxy->setChecked(true);
        form.select_adresseproxy->setText(QStringLiteral("proxy.example.lan"));
        form.okButton->click();
    }
    QCOMPARE(value(optionsKey, QStringLiteral("Proxyurl")), QStringLiteral("proxy.example.lan"));
    QCOMPARE(value(optionsKey, QStringLiteral("Proxyport")), QStringLiteral("None"));
    QCOMPARE(value(optionsKey, QStringLiteral("Proxylogin")), QStringLiteral("None"));
    QCOMPARE(value(optionsKey, QStringLiteral("Proxypassword")), missing);
    QCOMPARE(w.storedPassword(), missing);

    // When the dialog reopens, the stored "None" values are shown as literal text in the fields.
    TForm_option again;
    QVERIFY(again.select_proxy->isChecked());
    QCOMPARE(again.select_login->text(), QStringLiteral("None"));
    QCOMPARE(again.select_password->text(), QStringLiteral("None"));
    QCOMPARE(again.select_port->text(), QStringLiteral("None"));
}

void TestOptions::proxyPasswordGoesToKeyring() {
    World w;
    // Non-ASCII characters check that the password is stored and read back through the keyring
    // without loss.
    const QString secret = QStringLiteral("s3cr3t-Pässwörd");
    {
        TForm_option form;
        form.select_proxy->setChecked(true);
        form.select_adresseproxy->setText(QStringLiteral("proxy.example.lan"));
        form.select_login->setText(QStringLiteral("cave"));
        form.select_password->setText(secret);
        form.select_port->setText(QStringLiteral("3128"));
        form.okButton->click();
    }
    QCOMPARE(warningTexts(w.env.sink), QStringList());
    QCOMPARE(w.storedPassword(), secret);
    QCOMPARE(proxy_password, secret);
    const QByteArray file = w.settingsBytes();
    QVERIFY(file.contains("proxy.example.lan"));
    // The settings file holds neither the password's value name nor any part of its text.
    QVERIFY(!file.contains("Proxypassword"));
    QVERIFY(!file.contains("s3cr3t"));

    // The next start reads the settings, which hold no password; the dialog finds it in the
    // keyring.
    proxy_password = QStringLiteral("None"); // as a new process starts
    // Reading the settings again leaves the global at "None", which shows the file carries no
    // password.
    Lire_init();
    QCOMPARE(proxy_password, QStringLiteral("None"));
    TForm_option again;
    // The password is found only through the keyring when the dialog opens.
    QCOMPARE(again.select_password->text(), secret);
    QCOMPARE(again.select_port->text(), QStringLiteral("3128"));
}

// A clear-text password left in the settings is read at start-up and shown in the dialog; OK moves
// it to the keyring and deletes it from the file.
void TestOptions::legacyPasswordMovesToKeyring() {
    World w;
    write(optionsKey, QStringLiteral("Proxyurl"), QStringLiteral("proxy.example.lan"));
    write(optionsKey, QStringLiteral("Proxypassword"), QStringLiteral("old-clear-text"));
    Lire_init();
    {
        TForm_option form;
        QCOMPARE(form.select_password->text(), QStringLiteral("old-clear-text"));
        form.okButton->click();
    }
    QCOMPARE(value(optionsKey, QStringLiteral("Proxypassword")), missing);
    QVERIFY(!w.settingsBytes().contains("old-clear-text"));
    QCOMPARE(w.storedPassword(), QStringLiteral("old-clear-text"));
}

void TestOptions::noKeyringKeepsPasswordForSession() {
    World w;
    // With the keyring unavailable, OK must warn once, keep the password in the global for this
    // session only, and still save the other proxy values.
    w.keyring.available = false;
    anglais = 1;
    TForm_option form;
    form.select_proxy->setChecked(true);
    form.select_adresseproxy->setText(QStringLiteral("proxy.example.lan"));
    form.select_password->setText(QStringLiteral("session-only"));
    form.okButton->click();

    QCOMPARE(warningTexts(w.env.sink),
             QStringList{"No keyring is available on this desktop: the proxy password is not "
                         "saved and will only be used until Vintrelo closes."});
    QCOMPARE(proxy_password, QStringLiteral("session-only"));
    QVERIFY(!w.settingsBytes().contains("session-only"));
    QCOMPARE(value(optionsKey, QStringLiteral("Proxyurl")), QStringLiteral("proxy.example.lan"));
}

// A keyring that holds the password but cannot be read now (locked, access refused), while it
// still accepts other requests: confirming unrelated options must not erase the password.
class UnreadableKeyring final : public secretstore::Backend {
public:
    // Writes and removals are forwarded to this store, while read() always fails, so the tests can
    // inspect what OK did to the stored password.
    secretstore::MemoryBackend store;
    secretstore::ReadResult read(const QString&, const QString&) override {
        return {secretstore::Status::Failed, {}};
    }
    secretstore::Status write(const QString& service, const QString& key,
                              const QString& secret) override {
        return store.write(service, key, secret);
    }
    secretstore::Status remove(const QString& service, const QString& key) override {
        return store.remove(service, key);
    }
};

// Three passes: an unrelated change must leave the stored password alone, a typed password must
// replace it, and unchecking the proxy must remove it, all while reads keep failing.
void TestOptions::unreadableKeyringKeepsStoredPassword() {
    World w;
    UnreadableKeyring keyring;
    keyring.store.entries.insert(QStringLiteral("Vintrelo/Proxypassword"), QStringLiteral("kept"));
    // This replaces the World's keyring for the rest of the test; it is put back at the end so the
    // World's destructor clears its own backend.
    secretstore::setBackend(&keyring);
    proxy_address = QStringLiteral("proxy.example.lan");
    proxy_password = QStringLiteral("None"); // a new session: the password is in the keyring
    {
        TForm_option form;
        QVERIFY(form.select_proxy->isChecked());
        // Help is the only change made, so a password write in this pass could come only from the
        // failed read.
        form.select_aide->setChecked(true);
        form.okButton->click();
    }
    QCOMPARE(keyring.store.entries.value(QStringLiteral("Vintrelo/Proxypassword"), missing),
             QStringLiteral("kept"));
    QCOMPARE(value(optionsKey, QStringLiteral("Help")), QStringLiteral("Yes"));

    // A password typed now replaces it, and unchecking the proxy still removes it.
    {
        TForm_option form;
        // A password typed while the stored one cannot be read still overwrites it.
        form.select_password->setText(QStringLiteral("new"));
        form.okButton->click();
    }
    QCOMPARE(keyring.store.entries.value(QStringLiteral("Vintrelo/Proxypassword"), missing),
             QStringLiteral("new"));
    // Resets the global as a new session would, so the third pass starts the same way as the
    // first.
    proxy_password = QStringLiteral("None");
    {
        TForm_option form;
        form.select_proxy->setChecked(false);
        form.okButton->click();
    }
    QCOMPARE(keyring.store.entries.value(QStringLiteral("Vintrelo/Proxypassword"), missing),
             missing);
    secretstore::setBackend(&w.keyring);
}

// When the typed database folder does not exist, nothing under the Software key is written, not
// even Check, and the globals keep their values, while the Options key is saved all the same.
void TestOptions::missingDatabaseFolderKeepsSoftwareValues() {
    World w;
    anglais = 1;
    write(softwareKey, QStringLiteral("Path_Database"), w.env.userFolder());
    write(softwareKey, QStringLiteral("Check"), QStringLiteral("No"));
    TForm_option form;
    form.rep_databases->setText(QDir(w.env.root()).filePath(QStringLiteral("gone")));
    form.select_verif->setChecked(true);
    form.Select_debut->setChecked(false);
    form.okButton->click();

    QCOMPARE(warningTexts(w.env.sink), QStringList{"The databases directory does not exist"});
    QCOMPARE(value(softwareKey, QStringLiteral("Path_Database")), w.env.userFolder());
    QCOMPARE(value(softwareKey, QStringLiteral("Check")), QStringLiteral("No"));
    QCOMPARE(database_path, w.env.userFolder());
    QCOMPARE(select_check, false);
    QCOMPARE(value(optionsKey, QStringLiteral("Welcome")), QStringLiteral("No"));
}

void TestOptions::okReopensTheDatabase() {
    World w;
    OpenDatabase db;
    QVERIFY(check_database());
    FbQuery& query = Datamodule1->query_livre;
    query.setSql(QStringLiteral("SELECT CLE FROM VTRO_CAVE"));
    query.open();
    QVERIFY(query.active());

    TForm_option form;
    // Takes the count of settings-file writes just before OK, so exactly one more write is
    // expected.
    const int rewrites = registry::fileRewrites();
    form.okButton->click();
    // Every option of both keys reaches the settings file in one write.
    QCOMPARE(registry::fileRewrites(), rewrites + 1);

    QCOMPARE(warningTexts(w.env.sink), QStringList());
    // Reconnecting closes every dataset; the tables are open again on the same file.
    QVERIFY(!query.active());
    // After OK the connection and the main table are active again, on the file
    // database_file_path() names.
    QVERIFY(Datamodule1->connected());
    QVERIFY(Datamodule1->base_cave.active());
    QCOMPARE(Datamodule1->databaseName(), database_file_path());
}

// The three rows give what the new folder holds, whether the program ends up on that folder's
// file, and how many warnings to expect.
void TestOptions::changeDatabaseFolder_data() {
    QTest::addColumn<QString>("content"); // what the new folder holds
    QTest::addColumn<bool>("moved");      // the program now runs on the new folder's file
    QTest::addColumn<int>("messages");
    // In an empty folder the new path is saved, yet the program stays on the home file and gives
    // one warning.
    QTest::newRow("no database there") << "nothing" << false << 1;
    QTest::newRow("another database") << "database" << true << 1;
    // With an unreadable file, the folder setting reverts to home and a second warning names the
    // home folder.
    QTest::newRow("unreadable file") << "garbage" << false << 2;
}

void TestOptions::changeDatabaseFolder() {
    QFETCH(QString, content);
    QFETCH(bool, moved);
    QFETCH(int, messages);
    World w;
    anglais = 1;
    OpenDatabase db;
    const QString home = w.env.userFolder();
    const QString other = w.folder(QStringLiteral("elsewhere"));
    if (content == QLatin1String("database")) {
        // A second cellar, told apart by one country of its own.
        database_path = other;
        QVERIFY(check_database());
        Datamodule1->execSql(QStringLiteral("INSERT INTO VTRO_COUNTRY (PAYS) VALUES ('Zanzibar')"));
        ferme_database();
        database_path = home;
    } else if (content == QLatin1String("garbage")) {
        // 8192 bytes of 'x' under the database file name: a file is there, but it cannot be read
        // as a database.
        QFile f(QDir(other).filePath(QStringLiteral("vintrelo.fdb")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'x'));
    }
    // The home database is open before the dialog is shown, and its path is kept for the later
    // checks.
    QVERIFY(check_database());
    const QString homeFile = database_file_path();

    TForm_option form;
    form.rep_databases->setText(other);
    form.okButton->click();

    const QStringList texts = warningTexts(w.env.sink);
    QCOMPARE(texts.size(), messages);
    QVERIFY(texts.first().startsWith(QStringLiteral("Caution : you have modified the directory")));
    // Only the garbage row puts the folder back to home; the other two rows keep the new folder.
    const QString expectedFolder = content == QLatin1String("garbage") ? home : other;
    QCOMPARE(database_path, expectedFolder);
    QCOMPARE(value(softwareKey, QStringLiteral("Path_Database")), expectedFolder);
    QVERIFY(Datamodule1->connected());
    QCOMPARE(Datamodule1->databaseName(),
             moved ? QDir(other).filePath(QStringLiteral("vintrelo.fdb")) : homeFile);
    // The marker country is found only when the program runs on the other folder's file: 1 when
    // moved, 0 otherwise.
    const int zanzibar =
        Datamodule1
            ->scalar(QStringLiteral("SELECT COUNT(*) FROM VTRO_COUNTRY WHERE PAYS = 'Zanzibar'"))
            .toInt();
    QCOMPARE(zanzibar, moved ? 1 : 0);
    if (content == QLatin1String("garbage"))
        QVERIFY(texts.last().contains(home));

    // The next close-and-reopen (after a new wine, for one) stays on the file this run works
    // on, whatever the folder setting now says.
    const QString working = Datamodule1->databaseName();
    // After a close and reopen the program must stay on the file it is working on, even where the
    // folder setting names another folder.
    post_database();
    QCOMPARE(Datamodule1->databaseName(), working);
    QVERIFY(Datamodule1->base_cave.active());
    QCOMPARE(
        Datamodule1
            ->scalar(QStringLiteral("SELECT COUNT(*) FROM VTRO_COUNTRY WHERE PAYS = 'Zanzibar'"))
            .toInt(),
        zanzibar);
}

void TestOptions::browseChoosesAFolder() {
    World w;
    const QString chosen = w.folder(QStringLiteral("chosen"));
    // The sink's hook stands in for running each modal dialog: any dialog other than a file dialog
    // is rejected, and a file dialog is pointed at the chosen folder and accepted.
    w.env.sink.onExec = [&](QDialog& dialog) {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        if (!files)
            return int(QDialog::Rejected);
        files->setDirectory(chosen);
        dialog.done(QDialog::Accepted);
        return int(QDialog::Accepted);
    };
    TForm_option form;
    form.rep_databases->browseButton()->click();
    // Exactly one modal dialog is run, and its class name is QFileDialog.
    QCOMPARE(w.env.sink.execClasses, QStringList{"QFileDialog"});
    QCOMPARE(form.rep_databases->text(), chosen);

    // A browse that is cancelled keeps the folder.
    w.env.sink.onExec = [](QDialog&) { return int(QDialog::Rejected); };
    form.rep_databases->browseButton()->click();
    QCOMPARE(form.rep_databases->text(), chosen);
}

// Whether a program of the expected name can be found on PATH.
void TestOptions::regionalSettings_data() {
    QTest::addColumn<bool>("desktopHasPanel");
    QTest::newRow("GNOME panel present") << true;
    QTest::newRow("no panel") << false;
}

void TestOptions::regionalSettings() {
    QFETCH(bool, desktopHasPanel);
    World w;
    // The bin folder becomes the whole PATH during the click, so only the fake program can be
    // found, and in the no-panel row nothing is found at all.
    const QString bin = w.folder(QStringLiteral("bin"));
    const QString marker = QDir(w.env.root()).filePath(QStringLiteral("started.txt"));
    if (desktopHasPanel) {
        const QString program = QDir(bin).filePath(QStringLiteral("gnome-control-center"));
        QFile script(program);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // Written aside and renamed, so the marker never shows half written.
        script.write(
            QStringLiteral(
                "#!/bin/sh\nPATH=/usr/bin:/bin\necho \"$@\" > '%1.part' && mv '%1.part' '%1'\n")
                .arg(marker)
                .toUtf8());
        script.close();
        // Only the owner may read, write and run the script, which is enough for the test to start
        // it.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QByteArray savedPath = qgetenv("PATH");
    // PATH is replaced only around the click and put back right after it, so the program must be
    // started during the click itself.
    qputenv("PATH", bin.toLocal8Bit());
    TForm_option form;
    form.currencyButton->click();
    qputenv("PATH", savedPath);

    if (desktopHasPanel) {
        // QTRY_VERIFY polls until the marker appears, because the script runs in another process
        // and finishes after the click returns.
        QTRY_VERIFY(QFile::exists(marker));
        QFile started(marker);
        QVERIFY(started.open(QIODevice::ReadOnly));
        // The program is started with the single argument "region".
        QCOMPARE(started.readAll().trimmed(), QByteArray("region"));
        QCOMPARE(warningTexts(w.env.sink), QStringList());
    } else {
        // Without the program there is exactly one warning, and the check expects its French text.
        QCOMPARE(w.env.sink.warnings.size(), size_t(1));
        QVERIFY(w.env.sink.lastWarning().startsWith(
            QStringLiteral("Les réglages régionaux de ce bureau ne peuvent pas être ouverts")));
    }
}

void TestOptions::printerSetupGoesThroughTheModalRunner() {
    World w;
    anglais = 1;
    TForm_option form;
    form.printerSetupButton->click();
    // The outcome depends on the machine: with no printer there is one warning and no dialog,
    // otherwise one plain QDialog goes through the sink's modal runner.
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        QCOMPARE(warningTexts(w.env.sink),
                 QStringList{"No printer is installed on this computer."});
        QVERIFY(w.env.sink.execClasses.isEmpty());
    } else {
        QCOMPARE(w.env.sink.execClasses, QStringList{"QDialog"});
    }
}

// QTEST_MAIN creates the application object and runs every test slot; the .moc include is needed
// because a Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestOptions)
#include "tst_options.moc"
