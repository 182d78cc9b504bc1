#pragma once
// Every message box, question and modal window of the program goes through one replaceable
// sink. The program uses the real boxes; a test installs a recorder that keeps the messages,
// answers the questions from a queue and drives or accepts the child windows.

#include <QString>

class QDialog;

class UiSink {
public:
    virtual ~UiSink() = default;
    // A warning box with a single OK button.
    virtual void warning(const QString& title, const QString& text) = 0;
    // An information box with a single OK button: what was done, nothing wrong. A sink that
    // makes no difference between the two shows it as a warning.
    virtual void information(const QString& title, const QString& text) { warning(title, text); }
    // A question with two buttons; true when the first (yes) is pressed.
    virtual bool question(const QString& title, const QString& text, const QString& yes,
                          const QString& no) = 0;
    // Shows a window modally and returns its result (QDialog::Accepted / Rejected).
    virtual int exec(QDialog& dialog) = 0;
};

// The sink in force. Never null: the real boxes unless a test installed its own.
UiSink& uiSink();
// Installs a sink (not owned); nullptr restores the real boxes.
void setUiSink(UiSink* sink);

// Shows a window modally through the sink in force.
int execModal(QDialog& dialog);
