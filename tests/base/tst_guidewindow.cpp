// The user guide in a window of the program: the pages and every picture they show come from
// the program itself.
#include <QImage>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>

#include "base/Uglobale.h"
#include "base/guidewindow.h"
#include "testenv.h"

class TestGuideWindow : public QObject {
    Q_OBJECT
private slots:
    void showsTheGuideWithItsPictures_data();
    void showsTheGuideWithItsPictures();
};

void TestGuideWindow::showsTheGuideWithItsPictures_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("caption");
    QTest::newRow("fr") << 0 << "Vintrelo - Guide de l'utilisateur"
                        << "Guide de l'utilisateur de Vintrelo";
    QTest::newRow("en") << 1 << "Vintrelo - User guide"
                        << "Vintrelo user guide";
}

// anglais is set before GuideWindow is built, and each row checks its own caption and document
// title.
void TestGuideWindow::showsTheGuideWithItsPictures() {
    QFETCH(int, language);
    QFETCH(QString, title);
    QFETCH(QString, caption);
    TestEnv env;
    anglais = language;
    GuideWindow window;
    QCOMPARE(window.windowTitle(), caption);
    QCOMPARE(window.page->documentTitle(), title);

    QStringList pictures;
    QTextDocument* document = window.page->document();
    // Goes through every fragment of every block and collects each image name. The list must not
    // be empty, and each name must load a non-null QImage from the document's own resources.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat())
                pictures << format.toImageFormat().name();
        }
    }
    QVERIFY(!pictures.isEmpty());
    for (const QString& name : pictures) {
        const QVariant picture = document->resource(QTextDocument::ImageResource, QUrl(name));
        QVERIFY2(picture.isValid() && !picture.value<QImage>().isNull(), qPrintable(name));
        // Each language shows its own pictures.
        QVERIFY2(name.contains(language ? QStringLiteral("-en") : QStringLiteral("-fr")),
                 qPrintable(name));
    }

    // The window is shown at 820 by 600, and the checks wait until it is exposed so the layout is
    // done before the scrollbar is checked and the picture is saved.
    window.resize(820, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The text wraps to the window: reading it never needs a sideways scroll.
    QCOMPARE(window.page->horizontalScrollBar()->maximum(), 0);
    saveShot(window, language ? QStringLiteral("guide-en") : QStringLiteral("guide-fr"));
    // Escape must close the guide, so it is no longer visible afterwards.
    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY(!window.isVisible());
}

QTEST_MAIN(TestGuideWindow)
#include "tst_guidewindow.moc"
