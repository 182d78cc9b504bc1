// Drag and drop in the rack view driven by the real pointer (xdotool) on a display of its own
// (CTest runs this program under xvfb-run): a bottle stored from the column, moved across a
// level larger than the window while the grid scrolls under the resting pointer, and put back
// to the column. Skips itself where there is no X display or no xdotool.
#include <QDeadlineTimer>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>

#include "base/Uglobale.h"
#include "database/database.h"
#include "rackcellar.h"
#include "racks/rackgrid.h"
#include "racks/uemplacement.h"

using namespace rackcellar;
using placement::Cell;

namespace {

const QString rackName = QStringLiteral("Grand casier");

QPoint centreOf(racks::BottleGridView* grid, int row, int col) {
    const QRect cell = grid->visualRect(grid->model()->index(row, col));
    return grid->viewport()->mapToGlobal(cell.center());
}

// Presses on `from`, moves past the drag distance, rests on each stop (the grid scrolls while
// the pointer rests near its edge) and releases on the last one.
class PointerDrag {
public:
    PointerDrag(QPoint from, const QList<QPair<QPoint, double>>& stops) {
        QStringList args{"mousemove",
                         "--sync",
                         QString::number(from.x()),
                         QString::number(from.y()),
                         "sleep",
                         "0.3",
                         "mousedown",
                         "1",
                         "sleep",
                         "0.3"};
        for (int step = 1; step <= 4; ++step)
            args << "mousemove" << QString::number(from.x() + 4 * step)
                 << QString::number(from.y() + 3 * step) << "sleep"
                 << "0.1";
        for (const auto& [at, rest] : stops)
            args << "mousemove" << QString::number(at.x()) << QString::number(at.y()) << "sleep"
                 << QString::number(rest);
        args << "mouseup"
             << "1";
        process_.start(QStringLiteral("xdotool"), args);
    }
    // Lets the program handle the pointer until xdotool is done.
    bool finish() {
        QDeadlineTimer deadline(60000);
        while (process_.state() != QProcess::NotRunning && !deadline.hasExpired())
            QTest::qWait(50);
        return process_.state() == QProcess::NotRunning && process_.exitCode() == 0;
    }

private:
    QProcess process_;
};

} // namespace

class TestRackPointer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void dragBottlesWithThePointer();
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
        PointerDrag drag(centreOf(column, 0, 0), {{centreOf(rack, 1, 2), 1.0}});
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
        PointerDrag drag(centreOf(rack, 1, 2), {{corner, 3.0}});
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
        PointerDrag drag(centreOf(rack, under.row(), under.column()),
                         {{centreOf(column, 2, 0), 1.0}});
        QVERIFY(drag.finish());
    }
    QTRY_VERIFY_WITH_TIMEOUT(placeLines(wine).isEmpty(), 10000);
    QCOMPARE(view.libreText(2), QStringLiteral("(%1").arg(wine));
    QCOMPARE(mapsAndPlacesDisagree(), QString());
    QVERIFY(w.env.sink.warnings.empty());
}

QTEST_MAIN(TestRackPointer)
#include "tst_rackpointer.moc"
