// Detached signatures of downloaded files: only the file its key's owner signed passes.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "platform/signature.h"

using signature::Check;

// Registers Check with the meta-type system so it can serve as a QTest data column and go through
// QFETCH.
Q_DECLARE_METATYPE(signature::Check)

namespace {

// QVERIFY returns early from this void helper when the open fails. The file is closed when f goes
// out of scope.
void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class TestSignature : public QObject {
    Q_OBJECT
private slots:
    void verify_data();
    void verify();
};

// Each row names one change made after signing, and the result verifyFile must give for it.
void TestSignature::verify_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<Check>("expected");
    QTest::newRow("signed file") << "none" << Check::Valid;
    QTest::newRow("one byte changed") << "byte" << Check::Invalid;
    QTest::newRow("one byte added") << "append" << Check::Invalid;
    QTest::newRow("signed by another key") << "key" << Check::Invalid;
    QTest::newRow("signature damaged") << "signature" << Check::Invalid;
    QTest::newRow("signature missing") << "nosignature" << Check::Malformed;
    QTest::newRow("signature cut short") << "short" << Check::Malformed;
    QTest::newRow("file missing") << "nofile" << Check::Unreadable;
}

void TestSignature::verify() {
    QFETCH(QString, change);
    QFETCH(Check, expected);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("databases7.zip"));
    // More than one read buffer, so the pieces are joined in order.
    QByteArray bytes(200000, Qt::Uninitialized);
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 31 % 251);
    write(file, bytes);

    const signature::KeyPair ours = signature::generateKeyPair();
    const signature::KeyPair theirs = signature::generateKeyPair();
    QCOMPARE(ours.publicKey.size(), signature::publicKeyBytes);
    // In the "key" row the file is signed with the other pair's secret key but still checked
    // against ours.
    QByteArray sig = signature::signFile(file, change == "key" ? theirs.secretKey : ours.secretKey);
    QCOMPARE(sig.size(), signature::signatureBytes);

    if (change == "byte") {
        // Flips the lowest bit of a single byte in the second half of the file, and the file is
        // rewritten.
        bytes[123456] = char(bytes[123456] ^ 1);
        write(file, bytes);
    } else if (change == "append") {
        write(file, bytes + 'x');
    } else if (change == "signature") {
        // The signature keeps its length, so the result is Invalid rather than Malformed.
        sig[10] = char(sig[10] ^ 0x40);
    } else if (change == "nosignature") {
        // An empty signature, like one a byte short, has the wrong length and comes back
        // Malformed, not Invalid.
        sig.clear();
    } else if (change == "short") {
        sig.chop(1);
    } else if (change == "nofile") {
        QFile::remove(file);
    }
    // Always verified against our public key, whatever was changed.
    QCOMPARE(signature::verifyFile(file, sig, ours.publicKey), expected);
}

QTEST_MAIN(TestSignature)
#include "tst_signature.moc"
