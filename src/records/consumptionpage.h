#pragma once
// The page of a consumption in a record window: bottles drunk, the day, the mark given, the
// guests and the remarks on the tasting. The wine drunk away and the consumption record view
// both show it; they differ only in whether "Aucune" / "None" ends the mark list.

#include <QObject>
#include <QString>
#include <span>

#include "base/windowstyle.h"

class DateCombo;
class FbTable;
class QComboBox;
class QFrame;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

class ConsumptionPage : public QObject {
    Q_OBJECT
public:
    // `noMarkEntry`: the mark list ends with "Aucune" / "None".
    ConsumptionPage(QWidget* window, bool noMarkEntry);

    // The marks (by name) and every guest text ever recorded, each once, sorted.
    void fillLists();
    // A consumption that starts: one bottle, today, "Aucune" / "None" when listed, no guest.
    void setDefaults();
    // QUANTITE, DATE_CONSO, NOTE, INVITE and REMARQUE_CONSO of the record. An empty date
    // stays empty.
    void load(const FbTable& record);
    // The same back into the record (in edit or insert state); an empty date is no date.
    void store(FbTable& record) const;

    QString quantityText() const;
    void date_consoCalendarOpen();

    QFrame* page = nullptr;
    QLineEdit* qte_conso = nullptr;
    DateCombo* date_conso = nullptr;
    QComboBox* appreciation = nullptr;
    QComboBox* invite = nullptr;
    QPlainTextEdit* DBMemo1 = nullptr;

    static std::span<const ControlText> texts();

private:
    bool noMarkEntry_;
};
