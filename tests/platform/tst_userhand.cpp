// The tests' hand itself: it reaches what a person reaches and refuses what a person cannot.
#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include "userhand.h"

// Each slot builds a dialog, shows it through userhand, and checks both what the hand does and the
// warnings it gives when it refuses.
class TestUserHand : public QObject {
    Q_OBJECT
private slots:
    void reachesListsCombosAndTabs();
    void refusesWhatThePersonCannotReach();
};

// The 40-row list in a 400-pixel-high window forces scrolling to reach the later rows.
void TestUserHand::reachesListsCombosAndTabs() {
    QDialog window;
    auto* layout = new QVBoxLayout(&window);
    auto* list = new QListWidget;
    for (int i = 0; i < 40; ++i)
        list->addItem(QStringLiteral("row %1").arg(i));
    auto* plain = new QComboBox;
    plain->addItems({QStringLiteral("Rouge"), QStringLiteral("Blanc"), QStringLiteral("Rosé")});
    auto* editable = new QComboBox;
    editable->setEditable(true);
    editable->addItems({QStringLiteral("Alsace"), QStringLiteral("Bordeaux")});
    auto* tabs = new QTabWidget;
    tabs->addTab(new QWidget, QStringLiteral("One"));
    tabs->addTab(new QWidget, QStringLiteral("Two"));
    // The ampersand marks a mnemonic. buttonShowing later finds this button by "OK" alone.
    auto* ok = new QPushButton(QStringLiteral("&OK"));
    int pressed = 0;
    connect(ok, &QPushButton::clicked, [&] { ++pressed; });
    for (QWidget* w : {static_cast<QWidget*>(list), static_cast<QWidget*>(plain),
                       static_cast<QWidget*>(editable), static_cast<QWidget*>(tabs),
                       static_cast<QWidget*>(ok)})
        layout->addWidget(w);
    window.resize(300, 400);
    // Every action below happens on the shown window.
    QVERIFY(userhand::showWindow(&window));

    // A row far below the first screenful: scrolled to, then pressed and released.
    QVERIFY(userhand::clickRowShowing(list, QStringLiteral("row 33")));
    QCOMPARE(list->currentRow(), 33);
    QVERIFY(list->item(33)->isSelected());
    // ignoreMessage also requires the warning to appear, so the refusal must say that there is no
    // such row.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no row")));
    QVERIFY(!userhand::clickRowShowing(list, QStringLiteral("row 99")));

    // Choosing on a plain combo works by its listed texts.
    QVERIFY(userhand::choose(plain, QStringLiteral("Rosé")));
    QCOMPARE(plain->currentText(), QStringLiteral("Rosé"));
    QVERIFY(userhand::choose(editable, QStringLiteral("Bordeaux")));
    QCOMPARE(editable->currentText(), QStringLiteral("Bordeaux"));
    // A text the combo does not list is refused with a warning containing "offers no".
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("offers no")));
    QVERIFY(!userhand::choose(plain, QStringLiteral("Jaune")));

    QVERIFY(userhand::clickTab(tabs, 1));
    QCOMPARE(tabs->currentIndex(), 1);

    // Typing into the editable combo sets text that is not among its items.
    QVERIFY(userhand::typeInto(editable, QStringLiteral("Jura")));
    QCOMPARE(editable->currentText(), QStringLiteral("Jura"));

    QCOMPARE(userhand::buttonShowing(&window, QStringLiteral("OK")), ok);
    QVERIFY(userhand::click(ok));
    // The click emitted clicked exactly once.
    QCOMPARE(pressed, 1);
}

// Builds three buttons a person cannot press: one scrolled out of view, one disabled, and one
// hidden. Each refusal must name its reason.
void TestUserHand::refusesWhatThePersonCannotReach() {
    QDialog window;
    auto* layout = new QVBoxLayout(&window);
    auto* area = new QScrollArea;
    auto* inner = new QWidget;
    // The 1000-pixel-high content inside a 150-pixel-high area puts the button at y=900 well
    // outside the viewport.
    inner->setFixedSize(200, 1000);
    auto* far = new QPushButton(QStringLiteral("Far"), inner);
    far->move(10, 900);
    area->setWidget(inner);
    area->setFixedHeight(150);
    auto* disabled = new QPushButton(QStringLiteral("Off"));
    disabled->setEnabled(false);
    auto* hidden = new QPushButton(QStringLiteral("Hidden"));
    layout->addWidget(area);
    layout->addWidget(disabled);
    layout->addWidget(hidden);
    // Hidden after it is added to the layout, so it stays out of sight when the window is shown.
    hidden->hide();
    QVERIFY(userhand::showWindow(&window));

    int pressed = 0;
    for (QPushButton* b : {far, disabled, hidden})
        connect(b, &QPushButton::clicked, [&] { ++pressed; });
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("outside")));
    QVERIFY(!userhand::click(far));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("disabled")));
    QVERIFY(!userhand::click(disabled));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not visible")));
    QVERIFY(!userhand::click(hidden));
    // None of the refused clicks reached a clicked signal.
    QCOMPARE(pressed, 0);

    // Once the panel is scrolled down to it, the button is within reach.
    area->ensureWidgetVisible(far);
    QVERIFY(userhand::click(far));
    QCOMPARE(pressed, 1);
}

QTEST_MAIN(TestUserHand)
#include "tst_userhand.moc"
