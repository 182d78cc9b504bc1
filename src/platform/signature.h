#pragma once
// Detached Ed25519 signatures of downloaded files (libsodium). A file is signed in its
// pre-hashed form (Ed25519ph, libsodium's multi-part API), so that a large package is read in
// pieces rather than whole into memory; the signature is 64 raw bytes kept beside the file.

#include <QByteArray>
#include <QString>

namespace signature {

inline constexpr int publicKeyBytes = 32;
inline constexpr int secretKeyBytes = 64;
inline constexpr int signatureBytes = 64;

enum class Check {
    Valid,
    Malformed,  // the signature or the key is not of the right size
    Invalid,    // the file is not what the key's owner signed (changed, or signed by another key)
    Unreadable, // the file cannot be read
};

Check verifyFile(const QString& path, const QByteArray& signature, const QByteArray& publicKey);

struct KeyPair {
    QByteArray publicKey;
    QByteArray secretKey;
};
KeyPair generateKeyPair();
// The signature of a file; empty when the file cannot be read or the key is not a secret key.
QByteArray signFile(const QString& path, const QByteArray& secretKey);

} // namespace signature
