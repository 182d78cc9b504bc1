#pragma once
// Secrets (the proxy password) live in the desktop's keyring, never in the settings file. The
// keyring is reached through a replaceable backend: the program uses the desktop's keyring;
// tests install an in-memory backend, which can also play a desktop that has no keyring.

#include <QHash>
#include <QString>

namespace secretstore {

enum class Status {
    Ok,
    NotFound,    // the keyring works but holds no such entry
    Unavailable, // there is no keyring to talk to on this desktop
    Failed       // the keyring refused (access denied, locked, ...)
};

struct ReadResult {
    Status status = Status::NotFound;
    QString secret;
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual ReadResult read(const QString& service, const QString& key) = 0;
    virtual Status write(const QString& service, const QString& key, const QString& secret) = 0;
    // Removing an entry that does not exist is not a failure.
    virtual Status remove(const QString& service, const QString& key) = 0;
};

// Keeps the secrets in memory; with `available` false it answers as a desktop without keyring.
class MemoryBackend final : public Backend {
public:
    bool available = true;
    QHash<QString, QString> entries; // "service/key" -> secret

    ReadResult read(const QString& service, const QString& key) override;
    Status write(const QString& service, const QString& key, const QString& secret) override;
    Status remove(const QString& service, const QString& key) override;
};

// The backend in force. Never null: the desktop's keyring unless another one was installed.
Backend& backend();
// Installs a backend (not owned); nullptr restores the desktop's keyring.
void setBackend(Backend* backend);

// Shorthands on the backend in force; each blocks until the keyring has answered.
ReadResult readSecret(const QString& service, const QString& key);
Status writeSecret(const QString& service, const QString& key, const QString& secret);
Status removeSecret(const QString& service, const QString& key);

} // namespace secretstore
