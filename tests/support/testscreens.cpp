/*
 * Gives an offscreen test run one 1024×768 screen by writing a screen description into a temporary
 * folder and naming it in QT_QPA_PLATFORM before the application exists.
 */
#include "testscreens.h"

#include <QFile>

bool useSmallScreen(const QTemporaryDir& folder) {
    if (!folder.isValid())
        return false;
    const QString path = folder.filePath(QStringLiteral("screens.json"));
    QFile file(path);
    const QByteArray json = QStringLiteral(R"({"screens": [{"name": "small", "x": 0, "y": 0,
        "width": %1, "height": %2, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                                .arg(smallScreenSize.width())
                                .arg(smallScreenSize.height())
                                .toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size())
        return false;
    file.close();
    // Only a run on the offscreen platform (as CTest runs the tests) gets this screen.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    // An unset platform also becomes offscreen. Any other platform keeps its own screens, yet the
    // function still returns true.
    if (platform.isEmpty() || platform == "offscreen")
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(path));
    return true;
}
