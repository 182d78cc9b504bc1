#pragma once
// Only one copy of the program runs per user: the first copy listens on a local socket named
// for the user; a later copy finds it there, asks it to come to the front and gives way.

#include <QObject>
#include <QString>

class QLocalServer;

class SingleInstanceGuard : public QObject {
    Q_OBJECT
public:
    explicit SingleInstanceGuard(const QString& name, QObject* parent = nullptr);
    ~SingleInstanceGuard() override;

    // True when no other copy answers: this one now answers later starts. False when another
    // copy runs; it has been asked to come to the front.
    bool claim();

    // A socket name private to the current user, so that two users of one machine do not see
    // each other's copy.
    static QString perUserName(const QString& program);

signals:
    // A later start asked this copy to come to the front.
    void activationRequested();

private:
    void acceptLaterStart();

    QString name_;
    QLocalServer* server_ = nullptr;
};
