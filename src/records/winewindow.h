#pragma once
// What every wine record window has in common around its fields: the captions table, the button
// row (OK, Cancel, Help and, on a window that shows an existing wine, labels, characteristics,
// previous and next), the rule that decides whether the window may close, the list helpers of
// its combo boxes, and the two child windows its buttons open.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <span>

#include "base/windowstyle.h"

class DateCombo;
class HeaderList;
class QComboBox;
class QHBoxLayout;
class QPushButton;
class QWidget;

struct RecordButtons {
    QPushButton* okButton = nullptr;              // OK
    QPushButton* cancelButton = nullptr;          // Cancel
    QPushButton* helpButton = nullptr;            // Help
    QPushButton* labelsButton = nullptr;          // labels
    QPushButton* characteristicsButton = nullptr; // characteristics
    QPushButton* deleteButton = nullptr;          // delete the record shown
    QPushButton* previousButton = nullptr;        // previous record
    QPushButton* nextButton = nullptr;            // next record
    QHBoxLayout* row = nullptr;
};
// The buttons beside OK, Cancel and Help: none (a new record), labels, characteristics, previous
// and next (a cellar wine), or delete, previous and next (a purchase or a consumption).
enum class RecordTools { None, Wine, History };
// None is a default button: Enter belongs to the window conventions, and a default button would
// run OK a second time.
RecordButtons makeRecordButtons(QWidget* window, RecordTools tools);
inline RecordButtons makeRecordButtons(QWidget* window, bool recordTools) {
    return makeRecordButtons(window, recordTools ? RecordTools::Wine : RecordTools::None);
}
// Captions and hints of the seven buttons.
std::span<const ControlText> recordButtonTexts();
// Captions of the pages of a record window (fields, remarks and picture, placement, history).
std::span<const ControlText> recordPageTexts();

// The two flags by which a record window decides whether it may close: OK sets press_ok and,
// when the record was saved, sortie_ecran; any other way out sets sortie_ecran.
struct CloseRule {
    bool press_ok = false;
    bool sortie_ecran = false;
    // FormCloseQuery: true when the window may close (then the caller drops the unsaved edit).
    bool FormCloseQuery() {
        if (!press_ok)
            sortie_ecran = true;
        press_ok = false;
        return sortie_ecran;
    }
};

// Widens the first `columns` columns of a list wherever their texts or titles do not fit, now
// and whenever the list's font changes (the window conventions scale it after the list is
// filled). Designed or saved widths that are wide enough stay as they are.
void keepNamesVisible(HeaderList* list, int columns);

// The "today" button of a date field, captioned in the language in force.
void setTodayCaption(DateCombo* date);

// ---- combo boxes of the record windows

// The first column of every row of a query (its parameters bound), as text.
QStringList queryColumn(const QString& sql, const QVariantList& params = {});
// Non-null values, each once, in query order.
QStringList distinctTexts(const QString& sql, const QVariantList& params = {});
// Sorted the way the lists of names are sorted (locale collation, case folded).
void sortNames(QStringList& names);
// Adds the name in its sorted place unless the combo already holds it.
void addSorted(QComboBox* combo, const QString& name);
// Shows a stored value. A drop-down list selects the item of that exact text, adding it when the
// list lacks it so that saving does not lose the stored value; an empty value selects nothing.
// A combo with typing shows the text whether or not it is an item.
void setComboText(QComboBox* combo, const QString& text);
// The text of the selected item of a drop-down list, empty without a selection; a combo with
// typing gives its text.
QString comboText(const QComboBox* combo);

// guardedCommand and quietly (database/Udata.h) run the commands of a record window.

// Previous or next of a cellar wine window: `move` sets indice_tri to the neighbour and shows it,
// as one guarded command. When it fails, indice_tri goes back to the wine the window still
// shows, so that the next save finds the record its fields were read from; false then.
bool guardedStep(const std::function<void()>& move);

// ---- records shown by the open record windows

// A record window may open another's record (the wine editor the purchase it came from, the
// purchase view one of its consumptions, and back): a record that a window further down already
// shows is not opened a second time, so that two windows never edit the same row. Each record
// window says which record it shows; it is forgotten when the window is destroyed.
void setShownRecord(QWidget* window, const QString& table, int key);
bool isRecordShown(const QString& table, int key);

// ---- child windows of the record buttons

// The characteristics window on the wine described by the five texts (hand-over globals).
void showCharacteristics(QWidget* parent, const QString& colour, const QString& region,
                         const QString& appellation, const QString& vintage,
                         const QString& country);
// The label printing window on the current wine of base_cave; its "with picture" choice is
// offered only when the wine has a picture.
void showStickers(QWidget* parent, bool pictureAvailable);
