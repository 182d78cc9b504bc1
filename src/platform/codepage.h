#pragma once
// The single-byte code pages of files written on Windows and DOS: the Windows Western page
// (1252) and the DOS pages 850 and 437 that older table files declare in their headers.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace codepage {

// Whether the page has a table here; any other page number reads as 1252.
bool isKnown(int codePage);
// The bytes read in that page.
QString decode(QByteArrayView bytes, int codePage);
// The text in the Windows page 1252; false when a character has no place there (`out` then
// holds '?' in its place).
bool encodeWindows(const QString& text, QByteArray& out);
// Text of a file written on Windows that may since have been saved as UTF-8: UTF-8 when the
// bytes are valid UTF-8, else the Windows page.
QString decodeWindowsOrUtf8(QByteArrayView bytes);

} // namespace codepage
