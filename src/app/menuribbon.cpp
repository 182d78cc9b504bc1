// The main window's actions and ribbon, built from the tables of menutables.h.
#include <QAction>
#include <QMenu>
#include <QStatusBar>
#include <QToolButton>

#include "base/Uglobale.h"
#include "menutables.h"
#include "platform/icons.h"
#include "platform/ribbon.h"
#include "umenu.h"
#include "base/vocabulary.h"

namespace {

// The tables hold UTF-8 byte strings, so each is converted on use.
QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Header, description and footer are HTML-escaped so a "<" or "&" in a caption shows as written;
// white-space:pre keeps the header on one line.
QString screenTip(const QString& header, const QString& description) {
    return QStringLiteral("<p style='white-space:pre'><b>%1</b></p><p>%2</p><hr/>"
                          "<p><img src=':/icons/help.svg' width='14' height='14'/> %3</p>")
        .arg(header.toHtmlEscaped(), description.toHtmlEscaped(),
             screenTipFooter().toHtmlEscaped());
}

using Handler = void (TMainForm::*)();

// Pairs an action name from the table with the TMainForm member it triggers.
struct HandlerOf {
    const char* action;
    Handler handler;
};

} // namespace

// One QAction per row of menuActions, stored in actions_ under the table name that
// connectHandlers, createRibbon and setCaptions later pass to action(). No text or icon is set
// here; setCaptions supplies them, so it must run after this.
void TMainForm::createActions() {
    for (const MenuAction& row : menuActions()) {
        auto* a = new QAction(this);
        a->setObjectName(text(row.name));
        // An empty shortcut is skipped; PortableText reads "Ctrl+A" the same whatever the locale.
        if (*row.shortcut)
            a->setShortcut(QKeySequence(text(row.shortcut), QKeySequence::PortableText));
        // Commands whose window is not part of the program yet stay visible but disabled;
        // setWindowOpener enables them.
        a->setEnabled(false);
        addAction(a);
        actions_.insert(a->objectName(), a);
    }
}

// Must run after createActions, since each name is looked up among the actions it made. Rows of
// menuActions with no entry here get no handler and stay disabled.
void TMainForm::connectHandlers() {
    static const HandlerOf handlers[] = {
        {"helpabout", &TMainForm::proposde1Click},
        {"livredecaveouvrir", &TMainForm::LivredecaveOuvrirExecute},
        {"livredecavestat", &TMainForm::livredecavestatExecute},
        {"livredecavenouveau", &TMainForm::livredecavenouveauExecute},
        {"livredecaveemplacements", &TMainForm::livredecaveemplacementsExecute},
        {"conseilchoixvin", &TMainForm::conseilchoixvinExecute},
        {"conseilchoixp", &TMainForm::conseilchoixpExecute},
        {"Recherchevinachete", &TMainForm::RecherchevinacheteExecute},
        {"Recherchevinconso", &TMainForm::RecherchevinconsoExecute},
        {"conseilinvites", &TMainForm::conseilinvitesExecute},
        {"administrationappellation", &TMainForm::administrationappellationExecute},
        {"administrationdomaine", &TMainForm::administrationdomaineExecute},
        {"administrationmaturite", &TMainForm::administrationmaturiteExecute},
        {"administrationautres", &TMainForm::administrationautresExecute},
        {"administrationcasier", &TMainForm::administrationcasierExecute},
        {"outilsoptions", &TMainForm::outilsoptionsExecute},
        {"outilssauvegarde", &TMainForm::Sauvegarde1Click},
        {"outilsrestauration", &TMainForm::Restauration1Click},
        {"outilsmiseajour", &TMainForm::outilsmiseajourExecute},
        {"outilsoptimisation", &TMainForm::outilsoptimisationExecute},
        {"outilscalculatrice", &TMainForm::outilscalculatriceExecute},
        {"outilslangues", &TMainForm::LanguageClick},
        {"livredecavequitter", &TMainForm::livredecavequitterExecute},
        {"helpindex", &TMainForm::Indexdelaide1Click},
    };
    // Each entry connects triggered to its member function called on this window.
    for (const HandlerOf& h : handlers)
        connect(action(text(h.action)), &QAction::triggered, this, h.handler);

    // The commands that need no window of their own work from the start.
    for (const char* ready :
         {"outilscalculatrice", "outilslangues", "livredecavequitter", "helpindex"})
        action(text(ready))->setEnabled(true);
}

// Builds one page per row of ribbonLayout, one group per group row and one large button per action
// name. The same QAction can appear twice, as livredecavequitter does on both pages. setCaptions
// finds pages and groups again by these names, so this must run before it.
void TMainForm::createRibbon() {
    MainRibbon = new Ribbon(this);
    for (const RibbonPageLayout& pageRow : ribbonLayout()) {
        QWidget* page = MainRibbon->addPage(text(pageRow.name));
        for (const RibbonGroupLayout& groupRow : pageRow.groups) {
            RibbonGroup* group = MainRibbon->addGroup(page, text(groupRow.name));
            for (const char* name : groupRow.buttons)
                group->addLargeButton(action(text(name)));
        }
    }
    // The application menu holds only About, a separator and Quit; Help goes to the ribbon's help
    // button.
    MainRibbon->applicationButton()->setIcon(vintreloIcon(QStringLiteral("bottle")));
    MainRibbon->applicationMenu()->addAction(action(QStringLiteral("helpabout")));
    MainRibbon->applicationMenu()->addSeparator();
    MainRibbon->applicationMenu()->addAction(action(QStringLiteral("livredecavequitter")));
    MainRibbon->setHelpAction(action(QStringLiteral("helpindex")));
    // The ribbon takes the place of the menu bar.
    setMenuWidget(MainRibbon);
}

// Walks every row of menuActions, including those not on the ribbon, and sets text, status tip,
// icon and tooltip, so it can run again after each language switch.
void TMainForm::setCaptions() {
    // A hint shown before a language switch would stay in the old language until the mouse
    // moves to another command.
    statusBar()->clearMessage();
    for (const MenuAction& row : menuActions()) {
        QAction* a = action(text(row.name));
        const QString hint = byLanguage(text(row.hintFr), text(row.hintEn));
        a->setText(byLanguage(text(row.captionFr), text(row.captionEn)));
        // The status bar gets the long hint: "Ouvre le livre de cave|Accès aux vins de la cave"
        // shows "Accès aux vins de la cave".
        a->setStatusTip(longHint(hint));
        // Only a row with iconEn changes icon in English; for the language button that is
        // "language-fr" when anglais is 1, the language it switches to.
        const bool english = anglais == 1 && row.iconEn;
        a->setIcon(vintreloIcon(text(english ? row.iconEn : row.icon)));
        // Screen tips keep the French design texts, except on the language button, whose
        // texts name both languages and follow the language it switches to.
        if (row.iconEn)
            a->setToolTip(screenTip(a->text(), hint));
        else
            a->setToolTip(screenTip(text(row.captionFr), longHint(text(row.hintFr))));
    }

    for (const RibbonPageLayout& pageRow : ribbonLayout()) {
        // Found by the object name given in createRibbon.
        auto* page = MainRibbon->findChild<QWidget*>(text(pageRow.name));
        MainRibbon->setPageCaption(page,
                                   byLanguage(text(pageRow.captionFr), text(pageRow.captionEn)));
        for (const RibbonGroupLayout& groupRow : pageRow.groups) {
            auto* group = MainRibbon->findChild<RibbonGroup*>(text(groupRow.name));
            group->setCaption(byLanguage(text(groupRow.captionFr), text(groupRow.captionEn)));
        }
    }
}
