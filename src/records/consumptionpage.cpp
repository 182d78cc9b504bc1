/*
 * Builds and drives the consumption page of a record window. The constructor lays out the fields
 * with their labels and applies the French or English texts, fillLists loads the mark and guest
 * choices, then setDefaults or load fills the fields and store writes them back into the table
 * record. Empty entries are stored as nulls, and memos are converted between the widget's LF and
 * the database's CR LF line ends.
 */
#include "consumptionpage.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>

#include "base/Uglobale.h"
#include "base/vocabulary.h"
#include "database/Udata.h"
#include "platform/datecombo.h"
#include "winewindow.h"

namespace {

// Rows are matched by object name, so each label must be named after its field plus "Label", as
// the constructor does.
const ControlText consumptionTexts[] = {
    {"qte_consoLabel", "Quantité consommée :", "Quantity consumed :", nullptr, nullptr},
    {"date_consoLabel", "Date consommation :", "Date consumed :", nullptr, nullptr},
    {"appreciationLabel", "Appréciation :", "Opinion :", nullptr, nullptr},
    {"inviteLabel", "Invités :", "Guests :", nullptr, nullptr},
    {"DBMemo1Label", "Commentaires sur la consommation :", "Comments :", nullptr, nullptr},
    {"qte_conso", nullptr, nullptr, "Quantité consommée", "Quantity consumed"},
    {"date_conso", nullptr, nullptr, "Date de consommation", "Date consumed"},
    {"appreciation", nullptr, nullptr, "Votre appréciation", "Your opinion"},
    {"invite", nullptr, nullptr, "Invités", "Guests"},
};

template <class W> W* named(QWidget* parent, const char* name) {
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// Blank or whitespace-only text becomes null, so no empty string is stored.
QVariant textOrNull(const QString& text) {
    const QString t = text.trimmed();
    return t.isEmpty() ? QVariant() : QVariant(t);
}

} // namespace

std::span<const ControlText> ConsumptionPage::texts() {
    return consumptionTexts;
}

ConsumptionPage::ConsumptionPage(QWidget* window, bool noMarkEntry)
    : QObject(window), noMarkEntry_(noMarkEntry) {
    page = named<QFrame>(window, "consumptionPage");
    auto* grid = new QGridLayout(page);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);

    qte_conso = named<QLineEdit>(page, "qte_conso");
    // Accepts up to six digits or nothing, so the field cannot hold a sign or letters but may be
    // left empty.
    qte_conso->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}")), qte_conso));
    qte_conso->setMaximumWidth(90);
    date_conso = named<DateCombo>(page, "date_conso");
    appreciation = named<QComboBox>(page, "appreciation");
    appreciation->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    appreciation->setMinimumContentsLength(12);
    invite = named<QComboBox>(page, "invite");
    invite->setEditable(true);
    invite->setInsertPolicy(QComboBox::NoInsert);
    invite->lineEdit()->setMaxLength(255);
    DBMemo1 = named<QPlainTextEdit>(page, "DBMemo1");
    DBMemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    int row = 0;
    for (QWidget* field :
         std::initializer_list<QWidget*>{qte_conso, date_conso, appreciation, invite}) {
        grid->addWidget(named<QLabel>(page, qPrintable(field->objectName() + "Label")), row, 0);
        // Only the quantity keeps its narrow width at the left; the other fields fill the column.
        grid->addWidget(field, row++, 1, field == qte_conso ? Qt::AlignLeft : Qt::Alignment());
    }
    grid->addWidget(named<QLabel>(page, "DBMemo1Label"), row++, 0, 1, 2);
    grid->addWidget(DBMemo1, row, 0, 1, 2);
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);

    applyControlTexts(window, texts());
    date_consoCalendarOpen();
}

void ConsumptionPage::fillLists() {
    QStringList marks = queryColumn(QStringLiteral("select NOTE from VTRO_NOTE ORDER BY NOTE"));
    if (noMarkEntry_)
        marks << lib_aucune[anglais];
    appreciation->clear();
    appreciation->addItems(marks);
    // An index of -1 leaves no mark selected until setDefaults or load picks one.
    appreciation->setCurrentIndex(-1);

    QStringList guests = distinctTexts(
        QStringLiteral("select distinct INVITE from VTRO_CONSUME where INVITE is not null"));
    // Empty texts are dropped before sorting so the list has no blank entry.
    guests.removeAll(QString());
    sortNames(guests);
    invite->clear();
    invite->addItems(guests);
    invite->setEditText(QString());
}

void ConsumptionPage::setDefaults() {
    qte_conso->setText(QStringLiteral("1"));
    date_conso->setDate(QDate::currentDate());
    setComboText(appreciation, noMarkEntry_ ? lib_aucune[anglais] : QString());
    invite->setCurrentIndex(-1);
    invite->setEditText(QString());
    DBMemo1->clear();
}

void ConsumptionPage::load(const FbTable& record) {
    const QVariant quantity = record.field(QStringLiteral("QUANTITE"));
    // A null quantity shows as an empty field rather than 0.
    qte_conso->setText(quantity.isNull() ? QString() : QString::number(quantity.toInt()));
    date_conso->setDate(record.field(QStringLiteral("DATE_CONSO")).toDate());
    setComboText(appreciation, record.text(QStringLiteral("NOTE")).trimmed());
    setComboText(invite, record.text(QStringLiteral("INVITE")).trimmed());
    // Converting CR LF to LF here, and back in store, keeps the memo's line ends the same across a
    // load and save.
    DBMemo1->setPlainText(record.text(QStringLiteral("REMARQUE_CONSO"))
                              .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void ConsumptionPage::store(FbTable& record) const {
    bool number = false;
    const int quantity = qte_conso->text().trimmed().toInt(&number);
    // An empty or non-numeric quantity is stored as null, not 0; "3" stores 3.
    record.setField(QStringLiteral("QUANTITE"), number ? QVariant(quantity) : QVariant());
    const QDate day = date_conso->date();
    record.setField(QStringLiteral("DATE_CONSO"), day.isValid() ? QVariant(day) : QVariant());
    record.setField(QStringLiteral("NOTE"), textOrNull(comboText(appreciation)));
    record.setField(QStringLiteral("INVITE"), textOrNull(invite->currentText()));
    // Memos keep the CR LF line ends they have always had.
    QString remarks = DBMemo1->toPlainText();
    remarks.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    // The check comes after the conversion; an empty memo is stored as null.
    record.setField(QStringLiteral("REMARQUE_CONSO"),
                    remarks.isEmpty() ? QVariant() : QVariant(remarks));
}

// The raw text, untrimmed, for the caller to check.
QString ConsumptionPage::quantityText() const {
    return qte_conso->text();
}

void ConsumptionPage::date_consoCalendarOpen() {
    setTodayCaption(date_conso);
}
