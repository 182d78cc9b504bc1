/*
 * Builds the frameless start-up window and chooses the per-user data folder. The constructor lays
 * out a row of four icons, the gold title, a loading line and a bottom grid with version, tagline
 * and site, then calls FormCreate. FormCreate fills the texts in the language in force, enlarges
 * the title and hands the window to applyWindowConventions at half the screen height. The title
 * font is scaled a second time after that call, so the font steps in FormCreate must keep their
 * order.
 */
#include "Usplash.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "base/Uglobale.h"
#include "base/helpers.h"
#include "base/vocabulary.h"
#include "base/windowstyle.h"
#include "platform/icons.h"
#include "platform/windowkit.h"

// Global pointer to the splash; it starts null and nothing in this file assigns it.
TForm_splash* Form_splash = nullptr;

namespace {

// Layout size the window is drawn for, passed as designedSize to applyWindowConventions.
constexpr QSize kDesignedSize(520, 320);
// Title size as a multiple of the window font: a 9-point font gives a 28.8-point title.
constexpr double kTitleScale = 3.2;

} // namespace

// Three cases: an empty application-data folder gives the program folder; otherwise
// "<folder>/Vintrelo" when it exists or can be made, so "/data/" gives "/data/Vintrelo" in native
// separators; else the application-data folder itself.
QString choose_netdirpath(const QString& appDataFolder, const QString& programFolder) {
    if (appDataFolder.isEmpty())
        return withoutTrailingSeparator(programFolder);
    const QString folder = withoutTrailingSeparator(appDataFolder);
    const QString own = QDir(folder).filePath(QStringLiteral("Vintrelo"));
    // The existence test comes first so that an existing folder is used without calling mkpath,
    // which also creates missing parent folders.
    if (QDir(own).exists() || QDir().mkpath(own))
        return QDir::toNativeSeparators(own);
    return QDir::toNativeSeparators(folder);
}

TForm_splash::TForm_splash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("Form_splash"));
    setWindowTitle(QStringLiteral("Vintrelo"));

    auto* pictures = new QHBoxLayout;
    pictures->setSpacing(10);
    // Four icons at 28 by 28 pixels; the stretch after them keeps the row at the left.
    for (const char* name : {"bottle", "glass", "book", "rack"}) {
        auto* picture = new QLabel(this);
        picture->setPixmap(vintreloIcon(QString::fromLatin1(name)).pixmap(28, 28));
        pictures->addWidget(picture);
    }
    pictures->addStretch(1);

    titre = new QLabel(QStringLiteral("Vintrelo"), this);
    titre->setObjectName(QStringLiteral("titre"));
    titre->setAlignment(Qt::AlignCenter);
    // The title is the one text in the gold of the icon set; the others stay white.
    titre->setStyleSheet(QStringLiteral("color: #e8c56a;"));

    texte = new QLabel(this);
    texte->setObjectName(QStringLiteral("texte"));
    texte->setAlignment(Qt::AlignCenter);

    Version_number = new QLabel(this);
    Version_number->setObjectName(QStringLiteral("Version_number"));

    auteur = new QLabel(this);
    auteur->setObjectName(QStringLiteral("auteur"));
    auteur->setAlignment(Qt::AlignRight);
    site = new QLabel(QStringLiteral("www.vintrelo.example"), this);
    site->setObjectName(QStringLiteral("site"));
    site->setAlignment(Qt::AlignRight);

    // Version sits in row 1 beside the site so both share the bottom line; the tagline sits above
    // the site in the right column, and cell (0, 0) stays empty.
    auto* bottom = new QGridLayout;
    bottom->addWidget(Version_number, 1, 0, Qt::AlignLeft | Qt::AlignBottom);
    bottom->addWidget(auteur, 0, 1);
    bottom->addWidget(site, 1, 1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 14);
    column->addLayout(pictures);
    // Stretches of 2 above and 3 below put two fifths of the spare height over the title block, so
    // it sits a little above the middle.
    column->addStretch(2);
    column->addWidget(titre);
    column->addWidget(texte);
    column->addStretch(3);
    column->addLayout(bottom);

    // Called last because it writes into the labels created above.
    FormCreate();
}

void TForm_splash::FormCreate() {
    // With version_num "3" and release_num "2" this shows "Version : 3.2".
    Version_number->setText(QStringLiteral("Version : ") + version_num + QLatin1Char('.') +
                            release_num);
    texte->setText(byLanguage(QStringLiteral("Chargement en cours"),
                              QStringLiteral("Loading in progress...")));
    auteur->setText(byLanguage(QStringLiteral("Un livre de cave pour l'amateur de vin"),
                               QStringLiteral("A cellar book for the wine lover")));

    QFont title = font();
    title.setPointSizeF(title.pointSizeF() * kTitleScale);
    title.setBold(true);
    titre->setFont(title);

    // The splash takes half the screen height, where the other windows take four fifths; it
    // has no OK, and nothing may close it but the start-up.
    const qreal designedPoints = font().pointSizeF();
    WindowConventions c;
    c.look = currentLook();
    c.designedSize = kDesignedSize;
    c.screenShare = 0.5;
    c.centreOn = nullptr;
    c.onCancel = [] {};
    applyWindowConventions(this, c);
    // The window font was scaled with the screen; the title follows it.
    title.setPointSizeF(title.pointSizeF() * font().pointSizeF() / designedPoints);
    titre->setFont(title);
}
