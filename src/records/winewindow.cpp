/*
 * Shared parts of the wine record windows: the button row and its caption tables, column widening
 * for header lists, helpers that fill and read combo boxes from queries, a registry of the record
 * each window shows, and launchers of the characteristics and sticker windows. makeRecordButtons
 * gives each button an object name that matches an entry of buttonTexts. The registry is one
 * static hash keyed by window, and each entry is removed when its window is destroyed. guardedStep
 * puts the global indice_tri back when the guarded move fails.
 */
#include "winewindow.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <algorithm>
#include <vector>

#include "Ucaract.h"
#include "Usticker.h"
#include "base/Uglobale.h"
#include "base/vocabulary.h"
#include "database/Udata.h"
#include "platform/datecombo.h"
#include "platform/headerlist.h"
#include "platform/icons.h"
#include "platform/uisink.h"

namespace {

// Default and auto-default are turned off, so Enter never presses the button. Only a button with
// an icon gets the 24-pixel icon and the 44×36 minimum size.
QPushButton* recordButton(QWidget* window, const char* name, const QIcon& icon = {}) {
    auto* b = new QPushButton(window);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    b->setDefault(false);
    if (!icon.isNull()) {
        b->setIcon(icon);
        b->setIconSize(QSize(24, 24));
        b->setMinimumSize(44, 36);
    }
    return b;
}

// Each entry holds an object name, the French and English captions, then the French and English
// hints. The icon-only buttons have null captions.
const ControlText buttonTexts[] = {
    {"LMDShapeButton1", "&OK", "&OK", "Retour au menu", "Return to main menu"},
    {"LMDShapeButton2", "A&nnuler", "&Cancel", "Annuler", "Cancel"},
    {"LMDShapeButton3", "&Aide", "&Help", "Aide", "Help"},
    {"LMDShapeButton4", nullptr, nullptr, "Imprime des étiquettes", "Print stickers"},
    {"LMDShapeButton5", nullptr, nullptr, "Caractéristique du vin", "Features of this wine"},
    {"LMDShapeButton6", nullptr, nullptr, "Vin précédent", "Previous wine"},
    {"LMDShapeButton7", nullptr, nullptr, "Vin suivant", "Next wine"},
};

// gest_loc and gest_no_loc share a caption. Only one of the two pages needs to exist in a given
// window.
const ControlText pageTexts[] = {
    {"TabSheet1", "Vin", "Wine", nullptr, nullptr},
    {"TabSheet2", "Divers", "Remarks", nullptr, nullptr},
    {"gest_loc", "Rangement", "Location", nullptr, nullptr},
    {"gest_no_loc", "Rangement", "Location", nullptr, nullptr},
    {"TabSheet3", "Commentaires", "Comments", nullptr, nullptr},
    {"TabSheet4", "Image", "Image", nullptr, nullptr},
    {"TabSheet5", "Historique", "History", nullptr, nullptr},
    {"consumptionPage", "Consommation", "Consumed", nullptr, nullptr},
    {"liste_history", nullptr, nullptr, "Historique", "History"},
};

// Measured from the texts rather than from the view, which knows only the rows it has laid
// out (none while its page is hidden).
void fitColumns(HeaderList* list, int columns) {
    // Each column starts from its header's size hint and grows to its widest cell text plus
    // padding. With a focus margin of 2, the padding is 2·2+10 = 14, so a 100-pixel text wants
    // 114.
    const QFontMetrics metrics(list->font());
    const int padding =
        2 * list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 10;
    for (int c = 0; c < columns && c < list->columnCount(); ++c) {
        int wanted = list->header()->sectionSizeHint(c);
        for (int line = 0; line < list->lineCount(); ++line)
            wanted = std::max(wanted, metrics.horizontalAdvance(list->cellText(line, c)) + padding);
        // Columns are only ever widened, never narrowed.
        if (list->columnWidth(c) < wanted)
            list->setColumnWidth(c, wanted);
    }
}

class ColumnFitter : public QObject {
public:
    // Parented to the list, so the filter is deleted with it.
    ColumnFitter(HeaderList* list, int columns) : QObject(list), list_(list), columns_(columns) {
        list->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == list_ &&
            (event->type() == QEvent::FontChange || event->type() == QEvent::Show))
            fitColumns(list_, columns_);
        // Returning false lets the list handle the event as usual.
        return false;
    }

private:
    HeaderList* list_;
    int columns_;
};

// Names are compared case-folded under the locale first, and exactly only on a tie. "Chablis" and
// "chablis" fold equal, then "Chablis" comes first because 'C' has the lower code.
int compareNames(const QString& a, const QString& b) {
    const int c = QString::localeAwareCompare(a.toCaseFolded(), b.toCaseFolded());
    return c != 0 ? c : QString::compare(a, b);
}

} // namespace

RecordButtons makeRecordButtons(QWidget* window, RecordTools tools) {
    RecordButtons b;
    b.row = new QHBoxLayout;
    // With RecordTools::None, the row holds only the stretch and the three standard buttons.
    if (tools != RecordTools::None) {
        QStyle* style = QApplication::style();
        if (tools == RecordTools::Wine) {
            b.labelsButton =
                recordButton(window, "LMDShapeButton4", vintreloIcon(QStringLiteral("print")));
            b.characteristicsButton = recordButton(window, "LMDShapeButton5",
                                                   vintreloIcon(QStringLiteral("appellation")));
        } else {
            b.deleteButton =
                recordButton(window, "LMDShapeButton4", vintreloIcon(QStringLiteral("delete")));
        }
        b.previousButton =
            recordButton(window, "LMDShapeButton6", style->standardIcon(QStyle::SP_ArrowLeft));
        b.nextButton =
            recordButton(window, "LMDShapeButton7", style->standardIcon(QStyle::SP_ArrowRight));
        // Buttons not created for these tools are null and are skipped. The order is labels and
        // characteristics, or delete, then previous and next.
        for (QPushButton* p : {b.labelsButton, b.characteristicsButton, b.deleteButton,
                               b.previousButton, b.nextButton}) {
            if (p)
                b.row->addWidget(p);
        }
    }
    // The stretch pushes OK, Cancel and Help to the right end of the row.
    b.row->addStretch();
    b.okButton = recordButton(window, "LMDShapeButton1");
    b.cancelButton = recordButton(window, "LMDShapeButton2");
    b.helpButton = recordButton(window, "LMDShapeButton3");
    for (QPushButton* p : {b.okButton, b.cancelButton, b.helpButton}) {
        p->setMinimumWidth(90);
        b.row->addWidget(p);
    }
    return b;
}

std::span<const ControlText> recordButtonTexts() {
    return buttonTexts;
}

std::span<const ControlText> recordPageTexts() {
    return pageTexts;
}

void keepNamesVisible(HeaderList* list, int columns) {
    // The property marks the list once, so repeated calls never install a second filter.
    const char* const fitted = "vintreloNamesFitted";
    if (!list->property(fitted).toBool()) {
        list->setProperty(fitted, true);
        new ColumnFitter(list, columns);
    }
    fitColumns(list, columns);
}

void setTodayCaption(DateCombo* date) {
    date->setTodayCaption(byLanguage(QStringLiteral("Aujourd'hui"), QStringLiteral("Today")));
}

// A null value becomes an empty string and is kept, which keeps the result aligned row for row
// with the query.
QStringList queryColumn(const QString& sql, const QVariantList& params) {
    FbQuery q(*Datamodule1);
    q.setSql(sql);
    q.setParams(params);
    q.open();
    QStringList values;
    values.reserve(q.recordCount());
    for (int r = 0; r < q.recordCount(); ++r)
        values << q.valueAt(r, 0).toString();
    return values;
}

QStringList distinctTexts(const QString& sql, const QVariantList& params) {
    FbQuery q(*Datamodule1);
    q.setSql(sql);
    q.setParams(params);
    q.open();
    QStringList values;
    for (int r = 0; r < q.recordCount(); ++r) {
        const QVariant v = q.valueAt(r, 0);
        if (v.isNull())
            continue;
        const QString text = v.toString();
        // The first occurrence keeps its place, so the query's order survives.
        if (!values.contains(text))
            values << text;
    }
    return values;
}

void sortNames(QStringList& names) {
    // Each name is folded once rather than at every comparison: the order of compareNames, for
    // a fraction of the work on the thousands of names of a full reference list.
    std::vector<std::pair<QString, QString>> keyed;
    keyed.reserve(size_t(names.size()));
    for (QString& name : names)
        keyed.emplace_back(name.toCaseFolded(), std::move(name));
    // Orders the same way as compareNames, on the precomputed folded keys.
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        const int c = QString::localeAwareCompare(a.first, b.first);
        return c != 0 ? c < 0 : QString::compare(a.second, b.second) < 0;
    });
    // The names were moved out into keyed, so the list is cleared and refilled in the sorted
    // order.
    names.clear();
    for (auto& [folded, name] : keyed)
        names << std::move(name);
}

// Assumes the combo is already in compareNames order. The scan stops at the first item that is not
// less than the name.
void addSorted(QComboBox* combo, const QString& name) {
    if (combo->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0)
        return;
    int at = 0;
    while (at < combo->count() && compareNames(combo->itemText(at), name) < 0)
        ++at;
    // Inserting into an editable combo can replace its edit text (an empty combo makes the first
    // item current), so the typed text is saved here and put back afterwards.
    const QString shown = combo->isEditable() ? combo->currentText() : QString();
    combo->insertItem(at, name);
    if (combo->isEditable())
        combo->setEditText(shown);
}

// In an editable combo, an index of -1 when the text is not an item clears the selection, and
// setEditText still shows the text.
void setComboText(QComboBox* combo, const QString& text) {
    const int i = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (combo->isEditable()) {
        combo->setCurrentIndex(i);
        combo->setEditText(text);
        return;
    }
    if (text.isEmpty()) {
        combo->setCurrentIndex(-1);
    } else if (i >= 0) {
        combo->setCurrentIndex(i);
    } else {
        // The missing value is appended at the end, not in its sorted place.
        combo->addItem(text);
        combo->setCurrentIndex(combo->count() - 1);
    }
}

QString comboText(const QComboBox* combo) {
    if (combo->isEditable())
        return combo->currentText();
    // Without a selection, the empty text is returned explicitly.
    return combo->currentIndex() >= 0 ? combo->currentText() : QString();
}

bool guardedStep(const std::function<void()>& move) {
    // The index of the wine the window shows, saved before the move can change it.
    const int shown = indice_tri;
    if (guardedCommand(move))
        return true;
    indice_tri = shown;
    return false;
}

namespace {

struct ShownRecord {
    QString table;
    int key = 0;
};

QHash<QWidget*, ShownRecord>& shownRecords() {
    static QHash<QWidget*, ShownRecord> records;
    return records;
}

} // namespace

void setShownRecord(QWidget* window, const QString& table, int key) {
    auto& records = shownRecords();
    // The destroyed connection is made only on the first registration, so each window has one
    // connection. Later calls just overwrite its entry.
    if (!records.contains(window))
        QObject::connect(window, &QObject::destroyed, [window] { shownRecords().remove(window); });
    records.insert(window, {table, key});
}

bool isRecordShown(const QString& table, int key) {
    for (const ShownRecord& r : std::as_const(shownRecords())) {
        // Table names compare case-insensitively, so "base_cave" and "BASE_CAVE" match.
        if (r.key == key && r.table.compare(table, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void showCharacteristics(QWidget* parent, const QString& colour, const QString& region,
                         const QString& appellation, const QString& vintage,
                         const QString& country) {
    // The five hand-over globals are set before the window is built on the next lines.
    coulg = colour;
    regig = region;
    appelg = appellation;
    anneeg = vintage;
    paysg = country;
    TForm_caract window(parent);
    // Blocks until the window closes. The window lives on the stack and is destroyed on return.
    execModal(window);
}

void showStickers(QWidget* parent, bool pictureAvailable) {
    TForm_sticker window(parent);
    window.setPictureAvailable(pictureAvailable);
    execModal(window);
}
