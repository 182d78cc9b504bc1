#pragma once
// A date field with a calendar and a "today" button, that can also be empty (a record whose
// date was never given keeps it empty until the user sets one).

#include <QDate>
#include <QWidget>

class QDateEdit;
class QToolButton;

class DateCombo : public QWidget {
    Q_OBJECT
public:
    explicit DateCombo(QWidget* parent = nullptr);

    // An invalid date shows an empty field.
    void setDate(const QDate& date);
    QDate date() const;
    bool isEmpty() const { return !date().isValid(); }

    // Caption of the "today" button ("Aujourd'hui" in French, "Today" in English).
    void setTodayCaption(const QString& caption);
    QDateEdit* edit() const { return edit_; }

signals:
    void dateChanged(const QDate& date);

private:
    QDateEdit* edit_;
    QToolButton* today_;
};
