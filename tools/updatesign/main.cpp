// vintrelo_updatesign: makes the signing key of the update packages and signs them.
//
//   vintrelo_updatesign keygen SECRET-KEY-FILE
//       Makes a new key pair. The secret key is written to SECRET-KEY-FILE (readable by its
//       owner only, never inside the source tree); the public key is printed, to be put in
//       src/maintenance/updatekey.cpp before the program is built.
//   vintrelo_updatesign sign SECRET-KEY-FILE PACKAGE
//       Writes PACKAGE.sig, the detached signature the program checks before it opens PACKAGE.
//   vintrelo_updatesign verify PACKAGE [PUBLIC-KEY-HEX]
//       Checks PACKAGE.sig against the key built into the program (or the one given).
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <cstdio>

#include "maintenance/updatekey.h"
#include "platform/signature.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: vintrelo_updatesign keygen SECRET-KEY-FILE\n"
                         "       vintrelo_updatesign sign SECRET-KEY-FILE PACKAGE\n"
                         "       vintrelo_updatesign verify PACKAGE [PUBLIC-KEY-HEX]\n");
    return 2;
}

int fail(const QString& text) {
    std::fprintf(stderr, "vintrelo_updatesign: %s\n", qPrintable(text));
    return 1;
}

// Whether the folder lies in a git work tree (where a secret could end up committed).
bool insideWorkTree(const QString& folder) {
    QProcess git;
    git.setWorkingDirectory(folder);
    git.start(QStringLiteral("git"),
              {QStringLiteral("rev-parse"), QStringLiteral("--is-inside-work-tree")});
    return git.waitForFinished(5000) && git.exitCode() == 0 &&
           git.readAllStandardOutput().trimmed() == "true";
}

int keygen(const QString& path) {
    const QFileInfo info(path);
    if (info.exists())
        return fail(QStringLiteral("%1 exists; a key is never overwritten").arg(path));
    if (!info.absoluteDir().exists())
        return fail(QStringLiteral("the folder of %1 does not exist").arg(path));
    if (insideWorkTree(info.absolutePath()))
        return fail(
            QStringLiteral("%1 lies in a git work tree; keep the secret key elsewhere").arg(path));
    const signature::KeyPair pair = signature::generateKeyPair();
    if (pair.secretKey.isEmpty())
        return fail(QStringLiteral("no key could be made"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(pair.secretKey.toHex() + '\n') < 0 || !file.flush())
        return fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    std::printf("public key: %s\n", pair.publicKey.toHex().constData());
    return 0;
}

QByteArray readSecretKey(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QByteArray::fromHex(file.readAll().trimmed());
}

int sign(const QString& keyPath, const QString& package) {
    const QByteArray secret = readSecretKey(keyPath);
    if (secret.size() != signature::secretKeyBytes)
        return fail(QStringLiteral("%1 holds no secret key").arg(keyPath));
    const QByteArray sig = signature::signFile(package, secret);
    if (sig.isEmpty())
        return fail(QStringLiteral("cannot read %1").arg(package));
    QFile out(package + QStringLiteral(".sig"));
    if (!out.open(QIODevice::WriteOnly) || out.write(sig) != sig.size() || !out.flush())
        return fail(QStringLiteral("cannot write %1.sig").arg(package));
    std::printf("%s.sig written\n", qPrintable(package));
    return 0;
}

int verify(const QString& package, const QString& keyHex) {
    const QByteArray key =
        keyHex.isEmpty() ? builtInUpdateKey() : QByteArray::fromHex(keyHex.toLatin1());
    QFile sigFile(package + QStringLiteral(".sig"));
    const QByteArray sig = sigFile.open(QIODevice::ReadOnly) ? sigFile.readAll() : QByteArray();
    const signature::Check check = signature::verifyFile(package, sig, key);
    if (check != signature::Check::Valid)
        return fail(QStringLiteral("%1 is not signed by that key").arg(package));
    std::printf("%s: good signature\n", qPrintable(package));
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == QLatin1String("keygen"))
        return keygen(args[1]);
    if (args.size() == 3 && args[0] == QLatin1String("sign"))
        return sign(args[1], args[2]);
    if ((args.size() == 2 || args.size() == 3) && args[0] == QLatin1String("verify"))
        return verify(args[1], args.value(2));
    return usage();
}
