#include "secretstore.h"

#include <QEventLoop>
#include <qt6keychain/keychain.h>

namespace secretstore {

namespace {

QString entryName(const QString& service, const QString& key) {
    return service + u'/' + key;
}

Status statusOf(QKeychain::Error error) {
    switch (error) {
    case QKeychain::NoError:
        return Status::Ok;
    case QKeychain::EntryNotFound:
        return Status::NotFound;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
    // Without a secret service on the session bus (or without a session bus at all) the
    // library answers with this catch-all rather than NoBackendAvailable.
    case QKeychain::OtherError:
        return Status::Unavailable;
    default:
        return Status::Failed;
    }
}

// The jobs report through a signal; the callers of this store want an answer, so each job runs
// in a local event loop. The job may in principle finish inside start(), hence the flag.
void runToCompletion(QKeychain::Job& job) {
    job.setAutoDelete(false);
    // The library's fallback writes the secret in clear into a settings file: exactly what the
    // keyring is for avoiding.
    job.setInsecureFallback(false);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    job.start();
    if (!finished)
        loop.exec();
}

class KeychainBackend final : public Backend {
public:
    ReadResult read(const QString& service, const QString& key) override {
        QKeychain::ReadPasswordJob job(service);
        job.setKey(key);
        runToCompletion(job);
        ReadResult result;
        result.status = statusOf(job.error());
        if (result.status == Status::Ok)
            result.secret = job.textData();
        return result;
    }

    Status write(const QString& service, const QString& key, const QString& secret) override {
        QKeychain::WritePasswordJob job(service);
        job.setKey(key);
        job.setTextData(secret);
        runToCompletion(job);
        return statusOf(job.error());
    }

    Status remove(const QString& service, const QString& key) override {
        QKeychain::DeletePasswordJob job(service);
        job.setKey(key);
        runToCompletion(job);
        const Status status = statusOf(job.error());
        return status == Status::NotFound ? Status::Ok : status;
    }
};

KeychainBackend keychainBackend;
Backend* installed = nullptr;

} // namespace

ReadResult MemoryBackend::read(const QString& service, const QString& key) {
    if (!available)
        return {Status::Unavailable, {}};
    const auto it = entries.constFind(entryName(service, key));
    if (it == entries.constEnd())
        return {Status::NotFound, {}};
    return {Status::Ok, *it};
}

Status MemoryBackend::write(const QString& service, const QString& key, const QString& secret) {
    if (!available)
        return Status::Unavailable;
    entries.insert(entryName(service, key), secret);
    return Status::Ok;
}

Status MemoryBackend::remove(const QString& service, const QString& key) {
    if (!available)
        return Status::Unavailable;
    entries.remove(entryName(service, key));
    return Status::Ok;
}

Backend& backend() {
    return installed ? *installed : static_cast<Backend&>(keychainBackend);
}

void setBackend(Backend* backend) {
    installed = backend;
}

ReadResult readSecret(const QString& service, const QString& key) {
    return backend().read(service, key);
}

Status writeSecret(const QString& service, const QString& key, const QString& secret) {
    return backend().write(service, key, secret);
}

Status removeSecret(const QString& service, const QString& key) {
    return backend().remove(service, key);
}

} // namespace secretstore
