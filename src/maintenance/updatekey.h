#pragma once
// The public key whose signatures the internet update trusts. The secret half stays with
// whoever publishes the packages (tools/updatesign), never in the source tree.

#include <QByteArray>

// The key built into the program (32 bytes).
QByteArray builtInUpdateKey();
// The key downloads are checked against: the built-in one, unless another was set.
QByteArray trustedUpdateKey();
// Trusts another key (the tests sign their packages with a key of their own); an empty key
// goes back to the built-in one.
void setTrustedUpdateKey(const QByteArray& publicKey);
