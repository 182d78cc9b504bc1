/*
 * Shows a calendar date field beside a "today" button, and can also hold no date. The minimum date
 * 1800-01-01 stands for "no date": the edit shows it as a blank, setDate turns invalid or earlier
 * dates into it, and date() turns it back into an invalid QDate. The button simply sets the
 * current date through the same path.
 */
#include "datecombo.h"

#include "dates.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QToolButton>

namespace {
// The date shown as an empty field.
const QDate emptyDate(1800, 1, 1);
} // namespace

DateCombo::DateCombo(QWidget* parent) : QWidget(parent), edit_(new QDateEdit(this)), today_(new QToolButton(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    edit_->setCalendarPopup(true);
    edit_->setDisplayFormat(shortDateFormat());
    // QDateEdit shows its special value text whenever the value equals its minimum, so the
    // sentinel date appears as a blank field and no earlier date can be entered.
    edit_->setMinimumDate(emptyDate);
    edit_->setSpecialValueText(QStringLiteral(" "));
    edit_->setDate(emptyDate);
    today_->setText(QStringLiteral("Aujourd'hui"));
    layout->addWidget(edit_, 1);
    layout->addWidget(today_);
    connect(today_, &QToolButton::clicked, this, [this] { setDate(QDate::currentDate()); });
    // Re-reads through date() so that listeners get an invalid QDate, not 1800-01-01, when the
    // field is cleared.
    connect(edit_, &QDateEdit::dateChanged, this, [this] { emit dateChanged(date()); });
    setFocusProxy(edit_);
}

void DateCombo::setDate(const QDate& date) {
    // Dates on or before the sentinel collapse into the empty state, so 1800-01-01 itself can
    // never be stored as a real date.
    edit_->setDate(date.isValid() && date > emptyDate ? date : emptyDate);
}

QDate DateCombo::date() const {
    const QDate d = edit_->date();
    return d == emptyDate ? QDate() : d;
}

void DateCombo::setTodayCaption(const QString& caption) {
    today_->setText(caption);
}
