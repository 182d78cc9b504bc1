/*
 * Runs the database repair once, after the window first shows, and reports what it changed.
 * showEvent queues FormActivate, which calls compact::optimiseDatabase with a progress callback.
 * The callback puts each phase's text in Texte and lets the window repaint. FormActivate then
 * shows the summary or the failure, sets finished_ and shows OK. Until finished_ is set, reject
 * and the OK action do nothing, so the window cannot be closed mid-run. Form_compact points at the
 * live window.
 */
#include "maintenance/Ucompact.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "base/Uglobale.h"
#include "base/vocabulary.h"
#include "base/windowstyle.h"
#include "database/Udata.h"
#include "platform/waitcursor.h"
#include "platform/windowkit.h"

// Set by the constructor. The destructor clears it only if it still points at that window.
TForm_compact* Form_compact = nullptr;

namespace {

constexpr QSize designedSize(460, 200);

const ControlText controlTexts[] = {
    {"TForm_compact", "Vintrelo", "Vintrelo", nullptr, nullptr},
    {"LMDShapeButton2", "&OK", "&OK", "Retour au menu", "Back to main menu"},
};

// A value outside the four phases gives an empty text.
QString phaseText(compact::Phase phase) {
    switch (phase) {
    case compact::Phase::CellarLinks:
        return byLanguage("Vérification historique vins en cave", "Check cellar wines history");
    case compact::Phase::ConsumedLinks:
        return byLanguage("Vérification historique vins consommés", "Check consumed wines history");
    case compact::Phase::Places:
        return byLanguage("Vérification emplacements", "Check wines location");
    case compact::Phase::Writing:
        return byLanguage("Enregistrement des corrections", "Saving the repairs");
    }
    return {};
}

// The zero test adds wines and racks even when places is false, though those two lines are shown
// only with place management on. For example, with cellarLinks 2, consumedLinks 0 and places off,
// there are two lines, ending ": 2" and ": 0".
QString summary(const compact::Outcome& o, bool places) {
    if (o.cellarLinks + o.consumedLinks + o.wines + o.racks == 0)
        return byLanguage("Aucune incohérence trouvée", "No inconsistency found");
    QStringList lines;
    lines << byLanguage("Liens d'achat corrigés (vins en cave) : %1",
                        "Purchase links repaired (cellar wines): %1")
                 .arg(o.cellarLinks)
          << byLanguage("Liens d'achat corrigés (vins consommés) : %1",
                        "Purchase links repaired (consumed wines): %1")
                 .arg(o.consumedLinks);
    if (places)
        lines << byLanguage("Emplacements de vins corrigés : %1", "Wine places repaired: %1")
                     .arg(o.wines)
              << byLanguage("Casiers corrigés : %1", "Racks repaired: %1").arg(o.racks);
    return lines.join(u'\n');
}

} // namespace

// buildControls must run before FormCreate, which finds the controls by their object names.
TForm_compact::TForm_compact(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TForm_compact"));
    Form_compact = this;
    buildControls();
    FormCreate();

    WindowConventions c;
    c.look = currentLook();
    c.designedSize = designedSize;
    // A small notice: half the screen height at most, not the usual share.
    c.screenShare = 0.5;
    c.centreOn = MainForm;
    // Enter and Escape close the window only once the work is over.
    c.onOk = [this] {
        if (finished_)
            LMDShapeButton2Click();
    };
    c.onCancel = [this] { reject(); };
    c.onHelp = openHelp;
    applyWindowConventions(this, c);
}

TForm_compact::~TForm_compact() {
    if (Form_compact == this)
        Form_compact = nullptr;
}

void TForm_compact::buildControls() {
    auto* main = new QVBoxLayout(this);
    Texte = new QLabel(this);
    Texte->setObjectName(QStringLiteral("Texte"));
    Texte->setAlignment(Qt::AlignCenter);
    Texte->setWordWrap(true);
    QFont big = Texte->font();
    // The phase text is drawn at 1.3 times the label's font size, in bold.
    big.setPointSizeF(big.pointSizeF() * 1.3);
    big.setBold(true);
    Texte->setFont(big);
    Resume = new QLabel(this);
    Resume->setObjectName(QStringLiteral("Resume"));
    Resume->setAlignment(Qt::AlignCenter);
    Resume->setWordWrap(true);
    main->addStretch(1);
    main->addWidget(Texte);
    main->addWidget(Resume);
    main->addStretch(1);

    okButton = new QPushButton(this);
    okButton->setObjectName(QStringLiteral("LMDShapeButton2"));
    // Hidden, and never the default button, until the work is over; FormActivate shows it.
    okButton->setAutoDefault(false);
    okButton->setMinimumWidth(100);
    okButton->hide();
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(okButton);
    bottom->addStretch(1);
    main->addLayout(bottom);
    connect(okButton, &QPushButton::clicked, this, &TForm_compact::LMDShapeButton2Click);
}

void TForm_compact::FormCreate() {
    // MissingControls::Forbidden requires a control for each name in controlTexts, which
    // buildControls provides.
    applyControlTexts(this, controlTexts, MissingControls::Forbidden);
}

void TForm_compact::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Queued, so FormActivate runs after this show event returns, once the window can paint.
    // started_ keeps a later show from queuing it again.
    if (!started_)
        // After the show, so that the phase texts appear over a painted window.
        QMetaObject::invokeMethod(this, &TForm_compact::FormActivate, Qt::QueuedConnection);
}

// The repair runs on the GUI thread. The repaint and processEvents let each phase text appear
// between steps. User input events are left out, so no click is handled mid-run.
void TForm_compact::showText(const QString& text) {
    Texte->setText(text);
    if (isVisible()) {
        Texte->repaint();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

// started_ makes a second call, queued or direct, do nothing.
void TForm_compact::FormActivate() {
    if (started_)
        return;
    started_ = true;
    compact::Progress progress;
    progress.phase = [this](compact::Phase p) { showText(phaseText(p)); };
    bool ok = false;
    {
        // The wait cursor lasts only for the repair. On failure it is released first, so the error
        // box is not shown under it.
        WaitCursor busy;
        try {
            outcome_ = compact::optimiseDatabase(*Datamodule1, select_loc, progress);
            ok = true;
        } catch (const fb::Error& e) {
            // Cleared, so outcome() reads all zero after a failure.
            outcome_ = {};
            busy.release();
            showText(byLanguage("Echec de l'optimisation : la base de données n'a pas été modifiée",
                                "Optimization failed: the database was not changed"));
            showDatabaseError(e);
        }
    }
    if (ok) {
        Texte->setText(
            byLanguage("Optimisation effectuée avec succès", "Database Optimized successfully"));
        // select_loc decides whether the wine and rack lines are listed.
        Resume->setText(summary(outcome_, select_loc));
    }
    finished_ = true;
    okButton->show();
    okButton->setFocus();
}

void TForm_compact::LMDShapeButton2Click() {
    accept();
}

// Escape, the cancel action and the title-bar close all reach QDialog::reject through here, so
// they wait for finished_.
void TForm_compact::reject() {
    if (finished_)
        QDialog::reject();
}
