/*
 * The About box shows the program name and version, the maker's web and mail addresses as
 * clickable links, facts about the computer, and a "wine of the day" memo. The memo comes from
 * wineOfTheDay, which picks a random appellation record and hands its fields to wineOfTheDayText;
 * bestVintages and filledLines parse the memo columns for it. The constructor must call
 * buildControls before FormCreate, because FormCreate fills the widgets that buildControls
 * creates. OK copies the start-up check box into affiche_propos and the registry. Link clicks go
 * through the replaceable openLink function and report a failure through err.
 */
#include "Upropos.h"

#include <QCheckBox>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QVBoxLayout>
#include <algorithm>

#include "base/Uglobale.h"
#include "base/helpers.h"
#include "base/vocabulary.h"
#include "base/windowstyle.h"
#include "database/Udata.h"
#include "platform/registry.h"
#include "platform/systeminfo.h"
#include "platform/windowkit.h"

namespace {

// The size handed to styleWindow for the box.
constexpr QSize designedSize(540, 480);

// Shared by both links and the title label, so the title and the addresses keep one colour.
const QString linkColour = QStringLiteral("#ffd34d");

// The memo lines that hold something.
QStringList filledLines(const QString& memo) {
    // Blank and whitespace-only lines are dropped, so the callers can test isEmpty to know whether
    // a memo column has any content.
    QStringList lines = memoLines(memo);
    lines.removeIf([](const QString& line) { return line.trimmed().isEmpty(); });
    return lines;
}

// Both the target and the visible text are HTML-escaped, because Label2 and Label4 render rich
// text.
QString link(const QString& href, const QString& text) {
    return QStringLiteral("<a href=\"%1\" style=\"color:%2;\">%3</a>")
        .arg(href.toHtmlEscaped(), linkColour, text.toHtmlEscaped());
}

QLabel* namedLabel(const char* name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// Items each followed by ", ", the last by ".".
QString enumeration(const QStringList& items) {
    // Callers only pass non-empty lists; for example {"1990", "1985"} gives "1990, 1985.".
    return items.join(QStringLiteral(", ")) + u'.';
}

} // namespace

QString makerWebAddress() {
    return QStringLiteral("https://www.vintrelo.example");
}

QString makerMailAddress() {
    return QStringLiteral("support@vintrelo.example");
}

QStringList bestVintages(const QString& millesime) {
    // "year,rating" -> "rating,year": sorted as texts, the best rating comes last and, among
    // equal ratings, the later year. A one-digit rating is padded so that it still sorts
    // below the two-digit ones and the year keeps its place in the key.
    QStringList keys;
    // Lines are taken as "yyyy,r" or "yyyy,rr": "1990,18" gives the key "18,1990", and "1995,9"
    // gives " 9,1995". The space sorts below every digit, so a rating of 9 ranks below 18.
    for (const QString& line : filledLines(millesime))
        keys << line.mid(5, 2).rightJustified(2, u' ') + u',' + line.left(4);
    std::sort(keys.begin(), keys.end());
    QStringList years;
    // Walks from the largest key down and stops after three years or when the keys run out, so one
    // memo line yields one year. mid(3, 4) recovers the year because every key has a two-character
    // rating and a comma in front of it.
    for (qsizetype i = keys.size() - 1; i >= 0 && years.size() < 3; --i)
        years << keys[i].mid(3, 4);
    return years;
}

QString wineOfTheDayText(const AppellationFacts& facts) {
    // Always starts with "appellation (region-country) : ", even when nothing else follows.
    QString text = facts.appellation + QStringLiteral(" (") + facts.region + u'-' + facts.pays +
                   u')' + QStringLiteral(" : ");
    const QStringList years = bestVintages(facts.millesime);
    if (!years.isEmpty())
        text += byLanguage(QStringLiteral(" Ses meilleures années : "),
                           QStringLiteral(" Its best vintages : ")) +
                enumeration(years);
    const QStringList dishLines = filledLines(facts.mets);
    if (!dishLines.isEmpty()) {
        QStringList dishes;
        for (const QString& line : dishLines)
            dishes << line.mid(line.indexOf(u':') + 1, 30).trimmed();
        text += byLanguage(QStringLiteral(" Ce vin ") + facts.couleur +
                               QStringLiteral(" peut se boire avec les plats suivants : "),
                           QStringLiteral(" This ") + facts.couleur +
                               QStringLiteral(" wine can be drunk with the following dishes : ")) +
                enumeration(dishes);
    }
    // The fallback sentence is added only when the memo has neither vintages nor dishes.
    if (years.isEmpty() && dishLines.isEmpty())
        text +=
            byLanguage(QStringLiteral("Aucune information sur ce vin dans la base"),
                       QStringLiteral("No information available for this wine in the database"));
    return text;
}

QString wineOfTheDay() {
    // With no data module or no connection, the memo stays empty rather than raising an error.
    if (!Datamodule1 || !Datamodule1->connected())
        return {};
    FbTable& table = Datamodule1->base_appellation;
    try {
        if (!table.active())
            table.open();
        const int count = table.recordCount();
        if (count <= 0)
            return {};
        // drawn lies between 1 and count. Firebird's ROWS ? TO ? numbers rows from 1, so the query
        // returns the single key at that position in CLE order.
        const int drawn = int(QRandomGenerator::global()->bounded(count)) + 1;
        const QVariant cle = Datamodule1->scalar(
            QStringLiteral("SELECT CLE FROM VTRO_APPELLATION ORDER BY CLE ROWS ? TO ?"),
            {drawn, drawn});
        // An invalid key or a failed locate (for example, when the table's record count no longer
        // matches the rows) also leaves the memo empty.
        if (!cle.isValid() || !table.locateKey(cle.toInt()))
            return {};
        AppellationFacts facts;
        facts.pays = table.text(QStringLiteral("PAYS")).trimmed();
        facts.region = table.text(QStringLiteral("REGION")).trimmed();
        facts.appellation = table.text(QStringLiteral("APPELLATION")).trimmed();
        facts.couleur = table.text(QStringLiteral("COULEUR")).trimmed();
        facts.mets =
            table.text(anglais == 1 ? QStringLiteral("METS_US") : QStringLiteral("METS_FR"));
        facts.millesime = table.text(QStringLiteral("MILLESIME"));
        return wineOfTheDayText(facts);
    } catch (const fb::Error&) {
        // The box is a courtesy: a database that cannot be read only leaves the memo empty.
        return {};
    }
}

TForm_Propos::TForm_Propos(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TForm_Propos"));
    // openLink defaults to openUrl but can be replaced; both link handlers treat an empty function
    // as a failure.
    openLink = [](const QUrl& url) { return openUrl(url); };
    buildControls();
    FormCreate();
    // Enter runs OK and Escape closes without writing (the design's FormKeyDown and
    // FormKeyPress); the box is centred on the screen.
    styleWindow(
        this, designedSize, [this] { LMDSpeedButton2Click(); }, {}, true);
}

void TForm_Propos::buildControls() {
    auto* main = new QVBoxLayout(this);
    main->setSpacing(6);

    LMDLabelFill1 = namedLabel("LMDLabelFill1", this);
    QFont title = LMDLabelFill1->font();
    // The title is drawn at 2.4 times the label's default point size, in bold and in the link
    // colour.
    title.setPointSizeF(title.pointSizeF() * 2.4);
    title.setBold(true);
    LMDLabelFill1->setFont(title);
    LMDLabelFill1->setAlignment(Qt::AlignCenter);
    LMDLabelFill1->setStyleSheet(QStringLiteral("color: %1;").arg(linkColour));
    Version_number = namedLabel("Version_number", this);
    Version_number->setAlignment(Qt::AlignCenter);
    main->addWidget(LMDLabelFill1);
    main->addWidget(Version_number);
    main->addSpacing(6);

    Label3 = namedLabel("Label3", this);
    Label2 = namedLabel("Label2", this);
    Label4 = namedLabel("Label4", this);
    for (QLabel* l : {Label2, Label4}) {
        l->setTextFormat(Qt::RichText);
        l->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        // External opening is off, so each link emits linkActivated and is opened by Label2Click
        // or Label4Click, which can report failure.
        l->setOpenExternalLinks(false);
        l->setCursor(Qt::PointingHandCursor);
    }
    auto* addresses = new QGridLayout;
    addresses->addWidget(Label3, 0, 0);
    addresses->addWidget(Label2, 0, 1);
    addresses->addWidget(Label4, 1, 1);
    addresses->setColumnStretch(1, 1);
    main->addLayout(addresses);

    Vin_jour = new QPlainTextEdit(this);
    Vin_jour->setObjectName(QStringLiteral("Vin_jour"));
    Vin_jour->setReadOnly(true);
    Vin_jour->setFocusPolicy(Qt::NoFocus);
    // Tab moves focus instead of inserting a tab character, though the memo refuses focus anyway.
    Vin_jour->setTabChangesFocus(true);
    Vin_jour->setStyleSheet(QStringLiteral(
        "QPlainTextEdit { background: rgba(0, 0, 0, 70); color: white;"
        " border: 1px solid rgba(212, 169, 74, 120); border-radius: 4px; padding: 4px; }"));
    main->addWidget(Vin_jour, 1);

    Bevel3 = new QFrame(this);
    Bevel3->setObjectName(QStringLiteral("Bevel3"));
    Bevel3->setFrameShape(QFrame::StyledPanel);
    Bevel3->setFrameShadow(QFrame::Sunken);
    auto* info = new QGridLayout(Bevel3);
    Label6 = namedLabel("Label6", Bevel3);
    Systeme = namedLabel("Systeme", Bevel3);
    Label8 = namedLabel("Label8", Bevel3);
    process = namedLabel("process", Bevel3);
    Label12 = namedLabel("Label12", Bevel3);
    langue = namedLabel("langue", Bevel3);
    Label5 = namedLabel("Label5", Bevel3);
    Memtot = namedLabel("Memtot", Bevel3);
    int row = 0;
    // Each pair becomes one grid row: the caption on the left, aligned to the top, and the
    // wrapping, selectable value on the right.
    for (auto [caption, value] : {std::pair{Label6, Systeme}, std::pair{Label8, process},
                                  std::pair{Label12, langue}, std::pair{Label5, Memtot}}) {
        value->setWordWrap(true);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        info->addWidget(caption, row, 0, Qt::AlignTop);
        info->addWidget(value, row, 1);
        ++row;
    }
    info->setColumnStretch(1, 1);
    main->addWidget(Bevel3);

    affiche_debut = new QCheckBox(this);
    affiche_debut->setObjectName(QStringLiteral("affiche_debut"));
    okButton = new QPushButton(this);
    okButton->setObjectName(QStringLiteral("LMDShapeButton2"));
    // Enter is handled by the window conventions; a default button would run OK twice.
    okButton->setAutoDefault(false);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(affiche_debut, 1);
    bottom->addWidget(okButton);
    main->addLayout(bottom);

    // The button and the Enter key from styleWindow both end in LMDSpeedButton2Click.
    connect(okButton, &QPushButton::clicked, this, &TForm_Propos::LMDSpeedButton2Click);
    connect(Label2, &QLabel::linkActivated, this, &TForm_Propos::Label2Click);
    connect(Label4, &QLabel::linkActivated, this, &TForm_Propos::Label4Click);
}

void TForm_Propos::FormCreate() {
    setWindowTitle(byLanguage(QStringLiteral("A Propos de ..."), QStringLiteral("About...")));
    LMDLabelFill1->setText(QStringLiteral("Vintrelo"));
    // Shown as "Version : " followed by the version and the release, joined by a dot.
    Version_number->setText(QStringLiteral("Version : ") + version_num + u'.' + release_num);
    Label3->setText(byLanguage(QStringLiteral("Dernière version disponible sur internet :"),
                               QStringLiteral("Last version can be downloaded at :")));
    Label2->setText(link(makerWebAddress(), makerWebAddress()));
    Label2->setToolTip(byLanguage(QStringLiteral("Visitez le site de l'auteur"),
                                  QStringLiteral("Visit the author's web site")));
    Label4->setText(link(QStringLiteral("mailto:") + makerMailAddress(), makerMailAddress()));
    Label4->setToolTip(byLanguage(QStringLiteral("Envoyez un mail à l'auteur"),
                                  QStringLiteral("send an email to the author")));
    Vin_jour->setToolTip(
        byLanguage(QStringLiteral("Vin du jour"), QStringLiteral("Wine of the day")));
    Bevel3->setToolTip(QStringLiteral("Information"));

    Label6->setText(
        byLanguage(QStringLiteral("Système Exploitation :"), QStringLiteral("Operating system :")));
    Systeme->setText(systeminfo::operatingSystem());
    Label8->setText(byLanguage(QStringLiteral("Processeur"), QStringLiteral("Processor")));
    process->setText(systeminfo::processor());
    Label12->setText(byLanguage(QStringLiteral("Langue"), QStringLiteral("Language")));
    langue->setText(systeminfo::languageName());
    Label5->setText(byLanguage(QStringLiteral("Mémoire :"), QStringLiteral("Memory :")));
    Memtot->setText(QString::number(systeminfo::totalMemoryMB()) +
                    byLanguage(QStringLiteral(" Mo RAM"), QStringLiteral(" MB RAM")));

    affiche_debut->setText(byLanguage(QStringLiteral("Affichez cette fenêtre au demarrage"),
                                      QStringLiteral("Display this window when Vintrelo starts")));
    affiche_debut->setToolTip(
        byLanguage(QStringLiteral("Affiche cette fenêtre au demarrage de Vintrelo"),
                   QStringLiteral("Display this window when Vintrelo starts")));
    // The box opens showing the current start-up choice, so pressing OK without a change rewrites
    // the same value.
    affiche_debut->setChecked(affiche_propos);
    okButton->setText(QStringLiteral("&OK"));
    okButton->setToolTip(
        byLanguage(QStringLiteral("Retour au menu"), QStringLiteral("Back to main menu")));

    // Filled last, since it can hit the database. An empty result just leaves the memo blank.
    Vin_jour->setPlainText(wineOfTheDay());
}

void TForm_Propos::LMDSpeedButton2Click() {
    // The global is updated before the registry write. If the key cannot be opened, the choice
    // still holds for this session and the box still closes with accept.
    affiche_propos = affiche_debut->isChecked();
    registry::Key key;
    if (key.open(QStringLiteral("Software\\Vintrelo\\Options"), true))
        key.writeString(QStringLiteral("Welcome"),
                        affiche_propos ? QStringLiteral("Yes") : QStringLiteral("No"));
    accept();
}

void TForm_Propos::Label2Click() {
    // Error 42 is reported when no opener is set or the opener returns false.
    if (!openLink || !openLink(QUrl(makerWebAddress())))
        err(QStringLiteral("Impossible d'accéder à un navigateur internet"), 42);
}

void TForm_Propos::Label4Click() {
    // The same check for the mail link, which is opened as a mailto URL and reports error 43.
    if (!openLink || !openLink(QUrl(QStringLiteral("mailto:") + makerMailAddress())))
        err(QStringLiteral("Impossible d'accéder à la messagerie"), 43);
}
