#pragma once
// A screen of a known size for the tests that look at the size a window opens with: the
// smallest screen the program is made for, 1024x768. The offscreen platform reads its screens
// from a file named when the application starts, so a test program that needs it has its own
// main():
//
//     int main(int argc, char** argv) { return runOnSmallScreen<TestStat>(argc, argv); }

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

inline constexpr QSize smallScreenSize(1024, 768);

// Writes the screen's description into `folder` and names it to the offscreen platform; false
// when the file cannot be written. Call it before the application exists.
bool useSmallScreen(const QTemporaryDir& folder);

template <class Test> int runOnSmallScreen(int argc, char** argv) {
    QTemporaryDir folder;
    if (!useSmallScreen(folder))
        return 1;
    QApplication app(argc, argv);
    Test test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
