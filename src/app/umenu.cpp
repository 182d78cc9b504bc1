#include "umenu.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStatusBar>

#include "base/Uglobale.h"
#include "base/helpers.h"
#include "base/vocabulary.h"
#include "base/windowstyle.h"
#include "database/Udata.h"
#include "database/database.h"
#include "menucommands.h"
#include "menutables.h"
#include "platform/icons.h"
#include "platform/registry.h"
#include "platform/ribbon.h"
#include "platform/toolkitlanguage.h"
#include "platform/waitcursor.h"

namespace {

// The client area: white, with the program's name written large at the bottom centre.
class CaptionFill : public QWidget {
public:
    explicit CaptionFill(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("LMDFill1"));
        QFont font;
        // Families the design's hand-written look may be found in; the first installed wins.
        font.setFamilies({QStringLiteral("Comic Sans MS"), QStringLiteral("Comic Neue"),
                          QStringLiteral("Purisa"), QStringLiteral("URW Chancery L"),
                          QStringLiteral("DejaVu Serif")});
        font.setPointSize(48);
        font.setBold(true);
        setFont(font);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), Qt::white);

        // A white caption on a white fill reads only by its edge: a soft shadow and a thin
        // outline give it the embossed look.
        const QString caption = QStringLiteral("Vintrelo");
        const QFontMetrics metrics(font());
        const int margin = metrics.height() / 2;
        const QPointF origin((width() - metrics.horizontalAdvance(caption)) / 2.0,
                             height() - margin - metrics.descent());
        QPainterPath text;
        text.addText(origin, font(), caption);
        painter.translate(2, 3);
        painter.fillPath(text, QColor(0x6b, 0x16, 0x28, 40));
        painter.translate(-2, -3);
        painter.setPen(QPen(QColor(0x9a, 0xa4, 0xb0), 1.2));
        painter.setBrush(Qt::white);
        painter.drawPath(text);
    }
};

QString programCaption() {
    return QStringLiteral("Vintrelo ") + version_num + QLatin1Char('.') + release_num;
}

const QString kOptionsKey = QStringLiteral("Software\\Vintrelo\\Options");
const QString kGridKey = QStringLiteral("Software\\Vintrelo\\Grid");

} // namespace

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) {
    FormCreate();
}

TMainForm::~TMainForm() = default;

void TMainForm::FormCreate() {
    setObjectName(QStringLiteral("MainForm"));
    setWindowIcon(vintreloIcon(QStringLiteral("bottle")));
    createActions();
    createRibbon();
    LMDFill1 = new CaptionFill(this);
    setCentralWidget(LMDFill1);
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    statusBar()->setStyleSheet(QStringLiteral(
        "QStatusBar { color: #2c3440; background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
        " stop:0 #e9edf2, stop:1 #d6dce4); border-top: 1px solid #b8c1cc; }"));
    connectHandlers();
    setCaptions();

    MainRibbon->setCaption(programCaption());
    setWindowTitle(programCaption());

    // The window is shown maximised, so the designed size only sets the scale of its fonts. It
    // is never cancelled: Escape must not close the program.
    styleWindow(this, QSize(1024, 720), {}, [] {});
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (event->spontaneous() || shownOnce_)
        return;
    shownOnce_ = true;
    // After the show, so a window opened by FormShow (the about box) comes over a painted frame.
    QMetaObject::invokeMethod(this, &TMainForm::FormShow, Qt::QueuedConnection);
}

void TMainForm::FormShow() {
    useToolkitLanguage(anglais == 1);
    setCaptions();
    // The hint setting is applied by the window conventions, which read affiche_aide.
    if (debut_prog && affiche_propos)
        openWindow(QStringLiteral("helpabout"));
    if (select_check && date_check.isValid() && date_check.daysTo(QDate::currentDate()) > 6)
        openWindow(QStringLiteral("outilsmiseajour"));
    debut_prog = false;
    MainRibbon->setCaption(programCaption());
    setWindowTitle(programCaption());
}

void TMainForm::closeEvent(QCloseEvent* event) {
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}

bool TMainForm::FormCloseQuery() {
    if (select_saveauto && automaticBackup_)
        automaticBackup_();
    return true;
}

QAction* TMainForm::action(const QString& name) const {
    return actions_.value(name, nullptr);
}

void TMainForm::setWindowOpener(const QString& actionName, WindowOpener open) {
    QAction* command = action(actionName);
    if (!command)
        return;
    openers_.insert(actionName, std::move(open));
    command->setEnabled(true);
}

void TMainForm::setAutomaticBackup(WindowOpener run) {
    automaticBackup_ = std::move(run);
}

void TMainForm::openWindow(const QString& actionName) {
    const auto open = openers_.constFind(actionName);
    if (open == openers_.constEnd())
        return;
    try {
        // A window that cannot read what it shows fails as it is built: told, not thrown out of
        // the command (which would end the program).
        (*open)();
    } catch (const fb::Error& e) {
        showDatabaseError(e);
        return;
    }
    const MenuAction* row = findMenuAction(actionName);
    if (!row || !row->postAfter)
        return;
    try {
        post_database();
    } catch (const fb::Error& e) {
        showDatabaseError(e);
    }
}

void TMainForm::LanguageClick() {
    {
        WaitCursor busy;
        anglais = 1 - anglais;
        try {
            fr2gb(anglais);
        } catch (const fb::Error& e) {
            // The translation is one action: nothing was changed, so the language stays too.
            anglais = 1 - anglais;
            showDatabaseError(e);
            return;
        }
        FormShow();
    }
    langue = anglais == 1 ? QStringLiteral("English") : QStringLiteral("Francais");
    registry::WriteBatch once;
    registry::Key options;
    if (options.open(kOptionsKey, true))
        options.writeString(QStringLiteral("Language"), langue);
    // Every list rebuilds its columns, with titles in the new language.
    registry::deleteKey(kGridKey);
}

void TMainForm::Restauration1Click() {
    const int before = anglais;
    openWindow(QStringLiteral("outilsrestauration"));
    if (anglais == before)
        return;
    // The backup set carried the other language: its words are brought to the language now in
    // force.
    anglais = anglais != 0 ? 1 : 0;
    try {
        fr2gb(anglais);
    } catch (const fb::Error& e) {
        showDatabaseError(e);
    }
    FormShow();
}

void TMainForm::Indexdelaide1Click() {
    openHelp();
}

void TMainForm::proposde1Click() {
    openWindow(QStringLiteral("helpabout"));
}

void TMainForm::LivredecaveOuvrirExecute() {
    openWindow(QStringLiteral("livredecaveouvrir"));
}

void TMainForm::livredecavestatExecute() {
    int wines = 0;
    try {
        wines = compte_cave();
    } catch (const fb::Error& e) {
        showDatabaseError(e);
        return;
    }
    if (wines <= 0) {
        err(QStringLiteral("Le livre de cave est vide"), 68);
        return;
    }
    openWindow(QStringLiteral("livredecavestat"));
}

void TMainForm::livredecavenouveauExecute() {
    openWindow(QStringLiteral("livredecavenouveau"));
}

void TMainForm::livredecaveemplacementsExecute() {
    if (!select_loc) {
        err(QStringLiteral("Vous ne gérez pas les emplacements (menu options)"), 67);
        return;
    }
    openWindow(QStringLiteral("livredecaveemplacements"));
}

void TMainForm::conseilchoixvinExecute() {
    openWindow(QStringLiteral("conseilchoixvin"));
}

void TMainForm::conseilchoixpExecute() {
    openWindow(QStringLiteral("conseilchoixp"));
}

void TMainForm::RecherchevinacheteExecute() {
    openWindow(QStringLiteral("Recherchevinachete"));
}

void TMainForm::RecherchevinconsoExecute() {
    openWindow(QStringLiteral("Recherchevinconso"));
}

void TMainForm::conseilinvitesExecute() {
    openWindow(QStringLiteral("conseilinvites"));
}

void TMainForm::administrationappellationExecute() {
    openWindow(QStringLiteral("administrationappellation"));
}

void TMainForm::administrationdomaineExecute() {
    openWindow(QStringLiteral("administrationdomaine"));
}

void TMainForm::administrationmaturiteExecute() {
    openWindow(QStringLiteral("administrationmaturite"));
}

void TMainForm::administrationautresExecute() {
    openWindow(QStringLiteral("administrationautres"));
}

void TMainForm::administrationcasierExecute() {
    openWindow(QStringLiteral("administrationcasier"));
}

void TMainForm::outilsoptionsExecute() {
    openWindow(QStringLiteral("outilsoptions"));
}

void TMainForm::Sauvegarde1Click() {
    openWindow(QStringLiteral("outilssauvegarde"));
}

void TMainForm::outilsmiseajourExecute() {
    openWindow(QStringLiteral("outilsmiseajour"));
}

void TMainForm::outilsoptimisationExecute() {
    openWindow(QStringLiteral("outilsoptimisation"));
}

void TMainForm::outilscalculatriceExecute() {
    startDesktopCalculator();
}

void TMainForm::livredecavequitterExecute() {
    try {
        ferme_database();
    } catch (const fb::Error& e) {
        // The engine lost the connection: what was pending cannot be saved any more, which the
        // user is told, but the program must still end.
        showDatabaseError(e);
    }
    close();
}
