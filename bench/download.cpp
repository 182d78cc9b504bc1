/*
 * Times the download of a generated file from a local loopback server in two ways, alternating
 * within each of 7 runs. The first is a bare QNetworkAccessManager GET streamed to a file; the
 * second is the update window's DownloadFile into the same target. The update server setting is
 * first pointed at the loopback server. The fastest time of each is printed as two lines, one as
 * time and one as a speed ratio.
 */
#include "download.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "base/Uglobale.h"
#include "loopbackserver.h"
#include "maintenance/Umiseajour.h"
#include "platform/registry.h"

namespace {

// A plain GET as Qt gives it, written to a file as it comes.
bool bareGet(const QUrl& url, const QString& target) {
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QNetworkReply* reply = manager.get(QNetworkRequest(url));
    // Chunks are written as they arrive. Whatever is left when finished fires is written after the
    // loop.
    QObject::connect(reply, &QNetworkReply::readyRead, [&] { file.write(reply->readAll()); });
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    file.write(reply->readAll());
    const bool ok = reply->error() == QNetworkReply::NoError;
    reply->deleteLater();
    return ok;
}

} // namespace

bool benchDownload(int megabytes) {
    QTemporaryDir dir;
    // megabytes << 20 bytes (128 gives 134217728), filled with a fixed, non-constant pattern.
    QByteArray content(megabytes << 20, Qt::Uninitialized);
    for (qsizetype i = 0; i < content.size(); ++i)
        content[i] = char((i * 131) >> 7);
    LoopbackServer server;
    const QString path = QStringLiteral("/download/databases7.zip");
    server.setFile(path, content);
    registry::Key key;
    // The update server setting points at the loopback server before any window reads it.
    key.open(QStringLiteral("Software\\Vintrelo\\Software"), true);
    key.writeString(QStringLiteral("UpdateServer"), server.url().toString());
    database_path = dir.path();
    const QString target = dir.filePath(QStringLiteral("databases7.zip"));

    double bare = 1e300;
    double ours = 1e300;
    for (int run = 0; run < 7; ++run) {
        // The target is removed before each download so that neither path writes into an earlier
        // file.
        QFile::remove(target);
        QElapsedTimer timer;
        timer.start();
        if (!bareGet(server.url(path), target))
            return false;
        bare = std::min(bare, timer.nsecsElapsed() / 1e6);

        QFile::remove(target);
        TForm_miseajour window;
        window.show();
        // Events are processed before the timer restarts, so showing the window is not counted.
        QApplication::processEvents();
        timer.restart();
        const bool ok = window.DownloadFile(path, target, qint64(megabytes + 1) << 20);
        ours = std::min(ours, timer.nsecsElapsed() / 1e6);
        // The file's size must equal the served content's size.
        if (!ok || QFileInfo(target).size() != content.size()) {
            std::fprintf(stderr, "the download did not arrive whole\n");
            return false;
        }
    }
    std::printf("bench download_%dmb ms=%.2f ratio=%.3f ref=bare_qnam_get\n", megabytes, ours,
                ours / bare);
    // The speed line inverts the figures, printing the bare time and bare / ours. The ratio is
    // above 1 when the window is faster.
    std::printf("bench download_%dmb_speed ms=%.2f ratio=%.3f ref=bare_qnam_get_speed\n", megabytes,
                bare, bare / ours);
    std::fflush(stdout);
    return true;
}
