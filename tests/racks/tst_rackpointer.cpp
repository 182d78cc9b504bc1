// Drag and drop in the rack view driven by the real pointer (xdotool) on a display of its own
// (CTest runs this program under xvfb-run): a bottle stored from the column, moved across a
// level larger than the window while the grid scrolls under the resting pointer, and put back
// to the column. Skips itself where there is no X display or no xdotool.
#include <QDeadlineTimer>
#include <QDrag>
#include <QComboBox>
#include <QElapsedTimer>
#include <QMenu>
#include <QProcess>
#include <QScrollBar>
#include <QSet>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <cmath>

#include "base/Uglobale.h"
#include "database/database.h"
#include "rackcellar.h"
#include "racks/rackgrid.h"
#include "racks/uemplacement.h"
#include "userhand.h"

using namespace rackcellar;
using placement::Cell;

namespace {

const QString rackName = QStringLiteral("Grand casier");

// The middle of the part of a cell that shows: a cell cut by the grid's edge is pressed where it
// can be seen, not on the scroll bar beyond it.
QPoint centreOf(racks::BottleGridView* grid, int row, int col) {
    const QRect cell = grid->visualRect(grid->model()->index(row, col)) & grid->viewport()->rect();
    return grid->viewport()->mapToGlobal(cell.center());
}

// Presses on `from` and moves past the drag distance; once the window has started its drag
// (the drag runs its own event loop, where this object's timer still fires), rests on each stop
// (the grid scrolls while the pointer rests near its edge) and releases on the last one. Waiting
// for the drag instead of timing it keeps a busy machine from releasing the button before the
// drag has begun.
class PointerDrag {
public:
    PointerDrag(QWidget* window, QPoint from, const QList<QPair<QPoint, double>>& stops)
        : window_(window) {
        const auto drags = window->findChildren<QDrag*>();
        known_ = QSet<QDrag*>(drags.begin(), drags.end());
        QStringList press{"mousemove",
                          "--sync",
                          QString::number(from.x()),
                          QString::number(from.y()),
                          "sleep",
                          "0.3",
                          "mousedown",
                          "1",
                          "sleep",
                          "0.3"};
        // Towards the first stop, so a press near the grid's edge never starts an autoscroll
        // of its own before the drag has begun.
        const QPointF way = QPointF(stops.isEmpty() ? from : stops.first().first) - from;
        const double length = std::max(1.0, std::hypot(way.x(), way.y()));
        for (int step = 1; step <= 4; ++step) {
            const QPointF at = QPointF(from) + way * (5.0 * step / length);
            press << "mousemove" << QString::number(qRound(at.x()))
                  << QString::number(qRound(at.y())) << "sleep"
                  << "0.15";
        }
        for (const auto& [at, rest] : stops)
            release_ << "mousemove" << QString::number(at.x()) << QString::number(at.y()) << "sleep"
                     << QString::number(rest);
        release_ << "mouseup"
                 << "1";
        QObject::connect(&poll_, &QTimer::timeout, [this] { step(); });
        poll_.start(50);
        pressing_.start(QStringLiteral("xdotool"), press);
        pressed_.start();
    }
    // Lets the program handle the pointer until the button is released again; false when the
    // drag never started or xdotool failed.
    bool finish() {
        QDeadlineTimer deadline(90000);
        while (!(releasing_.state() == QProcess::NotRunning && launched_) && !deadline.hasExpired())
            QTest::qWait(50);
        poll_.stop();
        return launched_ && started_ && releasing_.exitCode() == 0 && pressing_.exitCode() == 0;
    }

private:
    void step() {
        if (launched_)
            return;
        const auto drags = window_->findChildren<QDrag*>();
        for (QDrag* d : drags)
            started_ = started_ || !known_.contains(d);
        const bool pressDone = pressing_.state() == QProcess::NotRunning;
        // Without a drag after a long while, the button is released anyway (the test fails).
        if ((started_ && pressDone) || (pressDone && pressed_.elapsed() > 20000)) {
            launched_ = true;
            releasing_.start(QStringLiteral("xdotool"), release_);
        }
    }

    QWidget* window_;
    QSet<QDrag*> known_;
    QStringList release_;
    QProcess pressing_;
    QProcess releasing_;
    QTimer poll_;
    QElapsedTimer pressed_;
    bool started_ = false;
    bool launched_ = false;
};

} // namespace

class TestRackPointer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void dragBottlesWithThePointer();
    void mainPathByHand();
};

void TestRackPointer::initTestCase() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("no X display: the pointer is driven under xvfb-run");
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is not installed");
}

void TestRackPointer::dragBottlesWithThePointer() {
    TestCellar w;
    select_loc = true;
    QVERIFY(check_database());
    addRack(cellar, rackName, 99, 99, 1);
    const int wine = addWine(2);
    TForm_zoomcasier view;
    view.resize(800, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    racks::BottleGridView* rack = view.liste_place;
    racks::BottleGridView* column = view.liste_libre;
    QCOMPARE(view.placeCols(), 99);

    // From the column into row 2, column 3.
    {
        PointerDrag drag(&view, centreOf(column, 0, 0), {{centreOf(rack, 1, 2), 1.0}});
        QVERIFY(drag.finish());
    }
    // The machine may be busy: the drop is waited for rather than timed.
    QTRY_COMPARE_WITH_TIMEOUT(placeLines(wine),
                              QStringList{placement::placeLine(cellar, rackName, {2, 3, 1},
                                                               placement::TagForm::RackView)},
                              10000);
    QCOMPARE(view.placeText(3, 2), QStringLiteral("(%1").arg(wine));

    // Across the level: the pointer rests at the grid's lower right corner while it scrolls,
    // then drops the bottle on the cell it rests on, far outside the first screenful.
    const QRect area = rack->viewport()->rect();
    const QPoint corner = rack->viewport()->mapToGlobal(area.bottomRight() - QPoint(6, 6));
    {
        PointerDrag drag(&view, centreOf(rack, 1, 2), {{corner, 3.0}});
        QVERIFY(drag.finish());
    }
    QTRY_VERIFY_WITH_TIMEOUT(placeLines(wine).value(0).mid(100, 6) != " 2 3 1", 10000);
    // The grid is still before the next press.
    for (int before = -1; before != rack->verticalScrollBar()->value();) {
        before = rack->verticalScrollBar()->value();
        QTest::qWait(300);
    }
    QVERIFY(rack->verticalScrollBar()->value() > 0);
    QVERIFY(rack->horizontalScrollBar()->value() > 0);
    const QStringList lines = placeLines(wine);
    QCOMPARE(lines.size(), 1);
    const placement::PlaceLine moved = placement::readPlaceLine(lines.first());
    const QModelIndex under = rack->indexAt(rack->viewport()->mapFromGlobal(corner));
    QCOMPARE(moved.cell, (Cell{under.row() + 1, under.column() + 1, 1}));
    QVERIFY2(moved.cell.row > 20 && moved.cell.col > 20, qPrintable(lines.first()));
    QCOMPARE(view.placeText(3, 2), QString());
    QCOMPARE(mapsAndPlacesDisagree(), QString());

    // Back to the column's first empty cell.
    {
        PointerDrag drag(&view, centreOf(rack, under.row(), under.column()),
                         {{centreOf(column, 2, 0), 1.0}});
        QVERIFY(drag.finish());
    }
    QTRY_VERIFY_WITH_TIMEOUT(placeLines(wine).isEmpty(), 10000);
    QCOMPARE(view.libreText(2), QStringLiteral("(%1").arg(wine));
    QCOMPARE(mapsAndPlacesDisagree(), QString());
    QVERIFY(w.env.sink.warnings.empty());
}

// The main path by hand: another cellar and level chosen in the lists, a bottle dragged from the
// column into a cell with the pointer, a free cell disabled from its menu, OK.
void TestRackPointer::mainPathByHand() {
    TestCellar w;
    select_loc = true;
    QVERIFY(check_database());
    addRack(cellar, "Casier A", 3, 3, 1);
    addRack(QStringLiteral("Garage"), "Casier B", 4, 5, 2);
    const int wine = addWine(1);
    TForm_zoomcasier view;
    view.resize(800, 600);
    QVERIFY(userhand::showWindow(&view));
    QVERIFY(userhand::choose(view.liste_cave, QStringLiteral("Garage")));
    QCOMPARE(view.liste_casier->currentText(), QStringLiteral("Casier B"));
    QVERIFY(userhand::choose(view.liste_indice, QStringLiteral("2")));
    QCOMPARE(view.shownLevel(), 2);
    QCOMPARE(view.placeRows(), 4);
    {
        PointerDrag drag(&view, centreOf(view.liste_libre, 0, 0),
                         {{centreOf(view.liste_place, 2, 3), 1.0}});
        QVERIFY(drag.finish());
    }
    QTRY_COMPARE_WITH_TIMEOUT(placeLines(wine),
                              QStringList{placement::placeLine(QStringLiteral("Garage"),
                                                               "Casier B", {3, 4, 2},
                                                               placement::TagForm::RackView)},
                              10000);
    QCOMPARE(view.placeText(4, 3), QStringLiteral("(%1").arg(wine));

    QMenu* menu = userhand::openContextMenu(view.liste_place, view.liste_place->model()->index(0, 0));
    QVERIFY(userhand::chooseMenuEntry(menu, QStringLiteral("Désactiver")));
    QCOMPARE(storedRackMap(QStringLiteral("Casier B")).state({1, 1, 2}),
             placement::CellState::Disabled);
    // The view shows level 1 again, as after every change; level 2 shows the disabled cell.
    QCOMPARE(view.shownLevel(), 1);
    QVERIFY(userhand::choose(view.liste_indice, QStringLiteral("2")));
    QCOMPARE(view.placeText(1, 1), QStringLiteral("X"));
    QCOMPARE(mapsAndPlacesDisagree(), QString());
    QVERIFY(userhand::click(userhand::buttonShowing(&view, QStringLiteral("OK"))));
    QVERIFY(!view.isVisible());
    QVERIFY(w.env.sink.warnings.empty());
}

QTEST_MAIN(TestRackPointer)
#include "tst_rackpointer.moc"
