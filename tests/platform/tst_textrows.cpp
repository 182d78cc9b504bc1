// Lists laid out from their widest text: beside a list that measures every row, the same texts
// give rows of the same height at the same places, and the list scrolls at least as far (a
// text is never cut) and hardly further, after every change of its items or of its font.
#include <QApplication>
#include <QFontMetricsF>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>

#include "platform/textrows.h"

namespace {

// Two lists of the same texts side by side, shown narrow so that the widest text decides how
// far they scroll: one as the style lays it out, one from its widest text.
struct Lists {
    QWidget window;
    QListWidget* measured = new QListWidget(&window);
    QListWidget* uniform = new QListWidget(&window);

    explicit Lists(const QStringList& texts) {
        useUniformTextRows(uniform);
        measured->setGeometry(0, 0, 70, 160);
        uniform->setGeometry(80, 0, 70, 160);
        for (QListWidget* list : {measured, uniform})
            list->addItems(texts);
        window.resize(160, 170);
        window.show();
        layOut();
    }

    void layOut() {
        QApplication::processEvents();
        for (QListWidget* list : {measured, uniform})
            list->doItemsLayout();
    }

    // Empty when both lists are laid out alike, else what differs.
    QString difference() const {
        if (uniform->count() != measured->count())
            return QStringLiteral("row counts differ");
        for (int row = 0; row < measured->count(); ++row) {
            const QRect m = measured->visualRect(measured->model()->index(row, 0));
            const QRect u = uniform->visualRect(uniform->model()->index(row, 0));
            if (m.top() != u.top() || m.height() != u.height())
                return QStringLiteral("row %1: %2+%3 against %4+%5")
                    .arg(row)
                    .arg(u.top())
                    .arg(u.height())
                    .arg(m.top())
                    .arg(m.height());
        }
        // The widest text's row: no narrower, and wider by no more than kerning gives back.
        const int widest = measured->sizeHintForColumn(0);
        const int width = uniform->sizeHintForColumn(0);
        const int slack = uniform->fontMetrics().height();
        if (width < widest || width > widest + slack)
            return QStringLiteral("widest row %1 against %2").arg(width).arg(widest);
        const int range = measured->horizontalScrollBar()->maximum();
        const int uniformRange = uniform->horizontalScrollBar()->maximum();
        if (uniformRange < range || uniformRange > range + slack)
            return QStringLiteral("scrolls to %1 against %2").arg(uniformRange).arg(range);
        return QString();
    }
};

} // namespace

class TestTextRows : public QObject {
    Q_OBJECT
private slots:
    void laidOutAsMeasured_data();
    void laidOutAsMeasured();
    void followsItsItemsAndFont();
};

void TestTextRows::laidOutAsMeasured_data() {
    QTest::addColumn<QStringList>("texts");
    QStringList numbered;
    for (int i = 0; i < 40; ++i)
        numbered << QStringLiteral("Appellation %1").arg(i, 4, 10, QLatin1Char('0'));
    QTest::newRow("numbered names") << numbered;
    // The longest text in letters is not the widest.
    QTest::newRow("narrow letters") << QStringList{"iiiiiiiiiiiiiiiiii", "WWWWWW", "Margaux"};
    QTest::newRow("kerned pairs") << QStringList{"AVAVAVAVAVAV", "Tête à Tête", "LTAVYT",
                                                 "Vouvray"};
    QTest::newRow("accents") << QStringList{QStringLiteral("Châteauneuf-du-Pape"),
                                            QStringLiteral("Côte-Rôtie"),
                                            QStringLiteral("Échezeaux")};
    QTest::newRow("beyond the first page")
        << QStringList{QStringLiteral("Œil-de-Perdrix de Neuchâtel"), "Oeil-de-Perdrix"};
    QTest::newRow("one row") << QStringList{"Pomerol"};
    // A kerned text whose letters add up to more than those of a plain text that is wider once
    // both are shaped: the row is sized for the plain one all the same.
    const QFontMetricsF metrics(QApplication::font());
    const QString kerned = QStringLiteral("AVAVAVAVAVAVAVAV");
    const auto lettersOf = [&](const QString& text) {
        qreal sum = 0;
        for (const QChar c : text)
            sum += metrics.horizontalAdvance(c);
        return sum;
    };
    QString plain;
    for (const QChar c : {u'm', u'n', u'i', u'.'}) {
        while (lettersOf(plain + c) < lettersOf(kerned))
            plain += c;
    }
    if (metrics.horizontalAdvance(plain) > metrics.horizontalAdvance(kerned))
        QTest::newRow("kerned text with more letters") << QStringList{kerned, plain};
}

void TestTextRows::laidOutAsMeasured() {
    QFETCH(QStringList, texts);
    Lists lists(texts);
    QVERIFY(lists.uniform->uniformItemSizes());
    const QString difference = lists.difference();
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestTextRows::followsItsItemsAndFont() {
    Lists lists({"Graves", "Pomerol", "Cahors"});
    QVERIFY2(lists.difference().isEmpty(), qPrintable(lists.difference()));
    const int narrow = lists.uniform->sizeHintForColumn(0);

    const QString wide = QStringLiteral("Coteaux du Layon Saint-Aubin-de-Luigné");
    for (QListWidget* list : {lists.measured, lists.uniform})
        list->addItem(wide);
    lists.layOut();
    QVERIFY2(lists.difference().isEmpty(), qPrintable(lists.difference()));
    QVERIFY(lists.uniform->sizeHintForColumn(0) > narrow);

    for (QListWidget* list : {lists.measured, lists.uniform})
        delete list->takeItem(3);
    lists.layOut();
    QVERIFY2(lists.difference().isEmpty(), qPrintable(lists.difference()));
    QCOMPARE(lists.uniform->sizeHintForColumn(0), narrow);

    for (QListWidget* list : {lists.measured, lists.uniform})
        list->item(0)->setText(wide);
    lists.layOut();
    QVERIFY2(lists.difference().isEmpty(), qPrintable(lists.difference()));

    const auto rowHeight = [&] {
        return lists.uniform->visualRect(lists.uniform->model()->index(1, 0)).height();
    };
    const int smallRows = rowHeight();
    for (QListWidget* list : {lists.measured, lists.uniform}) {
        list->clear();
        list->addItems({"Bandol", "Madiran"});
        QFont big = list->font();
        big.setPointSizeF(big.pointSizeF() * 2);
        list->setFont(big);
    }
    lists.layOut();
    QVERIFY2(lists.difference().isEmpty(), qPrintable(lists.difference()));
    QVERIFY(rowHeight() > smallRows);
}

QTEST_MAIN(TestTextRows)
#include "tst_textrows.moc"
