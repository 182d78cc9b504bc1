#pragma once
// One fresh world per test case: a temporary folder that holds the per-user folder, the
// database folder and the settings file, the process-wide variables reset, and a recording
// sink in place of the message boxes. Everything is removed when the case ends.

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <functional>

#include "platform/uisink.h"

class RecordingSink : public UiSink {
public:
    struct Message {
        QString title;
        QString text;
    };
    std::vector<Message> warnings;
    std::vector<Message> informations;
    std::vector<QString> questions;
    // Answers to the next questions, in order; when empty, questions are answered `defaultAnswer`.
    std::deque<bool> answers;
    bool defaultAnswer = true;
    // Drives a modal window; when unset, the window is accepted at once.
    std::function<int(QDialog&)> onExec;
    QStringList execClasses;

    void warning(const QString& title, const QString& text) override;
    void information(const QString& title, const QString& text) override;
    bool question(const QString& title, const QString& text, const QString& yes,
                  const QString& no) override;
    int exec(QDialog& dialog) override;

    QString lastWarning() const { return warnings.empty() ? QString() : warnings.back().text; }
    QString lastInformation() const {
        return informations.empty() ? QString() : informations.back().text;
    }
};

class TestEnv {
public:
    TestEnv();
    ~TestEnv();
    TestEnv(const TestEnv&) = delete;
    TestEnv& operator=(const TestEnv&) = delete;

    // The temporary root, the per-user folder (netdirpath) and the database folder inside it.
    QString root() const { return dir_.path(); }
    QString userFolder() const;
    QString settingsFile() const;

    RecordingSink sink;

private:
    QTemporaryDir dir_;
};

// What a command-line tool (pdftotext, pdfinfo, ...) prints; empty when it cannot be run or
// fails.
QString toolOutput(const QString& program, const QStringList& arguments);

// Rows of a CSV text as xlsx2csv writes it (fields quoted when they hold a comma or a quote).
QList<QStringList> parseCsv(const QString& text);

// With VINTRELO_SHOTS naming a folder, the window is also saved there as a picture (shown
// first when it is not on the screen yet). Looking at the windows is not a test: nothing is
// checked unless that folder is given.
void saveShot(QWidget& window, const QString& name);

// Called before the application is made: the offscreen platform then shows one screen of that
// size in pixels at 96 dots per inch (its own default is 800 × 600), for the windows that must
// fit a small screen. Under any other platform it does nothing and says so.
void useOffscreenScreen(int width, int height);
