#pragma once
// A desktop ends a program with SIGTERM (log-out, shut-down, `kill`) and a terminal with SIGINT.
// The database client library catches both to cut every connection, then lets the program run
// on without its database and without ending. While an instance of this class lives, both
// signals close the program's windows instead, as the user would: pending work is committed
// and the program ends.

#include <QObject>
#include <csignal>

class QSocketNotifier;
class QWidget;

class TerminationSignals : public QObject {
public:
    // Owned by the main window; the handlers in place before are put back when it goes.
    explicit TerminationSignals(QWidget* mainWindow);
    ~TerminationSignals() override;

private:
    QSocketNotifier* notifier_ = nullptr;
    struct sigaction previousTerm_ {};
    struct sigaction previousInt_ {};
};
