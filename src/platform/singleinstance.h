#pragma once
// Only one copy of the program runs per user session. The first copy takes a lock on a file of
// the user's runtime folder and holds it for its whole life (the system drops it when the process
// ends, however it ends), then listens on a local socket beside it. A later copy finds the lock
// taken, asks the running copy through the socket to come to the front, and gives way before it
// touches anything else. Taking the lock is one atomic step, so two copies started at the same
// moment cannot both win.

#include <QObject>
#include <QString>

class QLocalServer;

class SingleInstanceGuard : public QObject {
    Q_OBJECT
public:
    // `folder` holds the lock and the socket; `program` names them ("vintrelo.lock").
    SingleInstanceGuard(const QString& folder, const QString& program, QObject* parent = nullptr);
    ~SingleInstanceGuard() override;

    // True when this copy is the first: it now answers later starts. False when another copy
    // runs; it has been asked to come to the front.
    bool claim();

    // The user's runtime folder (XDG_RUNTIME_DIR), private to the user and to the session.
    static QString runtimeFolder();

    QString lockPath() const;
    QString socketPath() const;

signals:
    // A later start asked this copy to come to the front.
    void activationRequested();

private:
    void acceptLaterStart();
    void askRunningCopyToShow() const;

    QString folder_;
    QString program_;
    int lockFd_ = -1;
    QLocalServer* server_ = nullptr;
};
