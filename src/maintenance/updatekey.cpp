#include "maintenance/updatekey.h"

namespace {

QByteArray& overridden() {
    static QByteArray key;
    return key;
}

} // namespace

QByteArray builtInUpdateKey() {
    // Made by "vintrelo_updatesign keygen"; the secret key is kept by the publisher.
    return QByteArray::fromHex("e11d19d4d15229ca2c9b1f4d3268390502f4c6acb9abcd4d11a547838ddfb78c");
}

QByteArray trustedUpdateKey() {
    return overridden().isEmpty() ? builtInUpdateKey() : overridden();
}

void setTrustedUpdateKey(const QByteArray& publicKey) {
    overridden() = publicKey;
}
