/*
 * Checks the update server for a newer program and newer reference data, and installs them.
 * showEvent queues verification, which asks for both versions through askVersion. Each answer goes
 * into list_version and into lines_ as "description;installed;last", and the Upgrade button shows
 * when either version differs. LMDShapeButton1Click calls telechargement for the program or
 * telechargement_base for the reference data. Both fetch a package and its signature into a
 * temporary folder and open them with update::openVerifiedPackage. The program package then goes
 * to an installer while the program ends; the reference data is merged into the open database.
 * busy_ keeps these steps from overlapping, and closing_ stops them once the window is closing.
 */
#include "maintenance/Umiseajour.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMetaObject>
#include <QNetworkInformation>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QShowEvent>
#include <QStandardPaths>
#include <QStyle>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <algorithm>

#include "base/Uglobale.h"
#include "base/helpers.h"
#include "base/vocabulary.h"
#include "base/windowstyle.h"
#include "database/Udata.h"
#include "maintenance/miseajourflow.h"
#include "maintenance/referencemerge.h"
#include "platform/headerlist.h"
#include "platform/registry.h"
#include "platform/waitcursor.h"
#include "platform/windowkit.h"

// Set by the constructor. The destructor clears it only if it still points at that window.
TForm_miseajour* Form_miseajour = nullptr;

namespace {

constexpr QSize designedSize(440, 250);
// The key under which DateCheck and Databases are written.
const QString softwareKey = QStringLiteral("Software\\Vintrelo\\Software");

// The largest files the update accepts: a package and what it may hold.
constexpr qint64 maxProgramPackage = qint64(1) << 30;
// 512 << 20 bytes is 512 MiB, against 1 << 30 bytes (1 GiB) for the program. Each limit bounds
// both the download and the file taken out of the package.
constexpr qint64 maxReferencePackage = qint64(512) << 20;
// A signature larger than 1024 bytes is not taken.
constexpr qint64 maxSignature = 1024;

const ControlText controlTexts[] = {
    {"TForm_miseajour", "Mise à jour version Vintrelo", "Upgrade Vintrelo version", nullptr,
     nullptr},
    {"LMDShapeButton1", "&Mise à jour", "&Upgrade", "Lancement de la mise à jour",
     "Upgrade version"},
    {"LMDShapeButton2", "A&nnuler", "&Cancel", "Annuler", "Cancel"},
    {"Gauge1", nullptr, nullptr, "Etat d'avancement de la mise à jour", "Upgrade status"},
    {"LMDLabelFill1", "Vintrelo", "Vintrelo", nullptr, nullptr},
};

// Hands a Debian package to a software installer of the desktop, which shows it and installs
// it once the user agrees (with the administrator's password); the desktop's own choice for the
// file when none of the known installers is there.
bool openWithPackageInstaller(const QString& package) {
    // Tried in this order; the first one found that also starts wins. One that fails to start lets
    // the next one try.
    const QList<QPair<QString, QStringList>> installers{
        {QStringLiteral("gnome-software"), {QStringLiteral("--local-filename"), package}},
        {QStringLiteral("plasma-discover"), {package}},
        {QStringLiteral("gdebi-gtk"), {package}},
        {QStringLiteral("qapt-deb-installer"), {package}},
    };
    for (const auto& [program, arguments] : installers) {
        const QString found = QStandardPaths::findExecutable(program);
        if (!found.isEmpty() && QProcess::startDetached(found, arguments))
            return true;
    }
    return openDocument(package);
}

// Loads the default backend on the first call. Only a reachability of Disconnected counts as
// offline; no backend or an unknown state counts as online.
bool systemSaysOnline() {
    if (!QNetworkInformation::instance() && !QNetworkInformation::loadDefaultBackend())
        return true; // nobody to ask: the request will tell
    const QNetworkInformation* info = QNetworkInformation::instance();
    return !info || info->reachability() != QNetworkInformation::Reachability::Disconnected;
}

QString internetFailure() {
    return byLanguage("Impossible de se connecter à Internet", "Internet connection failure");
}

QString downloadFailure() {
    return byLanguage("Impossible de télécharger le fichier", "Download failure");
}

// What a failed version request tells the user.
QString requestFailureText(const http::Reply& r) {
    switch (r.failure) {
    case http::Failure::Status:
        return byLanguage("Le serveur de mise à jour a répondu par l'erreur %1",
                          "The update server answered with error %1")
            .arg(r.status);
    case http::Failure::TooLarge:
        return byLanguage("La réponse du serveur de mise à jour est trop longue",
                          "The update server's answer is too long");
    case http::Failure::Timeout:
        return byLanguage("Le serveur de mise à jour ne répond pas",
                          "The update server does not answer");
    case http::Failure::ProxyAuthentication:
        return byLanguage("Le proxy refuse l'utilisateur ou le mot de passe des options",
                          "The proxy refuses the user or password of the options");
    // An empty refusedRedirect means the chain of redirects was given up. Otherwise the refused
    // address is shown, cut to 120 characters.
    case http::Failure::Redirect:
        if (r.refusedRedirect.isEmpty())
            return byLanguage("Le serveur de mise à jour renvoie d'adresse en adresse : la "
                              "demande est abandonnée",
                              "The update server redirects again and again: the request was "
                              "given up");
        return byLanguage("Le serveur de mise à jour renvoie vers %1, qui n'est pas une adresse "
                          "https:// : la demande n'y a pas été envoyée",
                          "The update server redirects to %1, which is not an https:// "
                          "address: the request was not sent there")
            .arg(http::plainExcerpt(r.refusedRedirect.toDisplayString(), 120));
    case http::Failure::Dropped:
        return byLanguage("Le serveur de mise à jour a fermé la connexion sans répondre ; la "
                          "demande n'a pas été envoyée une seconde fois",
                          "The update server closed the connection without answering; the "
                          "request was not sent a second time");
    // Any other failure shows the transport's text, or "-" when it has none.
    default:
        return byLanguage("Erreur de connexion : %1", "Connection error: %1")
            .arg(r.errorText.isEmpty() ? QStringLiteral("-") : r.errorText);
    }
}

// A version as part of a file name.
QString fileSafe(const QString& text) {
    QString safe = text;
    safe.replace(QRegularExpression(QStringLiteral("[^0-9A-Za-z._-]")), QStringLiteral("_"));
    return safe;
}

} // namespace

// connectionAvailable, installPackage and endProgram are members, set here to their defaults and
// left open to replacement. endProgram closes MainForm through a queued call, after the current
// handler has returned.
TForm_miseajour::TForm_miseajour(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TForm_miseajour"));
    Form_miseajour = this;
    connectionAvailable = systemSaysOnline;
    installPackage = openWithPackageInstaller;
    endProgram = [] {
        if (MainForm)
            QMetaObject::invokeMethod(MainForm, &QWidget::close, Qt::QueuedConnection);
        else
            QCoreApplication::quit();
    };
    client_.setUserAgent(QStringLiteral("Vintrelo/%1.%2").arg(version_num, release_num));
    buildControls();
    FormCreate();
    // Enter and Escape close the window; it stands in the middle of the screen.
    styleWindow(
        this, designedSize, [this] { reject(); }, [this] { reject(); }, true);
    // Run after styleWindow has scaled the window, whose fonts set the widths.
    fitColumns();
}

// For example, column 0 with contents 70 px wide, a 16 px average character and a title needing 90
// px gets max(70 + 32, 90) = 102 px. The last column gets no gap.
void TForm_miseajour::fitColumns() {
    // The designed widths are a floor: after the window's scaling the titles and versions may
    // need more.
    QHeaderView* header = list_version->header();
    for (int c = 0; c < list_version->columnCount(); ++c) {
        list_version->resizeColumnToContents(c);
        const int title =
            header->fontMetrics().horizontalAdvance(list_version->headerItem()->text(c)) +
            header->style()->pixelMetric(QStyle::PM_HeaderMargin) * 4 + 8;
        // The last column takes what is left of the list.
        const int gap = c + 1 < list_version->columnCount()
                            ? list_version->fontMetrics().averageCharWidth() * 2
                            : 0;
        list_version->setColumnWidth(c, std::max(list_version->columnWidth(c) + gap, title));
    }
}

TForm_miseajour::~TForm_miseajour() {
    // Cancels any request in flight, so no reply reaches a destroyed window.
    client_.cancel();
    if (Form_miseajour == this)
        Form_miseajour = nullptr;
}

void TForm_miseajour::buildControls() {
    auto* main = new QVBoxLayout(this);
    LMDLabelFill1 = new QLabel(this);
    LMDLabelFill1->setObjectName(QStringLiteral("LMDLabelFill1"));
    QFont title = LMDLabelFill1->font();
    title.setPointSizeF(title.pointSizeF() * 2.2);
    title.setBold(true);
    LMDLabelFill1->setFont(title);
    LMDLabelFill1->setAlignment(Qt::AlignCenter);
    main->addWidget(LMDLabelFill1);

    list_version = new HeaderList(this);
    list_version->setObjectName(QStringLiteral("list_version"));
    list_version->setFocusPolicy(Qt::NoFocus);
    list_version->header()->setStretchLastSection(true);
    list_version->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    main->addWidget(list_version, 1);

    Gauge1 = new QProgressBar(this);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);
    main->addWidget(Gauge1);

    upgradeButton = new QPushButton(this);
    upgradeButton->setObjectName(QStringLiteral("LMDShapeButton1"));
    upgradeButton->setAutoDefault(false);
    // Shown only when verification finds a newer version.
    upgradeButton->hide();
    cancelButton = new QPushButton(this);
    cancelButton->setObjectName(QStringLiteral("LMDShapeButton2"));
    cancelButton->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(upgradeButton);
    buttons->addWidget(cancelButton);
    main->addLayout(buttons);

    // One panel of status, on as many lines as the longer texts need.
    StatusBar1 = new QLabel(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setWordWrap(true);
    StatusBar1->setFrameShape(QFrame::StyledPanel);
    StatusBar1->setFrameShadow(QFrame::Sunken);
    // Room for two lines of text plus 8 pixels of frame.
    StatusBar1->setMinimumHeight(StatusBar1->fontMetrics().lineSpacing() * 2 + 8);
    StatusBar1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    main->addWidget(StatusBar1);

    connect(upgradeButton, &QPushButton::clicked, this, &TForm_miseajour::LMDShapeButton1Click);
    connect(cancelButton, &QPushButton::clicked, this, &TForm_miseajour::LMDShapeButton2Click);
}

void TForm_miseajour::FormCreate() {
    applyControlTexts(this, controlTexts, MissingControls::Forbidden);
    // Column widths go through scale() when scale_ecran is set and stay as designed otherwise.
    list_version->setScale(scale_ecran ? std::function<int(int)>([](int a) { return scale(a); })
                                       : std::function<int(int)>([](int a) { return a; }));
    list_version->setTitles(QStringList{byLanguage("", "Description"),
                                        byLanguage("Installée", "Installed"),
                                        byLanguage("Dernière Version", "Last Version")});
    list_version->setColumnWidths({120, 80, 80});
}

void TForm_miseajour::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!checked_)
        QMetaObject::invokeMethod(this, &TForm_miseajour::verification, Qt::QueuedConnection);
}

QString TForm_miseajour::statusText() const {
    return StatusBar1->text();
}

void TForm_miseajour::status(const QString& text) {
    StatusBar1->setText(text);
}

void TForm_miseajour::addLine(const QString& description, const QString& installed,
                              const QString& last) {
    // lines_ keeps the three fields joined by ';', for LMDShapeButton1Click and setInstalled to
    // split. The list takes them joined by '|'.
    lines_ << description + u';' + installed + u';' + last;
    list_version->addLine(description + u'|' + installed + u'|' + last);
    fitColumns();
}

// An index out of range gives an empty string, which splits into one part, so the call does
// nothing.
void TForm_miseajour::setInstalled(int line, const QString& installed) {
    QStringList parts = lines_.value(line).split(u';');
    if (parts.size() != 3)
        return;
    parts[1] = installed;
    lines_[line] = parts.join(u';');
    list_version->setLineText(line, parts.join(u'|'));
}

// The answer is at most 1024 bytes. A cancelled request, or one made while closing, returns false
// silently. Other failures show a box and a status. answer is set only on success.
bool TForm_miseajour::askVersion(const QString& path, const QList<QPair<QString, QString>>& fields,
                                 QString& answer) {
    const http::Reply reply = client_.postForm(update::serverUrl(path), fields, 1024);
    if (closing_ || reply.failure == http::Failure::Cancelled)
        return false;
    if (!reply.ok()) {
        err(requestFailureText(reply), 0);
        status(byLanguage("Le port http est bloqué", "Http port is blocked"));
        return false;
    }
    answer = update::versionText(reply.body);
    return true;
}

// checked_ is set first, so the check runs once per window. The scope guard clears busy_ on every
// return.
void TForm_miseajour::verification() {
    if (checked_)
        return;
    checked_ = true;
    busy_ = true;
    const auto done = qScopeGuard([this] { busy_ = false; });

    // A yes only carries on with the request; no connection is launched here.
    if (connectionAvailable && !connectionAvailable()) {
        const int answer = confirm(
            byLanguage("Vous n'êtes pas connecté à internet. Voulez vous lancer la connexion ?",
                       "You are not connected to internet. do you want to launch the connection "
                       "?"));
        if (answer != confirm_yes) {
            status(byLanguage("Pas de connexion Internet", "No connection to internet found"));
            return;
        }
    }
    QString why;
    // When no valid address can be made, why tells the reason, both in the status and in a box.
    const QUrl server = update::serverUrl(QString::fromLatin1(update::programVersionPath), &why);
    if (!server.isValid()) {
        status(why);
        err(why, 0);
        return;
    }
    status(byLanguage("Connexion au serveur de mise à jour %1...",
                      "Connecting to the update server %1...")
               .arg(server.host()));
    client_.setProxy(update::proxyFromSettings());

    const QString installed = version_num + u'.' + release_num;
    const QString checkFailed = byLanguage("Impossible de vérifier la dernière version disponible",
                                           "Checking last version failure");
    const QString emptyAnswer = byLanguage("Impossible de vérifier la dernière version disponible",
                                           "Checking of last version number failure");
    QString program;
    // Any failed request returns at once, leaving Upgrade hidden and the check date unchanged.
    if (!askVersion(QString::fromLatin1(update::programVersionPath),
                    {{QStringLiteral("version"), installed}}, program))
        return;
    bool newer = false;
    bool failed = false;
    // An answer that is not a version is listed with the installed version on both sides.
    // LMDShapeButton1Click skips lines whose two versions are equal, so nothing is offered for it.
    if (update::isVersion(program)) {
        addLine(QStringLiteral("Vintrelo"), installed, program);
        newer = program != installed;
    } else {
        if (!program.isEmpty())
            addLine(QStringLiteral("Vintrelo"), installed, installed);
        status(program.isEmpty() ? emptyAnswer : checkFailed);
        failed = true;
    }

    if (!failed)
        status(
            byLanguage("Vérification version base de données...", "Checking databases version..."));
    // The server knows "no reference data yet" as "None", whatever the language shows.
    const QString installedBase =
        version_base == QLatin1String("Aucune") ? QStringLiteral("None") : version_base;
    // This request sends both the reference version and the program version.
    QString base;
    if (!askVersion(
            QString::fromLatin1(update::referenceVersionPath),
            {{QStringLiteral("version"), installedBase}, {QStringLiteral("soft"), installed}},
            base))
        return;
    const QString description = byLanguage("Base de Données", "Database");
    // The list shows version_base, not the "None" sent to the server. nouvelle_base keeps the
    // server's version for telechargement_base to record.
    if (update::isVersion(base)) {
        addLine(description, version_base, base);
        nouvelle_base = base;
        newer = newer || base != version_base;
    } else {
        if (!base.isEmpty())
            addLine(description, version_base, version_base);
        else
            status(emptyAnswer);
        failed = true;
    }

    // Upgrade is offered for whichever part reads newer, even when the other part failed. The
    // "newer" status is then left out, so the failure text stays.
    upgradeButton->setVisible(newer);
    if (newer) {
        if (!failed)
            status(byLanguage("Une nouvelle version est disponible : cliquez sur Mise à jour",
                              "A newer version is available: click Upgrade"));
        return;
    }
    // The week starts again only after a check that read both versions.
    if (failed)
        return;
    // Reached only when both versions were read and neither is newer.
    date_check = QDate::currentDate();
    registry::Key key;
    if (key.open(softwareKey, true))
        key.writeBinary(QStringLiteral("DateCheck"),
                        registry::encodeDayCount(registry::dayCountFromDate(date_check)));
    status(byLanguage("Vintrelo et ses bases de données sont à jour",
                      "Vintrelo and its databases are up to date"));
}

void TForm_miseajour::LMDShapeButton1Click() {
    if (busy_)
        return;
    bool programStarted = false;
    for (int i = 0; i < lines_.size() && !closing_; ++i) {
        const QStringList parts = lines_[i].split(u';');
        if (parts.size() != 3 || parts[1] == parts[2])
            continue;
        // A newer program is installed first; the reference data waits for it.
        if (parts[0] == QLatin1String("Vintrelo")) {
            programStarted = true;
            telechargement();
        } else if (!programStarted) {
            telechargement_base();
        }
    }
}

void TForm_miseajour::LMDShapeButton2Click() {
    reject();
}

// closing_ and the cancel come before the dialog closes, so a transfer in flight returns Cancelled
// and its caller stops quietly.
void TForm_miseajour::reject() {
    closing_ = true;
    client_.cancel();
    QDialog::reject();
}

// A HEAD request first checks that the file exists and that its size is known, above zero and
// within maxBytes. Only then is the file downloaded, under the same limit. Connection failures say
// so in the status; other failures say the download failed.
bool TForm_miseajour::DownloadFile(const QString& path, const QString& target, qint64 maxBytes) {
    QString why;
    const QUrl url = update::serverUrl(path, &why);
    if (!url.isValid()) {
        status(why);
        return false;
    }
    client_.setProxy(update::proxyFromSettings());
    const http::Reply head = client_.head(url);
    if (closing_ || head.failure == http::Failure::Cancelled)
        return false;
    if (head.failure == http::Failure::Transport || head.failure == http::Failure::Timeout ||
        head.failure == http::Failure::ProxyAuthentication ||
        head.failure == http::Failure::Dropped) {
        status(internetFailure());
        return false;
    }
    // A refused redirect gets a box that names it; the status line is left as it was.
    if (head.failure == http::Failure::Redirect) {
        // Said in a box: the status line then tells what failed.
        err(requestFailureText(head), 0);
        return false;
    }
    if (!head.ok() || head.contentLength <= 0 || head.contentLength > maxBytes) {
        status(downloadFailure());
        return false;
    }
    Gauge1->setValue(0);
    // The gauge and the percentage are redrawn at most every 50 ms, and only when the
    // percentage moves: a fast transfer is not held up by its own progress.
    int shown = -1;
    QElapsedTimer sinceShown;
    const http::Reply got = client_.download(
        url, target, maxBytes, [this, &shown, &sinceShown](qint64 received, qint64 total) {
            // Received 512 bytes of 2048 gives 25. The first call always shows, because sinceShown
            // is not yet valid. 100 shows even within 50 ms.
            const int percent = total > 0 ? int(qRound64(received * 100.0 / total)) : 0;
            if (percent == shown ||
                (percent < 100 && sinceShown.isValid() && !sinceShown.hasExpired(50)))
                return;
            shown = percent;
            sinceShown.start();
            Gauge1->setValue(percent);
            status(QString::number(percent) + QStringLiteral(" %"));
        });
    if (closing_ || got.failure == http::Failure::Cancelled)
        return false;
    if (!got.ok()) {
        const bool connection = got.failure == http::Failure::Transport ||
                                got.failure == http::Failure::Timeout ||
                                got.failure == http::Failure::ProxyAuthentication ||
                                got.failure == http::Failure::Dropped;
        if (got.failure == http::Failure::Redirect)
            err(requestFailureText(got), 0);
        status(connection ? internetFailure() : downloadFailure());
        return false;
    }
    status(byLanguage("Fin du téléchargement", "File downloaded"));
    return true;
}

namespace {

// The signature published beside a package; a missing one leaves no file (the package is
// then refused as not authentic). False only when the transfer itself failed.
bool fetchSignature(http::Client& client, const QString& packagePath, const QString& target) {
    const QUrl url = update::serverUrl(packagePath + QString::fromLatin1(update::signatureSuffix));
    const http::Reply reply = client.download(url, target, maxSignature);
    return reply.ok() || reply.failure == http::Failure::Status ||
           reply.failure == http::Failure::Length || reply.failure == http::Failure::TooLarge;
}

} // namespace

// busy_ keeps a second click or verification from starting another run. The temporary folder sits
// under database_path and is removed with everything in it when this returns.
void TForm_miseajour::telechargement() {
    if (busy_)
        return;
    busy_ = true;
    const auto done = qScopeGuard([this] { busy_ = false; });
    const QString failed = byLanguage("une nouvelle version est disponible mais le "
                                      "téléchargement a échoué",
                                      "A new version is available, but downloading has failed");
    // Downloads land in a folder of their own, removed with everything in it.
    QTemporaryDir work(QDir(database_path).filePath(QStringLiteral(".vintrelo-download-XXXXXX")));
    if (!work.isValid()) {
        status(failed);
        return;
    }
    const QString path = QString::fromLatin1(update::programPackagePath);
    const QString package = work.filePath(QStringLiteral("vintrelo7_new.zip"));
    const QString sig = package + QString::fromLatin1(update::signatureSuffix);
    // A failure seen while closing is not reported, since the window is going.
    if (!DownloadFile(path, package, maxProgramPackage) || !fetchSignature(client_, path, sig)) {
        if (!closing_)
            status(failed);
        return;
    }
    if (closing_)
        return;
    // Checks the signature and takes out only the program package, within maxProgramPackage, into
    // the temporary folder.
    update::OpenedPackage opened = update::openVerifiedPackage(
        package, sig, {{QString::fromLatin1(update::programPackageName), maxProgramPackage}},
        work.path());
    if (opened.failure != update::PackageFailure::None) {
        status(failed);
        err(opened.detail, 0);
        return;
    }

    // The checked package must outlast this program: the installer opens it once we are gone.
    const QString last = lines_.value(0).section(u';', 2, 2);
    const QString kept =
        QDir(database_path).filePath(QStringLiteral("vintrelo-%1.deb").arg(fileSafe(last)));
    // QFile::rename does not overwrite, so a file left by an earlier download is removed first.
    QFile::remove(kept);
    // The file is moved out of the temporary folder before that folder is removed.
    if (!QFile::rename(opened.extraction.path(QString::fromLatin1(update::programPackageName)),
                       kept)) {
        status(failed);
        return;
    }
    // With no installer, or one that failed to start, the program keeps running and the user is
    // told where the checked package is.
    if (!installPackage || !installPackage(kept)) {
        status(byLanguage("Nouvelle version téléchargée et vérifiée",
                          "New version downloaded and checked"));
        err(byLanguage("La nouvelle version, vérifiée, est enregistrée dans %1. Installez-la avec "
                       "l'installateur de logiciels de votre bureau, ou avec la commande « sudo "
                       "apt install %1 », après avoir fermé Vintrelo.",
                       "The new version, checked, is saved as %1. Install it with your "
                       "desktop's software installer, or with the command \"sudo apt install "
                       "%1\", once Vintrelo is closed.")
                .arg(kept),
            0);
        return;
    }
    // The installer waits for the user; this program ends first, as closing it would.
    err(QStringLiteral("La mise à jour va s'effectuer"), 87);
    // closing_ stops the loop in LMDShapeButton1Click, so no reference download starts while the
    // program ends.
    closing_ = true;
    accept();
    if (endProgram)
        endProgram();
}

// Follows telechargement up to the verified package, with the reference limit and the reference
// file name.
void TForm_miseajour::telechargement_base() {
    if (busy_)
        return;
    busy_ = true;
    const auto done = qScopeGuard([this] { busy_ = false; });
    const QString failed =
        byLanguage("Problème dans le téléchargement des bases", "Download failure");
    QTemporaryDir work(QDir(database_path).filePath(QStringLiteral(".vintrelo-download-XXXXXX")));
    if (!work.isValid()) {
        status(failed);
        return;
    }
    const QString path = QString::fromLatin1(update::referencePackagePath);
    const QString package = work.filePath(QStringLiteral("databases7.zip"));
    const QString sig = package + QString::fromLatin1(update::signatureSuffix);
    if (!DownloadFile(path, package, maxReferencePackage) || !fetchSignature(client_, path, sig)) {
        if (!closing_)
            status(failed);
        return;
    }
    if (closing_)
        return;
    const QString name = QString::fromLatin1(update::referenceDatabaseName);
    update::OpenedPackage opened =
        update::openVerifiedPackage(package, sig, {{name, maxReferencePackage}}, work.path());
    if (opened.failure != update::PackageFailure::None) {
        status(failed);
        err(opened.detail, 0);
        return;
    }

    // The wait cursor covers the read and the merge. It is released before each error box.
    WaitCursor busyCursor;
    ReferenceData data;
    try {
        // A file that cannot be read as a database ends the update before anything is merged.
        data = readReferenceDatabase(opened.extraction.path(name));
    } catch (const fb::Error&) {
        busyCursor.release();
        err(QStringLiteral("Erreur lors de la connexion à la base de données"), 85);
        status(byLanguage("Problème de connexion à la base de mise à jour",
                          "Connection failure to upgrade database"));
        return;
    }
    status(byLanguage("Mise à jour : %1 appellations", "Updating : %1 appellations")
               .arg(data.set.appellations.size()));
    try {
        // A failed merge leaves version_base and the stored version unchanged.
        mergeReferenceData(*Datamodule1, data);
    } catch (const fb::Error& e) {
        busyCursor.release();
        showDatabaseError(e);
        status(loadchaine(88, QStringLiteral("Echec de la mise à jour")));
        return;
    }
    // Only now is the new version recorded: a merge that failed is run again in full.
    version_base = nouvelle_base;
    registry::Key key;
    if (key.open(softwareKey, true))
        key.writeString(QStringLiteral("Databases"), nouvelle_base);
    // The installed column of every line but the program's now shows nouvelle_base. Upgrade is
    // hidden, since the program line is not installed here.
    for (int i = 0; i < lines_.size(); ++i) {
        if (lines_[i].section(u';', 0, 0) != QLatin1String("Vintrelo"))
            setInstalled(i, nouvelle_base);
    }
    status(byLanguage("Mise à jour effectuée avec succès", "Databases update done"));
    upgradeButton->hide();
}
