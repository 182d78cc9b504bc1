/*
 * Shows what the database holds for one wine's appellation, found by the country, region,
 * appellation and colour globals: its ageing, serving temperature, dishes and rated vintages, in
 * French or English as the language global says. The constructor builds the controls, fills them
 * through FormCreate, then styles the window and widens the dishes' type column to its content.
 * When the appellation row cannot be found, only the four identity fields are filled. The OK
 * button stores the vintage list's column widths, which the next window reads back, and the print
 * button turns the shown texts into a printed sheet.
 */
#include "Ucaract.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "base/Uglobale.h"
#include "base/helpers.h"
#include "base/vocabulary.h"
#include "base/windowstyle.h"
#include "caractlists.h"
#include "caractreport.h"
#include "database/Udata.h"
#include "platform/headerlist.h"
#include "platform/registry.h"

// Set by the constructor and cleared by the destructor only while it still points to that window.
TForm_caract* Form_caract = nullptr;

namespace {

// The size handed to styleWindow, as the design laid the window out.
constexpr QSize designedSize(560, 450);
// Holds one value per column of the vintage list, named "0" and "1", each written as "title,width"
// by the OK button and read by loadColumnWidths.
const QString widthsKey = QStringLiteral("Software\\Vintrelo\\Grid\\List_Wine");

// Captions and hints, French and English side by side. A null caption or hint is not set.
const ControlText controlTexts[] = {
    {"TForm_caract", "Caractéristiques d'un vin", "Wine features", nullptr, nullptr},
    {"liste_paysLabel", "Pays :", "Country :", nullptr, nullptr},
    {"liste_appelLabel", "Appellation :", "Appellation :", nullptr, nullptr},
    {"liste_coulLabel", "Couleur :", "Colour :", nullptr, nullptr},
    {"liste_regionLabel", "Région :", "Region :", nullptr, nullptr},
    {"temperatureLabel", "Température :", "Temperature :", nullptr, nullptr},
    {"gardeLabel", "Garde :", "Aging :", nullptr, nullptr},
    {"Label5", "Plats :", "Dishes :", nullptr, nullptr},
    {"Label6", "Millésime :", "Vintages :", nullptr, nullptr},
    {"liste_annee", nullptr, nullptr, "Liste des millésimes", "Vintage rating"},
    {"LMDShapeButton1", "&OK", "&OK", "Fermer", "Close"},
    {"LMDShapeButton2", "&Imprimer", "&Print", "Imprimer les caractéristiques",
     "Print the features"},
    {"LMDShapeButton3", "&Aide", "&Help", "Aide", "Help"},
};

// Puts the label in the given grid column and the edit in the next one. The label's object name is
// the edit's with "Label" added, which is how entries such as "liste_paysLabel" in controlTexts
// reach it.
QLineEdit* labelledEdit(const char* name, QWidget* parent, QGridLayout* grid, int row, int column) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name) + QStringLiteral("Label"));
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(true);
    // Read-only texts: the keyboard goes to the lists and the buttons.
    edit->setFocusPolicy(Qt::ClickFocus);
    label->setBuddy(edit);
    grid->addWidget(label, row, column);
    grid->addWidget(edit, row, column + 1);
    return edit;
}

// Auto-default is off, so a button that takes the focus does not become the default and swallow
// Enter, which the window handles itself.
QPushButton* button(const char* name, QWidget* parent) {
    auto* b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// The choice between scale() and the identity is made once, when this is called: a later change of
// scale_ecran does not alter the function already handed out.
std::function<int(int)> designScale() {
    if (scale_ecran)
        return [](int a) { return scale(a); };
    return [](int a) { return a; };
}

} // namespace

TForm_caract::TForm_caract(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TForm_caract"));
    Form_caract = this;
    buildControls();
    FormCreate();
    // Enter and Escape both close without keeping the column widths (the design's
    // FormKeyDown and FormKeyPress); F1 opens the guide.
    styleWindow(this, designedSize, [this] { accept(); });
    // The designed width was measured for a smaller font than most screens use today. Measured
    // only now: the window's scaling has just set the list's final font.
    const int designedTypeWidth = liste_plats->columnWidth(0);
    liste_plats->resizeColumnToContents(0);
    liste_plats->setColumnWidth(0, std::max(designedTypeWidth, liste_plats->columnWidth(0)));
}

TForm_caract::~TForm_caract() {
    // An older window being destroyed must not clear the pointer to a newer one.
    if (Form_caract == this)
        Form_caract = nullptr;
}

void TForm_caract::buildControls() {
    auto* main = new QVBoxLayout(this);

    auto* identity = new QGridLayout;
    liste_pays = labelledEdit("liste_pays", this, identity, 0, 0);
    liste_region = labelledEdit("liste_region", this, identity, 0, 2);
    liste_appel = labelledEdit("liste_appel", this, identity, 1, 0);
    liste_coul = labelledEdit("liste_coul", this, identity, 1, 2);
    temperature = labelledEdit("temperature", this, identity, 2, 0);
    garde = labelledEdit("garde", this, identity, 2, 2);
    // Spare width goes to the two edit columns, 3 parts to 2, while the label columns keep their
    // natural width.
    identity->setColumnStretch(1, 3);
    identity->setColumnStretch(3, 2);
    main->addLayout(identity);
    main->addSpacing(6);

    Label5 = new QLabel(this);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label6 = new QLabel(this);
    Label6->setObjectName(QStringLiteral("Label6"));
    liste_plats = new HeaderList(this);
    liste_plats->setObjectName(QStringLiteral("liste_plats"));
    liste_plats->header()->setStretchLastSection(true);
    liste_annee = new HeaderList(this);
    liste_annee->setObjectName(QStringLiteral("liste_annee"));
    auto* lists = new QGridLayout;
    lists->addWidget(Label5, 0, 0);
    lists->addWidget(Label6, 0, 1);
    lists->addWidget(liste_plats, 1, 0);
    lists->addWidget(liste_annee, 1, 1);
    // The dishes list takes 5 of every 7 parts of spare width; the stretched row 1 gives both
    // lists the spare height.
    lists->setColumnStretch(0, 5);
    lists->setColumnStretch(1, 2);
    lists->setRowStretch(1, 1);
    // Stretch factor 1 lets the lists take the window's extra height instead of the identity
    // fields or the buttons.
    main->addLayout(lists, 1);

    okButton = button("LMDShapeButton1", this);
    printButton = button("LMDShapeButton2", this);
    helpButton = button("LMDShapeButton3", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(printButton);
    buttons->addWidget(helpButton);
    buttons->addStretch();
    main->addLayout(buttons);

    connect(okButton, &QPushButton::clicked, this, &TForm_caract::LMDShapeButton1Click);
    connect(printButton, &QPushButton::clicked, this, &TForm_caract::LMDShapeButton2Click);
    connect(helpButton, &QPushButton::clicked, this, &TForm_caract::LMDShapeButton3Click);
}

void TForm_caract::FormCreate() {
    applyControlTexts(this, controlTexts);
    liste_plats->setScale(designScale());
    liste_plats->setTitles(QStringList{QStringLiteral("Type"), byLanguage("Plats", "Dishes")});
    liste_plats->setColumnWidths({50, 200});
    liste_annee->setTitles(QStringList{byLanguage("Année", "Year"), byLanguage("Note", "Rating")});
    // Only the vintage list gets the scaled row height; it is not given setScale like the dishes
    // list.
    if (scale_ecran)
        liste_annee->setStyleSheet(
            QStringLiteral("QTreeView::item { height: %1px; }").arg(scale(16)));
    loadColumnWidths();

    liste_coul->setText(coulg.trimmed());
    liste_pays->setText(paysg.trimmed());
    liste_region->setText(regig.trimmed());
    liste_appel->setText(appelg.trimmed());
    liste_plats->clearLines();
    liste_annee->clearLines();
    // With no connection or no exact match, the dish and vintage lists stay empty and the ageing
    // and temperature fields keep their text.
    if (!locateAppellation())
        return;

    const FbTable& row = Datamodule1->base_appellation;
    // Only the value 1 picks the English (_US) columns; any other value reads the French ones.
    const bool en = anglais == 1;
    garde->setText(row.text(en ? QStringLiteral("GARDE_US") : QStringLiteral("GARDE_FR")));
    temperature->setText(
        row.text(en ? QStringLiteral("TEMPERATURE_US") : QStringLiteral("TEMPERATURE_FR")));

    QList<DishRow> dishes =
        dishRows(row.text(en ? QStringLiteral("METS_US") : QStringLiteral("METS_FR")));
    sortDishes(dishes);
    for (const DishRow& dish : dishes) {
        // Cell by cell: a dish name may hold the "|" that separates the cells of a line.
        QTreeWidgetItem* item = liste_plats->topLevelItem(liste_plats->addLine(QString()));
        item->setText(0, dish.type);
        item->setText(1, dish.dish);
    }

    const QStringList vintages = vintageLines(row.text(QStringLiteral("MILLESIME")));
    for (const QString& line : vintages)
        liste_annee->addLine(line);
    // A negative result means the vintage in anneeg matches no line, and then nothing is selected.
    const int selected = vintageLineOf(vintages, anneeg);
    if (selected >= 0) {
        liste_annee->setCurrentLine(selected);
        liste_annee->scrollToItem(liste_annee->topLevelItem(selected));
    }
}

// A stored "Note,60" yields section "60", so the column gets width 60. A value with no comma, no
// number or a width of 0 or less leaves that column as it is. Once the key exists, the defaults
// below are not applied, even to a column whose value was rejected.
void TForm_caract::loadColumnWidths() {
    registry::Key key;
    if (registry::keyExists(widthsKey) && key.open(widthsKey, false)) {
        for (int c = 0; c < 2; ++c) {
            const QString value = key.readString(QString::number(c));
            bool ok = false;
            const int width = value.section(u',', 1).trimmed().toInt(&ok);
            if (ok && width > 0)
                liste_annee->setColumnWidth(c, width);
        }
        return;
    }
    if (scale_ecran) {
        liste_annee->setColumnWidth(0, scale(50));
        liste_annee->setColumnWidth(1, scale(60));
    } else {
        liste_annee->setColumnWidths({60, 50});
    }
}

// Besides saying whether the row exists, a successful locate leaves base_appellation on that row,
// and FormCreate reads the texts from it. A database error is shown to the user and counts as not
// found.
bool TForm_caract::locateAppellation() {
    if (!Datamodule1 || !Datamodule1->connected())
        return false;
    try {
        FbTable& table = Datamodule1->base_appellation;
        if (!table.active())
            table.open();
        // The globals as the caller left them: the row is found by exact values.
        return table.locate({QStringLiteral("PAYS"), QStringLiteral("REGION"),
                             QStringLiteral("APPELLATION"), QStringLiteral("COULEUR")},
                            {paysg, regig, appelg, coulg});
    } catch (const fb::Error& e) {
        showDatabaseError(e);
        return false;
    }
}

void TForm_caract::LMDShapeButton1Click() {
    // Widths are saved only here: closing with Enter or Escape through styleWindow skips this and
    // keeps the previous widths.
    registry::WriteBatch once;
    registry::Key key;
    if (key.open(widthsKey, true)) {
        for (int c = 0; c < 2; ++c) {
            // Written as "title,width", for example "Note,60", the form loadColumnWidths splits at
            // the comma.
            key.writeString(QString::number(c), liste_annee->headerItem()->text(c) + u',' +
                                                    QString::number(liste_annee->columnWidth(c)));
        }
    }
    accept();
}

void TForm_caract::LMDShapeButton2Click() {
    // The row is looked up again before printing, so a wine no longer in the database gets an
    // error instead of a sheet.
    if (!locateAppellation()) {
        err(QStringLiteral("Aucune information dans la base pour ce vin"), 70);
        return;
    }
    // The sheet is built from the texts shown in the window, not read again from the database.
    CaractSheet sheet;
    sheet.appellation = appelg;
    sheet.couleur = coulg;
    sheet.temperature = temperature->text();
    sheet.garde = garde->text();
    for (int i = 0; i < liste_plats->lineCount(); ++i)
        sheet.dishes.append({liste_plats->cellText(i, 0), liste_plats->cellText(i, 1)});
    for (int i = 0; i < liste_annee->lineCount(); ++i)
        sheet.vintages << liste_annee->lineText(i);

    // A second click while the sheet is being prepared would print it twice.
    printButton->setEnabled(false);
    PrintOptions options;
    options.english = anglais == 1;
    options.parent = this;
    printDocument(caractDocument(caractReportVariables(sheet)), affiche_preview, options);
    // Enabled again only after printDocument returns, whether or not anything was printed.
    printButton->setEnabled(true);
}

void TForm_caract::LMDShapeButton3Click() {
    openHelp();
}
