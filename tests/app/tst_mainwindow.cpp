// The main window's commands, ribbon and language switch, the splash, the per-user folder and
// the single-copy guard.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <csignal>

#include "app/Usplash.h"
#include "app/menuwindows.h"
#include "app/terminationsignals.h"
#include "app/umenu.h"
#include "base/Uglobale.h"
#include "base/guidewindow.h"
#include "base/windowstyle.h"
#include "database/Udata.h"
#include "database/database.h"
#include "database/fbclient.h"
#include "platform/registry.h"
#include "platform/ribbon.h"
#include "testcellar.h"
#include "testenv.h"

namespace {

// Inserts one French wine of six bottles in the given colour and commits it, so the cellar has a
// row whose colour the language switch can translate.
void addWine(const QString& colour) {
    Datamodule1->execSql(
        QStringLiteral("INSERT INTO VTRO_CAVE (COULEUR, PAYS, QUANTITE) VALUES (?, ?, ?)"),
        {colour, QStringLiteral("France"), 6});
    Datamodule1->commitIfIdle();
}

// Reads one value from the options key, where the program stores its settings.
QString optionValue(const QString& name) {
    registry::Key key;
    key.open(QStringLiteral("Software\\Vintrelo\\Options"), true);
    return key.readString(name);
}

// Gives an empty array when the file cannot be opened, as happens before a launched script has
// written its mark; the QTRY comparisons simply retry.
QByteArray fileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
}

// Lists the objectName of each button's default action in the order the group returns its buttons,
// so ribbonOrder checks the order and not only which buttons are there.
QStringList buttonActions(const RibbonGroup* group) {
    QStringList names;
    for (const QToolButton* b : group->buttons())
        names << b->defaultAction()->objectName();
    return names;
}

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    // Saves the old value on construction and puts it back on destruction, so a PATH change lasts
    // only for the block that declares it. Copying is deleted so the old value is put back once.
    // name_ keeps the pointer given, so the name must outlive the object, as the string literals
    // used here do.
    ScopedEnv(const char* name, const QByteArray& value) : name_(name), old_(qgetenv(name)) {
        qputenv(name, value);
    }
    ~ScopedEnv() { qputenv(name_, old_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    QByteArray old_;
};

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void actionsInBothLanguages_data();
    void actionsInBothLanguages();
    void everyActionOnce();
    void ribbonOrder_data();
    void ribbonOrder();
    void ribbonCaptionsFitAt1024_data();
    void ribbonCaptionsFitAt1024();
    void languageSwitchTranslatesAndForgetsLayouts();
    void restoreInTheOtherLanguage();
    void commandChecksBeforeTheWindow_data();
    void commandChecksBeforeTheWindow();
    void helpFindsItsGuide_data();
    void helpFindsItsGuide();
    void calculator();
    void closing_data();
    void closing();
    void quitClosesTheDatabase();
    void commandsWhenTheConnectionIsLost_data();
    void commandsWhenTheConnectionIsLost();
    void windowThatCannotReadItsDataIsReported();
    void splashTexts_data();
    void splashTexts();
    void perUserFolder_data();
    void perUserFolder();
    void terminationSignalClosesTheProgram_data();
    void terminationSignalClosesTheProgram();
};

// One row per command gives its objectName and its shortcut in portable text, empty for none. It
// also gives whether the command is enabled in a form with no windows attached, and its French and
// English text and status tip.
void TestMainWindow::actionsInBothLanguages_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("french");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("statusFrench");
    QTest::addColumn<QString>("statusEnglish");

    QTest::newRow("about")
        << "helpabout"
        << "Ctrl+A" << false << "A propos..."
        << "About..."
        << "Afficher des informations sur le programme, le numéro de version et le copyright"
        << "About Vintrelo...";
    QTest::newRow("open") << "livredecaveouvrir"
                          << "Ctrl+O" << false << "Ouvrir"
                          << "Open"
                          << "Accès aux vins de la cave"
                          << "Open cellar book";
    QTest::newRow("choose wine") << "conseilchoixvin"
                                 << "" << false << "Choisir un vin"
                                 << "Choosing a wine"
                                 << "Conseil dans la dégustation d'un vin"
                                 << "Help in choosing a wine";
    QTest::newRow("appellations") << "administrationappellation"
                                  << "" << false << "Appellations"
                                  << "Appellations"
                                  << "gestion des appellations"
                                  << "management of wine's appellations";
    QTest::newRow("racks") << "administrationcasier"
                           << "Ctrl+C" << false << "Casiers"
                           << "Racks"
                           << "Gestion des casiers"
                           << "Racks management";
    QTest::newRow("update") << "outilsmiseajour"
                            << "" << false << "Mise à jour"
                            << "Upgrade"
                            << "Mise à jour nouvelle version et bases de données"
                            << "Upgrade new version or databases";
    QTest::newRow("calculator") << "outilscalculatrice"
                                << "" << true << "Calculatrice"
                                << "Calculator"
                                << "Calculatrice"
                                << "Calculator";
    QTest::newRow("language") << "outilslangues"
                              << "" << true << "Anglais/English"
                              << "French/Français"
                              << "Version Anglaise/English Version"
                              << "French Version/Version Française";
    QTest::newRow("exit") << "livredecavequitter"
                          << "Ctrl+X" << true << "Quitter"
                          << "Exit"
                          << "Quitter le programme"
                          << "Exit Vintrelo";
    QTest::newRow("help") << "helpindex"
                          << "F1" << true << "Index de l'aide"
                          << "Help index"
                          << "Accès à l'aide de Vintrelo"
                          << "Help index of Vintrelo";
    QTest::newRow("help search") << "helprecherche"
                                 << "Ctrl+F1" << false << "Recherche dans l'aide"
                                 << "Help search"
                                 << "Recherche un mot clé dans l'aide"
                                 << "Search a keyword in helpfile";
    QTest::newRow("import") << "livedecaveimport"
                            << "Ctrl+I" << false << "Import"
                            << "Import"
                            << "Importe le contenu d'un fichier dans la cave"
                            << "Import cellar book from file";
}

void TestMainWindow::actionsInBothLanguages() {
    QFETCH(QString, name);
    QFETCH(QString, shortcut);
    QFETCH(bool, enabled);
    QFETCH(QString, french);
    QFETCH(QString, english);
    QFETCH(QString, statusFrench);
    QFETCH(QString, statusEnglish);

    TestEnv env;
    // The texts are set when the form is built, so anglais is set first and a new form is made for
    // each language.
    for (int language : {0, 1}) {
        anglais = language;
        TMainForm form;
        QAction* a = form.action(name);
        QVERIFY(a);
        QCOMPARE(form.findChild<QAction*>(name), a);
        // An empty shortcut string gives an empty key sequence, so the rows without a shortcut
        // check that none is set.
        QCOMPARE(a->shortcut(), QKeySequence(shortcut, QKeySequence::PortableText));
        QCOMPARE(a->isEnabled(), enabled);
        QVERIFY(!a->icon().isNull());
        QCOMPARE(a->text(), language == 0 ? french : english);
        QCOMPARE(a->statusTip(), language == 0 ? statusFrench : statusEnglish);
        // Every tooltip carries the F1 hint in the current language.
        QVERIFY(a->toolTip().contains(language == 0
                                          ? QStringLiteral("Appuyez sur F1 pour obtenir de l'aide.")
                                          : QStringLiteral("Press F1 for help.")));
    }
}

void TestMainWindow::everyActionOnce() {
    TestEnv env;
    TMainForm form;
    QStringList names;
    for (const QAction* a : form.actions())
        names << a->objectName();
    // There are exactly 27 actions, and the set built from their names is as large as the list, so
    // no name is used twice.
    QCOMPARE(names.size(), 27);
    QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());

    // The commands reached elsewhere stay off the ribbon and disabled.
    for (const char* hidden : {"livredecaveexport", "livedecaveimport", "helprecherche"}) {
        // The names are the actions' objectNames as they stand, including "livedecaveimport".
        QAction* a = form.action(QString::fromLatin1(hidden));
        QVERIFY2(a && !a->isEnabled(), hidden);
        for (const QToolButton* b : form.MainRibbon->findChildren<QToolButton*>())
            QVERIFY2(b->defaultAction() != a, hidden);
    }
}

void TestMainWindow::ribbonOrder_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("french");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QStringList>("buttons");

    // Each row gives the page, the group's objectName, its two captions and its buttons in order;
    // the two quit groups have empty captions.
    QTest::newRow("management") << 0 << "RibbonGroupGestionLivre"
                                << "Gestion"
                                << "Management"
                                << QStringList{"livredecaveouvrir", "livredecavenouveau",
                                               "livredecavestat"};
    QTest::newRow("advice") << 0 << "RibbonGroupConseils"
                            << "Conseils"
                            << "Wines" << QStringList{"conseilchoixvin", "conseilchoixp"};
    QTest::newRow("history") << 0 << "RibbonGroupHistorique"
                             << "Historique"
                             << "History"
                             << QStringList{"Recherchevinachete", "Recherchevinconso",
                                            "conseilinvites"};
    QTest::newRow("racks") << 0 << "RibbonGroupRangements"
                           << "Rangements"
                           << "Racks" << QStringList{"livredecaveemplacements"};
    QTest::newRow("quit") << 0 << "RibbonGroupQuitte"
                          << ""
                          << "" << QStringList{"livredecavequitter"};
    QTest::newRow("database") << 1 << "RibbonGroupBasededonnees"
                              << "Bases de données"
                              << "Database"
                              << QStringList{"administrationappellation", "administrationdomaine",
                                             "administrationmaturite", "administrationautres",
                                             "administrationcasier"};
    QTest::newRow("tools") << 1 << "RibbonGroupOutils"
                           << "Outils"
                           << "Tools"
                           << QStringList{"outilsoptions", "outilssauvegarde", "outilsrestauration",
                                          "outilsmiseajour"};
    QTest::newRow("other") << 1 << "RibbonGroupDivers"
                           << "Divers"
                           << "Other" << QStringList{"outilsoptimisation", "outilscalculatrice"};
    QTest::newRow("language") << 1 << "RibbonGroupLangue"
                              << "Langue"
                              << "Language" << QStringList{"outilslangues"};
    QTest::newRow("quit 2") << 1 << "RibbonGroupQuitter2"
                            << ""
                            << "" << QStringList{"livredecavequitter"};
}

void TestMainWindow::ribbonOrder() {
    QFETCH(int, tab);
    QFETCH(QString, group);
    QFETCH(QString, french);
    QFETCH(QString, english);
    QFETCH(QStringList, buttons);

    TestEnv env;
    for (int language : {0, 1}) {
        anglais = language;
        TMainForm form;
        Ribbon* ribbon = form.MainRibbon;
        // In both languages the ribbon has exactly two pages, with the book page first and the
        // tools page second.
        QCOMPARE(ribbon->count(), 2);
        QCOMPARE(ribbon->widget(0)->objectName(), QStringLiteral("RibbonPageLivre"));
        QCOMPARE(ribbon->widget(1)->objectName(), QStringLiteral("RibbonPageOutils"));
        QCOMPARE(ribbon->tabText(0),
                 language == 0 ? QStringLiteral("Livre de cave") : QStringLiteral("Cellar book"));
        QCOMPARE(ribbon->tabText(1),
                 language == 0 ? QStringLiteral("Outils") : QStringLiteral("Tools"));

        auto* g = ribbon->widget(tab)->findChild<RibbonGroup*>(group);
        QVERIFY(g);
        QCOMPARE(g->caption(), language == 0 ? french : english);
        QCOMPARE(buttonActions(g), buttons);
        for (const QToolButton* b : g->buttons())
            QCOMPARE(b->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    }
}

// In a window 1024 pixels wide, every button of the ribbon is as wide as its caption needs:
// none is cut short ("Appe…ions").
void TestMainWindow::ribbonCaptionsFitAt1024_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("tab");
    // Two languages times two pages give four rows, named like "English, tab 1".
    for (int language : {0, 1}) {
        for (int tab : {0, 1})
            QTest::addRow("%s, tab %d", language ? "English" : "French", tab) << language << tab;
    }
}

void TestMainWindow::ribbonCaptionsFitAt1024() {
    QFETCH(int, language);
    QFETCH(int, tab);
    TestEnv env;
    anglais = language;
    // Keeps the about box from opening when the form is shown.
    affiche_propos = false;
    TMainForm form;
    form.MainRibbon->setCurrentIndex(tab);
    form.resize(1024, 700);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The size is set again once the window is exposed, since showing can change it; processEvents
    // then lets the ribbon lay out at that width before the checks.
    form.resize(1024, 700);
    QApplication::processEvents();
    QCOMPARE(form.width(), 1024);
    // The shot is named "main-window-fr" for the French first page and "main-window-tools-en" for
    // the English tools page.
    saveShot(form, QStringLiteral("main-window%1-%2")
                       .arg(tab == 0 ? "" : "-tools")
                       .arg(language ? "en" : "fr"));
    for (RibbonGroup* group : form.MainRibbon->groups(form.MainRibbon->widget(tab))) {
        for (QToolButton* button : group->buttons()) {
            const QString caption = button->text();
            // needed is the pixel width of the caption in the button's own font. The button must
            // be at least as wide as its size hint and wider than that text.
            const int needed = button->fontMetrics().size(0, caption).width();
            QVERIFY2(button->width() >= button->sizeHint().width() && button->width() > needed,
                     qPrintable(QStringLiteral("%1: %2 of %3")
                                    .arg(caption)
                                    .arg(button->width())
                                    .arg(button->sizeHint().width())));
            // The button's right edge, mapped into the form's coordinates, must not pass the
            // form's right edge, so no button lies beyond the 1024 pixels.
            QVERIFY2(button->mapTo(&form, QPoint(button->width(), 0)).x() <= form.width(),
                     qPrintable(caption));
        }
    }
}

void TestMainWindow::languageSwitchTranslatesAndForgetsLayouts() {
    TestEnv env;
    OpenDatabase db;
    QVERIFY(check_database());
    addWine(QStringLiteral("Rouge"));
    registry::Key grid;
    // A saved layout for the book grid, which the switch must remove along with the whole Grid
    // key.
    QVERIFY(grid.open(QStringLiteral("Software\\Vintrelo\\Grid\\Livre"), true));
    grid.writeString(QStringLiteral("Width0"), QStringLiteral("120"));

    int aboutShown = 0;
    TMainForm form;
    // The about command is replaced by a counter, and the first FormShow opens it once.
    form.setWindowOpener(QStringLiteral("helpabout"), [&aboutShown] { ++aboutShown; });
    form.FormShow();
    QCOMPARE(aboutShown, 1);

    // The switch translates the reference colour list and the cellar rows, stores the language,
    // drops the saved grid layouts and re-captions the actions, pages and groups, all without a
    // warning.
    form.action(QStringLiteral("outilslangues"))->trigger();
    QCOMPARE(anglais, 1);
    QVERIFY(
        column(QStringLiteral("SELECT COULEUR FROM VTRO_COLOUR")).contains(QStringLiteral("Red")));
    QVERIFY(!column(QStringLiteral("SELECT COULEUR FROM VTRO_COLOUR"))
                 .contains(QStringLiteral("Rouge")));
    QCOMPARE(column(QStringLiteral("SELECT COULEUR FROM VTRO_CAVE")), QStringList{"Red"});
    QCOMPARE(optionValue(QStringLiteral("Language")), QStringLiteral("English"));
    QVERIFY(!registry::keyExists(QStringLiteral("Software\\Vintrelo\\Grid")));
    QCOMPARE(form.action(QStringLiteral("livredecaveouvrir"))->text(), QStringLiteral("Open"));
    QCOMPARE(form.action(QStringLiteral("outilslangues"))->text(),
             QStringLiteral("French/Français"));
    QCOMPARE(form.MainRibbon->tabText(0), QStringLiteral("Cellar book"));
    QCOMPARE(form.findChild<RibbonGroup*>(QStringLiteral("RibbonGroupGestionLivre"))->caption(),
             QStringLiteral("Management"));
    // The about box belongs to the first showing only.
    QCOMPARE(aboutShown, 1);
    QVERIFY(env.sink.warnings.empty());

    // Switching again goes back to French, with the option stored as "Francais".
    form.action(QStringLiteral("outilslangues"))->trigger();
    QCOMPARE(anglais, 0);
    QCOMPARE(column(QStringLiteral("SELECT COULEUR FROM VTRO_CAVE")), QStringList{"Rouge"});
    QCOMPARE(optionValue(QStringLiteral("Language")), QStringLiteral("Francais"));
    QCOMPARE(form.action(QStringLiteral("livredecaveouvrir"))->text(), QStringLiteral("Ouvrir"));
}

void TestMainWindow::restoreInTheOtherLanguage() {
    TestEnv env;
    OpenDatabase db;
    QVERIFY(check_database());
    addWine(QStringLiteral("Rouge"));
    TMainForm form;
    // The restored backup set was written in English, and says so.
    form.setWindowOpener(QStringLiteral("outilsrestauration"), [] { anglais = 1; });
    // After the restore, the program follows the language the restored data are in: the cellar
    // rows and captions end in English, though the language was never switched by hand.
    form.action(QStringLiteral("outilsrestauration"))->trigger();
    QCOMPARE(column(QStringLiteral("SELECT COULEUR FROM VTRO_CAVE")), QStringList{"Red"});
    QCOMPARE(form.action(QStringLiteral("livredecavequitter"))->text(), QStringLiteral("Exit"));
}

void TestMainWindow::commandChecksBeforeTheWindow_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("withWine");
    QTest::addColumn<bool>("racksManaged");
    QTest::addColumn<QString>("message");

    // Statistics warn on an empty cellar and open once there is a wine. The racks window warns
    // when racks are not managed, even with a wine, and opens when they are, even with an empty
    // cellar.
    QTest::newRow("statistics, empty cellar")
        << "livredecavestat" << false << true << "Le livre de cave est vide";
    QTest::newRow("statistics") << "livredecavestat" << true << true << "";
    QTest::newRow("racks, not managed") << "livredecaveemplacements" << true << false
                                        << "Vous ne gérez pas les emplacements (menu options)";
    QTest::newRow("racks") << "livredecaveemplacements" << false << true << "";
}

void TestMainWindow::commandChecksBeforeTheWindow() {
    QFETCH(QString, name);
    QFETCH(bool, withWine);
    QFETCH(bool, racksManaged);
    QFETCH(QString, message);

    TestEnv env;
    OpenDatabase db;
    QVERIFY(check_database());
    if (withWine)
        addWine(QStringLiteral("Blanc"));
    // select_loc carries the racksManaged column into the options.
    select_loc = racksManaged;

    TMainForm form;
    QAction* command = form.action(name);
    // Without an opener the command is disabled; setting one enables it.
    QVERIFY(!command->isEnabled());
    int opened = 0;
    form.setWindowOpener(name, [&opened] { ++opened; });
    QVERIFY(command->isEnabled());
    command->trigger();

    // An empty message means the window must open once with no warning. Otherwise exactly the
    // given warning appears and no window opens.
    if (message.isEmpty()) {
        QCOMPARE(opened, 1);
        QVERIFY(env.sink.warnings.empty());
    } else {
        QCOMPARE(opened, 0);
        QCOMPARE(env.sink.warnings.size(), size_t(1));
        QCOMPARE(env.sink.lastWarning(), message);
    }
}

// F1 opens the PDF guide with the desktop's reader; without the guide file, or without a reader,
// the user reads what is missing and the guide is shown in a window of the program.
void TestMainWindow::helpFindsItsGuide_data() {
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("message"); // "%1" stands for the guide's path
    QTest::newRow("no guide file, French") << false << 0 << "no file"
                                           << "Fichier non trouvé";
    QTest::newRow("no guide file, English") << false << 1 << "no file"
                                            << "File not found";
    QTest::newRow("no guide file, F1 key") << true << 0 << "no file"
                                           << "Fichier non trouvé";
    QTest::newRow("no reader, French")
        << false << 0 << "no reader"
        << "Aucun lecteur de documents PDF n'est installé : le guide « %1 » ne peut pas être "
           "ouvert. Vintrelo l'affiche dans une fenêtre à lui.";
    QTest::newRow("no reader, English")
        << false << 1 << "no reader"
        << "No PDF reader is installed: the guide \"%1\" cannot be opened. Vintrelo shows it in "
           "a window of its own.";
    QTest::newRow("a reader") << false << 0 << "reader"
                              << "";
}

void TestMainWindow::helpFindsItsGuide() {
    QFETCH(bool, byKey);
    QFETCH(int, language);
    QFETCH(QString, situation);
    QFETCH(QString, message);

    TestEnv env;
    // program_path ends with a slash and points into the test's own root. helpDocumentPath is read
    // after anglais is set, so it names a file there for that language.
    program_path = env.root() + QLatin1Char('/');
    anglais = language;
    const QString guide = helpDocumentPath();
    // The guide file exists in every case but "no file"; only a PDF header is written to it.
    if (situation != QLatin1String("no file")) {
        QFile pdf(guide);
        QVERIFY(pdf.open(QIODevice::WriteOnly));
        pdf.write("%PDF-1.4\n");
    }
    // The desktop's tools as this case wants them: none, or a reader that leaves a mark.
    const QString bin = QDir(env.root()).filePath(QStringLiteral("bin"));
    // bin becomes the whole PATH. In the "reader" case it holds an xdg-mime that names a desktop
    // entry and an xdg-open that writes its first argument into mark. Otherwise it is empty, so no
    // such tool is found.
    QDir().mkpath(bin);
    const QString mark = QDir(bin).filePath(QStringLiteral("opened"));
    if (situation == QLatin1String("reader")) {
        const auto tool = [&](const QString& name, const QString& body) {
            QFile script(QDir(bin).filePath(name));
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write(("#!/bin/sh\n" + body).toLocal8Bit());
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        };
        tool(QStringLiteral("xdg-mime"), QStringLiteral("echo reader.desktop\n"));
        tool(QStringLiteral("xdg-open"), QStringLiteral("echo \"$1\" > '%1'\n").arg(mark));
    }
    ScopedEnv path("PATH", bin.toLocal8Bit());
    QStringList guideTitles;
    // Records the title of every guide window shown inside the program, and accepts it.
    env.sink.onExec = [&](QDialog& dialog) {
        if (auto* window = qobject_cast<GuideWindow*>(&dialog))
            guideTitles << window->page->documentTitle();
        return int(QDialog::Accepted);
    };

    TMainForm form;
    // The F1 case needs the form shown and active so the key press reaches the window; the other
    // cases trigger the help command directly.
    if (byKey) {
        form.show();
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTest::keyClick(&form, Qt::Key_F1);
    } else {
        form.action(QStringLiteral("helpindex"))->trigger();
    }
    if (message.isEmpty()) {
        QVERIFY(env.sink.warnings.empty());
        QVERIFY(guideTitles.isEmpty());
        // xdg-open runs as a separate process, so the mark is polled for up to ten seconds until
        // it holds the guide's path.
        QTRY_COMPARE_WITH_TIMEOUT(fileText(mark).trimmed(), guide.toLocal8Bit(), 10000);
        return;
    }
    // One press, one message, one guide: the command and the window's own F1 must not both
    // answer.
    QCOMPARE(env.sink.warnings.size(), size_t(1));
    // The message is compared after "%1" is replaced by the guide's path.
    QCOMPARE(env.sink.lastWarning(), message.arg(guide));
    QCOMPARE(guideTitles,
             QStringList{language ? QStringLiteral("Vintrelo - User guide")
                                  : QStringLiteral("Vintrelo - Guide de l'utilisateur")});
}

void TestMainWindow::calculator() {
    TestEnv env;
    TMainForm form;
    QAction* command = form.action(QStringLiteral("outilscalculatrice"));
    {
        // First an empty folder is the whole PATH: no calculator is found, and the one warning
        // names the calculator.
        const QString empty = QDir(env.root()).filePath(QStringLiteral("nothing"));
        QDir().mkpath(empty);
        ScopedEnv path("PATH", empty.toLocal8Bit());
        command->trigger();
        QCOMPARE(env.sink.warnings.size(), size_t(1));
        QVERIFY(env.sink.lastWarning().contains(QStringLiteral("calculatrice")));
    }
    {
        // A stand-in calculator that leaves a mark when it runs.
        const QString bin = QDir(env.root()).filePath(QStringLiteral("bin"));
        QDir().mkpath(bin);
        const QString program = QDir(bin).filePath(QStringLiteral("xcalc"));
        const QString mark = QDir(bin).filePath(QStringLiteral("started"));
        QFile script(program);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The script writes its argument count into mark.
        script.write(QStringLiteral("#!/bin/sh\necho \"$#\" > '%1'\n").arg(mark).toLocal8Bit());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ScopedEnv path("PATH", bin.toLocal8Bit());
        command->trigger();
        // It was started with no argument.
        QTRY_COMPARE_WITH_TIMEOUT(fileText(mark), QByteArray("0"), 10000);
        // The warning count stays at the one from the first block, so starting the calculator adds
        // no warning.
        QCOMPARE(env.sink.warnings.size(), size_t(1));
    }
}

void TestMainWindow::closing_data() {
    // With automatic backup on, closing runs it once; with it off, closing never runs it.
    QTest::addColumn<bool>("saveauto");
    QTest::addColumn<int>("backups");
    QTest::newRow("automatic backup on") << true << 1;
    QTest::newRow("automatic backup off") << false << 0;
}

void TestMainWindow::closing() {
    QFETCH(bool, saveauto);
    QFETCH(int, backups);
    TestEnv env;
    select_saveauto = saveauto;
    TMainForm form;
    int ran = 0;
    // The backup is replaced by a counter, so closing runs no real backup.
    form.setAutomaticBackup([&ran] { ++ran; });
    form.show();
    // close returns true, so the closing is not refused.
    QVERIFY(form.close());
    QCOMPARE(ran, backups);
}

void TestMainWindow::quitClosesTheDatabase() {
    TestEnv env;
    OpenDatabase db;
    QVERIFY(check_database());
    TMainForm form;
    form.show();
    // Quit both closes the database connection and hides the window.
    form.action(QStringLiteral("livredecavequitter"))->trigger();
    QVERIFY(!Datamodule1->connected());
    QVERIFY(!form.isVisible());
}

void TestMainWindow::commandsWhenTheConnectionIsLost_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("closes");
    // Only quitting closes the window; every command must end with exactly one warning.
    QTest::newRow("quit") << "livredecavequitter" << true;
    QTest::newRow("statistics") << "livredecavestat" << false;
    QTest::newRow("new wine, then reopening") << "livredecavenouveau" << false;
    QTest::newRow("restore of the other language") << "outilsrestauration" << false;
}

void TestMainWindow::commandsWhenTheConnectionIsLost() {
    QFETCH(QString, name);
    QFETCH(bool, closes);
    TestEnv env;
    // The test starts in English. The opener below switches to French, which for the restore
    // command means translating the data over the lost connection.
    anglais = 1;
    OpenDatabase db;
    QVERIFY(check_database());
    QCOMPARE(compte_cave(), 0); // leaves the connection's transaction open, as reads do
    // The connection is dropped after the read, while its transaction is still open.
    dropTheConnection();
    TMainForm form;
    // The restored backup set was written in French, and says so.
    form.setWindowOpener(name, [] { anglais = 0; });
    form.show();
    form.action(name)->trigger();
    // The command ends normally (quitting still quits), and the failure is told rather than
    // thrown out of the command, which would abort the program.
    QCOMPARE(form.isVisible(), !closes);
    QCOMPARE(env.sink.warnings.size(), size_t(1));
}

void TestMainWindow::windowThatCannotReadItsDataIsReported() {
    // The real new wine entry reads the reference lists as it is built: with the connection
    // gone, the command tells so, shows no window, and the program goes on.
    TestEnv env;
    OpenDatabase db;
    QVERIFY(check_database());
    QCOMPARE(compte_cave(), 0);
    dropTheConnection();
    TMainForm form;
    // plugWindows lets the real new wine entry be built.
    plugWindows(form);
    form.show();
    form.action(QStringLiteral("livredecavenouveau"))->trigger();
    QVERIFY(form.isVisible());
    QCOMPARE(env.sink.warnings.size(), size_t(1));
    // No modal window ran.
    QVERIFY(env.sink.execClasses.isEmpty());
}

void TestMainWindow::splashTexts_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("loading");
    QTest::newRow("French") << 0 << "Chargement en cours";
    QTest::newRow("English") << 1 << "Loading in progress...";
}

void TestMainWindow::splashTexts() {
    QFETCH(int, language);
    QFETCH(QString, loading);
    TestEnv env;
    anglais = language;
    // version_num and release_num are joined with a dot, so "7" and "29" give "Version : 7.29".
    version_num = QStringLiteral("7");
    release_num = QStringLiteral("29");
    TForm_splash splash;
    QCOMPARE(splash.texte->text(), loading);
    QCOMPARE(splash.Version_number->text(), QStringLiteral("Version : 7.29"));
    // The title is the same in both languages.
    QCOMPARE(splash.titre->text(), QStringLiteral("Vintrelo"));
}

void TestMainWindow::perUserFolder_data() {
    QTest::addColumn<QString>("situation");
    QTest::newRow("no application-data folder") << "none";
    QTest::newRow("sub-folder exists") << "exists";
    QTest::newRow("sub-folder missing") << "missing";
    QTest::newRow("sub-folder cannot be made") << "blocked";
}

void TestMainWindow::perUserFolder() {
    QFETCH(QString, situation);
    TestEnv env;
    // appData always exists, and own is its "Vintrelo" sub-folder. In "exists" that sub-folder is
    // made with a database file in it; in "blocked" a plain file takes its place.
    const QString appData = QDir(env.root()).filePath(QStringLiteral("appdata"));
    const QString programFolder = QDir(env.root()).filePath(QStringLiteral("program"));
    const QString own = QDir(appData).filePath(QStringLiteral("Vintrelo"));
    QDir().mkpath(appData);
    if (situation == QLatin1String("exists")) {
        QDir().mkpath(own);
        QFile marker(QDir(own).filePath(QStringLiteral("vintrelo.fdb")));
        QVERIFY(marker.open(QIODevice::WriteOnly));
    } else if (situation == QLatin1String("blocked")) {
        // A file where the folder should be: the folder can be neither found nor made.
        QFile blocker(own);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }

    if (situation == QLatin1String("none")) {
        // With no application-data folder, the program folder is returned without its trailing
        // slash.
        QCOMPARE(choose_netdirpath(QString(), programFolder + QLatin1Char('/')), programFolder);
    } else if (situation == QLatin1String("blocked")) {
        // When the sub-folder can be neither found nor made, the application-data folder itself is
        // returned and the file there is left in place.
        QCOMPARE(choose_netdirpath(appData, programFolder), appData);
        QVERIFY(QFileInfo(own).isFile());
    } else {
        // Otherwise the sub-folder is returned, and it exists afterwards, made if it was missing.
        QCOMPARE(choose_netdirpath(appData, programFolder), own);
        QVERIFY(QFileInfo(own).isDir());
        // What was there is left alone.
        QCOMPARE(QFile::exists(QDir(own).filePath(QStringLiteral("vintrelo.fdb"))),
                 situation == QLatin1String("exists"));
    }
}

void TestMainWindow::terminationSignalClosesTheProgram_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM (log-out, kill)") << SIGTERM;
    QTest::newRow("SIGINT (terminal)") << SIGINT;
}

void TestMainWindow::terminationSignalClosesTheProgram() {
    QFETCH(int, signal);
    TestEnv env;
    OpenDatabase db;
    QVERIFY(check_database());
    addWine(QStringLiteral("Rouge"));
    // Automatic backup is on, so the normal close must run the counted backup once.
    select_saveauto = true;
    int backups = 0;
    {
        // The form lives in its own block, so it is destroyed before the cellar is read again.
        TMainForm form;
        form.setAutomaticBackup([&backups] { ++backups; });
        // TerminationSignals gets the form as its argument, and no pointer to it is kept here.
        new TerminationSignals(&form);
        form.show();
        ::raise(signal);
        // The program closes as when the user closes it, automatic backup included.
        QTRY_VERIFY(!form.isVisible());
        QCOMPARE(backups, 1);
    }
    // The database was not cut from under the program on the way.
    QCOMPARE(compte_cave(), 1);
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
