// The main window, the options, the about box and the guide window used the way a person uses
// them: ribbon buttons and pages clicked, shortcuts and keys pressed, boxes ticked, fields typed,
// links clicked. What is checked is what the user would check: the windows that open, the
// captions, the settings and the rows kept.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>

#include "app/Uoption.h"
#include "app/Upropos.h"
#include "app/menuwindows.h"
#include "app/umenu.h"
#include "base/Uglobale.h"
#include "base/guidewindow.h"
#include "cellar/Ulivre.h"
#include "database/Udata.h"
#include "database/database.h"
#include "platform/datagrid.h"
#include "platform/registry.h"
#include "platform/ribbon.h"
#include "platform/secretstore.h"
#include "records/Unouveau.h"
#include "testcellar.h"
#include "testenv.h"
#include "userhand.h"

namespace {

// Registry key holding the program's options; the checks below read back what the windows wrote
// there after each user action.
const QString optionsKey = QStringLiteral("Software\\Vintrelo\\Options");

// Gives "<missing>" when the key cannot be opened or the value is absent, so a failed QCOMPARE
// shows that text rather than an empty string.
QString setting(const QString& keyPath, const QString& name) {
    registry::Key key;
    if (!key.open(keyPath, false) || !key.valueExists(name))
        return QStringLiteral("<missing>");
    return key.readString(name);
}

// Looks the button up by the caption the user sees, so after the language switch the same command
// must be found under its English caption, as with "Open" and "Exit" below.
QWidget* ribbonButton(TMainForm& form, const QString& caption) {
    return userhand::buttonShowing(form.MainRibbon, caption);
}

} // namespace

class TestMainByHand : public QObject {
    Q_OBJECT
private slots:
    void mainWindow();
    void options();
    void aboutBox();
    void guideWindow();
};

// A ribbon button and a shortcut open their windows; the language button on the second page
// switches the interface and the stored words; "Quitter" closes the database and the window.
void TestMainByHand::mainWindow() {
    // TestCellar brings the environment whose sink runs every modal window through onExec, records
    // each window's class in execClasses and collects each warning in warnings.
    TestCellar c;
    QVERIFY(check_database());
    // Both colours go into the colour list; the single cellar row uses "Rouge", which the language
    // switch must turn into "Red".
    for (const char* colour : {"Rouge", "Blanc"})
        addRow(Datamodule1->base_couleur, {{"COULEUR", colour}});
    addRow(Datamodule1->base_cave, {{"COULEUR", "Rouge"}, {"REGION", "Bordeaux"}, {"QUANTITE", 6}});
    Datamodule1->commitIfIdle();
    // Keeps the about box from opening at the first showing, where it would be a third window in
    // execClasses.
    affiche_propos = false;
    // A saved column layout for the cellar book list, written only so the language switch can be
    // seen deleting the whole Grid key.
    registry::Key grid;
    QVERIFY(grid.open(QStringLiteral("Software\\Vintrelo\\Grid\\List_CellarBook"), true));
    grid.writeString(QStringLiteral("Count"), QStringLiteral("1"));

    TMainForm form;
    // plugWindows lets the commands run the program's own windows, which then reach onExec.
    plugWindows(form);
    QStringList seen;
    // Acts as the user in each modal window. The cellar book reports its row count and is closed
    // with OK, and the wine entry reports its title and is left with Escape. Any other window is
    // noted by class name and rejected. The window's own result is returned, as exec would return
    // it.
    c.env.sink.onExec = [&](QDialog& d) {
        // A window that cannot be shown adds nothing to seen, so the comparison of seen below
        // fails.
        if (!userhand::showWindow(&d))
            return int(QDialog::Rejected);
        if (auto* book = qobject_cast<TForm_livre*>(&d)) {
            // With the one cellar row added above, this reads "book of 1 rows".
            seen << QStringLiteral("book of %1 rows")
                        .arg(book->liste_vins->view()->model()->rowCount());
            userhand::click(book->okButton);
        } else if (auto* entry = qobject_cast<TForm_new*>(&d)) {
            seen << entry->windowTitle();
            userhand::press(entry, Qt::Key_Escape);
        } else {
            seen << QString::fromLatin1(d.metaObject()->className());
            d.reject();
        }
        return d.result();
    };
    QVERIFY(userhand::showWindow(&form));
    // The button click and then Ctrl+N give seen its two entries in that order.
    QVERIFY(userhand::click(ribbonButton(form, QStringLiteral("Ouvrir"))));
    QVERIFY(userhand::press(&form, Qt::Key_N, Qt::ControlModifier));
    QCOMPARE(seen, (QStringList{"book of 1 rows", "Entrée d'un vin dans la cave"}));
    QCOMPARE(c.env.sink.execClasses, (QStringList{"TForm_livre", "TForm_new"}));

    // Page 1 of the ribbon is the tools page that holds the language button.
    QVERIFY(userhand::clickTab(form.MainRibbon, 1));
    QVERIFY(userhand::click(ribbonButton(form, QStringLiteral("Anglais/English"))));
    QVERIFY2(c.env.sink.warnings.empty(), qPrintable(c.env.sink.lastWarning()));
    // After the switch the flag, the page captions and the button's caption are English, the
    // cellar row's colour is translated, the option is stored, and every saved grid layout is
    // gone.
    QCOMPARE(anglais, 1);
    QCOMPARE(form.MainRibbon->tabText(0), QStringLiteral("Cellar book"));
    QCOMPARE(form.MainRibbon->tabText(1), QStringLiteral("Tools"));
    QVERIFY(ribbonButton(form, QStringLiteral("French/Français")));
    QCOMPARE(column(QStringLiteral("SELECT COULEUR FROM VTRO_CAVE")), QStringList{"Red"});
    QCOMPARE(setting(optionsKey, QStringLiteral("Language")), QStringLiteral("English"));
    QVERIFY(!registry::keyExists(QStringLiteral("Software\\Vintrelo\\Grid")));

    // Back on the first page, the book still opens under its English caption and still shows the
    // one row; Exit then hides the window and closes the database.
    QVERIFY(userhand::clickTab(form.MainRibbon, 0));
    QVERIFY(userhand::click(ribbonButton(form, QStringLiteral("Open"))));
    QCOMPARE(seen.last(), QStringLiteral("book of 1 rows"));
    QVERIFY(userhand::click(ribbonButton(form, QStringLiteral("Exit"))));
    QVERIFY(!form.isVisible());
    QVERIFY(!Datamodule1->connected());
}

// Pages clicked, boxes ticked, the language chosen, a proxy typed, OK.
void TestMainByHand::options() {
    TestCellar c;
    QVERIFY(check_database());
    // The proxy password is expected in this in-memory keyring; the backend is set back to none at
    // the end of the test.
    secretstore::MemoryBackend keyring;
    secretstore::setBackend(&keyring);
    // Starting from true, the click on Select_debut must end as Welcome "No" and affiche_propos
    // false.
    affiche_propos = true;

    TForm_option form;
    QVERIFY(userhand::showWindow(&form));
    QVERIFY(userhand::click(form.Select_debut));
    // Pages are chosen by the index of their page widget, so a change in page order does not break
    // the test.
    QVERIFY(userhand::clickTab(form.pages, form.pages->indexOf(form.langue)));
    // The second entry of the language list; the checks expect English to be stored and anglais to
    // become 1.
    QVERIFY(userhand::click(form.liste_langue->item(1)));
    QVERIFY(userhand::clickTab(form.pages, form.pages->indexOf(form.Internet)));
    // The proxy fields stay hidden until the proxy box is ticked.
    QVERIFY(!form.select_adresseproxy->isVisible());
    QVERIFY(userhand::click(form.select_proxy));
    QVERIFY(userhand::typeInto(form.select_adresseproxy, QStringLiteral("proxy.maison.lan")));
    QVERIFY(userhand::typeInto(form.select_port, QStringLiteral("3128")));
    QVERIFY(userhand::typeInto(form.select_login, QStringLiteral("claire")));
    QVERIFY(userhand::typeInto(form.select_password, QStringLiteral("s3cret")));
    // OK hides the window; only then are the typed values checked in the registry and in the
    // keyring.
    QVERIFY(userhand::click(form.okButton));

    QVERIFY(!form.isVisible());
    QVERIFY2(c.env.sink.warnings.empty(), qPrintable(c.env.sink.lastWarning()));
    QCOMPARE(setting(optionsKey, QStringLiteral("Welcome")), QStringLiteral("No"));
    QCOMPARE(setting(optionsKey, QStringLiteral("Language")), QStringLiteral("English"));
    QCOMPARE(setting(optionsKey, QStringLiteral("Proxyurl")), QStringLiteral("proxy.maison.lan"));
    QCOMPARE(setting(optionsKey, QStringLiteral("Proxyport")), QStringLiteral("3128"));
    QCOMPARE(setting(optionsKey, QStringLiteral("Proxylogin")), QStringLiteral("claire"));
    QCOMPARE(keyring.entries.value(QStringLiteral("Vintrelo/Proxypassword")),
             QStringLiteral("s3cret"));
    QCOMPARE(affiche_propos, false);
    QCOMPARE(anglais, 1);
    secretstore::setBackend(nullptr);
}

// Opened from the application menu of the ribbon: the web and mail addresses clicked, the
// start-up box unticked, Enter.
void TestMainByHand::aboutBox() {
    TestCellar c;
    QVERIFY(check_database());
    affiche_propos = true;
    debut_prog = false;
    TMainForm form;
    plugWindows(form);
    QStringList opened;
    bool closed = false;
    // Handles only the about box; any other window, or one that cannot be shown, is rejected.
    // openLink is replaced so each clicked link is recorded and reported as opened.
    c.env.sink.onExec = [&](QDialog& d) {
        auto* box = qobject_cast<TForm_Propos*>(&d);
        if (!box || !userhand::showWindow(box))
            return int(QDialog::Rejected);
        box->openLink = [&](const QUrl& url) {
            opened << url.toString();
            return true;
        };
        // closed is set only if both links, the start-up box and Enter all succeed, and it then
        // holds whether Enter hid the box.
        if (userhand::clickLabelText(box->Label2) && userhand::clickLabelText(box->Label4) &&
            userhand::click(box->affiche_debut) && userhand::press(box, Qt::Key_Return))
            closed = !box->isVisible();
        return box->result();
    };
    QVERIFY(userhand::showWindow(&form));
    // The about box is reached through the menu of the ribbon's application button.
    QVERIFY(userhand::chooseFromMenuOf(form.MainRibbon->applicationButton(),
                                       QStringLiteral("A propos...")));
    QCOMPARE(c.env.sink.execClasses, QStringList{"TForm_Propos"});
    QVERIFY(closed);
    // Two links are clicked, in order: the web address first, then the mail address.
    QCOMPARE(opened.size(), 2);
    QVERIFY2(opened[0].startsWith(QStringLiteral("https://")), qPrintable(opened[0]));
    QVERIFY2(opened[1].startsWith(QStringLiteral("mailto:")), qPrintable(opened[1]));
    // Unticking the start-up box stores Welcome "No" and clears affiche_propos.
    QCOMPARE(setting(optionsKey, QStringLiteral("Welcome")), QStringLiteral("No"));
    QCOMPARE(affiche_propos, false);
}

// The guide read down with Page Down and closed with its button. (F1 opening it, in the main
// window, and Escape closing it are pressed by the main window's and the guide's own tests.)
void TestMainByHand::guideWindow() {
    // The guide needs only the environment, no cellar database.
    TestEnv env;
    GuideWindow guide;
    QVERIFY(userhand::showWindow(&guide));
    QScrollBar* bar = guide.page->verticalScrollBar();
    QCOMPARE(bar->value(), 0);
    // Clicking the page first gives it the focus, so the following Page Down presses scroll it.
    QVERIFY(userhand::click(guide.page->viewport()));
    QVERIFY(userhand::press(&guide, Qt::Key_PageDown));
    QVERIFY(userhand::press(&guide, Qt::Key_PageDown));
    // Two Page Down presses must scroll at least one visible page. With a viewport 400 pixels
    // high, the bar must reach 400 or more; its value is printed on failure.
    QVERIFY2(bar->value() >= guide.page->viewport()->height(),
             qPrintable(QString::number(bar->value())));
    // The close button accepts the dialog rather than rejecting it, as the result check shows.
    QVERIFY(userhand::click(guide.closeButton));
    QVERIFY(!guide.isVisible());
    QCOMPARE(guide.result(), int(QDialog::Accepted));
}

QTEST_MAIN(TestMainByHand)
#include "tst_mainbyhand.moc"
