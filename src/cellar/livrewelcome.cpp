/*
 * Builds the panel the cellar book shows instead of its grid while the cellar is empty: a title, a
 * line of text and four buttons in a two-by-two grid. Clicks on the first-wine and import buttons
 * are passed on as the newWine and importCellar signals. Clicks on the restore and rack buttons
 * open the registered window themselves, and emit cellarReplaced when openRegisteredWindow reports
 * true. The static cellarIsEmpty lets the book decide whether to show the panel without building
 * it.
 */
#include "livrewelcome.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/Uglobale.h"
#include "base/vocabulary.h"
#include "base/windowopeners.h"
#include "database/Udata.h"
#include "platform/icons.h"

namespace {

// Makes one button of the panel. Auto-default is off, so pressing Enter in the window does not
// press it. The left-aligned text and the 44-pixel minimum height give the four buttons the same
// look in the grid.
QPushButton* wayIn(QWidget* parent, const char* name, const char* icon, const QString& caption,
                   const QString& hint) {
    auto* b = new QPushButton(vintreloIcon(QString::fromLatin1(icon)), caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setAutoDefault(false);
    b->setIconSize(QSize(26, 26));
    b->setMinimumHeight(44);
    b->setStyleSheet(QStringLiteral("text-align: left; padding: 4px 12px;"));
    return b;
}

} // namespace

LivreWelcome::LivreWelcome(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("livreWelcome"));
    setFrameShape(QFrame::StyledPanel);
    // As tall as the grid it stands in for, so that the window keeps its size.
    setMinimumHeight(300);
    title = new QLabel(byLanguage("Votre cave est vide : par où commencer ?",
                                  "Your cellar is empty: where to begin?"),
                       this);
    title->setObjectName(QStringLiteral("welcomeTitle"));
    QFont big = title->font();
    // The title's own font is enlarged by 1.4 and made bold: a 10-point font becomes 14 points.
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    title->setFont(big);
    text = new QLabel(
        byLanguage("Choisissez comment faire entrer vos vins. Ce panneau disparaît dès que la "
                   "cave compte un vin.",
                   "Choose how your wines come in. This panel goes away as soon as the cellar "
                   "holds a wine."),
        this);
    text->setObjectName(QStringLiteral("welcomeText"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    title->setAlignment(Qt::AlignCenter);

    newWineButton = wayIn(this, "welcomeNewWine", "new-bottle",
                          byLanguage("Entrer un premier vin", "Add a first wine"),
                          byLanguage("Saisir un vin et ses bouteilles",
                                     "Type in a wine and its bottles"));
    importButton = wayIn(this, "welcomeImport", "import",
                         byLanguage("Importer une cave d'un autre programme",
                                    "Bring a cellar from another program"),
                         byLanguage("Un fichier CSV ou un classeur (.xlsx, .ods) d'un tableur, "
                                    "d'un service de cave en ligne ou d'une application",
                                    "A CSV file or a workbook (.xlsx, .ods) from a spreadsheet, a "
                                    "web cellar service or a phone app"));
    restoreButton = wayIn(this, "welcomeRestore", "restore",
                          byLanguage("Restaurer une sauvegarde ou la cave de la version précédente",
                                     "Restore a backup or the cellar of the earlier version"),
                          byLanguage("Reprendre une sauvegarde de Vintrelo",
                                     "Bring back a backup of Vintrelo"));
    // The rack button's tooltip depends on select_loc: with place management off, it tells the
    // user to turn that option on rather than describing the button.
    racksButton = wayIn(this, "welcomeRacks", "rack",
                        byLanguage("Créer les casiers", "Create the racks"),
                        select_loc ? byLanguage("Décrire les casiers de la cave",
                                                "Describe the racks of the cellar")
                                   : byLanguage("Activez d'abord la gestion des emplacements "
                                                "dans les options",
                                                "Turn on place management in the options first"));
    // A way in whose window has no registered opener is greyed out, so a click never asks
    // openRegisteredWindow for a window it cannot open. The rack button also needs select_loc.
    restoreButton->setEnabled(hasWindowOpener(QString::fromLatin1(opener::restore)));
    racksButton->setEnabled(select_loc &&
                            hasWindowOpener(QString::fromLatin1(opener::rackManagement)));

    auto* buttons = new QGridLayout;
    buttons->addWidget(newWineButton, 0, 0);
    buttons->addWidget(importButton, 0, 1);
    buttons->addWidget(restoreButton, 1, 0);
    buttons->addWidget(racksButton, 1, 1);
    auto* layout = new QVBoxLayout(this);
    // The stretch above is half the stretch below, so the block sits above the middle of the
    // frame.
    layout->addStretch(1);
    layout->addWidget(title);
    layout->addWidget(text);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    layout->addStretch(2);

    connect(newWineButton, &QPushButton::clicked, this, &LivreWelcome::newWine);
    connect(importButton, &QPushButton::clicked, this, &LivreWelcome::importCellar);
    // cellarReplaced is emitted only when openRegisteredWindow returns true, so the book reloads
    // only after a window was actually shown.
    connect(restoreButton, &QPushButton::clicked, this, [this] {
        if (openRegisteredWindow(QString::fromLatin1(opener::restore)))
            emit cellarReplaced();
    });
    connect(racksButton, &QPushButton::clicked, this, [this] {
        if (openRegisteredWindow(QString::fromLatin1(opener::rackManagement)))
            emit cellarReplaced();
    });
}

// The rows shown settle the answer without the database whenever they can: any visible row means
// not empty, and zero rows without a filter means empty. Only zero rows under a filter leads to a
// query.
bool LivreWelcome::cellarIsEmpty(int visibleRows, bool filtered) {
    if (visibleRows > 0)
        return false;
    if (!filtered)
        return true;
    try {
        // The inner FIRST 1 reads at most one key, so the count is 0 or 1 whatever the size of the
        // cellar.
        const bool empty =
            Datamodule1->scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT FIRST 1 CLE FROM "
                                               "VTRO_CAVE)"))
                .toInt() == 0;
        // Ends the reading transaction unless a user action is open.
        Datamodule1->commitIfIdle();
        return empty;
    } catch (const fb::Error&) {
        // On a database failure the cellar is treated as not empty, so the panel stays hidden and
        // the grid is left as it was.
        return false;
    }
}
