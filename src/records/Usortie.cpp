/*
 * Takes bottles of the cellar wine whose key is indice_tri out of the cellar and records them as
 * one consumption. The wine's identity is shown read-only, its rack slots as a list of tickable
 * lines, and the consumption is typed below. OK copies the form into a base_consome row, checks
 * the count against the stock and the ticks, and then, inside one ActionScope, posts the
 * consumption, frees the slots given up and either deletes the cellar row or lowers its quantity
 * and rewrites its places. Previous and Next drop the pending consumption and move to a
 * neighbouring wine of the cellar book. rackMode_ and handedOverWine_ are fixed at construction
 * and decide which line starts ticked.
 */
#include "Usortie.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>

#include "base/Uglobale.h"
#include "base/helpers.h"
#include "base/vocabulary.h"
#include "base/windowstyle.h"
#include "database/Udata.h"
#include "platform/datecombo.h"
#include "winenavigation.h"
#include "wineplacement.h"

// Cleared by the destructor only while it still points at that window.
TForm_exit* Form_exit = nullptr;

namespace {

// Captions for the labels and hint texts for the edits and the consumption controls, matched by
// object name. The wine labels are named after their edit plus "Label", as buildControls builds
// them.
const ControlText exitTexts[] = {
    {"TForm_exit", "Sortie d'un vin de la cave", "Exit a wine", nullptr, nullptr},
    {"liste_domaineLabel", "Domaine ou Château :", "Domaine or Chateau :", nullptr, nullptr},
    {"liste_coulLabel", "Couleur :", "Colour :", nullptr, nullptr},
    {"liste_paysLabel", "Pays :", "Country :", nullptr, nullptr},
    {"liste_regionLabel", "Région :", "Region :", nullptr, nullptr},
    {"liste_appelLabel", "Appellation :", "Appellation :", nullptr, nullptr},
    {"millesimeLabel", "Millésime :", "Vintage :", nullptr, nullptr},
    {"quantiteLabel", "Quantité :", "Quantity :", nullptr, nullptr},
    {"liste_domaine", nullptr, nullptr, "Domaine ou Château", "Domaine or Chateau"},
    {"liste_coul", nullptr, nullptr, "Couleur", "Colour"},
    {"liste_pays", nullptr, nullptr, "Pays", "Country"},
    {"liste_region", nullptr, nullptr, "Région", "Region"},
    {"liste_appel", nullptr, nullptr, "Appellation", "Appellation"},
    {"millesime", nullptr, nullptr, "Millésime", "Vintage"},
    {"quantite", nullptr, nullptr, "Quantité en stock", "Quantity in cellar"},
    {"Label4", "Quantité consommée :", "Quantity consumed :", nullptr, nullptr},
    {"Label1", "Date :", "Consumed :", nullptr, nullptr},
    {"Label12", "Appréciation :", "Opinion :", nullptr, nullptr},
    {"Label3", "Invités :", "Guests :", nullptr, nullptr},
    {"Label2", "Commentaires :", "Comments :", nullptr, nullptr},
    {"Label5", "Emplacements :", "Location :", nullptr, nullptr},
    {"qte_conso", nullptr, nullptr, "Quantité consommée", "Quantity consumed"},
    {"date_conso", nullptr, nullptr, "Date de consommation", "Date consumed"},
    {"Appreciation", nullptr, nullptr, "Votre appréciation", "Your opinion"},
    {"invite", nullptr, nullptr, "Nom des invités", "Your guests"},
    {"remarque", nullptr, nullptr, "Commentaire sur la consommation", "Comments"},
    {"liste_emplacement", nullptr, nullptr, "Liste des emplacements", "Cellar location"},
};

// What the consumption keeps of the wine and of its purchase.
const char* const wineCopies[] = {"DATE_ACHAT", "PRIX_ACHAT", "LIEU",         "PROPRIETAIRE",
                                  "VOLUME",     "IMAGE",      "INDICE_ACHETE"};

// Each widget gets an object name so that the text table can find it.
template <class W> W* named(QWidget* parent, const char* name) {
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// Only an empty string becomes NULL; text made of spaces is stored as it is.
QVariant textOrNull(const QString& text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// The list keeps the fixed-layout lines the take-out was designed around, but drawn as they
// are, the padding of the names would push the slot off the right edge. Each field is drawn in
// a column as wide as its widest value in the list; the slot in a fixed-pitch font, so that its
// row, column and level line up from one line to the next.
class PlaceColumns : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The style draws the background, the selection and the check box with the text removed; the
    // fields are then drawn over it in the text or highlighted-text colour.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QStringList fields = fieldsOf(opt.text);
        opt.text.clear();
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

        const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
        const QList<int> widths = columnWidths(index.model(), opt.font);
        painter->save();
        painter->setPen(opt.palette.color(
            opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        // Columns start half a gap inside the text area, and each next column starts its width
        // plus a gap later: with widths 80 and 60, the fields start at left+7, left+101 and
        // left+175.
        int x = area.left() + gap / 2;
        for (int i = 0; i < fields.size(); ++i) {
            painter->setFont(i == slotField ? slotFont(opt.font) : opt.font);
            // This line is one of the rows measured, so widths has an entry for each of its
            // fields.
            const QRect cell(x, area.top(), widths.value(i), area.height());
            painter->drawText(cell, Qt::AlignVCenter | Qt::AlignLeft, fields[i]);
            x += widths.value(i) + gap;
        }
        painter->restore();
    }

    // The width of the raw text is replaced by the columns plus one gap each. For example, a
    // 400-pixel line with columns of 120, 90 and 70 becomes 322 pixels (280 plus 3 × 14), so the
    // hint shrinks by 78.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QFontMetrics plain(opt.font);
        int text = plain.horizontalAdvance(opt.text);
        int columns = 0;
        for (int w : columnWidths(index.model(), opt.font))
            columns += w + gap;
        size.setWidth(size.width() - text + columns);
        return size;
    }

private:
    // Pixels between two columns; half of it goes before the first column.
    static constexpr int gap = 14;
    // The third field, the slot, is drawn in the fixed-pitch font.
    static constexpr int slotField = 2;

    // Characters 0–49 and 51–100 are the first two fields, and characters 50 and 101 are skipped.
    // The slot exists only past 102 characters and is not trimmed, so its padding keeps its
    // alignment. A 110-character line yields three fields, the last being its final 8 characters.
    static QStringList fieldsOf(const QString& text) {
        QStringList fields{text.mid(0, 50).trimmed(), text.mid(51, 50).trimmed()};
        if (text.size() > 102)
            fields << text.mid(102);
        return fields;
    }

    // The fixed font takes the base point size; a font sized in pixels reports no point size, so
    // the fixed font keeps its own.
    static QFont slotFont(const QFont& base) {
        QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        fixed.setPointSizeF(base.pointSizeF() > 0 ? base.pointSizeF() : fixed.pointSizeF());
        return fixed;
    }

    // Each call measures every row of the list and keeps, for each field position, the widest
    // value; the result is as long as the longest field list.
    static QList<int> columnWidths(const QAbstractItemModel* model, const QFont& font) {
        const QFontMetrics plain(font);
        const QFontMetrics fixed(slotFont(font));
        QList<int> widths;
        for (int row = 0; row < model->rowCount(); ++row) {
            const QStringList fields = fieldsOf(model->index(row, 0).data().toString());
            for (int i = 0; i < fields.size(); ++i) {
                const int w = (i == slotField ? fixed : plain).horizontalAdvance(fields[i]);
                if (widths.size() <= i)
                    widths << w;
                else
                    widths[i] = std::max(widths[i], w);
            }
        }
        return widths;
    }
};

} // namespace

// indice_tri is captured before any Previous or Next, so only the wine handed in can have its
// rack-chosen bottle pre-ticked.
TForm_exit::TForm_exit(QWidget* parent) : QDialog(parent), rackMode_(select_loc) {
    Form_exit = this;
    handedOverWine_ = indice_tri;
    setObjectName(QStringLiteral("TForm_exit"));
    buildControls();
    FormCreate();
    styleWindow(
        this, QSize(720, 500), [this] { LMDShapeButton1Click(); },
        [this] { LMDShapeButton2Click(); });
}

TForm_exit::~TForm_exit() {
    if (Form_exit == this)
        Form_exit = nullptr;
}

void TForm_exit::buildControls() {
    auto* main = new QVBoxLayout(this);
    main->setSpacing(10);

    // ---- the wine
    auto* wine = new QGridLayout;
    wine->setHorizontalSpacing(8);
    wine->setVerticalSpacing(6);
    // Column 2 stays empty as a gap of at least 18 pixels between the two label/edit pairs, whose
    // edits in columns 1 and 4 stretch 3 to 2.
    wine->setColumnStretch(1, 3);
    wine->setColumnStretch(4, 2);
    wine->setColumnMinimumWidth(2, 18);
    // These edits are filled by affiche_vin only; the fixed background marks them as not typable.
    auto shown = [this](const char* name) {
        auto* e = named<QLineEdit>(this, name);
        e->setReadOnly(true);
        // Tab goes to what can be typed, and what cannot be typed does not look as if it could.
        e->setFocusPolicy(Qt::ClickFocus);
        QPalette look = e->palette();
        look.setColor(QPalette::Base, QColor(0xee, 0xe8, 0xe2));
        e->setPalette(look);
        return e;
    };
    // The domain is given a span of 4 so that its edit runs across columns 1 to 4.
    auto labelled = [this, wine](QLineEdit* edit, int row, int column, int span = 1) {
        auto* label = new QLabel(this);
        label->setObjectName(edit->objectName() + QStringLiteral("Label"));
        wine->addWidget(label, row, column);
        wine->addWidget(edit, row, column + 1, 1, span);
    };
    liste_domaine = shown("liste_domaine");
    liste_coul = shown("liste_coul");
    liste_pays = shown("liste_pays");
    liste_region = shown("liste_region");
    liste_appel = shown("liste_appel");
    millesime = shown("millesime");
    quantite = shown("quantite");
    labelled(liste_domaine, 0, 0, 4);
    labelled(liste_appel, 1, 0);
    labelled(liste_coul, 1, 3);
    labelled(liste_region, 2, 0);
    labelled(liste_pays, 2, 3);
    labelled(millesime, 3, 0);
    labelled(quantite, 3, 3);
    millesime->setMaximumWidth(90);
    quantite->setMaximumWidth(90);
    main->addLayout(wine);

    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    main->addWidget(rule);

    // ---- the consumption
    auto* conso = new QGridLayout;
    conso->setHorizontalSpacing(8);
    conso->setVerticalSpacing(8);
    auto row = [this, conso](int at, const char* labelName, QWidget* field) {
        auto* label = named<QLabel>(this, labelName);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        conso->addWidget(label, at, 0);
        conso->addWidget(field, at, 1);
    };
    qte_conso = named<QLineEdit>(this, "qte_conso");
    // The validator allows up to six digits and also the empty text, so validate still has to
    // refuse an empty quantity.
    qte_conso->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}")), qte_conso));
    qte_conso->setMaximumWidth(90);
    date_conso = named<DateCombo>(this, "date_conso");
    Appreciation = named<QComboBox>(this, "Appreciation");
    invite = named<QComboBox>(this, "invite");
    invite->setEditable(true);
    // With NoInsert, a guest typed here is not added to the list; it is only stored with the
    // consumption.
    invite->setInsertPolicy(QComboBox::NoInsert);
    invite->lineEdit()->setMaxLength(255);
    remarque = named<QPlainTextEdit>(this, "remarque");
    remarque->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab leaves the remarks box instead of typing a tab character.
    remarque->setTabChangesFocus(true);
    row(0, "Label4", qte_conso);
    row(1, "Label1", date_conso);
    row(2, "Label12", Appreciation);
    row(3, "Label3", invite);
    auto* remarksLabel = named<QLabel>(this, "Label2");
    conso->addWidget(remarksLabel, 4, 0, 1, 2);
    conso->addWidget(remarque, 5, 0, 1, 2);
    conso->setRowStretch(5, 1);
    conso->setColumnStretch(1, 1);

    auto* places = new QVBoxLayout;
    places->setSpacing(4);
    places->addWidget(named<QLabel>(this, "Label5"));
    liste_emplacement = named<QListWidget>(this, "liste_emplacement");
    liste_emplacement->setItemDelegate(new PlaceColumns(liste_emplacement));
    // Uniform sizes are sound here: the delegate's width comes from every row, so all items report
    // the same width.
    liste_emplacement->setUniformItemSizes(true);
    places->addWidget(liste_emplacement, 1);

    auto* lower = new QHBoxLayout;
    lower->setSpacing(18);
    lower->addLayout(conso, 5);
    lower->addLayout(places, 6);
    main->addLayout(lower, 1);

    buttons = makeRecordButtons(this, true);
    main->addLayout(buttons.row);

    // The wine edits take focus only when clicked, so Tab cycles through the consumption controls
    // and the slot list.
    setTabOrder(qte_conso, date_conso);
    setTabOrder(date_conso, Appreciation);
    setTabOrder(Appreciation, invite);
    setTabOrder(invite, remarque);
    setTabOrder(remarque, liste_emplacement);

    connect(buttons.okButton, &QPushButton::clicked, this, &TForm_exit::LMDShapeButton1Click);
    connect(buttons.cancelButton, &QPushButton::clicked, this, &TForm_exit::LMDShapeButton2Click);
    connect(buttons.helpButton, &QPushButton::clicked, this, &TForm_exit::LMDShapeButton3Click);
    connect(buttons.labelsButton, &QPushButton::clicked, this, &TForm_exit::LMDShapeButton4Click);
    connect(buttons.characteristicsButton, &QPushButton::clicked, this,
            &TForm_exit::LMDShapeButton5Click);
    connect(buttons.previousButton, &QPushButton::clicked, this, &TForm_exit::LMDShapeButton6Click);
    connect(buttons.nextButton, &QPushButton::clicked, this, &TForm_exit::LMDShapeButton7Click);
}

void TForm_exit::FormCreate() {
    applyControlTexts(this, exitTexts);
    applyControlTexts(this, recordButtonTexts());
    date_consoCalendarOpen();

    // "None" is added after the marks read from VTRO_NOTE, so it is always at the end and
    // affiche_vin can select it.
    QStringList marks = distinctTexts(QStringLiteral("select NOTE from VTRO_NOTE ORDER BY NOTE"));
    marks << lib_aucune[anglais];
    Appreciation->clear();
    Appreciation->addItems(marks);

    QStringList guests = distinctTexts(QStringLiteral("select INVITE from VTRO_CONSUME"));
    sortNames(guests);
    invite->clear();
    invite->addItems(guests);
    // The edit text is cleared after filling, so no guest starts preselected.
    invite->setEditText(QString());

    close_ = CloseRule{};
}

void TForm_exit::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

void TForm_exit::FormActivate() {
    if (prepared_)
        return;
    prepared_ = true;
    affiche_vin();
}

void TForm_exit::affiche_vin() {
    FbTable& cave = Datamodule1->base_cave;
    // When the wine is not found, every identity edit and the slot list are emptied, but a
    // consumption row is still appended.
    const bool found = cave.locateKey(indice_tri);
    auto show = [&](QLineEdit* edit, const char* column) {
        edit->setText(found ? cave.text(QString::fromLatin1(column)) : QString());
        edit->setCursorPosition(0);
    };
    show(liste_pays, "PAYS");
    show(liste_region, "REGION");
    show(liste_appel, "APPELLATION");
    show(liste_coul, "COULEUR");
    show(millesime, "MILLESIME");
    show(quantite, "QUANTITE");
    show(liste_domaine, "DOMAINE");
    showPlaces(found ? cave.text(QStringLiteral("PLACE")) : QString());

    // A new consumption, as the row appended for it starts.
    qte_conso->setText(QStringLiteral("1"));
    setComboText(Appreciation, lib_aucune[anglais]);
    invite->setCurrentIndex(-1);
    invite->setEditText(QString());
    remarque->clear();
    date_conso->setDate(QDate::currentDate());
    FbTable& consome = Datamodule1->base_consome;
    // The new row mirrors the identity and the defaults shown (1 bottle, no mark), matching the
    // controls until Lire_screen overwrites them.
    consome.append();
    consome.setField(QStringLiteral("PAYS"), liste_pays->text());
    consome.setField(QStringLiteral("REGION"), liste_region->text());
    consome.setField(QStringLiteral("APPELLATION"), liste_appel->text());
    consome.setField(QStringLiteral("COULEUR"), liste_coul->text());
    consome.setField(QStringLiteral("QUANTITE"), 1);
    consome.setField(QStringLiteral("NOTE"), lib_aucune[anglais]);

    const CellarBookNeighbours neighbours = cellarBookNeighbours(indice_tri);
    buttons.previousButton->setVisible(neighbours.showPrevious);
    buttons.nextButton->setVisible(neighbours.showNext);

    // The quantity text is selected so that typing replaces the default 1.
    qte_conso->setFocus();
    qte_conso->selectAll();
}

void TForm_exit::showPlaces(const QString& place) {
    // The raw place and its lines are kept, so that saving works on the same lines as the rows
    // shown, index for index.
    place_ = place;
    lines_ = sortie::takeOutLines(place, rackMode_);
    liste_emplacement->clear();
    for (const sortie::TakeOutLine& line : lines_) {
        auto* item = new QListWidgetItem(line.text, liste_emplacement);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // The bottle chosen in the rack view is the one taken, unless the user unticks it; it
        // is a bottle of the wine handed over, not of a wine reached by previous or next.
        const bool chosen = rackMode_ && repere_cave != -1 && indice_tri == handedOverWine_ &&
                            line.placeIndex == repere_cave;
        item->setCheckState(chosen ? Qt::Checked : Qt::Unchecked);
    }
}

// One flag per list row, in row order, matching lines_.
QList<bool> TForm_exit::tickedLines() const {
    QList<bool> ticked;
    for (int i = 0; i < liste_emplacement->count(); ++i)
        ticked << (liste_emplacement->item(i)->checkState() == Qt::Checked);
    return ticked;
}

void TForm_exit::Lire_screen() {
    FbTable& consome = Datamodule1->base_consome;
    // A refused save may have left the row posted and rolled back: start it again.
    if (consome.state() != FbTable::State::Insert)
        consome.append();
    consome.setField(QStringLiteral("COULEUR"), liste_coul->text());
    consome.setField(QStringLiteral("PAYS"), liste_pays->text());
    consome.setField(QStringLiteral("REGION"), liste_region->text());
    consome.setField(QStringLiteral("APPELLATION"), liste_appel->text());
    consome.setField(QStringLiteral("MILLESIME"), millesime->text().trimmed());
    consome.setField(QStringLiteral("DOMAINE"), liste_domaine->text().trimmed());
    const QDate day = date_conso->date();
    // An invalid date and a quantity that is not a number are stored as NULL, and validate then
    // refuses the quantity.
    consome.setField(QStringLiteral("DATE_CONSO"), day.isValid() ? QVariant(day) : QVariant());
    bool number = false;
    const int consumed = qte_conso->text().trimmed().toInt(&number);
    consome.setField(QStringLiteral("QUANTITE"), number ? QVariant(consumed) : QVariant());
    consome.setField(QStringLiteral("INVITE"), textOrNull(invite->currentText()));
    consome.setField(QStringLiteral("NOTE"), textOrNull(comboText(Appreciation)));
    // Memos keep the CR LF line ends they have always had.
    QString remarks = remarque->toPlainText();
    // For example, "a\nb" is stored as "a\r\nb".
    remarks.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    consome.setField(QStringLiteral("REMARQUE_CONSO"), textOrNull(remarks));
}

bool TForm_exit::validate() {
    int ticked = 0;
    for (bool t : tickedLines())
        ticked += t ? 1 : 0;
    // A stock that is not a number counts as 0. takeOutCheck returns 0 when the take-out is
    // acceptable; any other value refuses it, and only 16 and 47 show a message here.
    const int message = sortie::takeOutCheck(qte_conso->text(), quantite->text().trimmed().toInt(),
                                             liste_emplacement->count(), ticked);
    if (message == 16)
        err(QStringLiteral("La quantité consommée saisie est incorrecte"), 16);
    else if (message == 47)
        err(QStringLiteral("le nombre d'emplacements coché ne correspond pas au nombre de "
                           "bouteilles consommées"),
            47);
    return message == 0;
}

bool TForm_exit::enregistrement_vin() {
    TDatamodule1& dm = *Datamodule1;
    FbTable& cave = dm.base_cave;
    FbTable& consome = dm.base_consome;
    // The quantity is parsed again; validate has already refused anything takeOutCheck rejects.
    const int consumed = qte_conso->text().trimmed().toInt();
    const QList<bool> ticked = tickedLines();
    try {
        ActionScope action(dm);
        if (!cave.locateKey(indice_tri))
            return true; // the wine is gone: nothing to take out
        const int stock = cave.field(QStringLiteral("QUANTITE")).toInt();
        // With a stock of 3, taking 3 deletes the cellar row, while taking 2 leaves QUANTITE at 1
        // and PLACE rebuilt from the kept slots.
        const bool wholeStock = consumed >= stock;

        // The consumption takes the purchase data from the cellar row; REMARQUES is copied into
        // REMARQUE_ACHAT.
        for (const char* column : wineCopies) {
            const QString name = QString::fromLatin1(column);
            consome.setField(name, cave.field(name));
        }
        consome.setField(QStringLiteral("REMARQUE_ACHAT"), cave.field(QStringLiteral("REMARQUES")));
        consome.post();

        // The ticks and whether the whole stock goes decide which slots are freed and which stay
        // with the wine.
        const sortie::TakeOutPlaces places =
            sortie::takeOutPlaces(place_, lines_, ticked, rackMode_, wholeStock);
        for (const placement::PlaceLine& p : places.freed)
            setSlotState(p.cellar, p.rack, p.cell, placement::CellState::Free);

        // The cellar row is located again before it is changed; if it is gone, the error goes to
        // the catch like an engine error and commit is never reached.
        if (!cave.locateKey(indice_tri))
            throw fb::Error(
                QStringLiteral("the wine %1 is no longer in the cellar").arg(indice_tri));
        if (wholeStock) {
            cave.deleteRecord();
        } else {
            cave.edit();
            cave.setField(QStringLiteral("QUANTITE"), stock - consumed);
            // When no slot is kept, the empty joined text is stored as NULL.
            const QString place = placement::joinPlaces(places.kept);
            cave.setField(QStringLiteral("PLACE"), textOrNull(place));
            cave.post();
        }
        action.commit();
    } catch (const fb::Error& e) {
        // Returning false leaves sortie_ecran unset, so OK asks done for Rejected.
        showDatabaseError(e);
        return false;
    }
    return true;
}

// Only a row still being inserted is cancelled; a posted consumption is left alone.
void TForm_exit::cancelConsumption() {
    FbTable& consome = Datamodule1->base_consome;
    if (consome.state() == FbTable::State::Insert)
        consome.cancel();
}

bool TForm_exit::FormCloseQuery() {
    if (!close_.FormCloseQuery())
        return false;
    cancelConsumption();
    return true;
}

void TForm_exit::done(int result) {
    if (FormCloseQuery())
        QDialog::done(result);
}

// Lire_screen runs before validate, so the row holds what was typed even when the check refuses
// it; press_ok tells the CloseRule that the close came from OK.
void TForm_exit::LMDShapeButton1Click() {
    Lire_screen();
    if (validate() && enregistrement_vin())
        close_.sortie_ecran = true;
    close_.press_ok = true;
    done(close_.sortie_ecran ? QDialog::Accepted : QDialog::Rejected);
}

// Cancel sets sortie_ecran before done; FormCloseQuery then drops the pending consumption.
void TForm_exit::LMDShapeButton2Click() {
    close_.sortie_ecran = true;
    done(QDialog::Rejected);
}

void TForm_exit::LMDShapeButton3Click() {
    openHelp();
}

void TForm_exit::LMDShapeButton4Click() {
    // The labels are those of the wine shown; whether it has a picture is left to the user.
    guardedCommand([this] {
        if (Datamodule1->base_cave.locateKey(indice_tri))
            showStickers(this, true);
    });
}

// The characteristics window gets the texts shown in the edits, in the order colour, region,
// appellation, vintage and country.
void TForm_exit::LMDShapeButton5Click() {
    guardedCommand([this] {
        showCharacteristics(this, liste_coul->text(), liste_region->text(), liste_appel->text(),
                            millesime->text(), liste_pays->text());
    });
}

// The pending row is cancelled before moving, and affiche_vin appends a new one for the wine
// reached; handedOverWine_ does not change, so that wine's lines start unticked.
void TForm_exit::step(int delta) {
    guardedStep([&] {
        cancelConsumption();
        indice_tri = stepInCellarBook(indice_tri, delta);
        affiche_vin();
    });
}

// Previous moves one wine back in the cellar book.
void TForm_exit::LMDShapeButton6Click() {
    step(-1);
}

// Next moves one wine forward in the cellar book.
void TForm_exit::LMDShapeButton7Click() {
    step(1);
}

// Called from FormCreate, once the date control exists.
void TForm_exit::date_consoCalendarOpen() {
    setTodayCaption(date_conso);
}
