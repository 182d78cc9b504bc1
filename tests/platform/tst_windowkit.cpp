/*
 * Tests the window conventions that windowkit applies to a dialog: which key runs OK, Cancel,
 * rejection or help depending on the focused control; tool-tips that follow the hints option; the
 * scale ratio and the sizing and centring it drives; and the palette, background and radio marks,
 * checked on grabbed pixels. The Window fixture builds a dialog with one edit of each kind and
 * counts the calls to the callbacks it hands to applyWindowConventions. Data-driven slots feed
 * tables of keys, hint settings or screen figures with their expected counts and ratios. Later
 * slots cover controls added after setup, the icon set and the toolkit's translation catalogue.
 */
#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStyleOptionButton>
#include <QSvgRenderer>
#include <QTest>
#include <QTextEdit>
#include <QToolTip>
#include <QVBoxLayout>
#include <memory>

#include "platform/icons.h"
#include "platform/toolkitlanguage.h"
#include "platform/windowkit.h"

namespace {

// A small record window: one of each kind of control the key rules tell apart.
struct Window {
    // Parent of every control below, so they are deleted with it.
    QDialog dialog;
    QLineEdit* line = new QLineEdit(&dialog);
    QPlainTextEdit* plain = new QPlainTextEdit(&dialog);
    QTextEdit* rich = new QTextEdit(&dialog);
    QLabel* label = new QLabel(QStringLiteral("Couleur :"), &dialog);
    // Incremented by the OK, help and cancel callbacks, so each test can see how many times each
    // one ran.
    int ok = 0;
    int help = 0;
    int cancel = 0;

    // withCancel decides whether an onCancel callback is given at all, and showHints sets whether
    // tool-tips are shown from the start.
    explicit Window(bool withCancel = false, bool showHints = false) {
        auto* layout = new QVBoxLayout(&dialog);
        for (QWidget* w : {static_cast<QWidget*>(label), static_cast<QWidget*>(line),
                           static_cast<QWidget*>(plain), static_cast<QWidget*>(rich)})
            layout->addWidget(w);
        // The tool-tip that the hints test expects to see shown or suppressed.
        label->setToolTip(QStringLiteral("Couleur recherchée"));
        WindowConventions c;
        c.look.showHints = showHints;
        c.onOk = [this] { ++ok; };
        c.onHelp = [this] { ++help; };
        if (withCancel)
            c.onCancel = [this] { ++cancel; };
        // Applied after the controls are in the layout. The "late" key rows check controls created
        // afterwards.
        applyWindowConventions(&dialog, c);
    }
};

} // namespace

class TestWindowKit : public QObject {
    Q_OBJECT
private slots:
    void keys_data();
    void keys();
    void escapeRunsCancelWhenGiven();
    void hints_data();
    void hints();
    void scaleRatio_data();
    void scaleRatio();
    void scalesAndCentresOnParent();
    void lookKeepsEditsReadable();
    void lateControlsTakeTheWindowsLook();
    void radioButtonsReadTheRightWayRound();
    void iconsRender();
    void standardDialogsFollowTheLanguage();
};

// target names the control that gets the key press, and the last three columns are the expected
// counts of OK calls, rejected signals and help calls.
void TestWindowKit::keys_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("ok");
    QTest::addColumn<int>("rejected");
    QTest::addColumn<int>("help");

    QTest::newRow("Return in a line edit runs OK")
        << QStringLiteral("line") << int(Qt::Key_Return) << 1 << 0 << 0;
    QTest::newRow("keypad Enter runs OK")
        << QStringLiteral("line") << int(Qt::Key_Enter) << 1 << 0 << 0;
    QTest::newRow("Return in a plain text stays there")
        << QStringLiteral("plain") << int(Qt::Key_Return) << 0 << 0 << 0;
    QTest::newRow("Return in a rich text stays there")
        << QStringLiteral("rich") << int(Qt::Key_Return) << 0 << 0 << 0;
    // A line edit made after applyWindowConventions must still run OK.
    QTest::newRow("Return in a control added later")
        << QStringLiteral("late") << int(Qt::Key_Return) << 1 << 0 << 0;
    // A line edit inside a child dialog: its keys must not reach this window's callbacks.
    QTest::newRow("Return in another window is not ours")
        << QStringLiteral("child") << int(Qt::Key_Return) << 0 << 0 << 0;
    QTest::newRow("Escape in a line edit rejects")
        << QStringLiteral("line") << int(Qt::Key_Escape) << 0 << 1 << 0;
    QTest::newRow("Escape in a memo rejects too")
        << QStringLiteral("plain") << int(Qt::Key_Escape) << 0 << 1 << 0;
    QTest::newRow("F1 in a memo asks for help")
        << QStringLiteral("rich") << int(Qt::Key_F1) << 0 << 0 << 1;
}

void TestWindowKit::keys() {
    QFETCH(QString, target);
    QFETCH(int, key);
    QFETCH(int, ok);
    QFETCH(int, rejected);
    QFETCH(int, help);

    Window w;
    QSignalSpy rejectedSpy(&w.dialog, &QDialog::rejected);
    QWidget* receiver = nullptr;
    // Declared after w, so it is destroyed first. A QObject being deleted removes itself from its
    // parent, so the dialog does not delete it a second time.
    std::unique_ptr<QDialog> child;
    if (target == QLatin1String("line")) {
        receiver = w.line;
    } else if (target == QLatin1String("plain")) {
        receiver = w.plain;
    } else if (target == QLatin1String("rich")) {
        receiver = w.rich;
    } else if (target == QLatin1String("late")) {
        receiver = new QLineEdit(&w.dialog);
    } else {
        child = std::make_unique<QDialog>(&w.dialog);
        receiver = new QLineEdit(child.get());
    }

    // Sends the press and release straight to the receiver. The window is never shown.
    QTest::keyClick(receiver, Qt::Key(key));

    QCOMPARE(w.ok, ok);
    // With no cancel callback, Escape shows up only as the dialog's rejected signal.
    QCOMPARE(rejectedSpy.count(), rejected);
    QCOMPARE(w.help, help);
    // Enter that does not run OK must still reach a memo as a new line.
    if (key == Qt::Key_Return && target == QLatin1String("plain"))
        QCOMPARE(w.plain->toPlainText(), QStringLiteral("\n"));
    if (key == Qt::Key_Return && target == QLatin1String("rich"))
        QCOMPARE(w.rich->toPlainText(), QStringLiteral("\n"));
}

void TestWindowKit::escapeRunsCancelWhenGiven() {
    // With a cancel callback given, Escape runs it instead of rejecting the dialog.
    Window w(true);
    QSignalSpy rejectedSpy(&w.dialog, &QDialog::rejected);
    QTest::keyClick(w.line, Qt::Key_Escape);
    QCOMPARE(w.cancel, 1);
    QCOMPARE(rejectedSpy.count(), 0);
}

void TestWindowKit::hints_data() {
    QTest::addColumn<bool>("atSetUp");
    // 0 or 1 is passed to setHintsShown after the window is set up, to check that an open window
    // follows the change.
    QTest::addColumn<int>("changedTo"); // -1: the option is not changed afterwards
    QTest::addColumn<bool>("showHints");
    QTest::newRow("help off: no tool-tip") << false << -1 << false;
    QTest::newRow("help on: tool-tip shown") << true << -1 << true;
    QTest::newRow("turned on in an open window") << false << 1 << true;
    QTest::newRow("turned off in an open window") << true << 0 << false;
}

void TestWindowKit::hints() {
    QFETCH(bool, atSetUp);
    QFETCH(int, changedTo);
    QFETCH(bool, showHints);
    Window w(false, atSetUp);
    if (changedTo >= 0)
        setHintsShown(changedTo == 1);
    w.dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.dialog));
    // Clears any tool-tip left from an earlier row, so QToolTip::text() reflects only the event
    // sent below.
    QToolTip::hideText();

    const QPoint pos = w.label->rect().center();
    // A synthetic tool-tip request at the label's centre, carrying both the local and the global
    // position.
    QHelpEvent event(QEvent::ToolTip, pos, w.label->mapToGlobal(pos));
    QApplication::sendEvent(w.label, &event);

    // With hints off no tool-tip is showing, so the text must be empty.
    QCOMPARE(QToolTip::text(), showHints ? w.label->toolTip() : QString());
    QToolTip::hideText();
}

void TestWindowKit::scaleRatio_data() {
    QTest::addColumn<bool>("scale");
    QTest::addColumn<int>("wide");
    QTest::addColumn<int>("screenHeight");
    QTest::addColumn<double>("dpi");
    QTest::addColumn<double>("share");
    QTest::addColumn<int>("multiplier");
    QTest::addColumn<int>("divisor");

    // Every row uses a designed height of 450, passed at the call below. A divisor of 0 means no
    // scaling.
    QTest::newRow("scaling off sizes to contents") << false << 1 << 1080 << 96.0 << 0.8 << 1 << 0;
    QTest::newRow("wide screen at 96 dpi") << true << 1 << 1080 << 96.0 << 0.8 << 1080 << 600;
    // At 144 dpi the multiplier is 720, which equals 1080 × 96 / 144.
    QTest::newRow("wide screen at 144 dpi") << true << 1 << 1080 << 144.0 << 0.8 << 720 << 600;
    // Without the wide-screen setting the ratio is the screen share of the height over the
    // designed height: 1080 × 0.8 = 864 over 450.
    QTest::newRow("80 % of the screen") << true << 0 << 1080 << 144.0 << 0.8 << 864 << 450;
    QTest::newRow("splash: half the screen") << true << 0 << 1080 << 96.0 << 0.5 << 540 << 450;
}

void TestWindowKit::scaleRatio() {
    QFETCH(bool, scale);
    QFETCH(int, wide);
    QFETCH(int, screenHeight);
    QFETCH(double, dpi);
    QFETCH(double, share);
    QFETCH(int, multiplier);
    QFETCH(int, divisor);

    WindowLook look;
    look.scaleToScreen = scale;
    look.wideScreen = wide;
    const ScaleRatio r = windowScaleRatio(look, screenHeight, dpi, 450, share);
    QCOMPARE(r.divisor, divisor);
    // The multiplier is only checked when scaling is on. With divisor 0 the test does not look at
    // it.
    if (divisor != 0)
        QCOMPARE(r.multiplier, multiplier);
}

void TestWindowKit::scalesAndCentresOnParent() {
    QScreen* screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    const int screenHeight = screen->geometry().height();

    QWidget main;
    // Inset by 10 pixels from the available area, so the parent is an ordinary window with a known
    // centre.
    main.setGeometry(screen->availableGeometry().adjusted(10, 10, -10, -10));
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));

    QDialog dialog(&main);
    WindowConventions c;
    c.look.scaleToScreen = true;
    c.designedSize = QSize(200, 100);
    c.screenShare = 0.5;
    c.centreOn = &main;
    applyWindowConventions(&dialog, c);

    // Half the screen height, rounded, over the designed height of 100. For a 1080-pixel screen
    // that is 540 / 100 = 5.4, which gives a 540 × 1080 dialog.
    const double factor = std::round(screenHeight * 0.5) / 100.0;
    QCOMPARE(dialog.height(), int(std::lround(100 * factor)));
    QCOMPARE(dialog.width(), int(std::lround(200 * factor)));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Allows 2 pixels in total for rounding between the two frame centres.
    QVERIFY((dialog.frameGeometry().center() - main.frameGeometry().center()).manhattanLength() <=
            2);
}

void TestWindowKit::lookKeepsEditsReadable() {
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* group = new QGroupBox(QStringLiteral("Afficher :"), &dialog);
    auto* inner = new QVBoxLayout(group);
    auto* label = new QLabel(QStringLiteral("Recherche :"), group);
    auto* edit = new QLineEdit(QStringLiteral("Bordeaux"), group);
    inner->addWidget(label);
    inner->addWidget(edit);
    layout->addWidget(group);
    layout->addWidget(new QPushButton(QStringLiteral("&OK"), &dialog));
    dialog.resize(300, 200);
    // The default conventions are enough to bring in the white captions and the background
    // picture.
    applyWindowConventions(&dialog, WindowConventions{});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    QCOMPARE(label->palette().color(label->foregroundRole()), QColor(Qt::white));
    // White captions must not leak into the text the user types.
    QVERIFY(edit->palette().color(QPalette::Text) != QColor(Qt::white));

    // The background picture covers the window: a dark wine colour, not the style's grey.
    const QImage shot = dialog.grab().toImage();
    // Sampled 3 pixels in from the right edge at mid-height, on the window's background rather
    // than on a control.
    const QColor corner = shot.pixelColor(shot.width() - 3, shot.height() / 2);
    // Red must exceed green by more than 15 and lightness must stay under 110. On failure the
    // sampled colour is printed.
    QVERIFY2(corner.red() > corner.green() + 15 && corner.lightness() < 110,
             qPrintable(corner.name()));
}

// A page whose controls are made when it is first shown: they get the window's scale and show
// with it, as though they had been there when the window was set up.
void TestWindowKit::lateControlsTakeTheWindowsLook() {
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* page = new QFrame(&dialog);
    layout->addWidget(page);
    auto* pageLayout = new QVBoxLayout(page);
    auto* earlyLabel = new QLabel(QStringLiteral("Pays :"), page);
    auto* earlyEdit = new QLineEdit(page);
    pageLayout->addWidget(earlyLabel);
    pageLayout->addWidget(earlyEdit);
    WindowConventions c;
    c.look.scaleToScreen = true;
    c.designedSize = QSize(200, 100);
    c.screenShare = 0.5;
    applyWindowConventions(&dialog, c);
    // Scaling to half the screen from a designed height of 100 must raise the early label's font
    // above 1.5 times the application font.
    QVERIFY(earlyLabel->font().pointSizeF() > QApplication::font(earlyLabel).pointSizeF() * 1.5);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    auto* lateLabel = new QLabel(QStringLiteral("Garde :"), page);
    auto* lateEdit = new QLineEdit(page);
    pageLayout->addWidget(lateLabel);
    pageLayout->addWidget(lateEdit);
    // Made under a style sheet, they would otherwise keep the toolkit's unscaled font.
    QVERIFY(lateEdit->font().pointSizeF() < earlyEdit->font().pointSizeF());
    // Gives the page's new controls the window's scaled font and shows them.
    adoptLateControls(page);
    QCOMPARE(lateLabel->font().pointSizeF(), earlyLabel->font().pointSizeF());
    QCOMPARE(lateEdit->font().pointSizeF(), earlyEdit->font().pointSizeF());
    // Made on a page already on screen, they show with it at once.
    QVERIFY(lateLabel->isVisible());
    QVERIFY(lateEdit->isVisible());
    // The page itself was scaled with the window, and is not scaled again.
    QCOMPARE(page->font().pointSizeF(), dialog.font().pointSizeF());
}

// On the dark background, the chosen item is the one whose mark is filled in light: the other
// shows an empty ring, so that the choice reads the right way round at a glance.
void TestWindowKit::radioButtonsReadTheRightWayRound() {
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* chosen = new QRadioButton(QStringLiteral("Français"), &dialog);
    auto* other = new QRadioButton(QStringLiteral("Anglais"), &dialog);
    layout->addWidget(chosen);
    layout->addWidget(other);
    chosen->setChecked(true);
    dialog.resize(200, 100);
    applyWindowConventions(&dialog, WindowConventions{});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    const QImage shot = dialog.grab().toImage();
    // Asks the style where it draws the radio mark, then samples the grabbed image at that
    // rectangle's centre, mapped into dialog coordinates.
    const auto centreOfMark = [&](QRadioButton* button) {
        QStyleOptionButton option;
        option.initFrom(button);
        const QRect mark =
            button->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, button);
        return shot.pixelColor(button->mapTo(&dialog, mark.center()));
    };
    const QColor on = centreOfMark(chosen);
    const QColor off = centreOfMark(other);
    // The chosen mark must be light and the other dark. On failure the offending colour is
    // printed.
    QVERIFY2(on.lightness() > 200, qPrintable(on.name()));
    QVERIFY2(off.lightness() < 120, qPrintable(off.name()));
}

void TestWindowKit::iconsRender() {
    const QStringList names = vintreloIconNames();
    // The icon set must hold exactly 32 names.
    QCOMPARE(names.size(), 32);
    for (const QString& name : names) {
        const QIcon icon = vintreloIcon(name);
        QVERIFY2(!icon.isNull(), qPrintable(name));
        QSvgRenderer svg(QStringLiteral(":/icons/%1.svg").arg(name));
        QVERIFY2(svg.isValid(), qPrintable(name));
        // Every SVG is drawn on a 48 × 48 view box.
        QCOMPARE(svg.viewBox(), QRect(0, 0, 48, 48));
        const QImage image = icon.pixmap(48, 48).toImage();
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                opaque += qAlpha(image.pixel(x, y)) > 0;
        // More than a tenth of the 48 × 48 pixels (over 230 of 2304) must be at least partly
        // opaque, so a blank icon fails.
        QVERIFY2(opaque > 48 * 48 / 10, qPrintable(name));
        // Asked again (a window opened again), the same icon with the sizes it has drawn.
        QCOMPARE(vintreloIcon(name).cacheKey(), icon.cacheKey());
    }
    // An unknown name gives a null icon rather than a placeholder.
    QVERIFY(vintreloIcon(QStringLiteral("no-such-icon")).isNull());
}

// The standard dialogs' buttons come from the toolkit's catalogue of the language in force.
void TestWindowKit::standardDialogsFollowTheLanguage() {
    // Looks up the toolkit's own "Cancel" text in the QPlatformTheme context.
    const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    // With false the French catalogue is in force, and with true the English text comes back.
    QVERIFY(useToolkitLanguage(false));
    QCOMPARE(cancel(), QStringLiteral("Annuler"));
    // A second switch to the same language must still succeed and give the same translation.
    QVERIFY(useToolkitLanguage(false)); // again, at a second switch: still one catalogue
    QCOMPARE(cancel(), QStringLiteral("Annuler"));
    QVERIFY(useToolkitLanguage(true));
    QCOMPARE(cancel(), QStringLiteral("Cancel"));
}

// QTEST_MAIN creates a QApplication, which the widgets, grabs and tool-tips need.
QTEST_MAIN(TestWindowKit)
#include "tst_windowkit.moc"
