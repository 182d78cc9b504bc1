/*
 * Verifies and creates detached Ed25519ph signatures of files and makes key pairs with libsodium.
 * verifyFile and signFile both check the sizes of their inputs, make sure libsodium is started
 * through ready, then stream the file through hashFile into a crypto_sign_state before the final
 * verify or create step. A failure at any step becomes a Check value or an empty signature.
 */
#include "platform/signature.h"

#include <QFile>
#include <sodium.h>

namespace signature {

namespace {

bool ready() {
    // sodium_init is safe to call again; it only fails when no source of randomness exists.
    return sodium_init() >= 0;
}

// Feeds the file to the pre-hash state; false when it cannot be read to its end.
bool hashFile(const QString& path, crypto_sign_state& state) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The file is read in 64 KiB pieces, so memory use stays fixed whatever the file's size; a
    // read of 0 bytes marks the end.
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(buffer.data(), buffer.size());
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        crypto_sign_update(&state, reinterpret_cast<const unsigned char*>(buffer.constData()),
                           static_cast<unsigned long long>(n));
    }
}

} // namespace

Check verifyFile(const QString& path, const QByteArray& signature, const QByteArray& publicKey) {
    // A key or signature of the wrong length and a libsodium that cannot start are both reported
    // as Malformed, before the file is opened.
    if (signature.size() != signatureBytes || publicKey.size() != publicKeyBytes || !ready())
        return Check::Malformed;
    crypto_sign_state state;
    crypto_sign_init(&state);
    if (!hashFile(path, state))
        return Check::Unreadable;
    // crypto_sign_final_verify wants writable pointers; the bytes are copied.
    QByteArray sig = signature;
    const int result =
        crypto_sign_final_verify(&state, reinterpret_cast<unsigned char*>(sig.data()),
                                 reinterpret_cast<const unsigned char*>(publicKey.constData()));
    return result == 0 ? Check::Valid : Check::Invalid;
}

KeyPair generateKeyPair() {
    KeyPair pair;
    // When libsodium cannot start, both keys come back empty, and signFile and verifyFile then
    // refuse them by their size checks.
    if (!ready())
        return pair;
    pair.publicKey.resize(publicKeyBytes);
    pair.secretKey.resize(secretKeyBytes);
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(pair.publicKey.data()),
                        reinterpret_cast<unsigned char*>(pair.secretKey.data()));
    return pair;
}

QByteArray signFile(const QString& path, const QByteArray& secretKey) {
    if (secretKey.size() != secretKeyBytes || !ready())
        return {};
    crypto_sign_state state;
    crypto_sign_init(&state);
    if (!hashFile(path, state))
        return {};
    QByteArray sig(signatureBytes, Qt::Uninitialized);
    if (crypto_sign_final_create(&state, reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                                 reinterpret_cast<const unsigned char*>(secretKey.constData())) !=
        0)
        return {};
    return sig;
}

} // namespace signature
