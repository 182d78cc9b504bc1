/*
 * Runs the dialog that brings wines from another program's file into the cellar. readImportFile
 * reads the file into file_. Each column then gets a wine field from a combo box in mappingTable,
 * taken from the mapping remembered for these headers or else guessed. Every change of options or
 * mapping re-plans the import with planImport and shows the first lines. Import plans the whole
 * file again on freshly read references, and runImport writes it while a progress callback keeps
 * the window responsive and can stop the run. Undo takes back the last import. busy_ locks the
 * controls and closing during a run; filling_ keeps signal handlers quiet while code fills the
 * controls.
 */
#include "Uimportcave.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include "base/Uglobale.h"
#include "base/helpers.h"
#include "base/vocabulary.h"
#include "base/windowstyle.h"
#include "database/Udata.h"
#include "database/importlog.h"
#include "importrun.h"
#include "platform/filechooser.h"
#include "platform/uisink.h"
#include "platform/waitcursor.h"

namespace {

// The size the layout was designed at; styleWindow scales the window from it.
constexpr QSize designedSize(900, 640);
// Lines of the preview; the summary and the list of unreadable lines cover the whole file.
constexpr int preview_rows = 50;

// Applied with MissingControls::Forbidden, so every name must match a control or action of this
// window, or the assert trips in debug builds. The first entry is the window's own object name and
// sets its title.
const ControlText controlTexts[] = {
    {"TForm_importcave", "Importer une cave d'un autre programme",
     "Bring a cellar from another program", nullptr, nullptr},
    {"fileLabel", "Fichier :", "File:", nullptr, nullptr},
    {"chooseButton", "&Choisir...", "&Choose...", "Choisir le fichier à importer",
     "Choose the file to import"},
    {"encodingLabel", "Encodage :", "Encoding:", nullptr, nullptr},
    {"separatorLabel", "Séparateur :", "Separator:", nullptr, nullptr},
    {"sheetLabel", "Feuille :", "Sheet:", nullptr, nullptr},
    {"headerCheck", "La première ligne donne les noms des colonnes",
     "The first line names the columns", nullptr, nullptr},
    {"importButton", "&Importer", "&Import", "Importer les vins dans la cave",
     "Bring the wines into the cellar"},
    {"cancelButton", "&Arrêter", "&Stop", "Arrêter l'import : rien n'est enregistré",
     "Stop the import: nothing is written"},
    {"undoButton", "&Défaire le dernier import", "&Undo the last import",
     "Retirer de la cave les vins du dernier import",
     "Take the wines of the last import out of the cellar"},
    {"closeButton", "&Fermer", "&Close", "Retour au livre de cave", "Back to the cellar book"},
    {"helpButton", "Ai&de", "&Help", "Aide", "Help"},
};

// Tells which known export the headers matched. KnownLayout::None falls through to asking the user
// to check the mapping.
QString layoutText(KnownLayout layout) {
    switch (layout) {
    case KnownLayout::CellarService:
        return byLanguage("Colonnes reconnues : export d'un service de cave en ligne.",
                          "Columns recognised: export of a web cellar service.");
    case KnownLayout::LabelApp:
        return byLanguage("Colonnes reconnues : export d'une application de lecture d'étiquettes.",
                          "Columns recognised: export of a label-scanning app.");
    case KnownLayout::Vintrelo:
        return byLanguage("Colonnes reconnues : export CSV de Vintrelo.",
                          "Columns recognised: Vintrelo's CSV export.");
    case KnownLayout::None:
        break;
    }
    return byLanguage("Vérifiez le champ donné à chaque colonne.",
                      "Check the field given to each column.");
}

// Each encoding's int value is the combo item's data, so loadFile finds the detected encoding with
// findData and reads the chosen one back with currentData.
const QList<std::pair<delimited::Encoding, const char*>> encodings{
    {delimited::Encoding::Utf8, "UTF-8"},
    {delimited::Encoding::Utf16LE, "UTF-16 LE"},
    {delimited::Encoding::Utf16BE, "UTF-16 BE"},
    {delimited::Encoding::Windows1252, "Windows-1252"},
};

// Built on each call, so the labels are in the language in force when the window is built. The
// item data is the separator as a one-character string.
QList<std::pair<QChar, QString>> separators() {
    return {{QLatin1Char(','), byLanguage("Virgule ( , )", "Comma ( , )")},
            {QLatin1Char(';'), byLanguage("Point-virgule ( ; )", "Semicolon ( ; )")},
            {QLatin1Char('\t'), byLanguage("Tabulation", "Tab")}};
}

// autoDefault is off so a focused push button does not become the default button that Enter
// presses.
QPushButton* button(QWidget* parent, const char* name) {
    auto* b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    b->setMinimumHeight(32);
    return b;
}

QLabel* label(QWidget* parent, const char* name, QWidget* buddy) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setBuddy(buddy);
    return l;
}

// Joins sentences with spaces and drops the problem, addition and placement sentences when their
// counts are zero. For example, 12 wines, 30 bottles and 2 unreadable lines give the first two
// sentences only.
QString summaryOf(const ImportPlan& plan) {
    QStringList parts;
    parts << byLanguage("%1 vin(s) et %2 bouteille(s) à importer.",
                        "%1 wine(s) and %2 bottle(s) to import.")
                 .arg(plan.wineCount)
                 .arg(plan.bottles);
    if (!plan.problems.isEmpty())
        parts << byLanguage("%1 ligne(s) illisible(s), laissée(s) de côté.",
                            "%1 line(s) cannot be read and are left out.")
                     .arg(plan.problems.size());
    if (!plan.additions.isEmpty())
        parts << byLanguage("%1 valeur(s) nouvelle(s) ajoutée(s) aux listes.",
                            "%1 new value(s) added to the lists.")
                     .arg(plan.additions.size());
    // Appears when either count is non-zero and then shows both, e.g. 5 placed bottles and 0
    // free-text places.
    if (plan.placedBottles + plan.freeTextPlaces > 0)
        parts << byLanguage("%1 bouteille(s) rangée(s) dans un casier, %2 emplacement(s) gardé(s) "
                            "en texte libre.",
                            "%1 bottle(s) placed in a rack, %2 place(s) kept as free text.")
                     .arg(plan.placedBottles)
                     .arg(plan.freeTextPlaces);
    return parts.join(QLatin1Char(' '));
}

} // namespace

// Order matters here. The controls must exist before their texts and the styling are applied, and
// the references must be loaded before the first plan. If the references cannot be read, the error
// is shown and the window goes on with references_ as it was. Escape goes through the handler,
// which does nothing while an import runs.
TForm_importcave::TForm_importcave(QWidget* parent, const QString& path)
    : QDialog(parent), path_(path) {
    setObjectName(QStringLiteral("TForm_importcave"));
    buildControls();
    applyControlTexts(this, controlTexts, MissingControls::Forbidden);
    styleWindow(this, designedSize, {}, [this] {
        if (!busy_)
            reject();
    });
    try {
        references_ = loadImportReferences(*Datamodule1, select_loc);
    } catch (const fb::Error& e) {
        showDatabaseError(e);
    }
    refreshUndo();
    // Given a path, the file is read with detected options; otherwise only an empty preview is
    // shown.
    if (!path_.isEmpty())
        loadFile(false);
    else
        showPreview();
}

TForm_importcave::~TForm_importcave() = default;

// Each object name matches its entry in controlTexts, which finds the controls by name to set
// their captions.
void TForm_importcave::buildControls() {
    fileName = new QLineEdit(this);
    fileName->setObjectName(QStringLiteral("fileName"));
    fileName->setReadOnly(true);
    fileLabel = label(this, "fileLabel", fileName);
    chooseButton = button(this, "chooseButton");

    encodingList = new QComboBox(this);
    encodingList->setObjectName(QStringLiteral("encodingList"));
    for (const auto& [encoding, name] : encodings)
        encodingList->addItem(QString::fromLatin1(name), static_cast<int>(encoding));
    encodingLabel = label(this, "encodingLabel", encodingList);
    separatorList = new QComboBox(this);
    separatorList->setObjectName(QStringLiteral("separatorList"));
    for (const auto& [c, name] : separators())
        separatorList->addItem(name, QString(c));
    separatorLabel = label(this, "separatorLabel", separatorList);
    sheetList = new QComboBox(this);
    sheetList->setObjectName(QStringLiteral("sheetList"));
    sheetLabel = label(this, "sheetLabel", sheetList);
    headerCheck = new QCheckBox(this);
    headerCheck->setObjectName(QStringLiteral("headerCheck"));
    // Starts checked, so the first read of a file assumes a header row.
    headerCheck->setChecked(true);
    layoutLabel = new QLabel(this);
    layoutLabel->setObjectName(QStringLiteral("layoutLabel"));
    layoutLabel->setWordWrap(true);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(fileLabel);
    fileRow->addWidget(fileName, 1);
    fileRow->addWidget(chooseButton);
    auto* options = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{encodingLabel, encodingList, separatorLabel,
                                                      separatorList, sheetLabel, sheetList})
        options->addWidget(w);
    options->addWidget(headerCheck);
    options->addStretch(1);

    // Three columns: the header, the first non-empty value of that column, and a field combo that
    // fillMapping places as a cell widget.
    mappingTable = new QTableWidget(0, 3, this);
    mappingTable->setObjectName(QStringLiteral("mappingTable"));
    mappingTable->setHorizontalHeaderLabels(
        {byLanguage("Colonne du fichier", "Column of the file"),
         byLanguage("Exemple", "Example"), byLanguage("Champ du vin", "Wine field")});
    mappingTable->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    mappingTable->setColumnWidth(0, 180);
    mappingTable->setColumnWidth(2, 220);
    mappingTable->verticalHeader()->setVisible(false);
    mappingTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mappingTable->setSelectionMode(QAbstractItemView::NoSelection);

    previewTable = new QTableWidget(this);
    previewTable->setObjectName(QStringLiteral("previewTable"));
    previewTable->verticalHeader()->setVisible(false);
    previewTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    problemList = new QListWidget(this);
    problemList->setObjectName(QStringLiteral("problemList"));
    summaryLabel = new QLabel(this);
    summaryLabel->setObjectName(QStringLiteral("summaryLabel"));
    summaryLabel->setWordWrap(true);

    auto* mappingBox = new QGroupBox(byLanguage("Correspondance des colonnes", "Column mapping"), this);
    auto* mappingLayout = new QVBoxLayout(mappingBox);
    mappingLayout->addWidget(layoutLabel);
    mappingLayout->addWidget(mappingTable);
    auto* previewBox = new QGroupBox(byLanguage("Aperçu", "Preview"), this);
    auto* previewLayout = new QVBoxLayout(previewBox);
    previewLayout->addWidget(previewTable, 3);
    previewLayout->addWidget(problemList, 1);
    previewLayout->addWidget(summaryLabel);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(mappingBox);
    split->addWidget(previewBox);
    split->setChildrenCollapsible(false);
    // The mapping is what the user works on; the preview shows a few lines and the problems.
    mappingTable->setMinimumHeight(190);
    problemList->setMaximumHeight(90);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    // Shown only while setBusy(true) is in force.
    progressBar->setVisible(false);
    importButton = button(this, "importButton");
    cancelButton = button(this, "cancelButton");
    // Enabled only while busy. Its click sets cancelled_, which the progress callback turns into a
    // request to stop.
    cancelButton->setEnabled(false);
    undoButton = button(this, "undoButton");
    closeButton = button(this, "closeButton");
    helpButton = button(this, "helpButton");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(helpButton);
    buttons->addWidget(undoButton);
    buttons->addWidget(progressBar, 1);
    buttons->addStretch(0);
    buttons->addWidget(importButton);
    buttons->addWidget(cancelButton);
    buttons->addWidget(closeButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fileRow);
    layout->addLayout(options);
    layout->addWidget(split, 1);
    layout->addLayout(buttons);

    connect(chooseButton, &QPushButton::clicked, this, &TForm_importcave::chooseFileClick);
    connect(importButton, &QPushButton::clicked, this, &TForm_importcave::importClick);
    connect(cancelButton, &QPushButton::clicked, this, &TForm_importcave::cancelClick);
    connect(undoButton, &QPushButton::clicked, this, &TForm_importcave::undoClick);
    // Ignored while busy, as is Escape through reject, so the dialog stays open during a run.
    connect(closeButton, &QPushButton::clicked, this, [this] {
        if (!busy_)
            accept();
    });
    connect(helpButton, &QPushButton::clicked, this, &openHelp);
    // Any option change rereads the file and keeps the user's choices. filling_ is set while
    // loadFile itself sets these controls, so those changes made by code trigger no second read.
    const auto reload = [this] {
        if (!filling_)
            loadFile(true);
    };
    connect(encodingList, &QComboBox::currentIndexChanged, this, reload);
    connect(separatorList, &QComboBox::currentIndexChanged, this, reload);
    connect(sheetList, &QComboBox::currentIndexChanged, this, reload);
    connect(headerCheck, &QCheckBox::toggled, this, reload);
}

// Cancelling the chooser leaves the current file and preview as they were.
void TForm_importcave::chooseFileClick() {
    const QString chosen = fileChooser().openFile(
        this, byLanguage("Importer une cave d'un autre programme", "Bring a cellar from another program"),
        filterList(byLanguage("Fichiers de cave|*.csv;*.tsv;*.txt;*.xlsx;*.ods|Tous|*",
                              "Cellar files|*.csv;*.tsv;*.txt;*.xlsx;*.ods|All|*")));
    if (chosen.isEmpty())
        return;
    path_ = chosen;
    loadFile(false);
}

// Reads the file again; with `keepOptions` the encoding, separator, sheet and first-line choice
// shown are the user's, otherwise they are detected anew.
void TForm_importcave::loadFile(bool keepOptions) {
    // Without keepOptions only headerRow is given; the other SourceOptions members keep their
    // defaults, and readImportFile detects them.
    SourceOptions options;
    options.headerRow = headerCheck->isChecked();
    if (keepOptions) {
        options.encoding = static_cast<delimited::Encoding>(encodingList->currentData().toInt());
        // front() takes the single character stored as the separator's item data.
        options.separator = separatorList->currentData().toString().front();
        // currentIndex is -1 when the sheet list is empty; the max turns that into sheet 0.
        options.sheet = std::max(0, sheetList->currentIndex());
    }
    {
        // The wait cursor covers only the read and is restored when `busy` leaves this block.
        WaitCursor busy;
        file_ = readImportFile(path_, options);
    }
    // The cache is cleared whenever the file or the references change: here, and after each import
    // or undo.
    planCache_.clear();
    // The setCurrentIndex calls below fire the combos' change signals; filling_ stops those from
    // rereading the file.
    filling_ = true;
    fileName->setText(QDir::toNativeSeparators(path_));
    // An encoding that is not in the list falls back to index 0, which is UTF-8.
    encodingList->setCurrentIndex(
        std::max(0, encodingList->findData(static_cast<int>(file_.encoding))));
    separatorList->setCurrentIndex(std::max(0, separatorList->findData(QString(file_.separator))));
    // Refilled only on a fresh read, so changing the sheet does not wipe the user's choice.
    if (!keepOptions) {
        sheetList->clear();
        sheetList->addItems(file_.sheets);
    }
    // Workbooks show the sheet choice; delimited text shows the encoding and the separator
    // instead.
    for (QWidget* w : std::initializer_list<QWidget*>{encodingLabel, encodingList, separatorLabel,
                                                      separatorList})
        w->setVisible(!file_.workbook);
    sheetLabel->setVisible(file_.workbook);
    sheetList->setVisible(file_.workbook);
    filling_ = false;

    // On a read error the mapping empties, since fillMapping uses zero columns when file_.error is
    // set. The preview clears too, and the error is shown in the summary and also reported.
    if (!file_.error.isEmpty()) {
        fillMapping({});
        showPreview();
        summaryLabel->setText(file_.error);
        err(file_.error, 0);
        return;
    }
    // A mapping remembered for these headers wins over the guess, and the label says which one was
    // used.
    QList<WineField> fields = rememberedMapping(file_.source.headers);
    const ColumnGuess guess = guessColumns(file_.source.headers);
    layoutLabel->setText(fields.isEmpty()
                             ? layoutText(guess.layout)
                             : byLanguage("Correspondance reprise de votre dernier import de ces "
                                          "colonnes.",
                                          "Mapping taken from your last import of these columns."));
    if (fields.isEmpty())
        fields = guess.fields;
    fillMapping(fields);
    showPreview();
}

// Rebuilds one row per file column. Each row has the header, the first non-empty value in the rows
// (simplified, cut to 80 characters) and a combo of every wine field. The combo is set to `fields`
// at that column, or to WineField::None when `fields` is shorter.
void TForm_importcave::fillMapping(const QList<WineField>& fields) {
    filling_ = true;
    const ImportSource& source = file_.source;
    const qsizetype columns = file_.error.isEmpty() ? source.headers.size() : 0;
    mappingTable->setRowCount(static_cast<int>(columns));
    for (qsizetype c = 0; c < columns; ++c) {
        const int row = static_cast<int>(c);
        mappingTable->setItem(row, 0, new QTableWidgetItem(source.headers[c]));
        QString example;
        for (const QVariantList& r : source.rows) {
            example = importvalue::cellText(r.value(c)).simplified();
            if (!example.isEmpty())
                break;
        }
        mappingTable->setItem(row, 1, new QTableWidgetItem(example.left(80)));
        auto* list = new QComboBox(mappingTable);
        list->setObjectName(QStringLiteral("fieldList%1").arg(row + 1));
        for (const WineFieldInfo& info : wineFields())
            list->addItem(byLanguage(info.french, info.english), static_cast<int>(info.field));
        // A field missing from the combo gives its first item.
        list->setCurrentIndex(
            std::max(0, list->findData(static_cast<int>(fields.value(c, WineField::None)))));
        // Each mapping change re-plans the preview; filling_ blocks this while the setCurrentIndex
        // above runs.
        connect(list, &QComboBox::currentIndexChanged, this, [this] {
            if (!filling_)
                showPreview();
        });
        mappingTable->setCellWidget(row, 2, list);
    }
    filling_ = false;
}

// Reads each row's field back from its combo. A row without a combo counts as WineField::None, so
// the list lines up with the file's columns.
QList<WineField> TForm_importcave::mapping() const {
    QList<WineField> fields;
    for (int r = 0; r < mappingTable->rowCount(); ++r) {
        const auto* list = qobject_cast<QComboBox*>(mappingTable->cellWidget(r, 2));
        fields << (list ? static_cast<WineField>(list->currentData().toInt()) : WineField::None);
    }
    return fields;
}

void TForm_importcave::showPreview() {
    const QList<WineField> fields = mapping();
    // On a read error the plan is empty, so the preview, the problems and the import button all
    // clear.
    plan_ = file_.error.isEmpty()
                ? planImport(file_.source, fields, references_, &planCache_, preview_rows)
                : ImportPlan{};

    // The wine fields in use, in the order of the field list; the remarks when a column goes
    // there; the place once for the rack and the cell.
    QList<WineField> shown;
    // Columns follow the order of the field list. A Quantity entry is shown whatever the mapping,
    // and a mapping of only Cell and AsRemark shows the remarks, a single Place column and the
    // quantity.
    for (const WineFieldInfo& info : wineFields()) {
        WineField f = info.field;
        if (f == WineField::None || f == WineField::AsRemark || f == WineField::Cell)
            continue;
        const bool used = fields.contains(f) ||
                          (f == WineField::Remarks && fields.contains(WineField::AsRemark)) ||
                          (f == WineField::Rack && fields.contains(WineField::Cell)) ||
                          f == WineField::Quantity;
        if (used)
            shown << f;
    }
    previewTable->clear();
    // The extra first column holds the line number in the file.
    previewTable->setColumnCount(static_cast<int>(shown.size()) + 1);
    QStringList titles{byLanguage("Ligne", "Line")};
    for (const WineField f : shown)
        titles << (f == WineField::Rack ? byLanguage("Rangement", "Place") : wineFieldName(f));
    previewTable->setHorizontalHeaderLabels(titles);
    // plan_ may hold more wines than preview_rows, as after an import; only the first preview_rows
    // are listed.
    const int rows = static_cast<int>(std::min<size_t>(plan_.wines.size(), preview_rows));
    previewTable->setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        const PlannedWine& wine = plan_.wines[static_cast<size_t>(r)];
        previewTable->setItem(r, 0, new QTableWidgetItem(QString::number(wine.line)));
        for (qsizetype c = 0; c < shown.size(); ++c)
            previewTable->setItem(r, static_cast<int>(c) + 1,
                                  new QTableWidgetItem(plannedText(wine, shown[c])));
    }
    problemList->clear();
    for (const LineProblem& p : plan_.problems)
        problemList->addItem(byLanguage("Ligne %1 : %2", "Line %1: %2").arg(p.line).arg(p.reason));
    summaryLabel->setText(file_.error.isEmpty() ? summaryOf(plan_) : file_.error);
    // Import needs at least one planned wine and no run in progress.
    importButton->setEnabled(!busy_ && plan_.wineCount > 0);
}

// A failed read counts as nothing to undo, so the button stays disabled.
void TForm_importcave::refreshUndo() {
    std::optional<UndoableImport> last;
    try {
        last = lastImport(*Datamodule1);
    } catch (const fb::Error&) {
        // No record can be read: nothing to offer.
    }
    undoButton->setEnabled(!busy_ && last.has_value());
}

// Disables every control that could change the file, the mapping or the window during a run, and
// enables only Stop; helpButton stays usable.
void TForm_importcave::setBusy(bool busy) {
    busy_ = busy;
    for (QWidget* w : std::initializer_list<QWidget*>{chooseButton, encodingList, separatorList,
                                                      sheetList, headerCheck, mappingTable,
                                                      importButton, undoButton, closeButton})
        w->setEnabled(!busy);
    cancelButton->setEnabled(busy);
    progressBar->setVisible(busy);
}

// Checks the database before writing: a file whose digest matches an earlier import needs
// confirmation, and the references are reloaded. The whole file is then planned without the
// preview limit, the mapping is remembered for these headers, and runImport writes the plan.
void TForm_importcave::importClick() {
    if (busy_ || plan_.wineCount == 0)
        return;
    TDatamodule1& dm = *Datamodule1;
    const QString name = QFileInfo(path_).fileName();
    try {
        prepareImportTables(dm);
        if (const std::optional<ImportRecord> earlier = findImport(dm, file_.digest)) {
            const QString question =
                byLanguage("Ce fichier a déjà été importé le %1 (%2, %3 vin(s) ajouté(s)).\n\n"
                           "L'importer de nouveau ajouterait ses vins une seconde fois. "
                           "Voulez-vous l'importer de nouveau ?",
                           "This file was already imported on %1 (%2, %3 wine(s) added).\n\n"
                           "Importing it again would add its wines a second time. Do you want "
                           "to import it again?")
                    .arg(QLocale().toString(earlier->date, QLocale::ShortFormat), earlier->fileName,
                         QString::number(earlier->lines));
            // A declined repeat returns before anything is written or remembered.
            if (confirm(question) != confirm_yes)
                return;
        }
        // Planned again on the lists and racks as they are now.
        references_ = loadImportReferences(dm, select_loc);
        planCache_.clear();
    } catch (const fb::Error& e) {
        showDatabaseError(e);
        return;
    }
    const QList<WineField> fields = mapping();
    // No row limit is passed here, unlike in showPreview.
    plan_ = planImport(file_.source, fields, references_, &planCache_);
    // Remembered before the run, so it is kept even when the import is stopped or fails.
    rememberMapping(file_.source.headers, fields);

    setBusy(true);
    cancelled_ = false;
    // Progress counts wines; the callback corrects the maximum from `total`.
    progressBar->setRange(0, static_cast<int>(plan_.wines.size()));
    const ImportRunResult result =
        runImport(dm, plan_, references_, name, file_.digest, [this](int done, int total) {
            progressBar->setMaximum(total);
            progressBar->setValue(done);
            QApplication::processEvents();
            return !cancelled_;
        });
    setBusy(false);
    // Only a written import marks the cellar changed for openImportWindow's caller.
    switch (result.outcome) {
    case ImportRunResult::Outcome::Written:
        changed_ = true;
        err(byLanguage("%1 vin(s) et %2 bouteille(s) importé(s).\n\n%3 ligne(s) laissée(s) de "
                       "côté.",
                       "%1 wine(s) and %2 bottle(s) imported.\n\n%3 line(s) left out.")
                .arg(result.wines)
                .arg(result.bottles)
                .arg(plan_.problems.size()),
            0);
        break;
    case ImportRunResult::Outcome::Cancelled:
        err(byLanguage("Import arrêté : rien n'a été importé.",
                       "Import stopped: nothing was imported."),
            0);
        break;
    case ImportRunResult::Outcome::Failed:
        err(result.error + QStringLiteral("\n\n") +
                byLanguage("Rien n'a été importé.", "Nothing was imported."),
            0);
        break;
    }
    // The references are read again whatever the outcome, so the next plan sees the lists and
    // racks as the run left them.
    try {
        references_ = loadImportReferences(dm, select_loc);
        planCache_.clear();
    } catch (const fb::Error&) {
        // The lists stay as they were read; the next import reads them again.
    }
    // The preview is re-planned on the new references, and Undo reflects the import just made.
    showPreview();
    refreshUndo();
}

// Escape and the window's close box end here; both are ignored while an import runs.
void TForm_importcave::reject() {
    if (!busy_)
        QDialog::reject();
}

// Only raises the flag; the run stops when the progress callback next returns.
void TForm_importcave::cancelClick() {
    cancelled_ = true;
}

// An import whose wines were changed or removed since (`changed` > 0) is refused with the counts,
// e.g. 3 of 20. Otherwise the user confirms, the wines are taken out and the references reloaded.
// Any database error is shown, and the preview and Undo are refreshed all the same.
void TForm_importcave::undoClick() {
    TDatamodule1& dm = *Datamodule1;
    try {
        const std::optional<UndoableImport> last = lastImport(dm);
        if (!last)
            return;
        if (last->changed > 0) {
            err(byLanguage("Le dernier import (%1, le %2) ne peut plus être défait : %3 de ses %4 "
                           "vin(s) ont été modifiés ou retirés depuis.",
                           "The last import (%1, on %2) can no longer be undone: %3 of its %4 "
                           "wine(s) were changed or removed since.")
                    .arg(last->fileName, QLocale().toString(last->date, QLocale::ShortFormat))
                    .arg(last->changed)
                    .arg(last->wines),
                0);
            return;
        }
        if (confirm(byLanguage("Retirer de la cave les %1 vin(s) importé(s) de %2 le %3 ?",
                               "Take the %1 wine(s) imported from %2 on %3 out of the cellar?")
                        .arg(last->wines)
                        .arg(last->fileName, QLocale().toString(last->date, QLocale::ShortFormat))) !=
            confirm_yes)
            return;
        WaitCursor busy;
        if (undoLastImport(dm, select_loc) == UndoOutcome::Done)
            changed_ = true;
        references_ = loadImportReferences(dm, select_loc);
        planCache_.clear();
    } catch (const fb::Error& e) {
        showDatabaseError(e);
    }
    showPreview();
    refreshUndo();
}

// Asks for a file first. Returns false without showing the window when no file was chosen and
// there is no import to undo; otherwise returns whether the cellar changed.
bool openImportWindow(QWidget* parent) {
    TForm_importcave window(parent);
    window.chooseFileClick();
    // Without a file the window is still worth showing when an import can be taken back.
    if (window.fileName->text().isEmpty() && !window.undoButton->isEnabled())
        return false;
    execModal(window);
    return window.changedCellar();
}
