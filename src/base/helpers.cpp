#include "base/helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QStandardPaths>
#include <cmath>

#include "base/Uglobale.h"
#include "base/vocabulary.h"
#include "platform/uisink.h"

namespace {

const QString box_title = QStringLiteral("Vintrelo");

// Rack rows are named A..Z, then AA..ZZ: two letters cover rows 1 to 702.
constexpr int letters = 26;
constexpr int highest_lettered_row = letters * letters + letters;

bool isCapital(QChar c) {
    return c >= u'A' && c <= u'Z';
}

} // namespace

void err(const QString& text, int n) {
    uiSink().warning(box_title, n != 0 ? loadchaine(n, text) : text);
}

void inform(const QString& text) {
    uiSink().information(box_title, text);
}

int confirm(const QString& text) {
    const bool yes =
        uiSink().question(box_title, text, byLanguage(QStringLiteral("Oui"), QStringLiteral("Yes")),
                          byLanguage(QStringLiteral("Non"), QStringLiteral("No")));
    return yes ? confirm_yes : confirm_no;
}

QString longueur(const QString& text, int n) {
    if (n <= 0)
        return QString();
    if (text.size() >= n)
        return text.left(n);
    return text + spaces(n - static_cast<int>(text.size()));
}

QString spaces(int n) {
    return n <= 0 ? QString() : QString(n, u' ');
}

// Callers pass the numeric fields of place lines, but those are read back from the database
// and an import file: a text that is not a row number comes back as it is rather than
// stopping the window. Rows past ZZ have no two-letter name and also stay numbers.
QString ligne_aa(const QString& row) {
    if (!affiche_letter)
        return row;
    bool ok = false;
    const int v = row.trimmed().toInt(&ok);
    if (!ok || v < 1 || v > highest_lettered_row)
        return row;
    const int r = v % letters;
    const int q = v / letters;
    if (r != 0 && q != 0)
        return QString(QChar(64 + q)) + QChar(64 + r);
    if (r != 0)
        return QString(QChar(64 + r)) + u' ';
    if (q == 1)
        return QStringLiteral("Z ");
    return QString(QChar(63 + q)) + u'Z';
}

// Only texts shaped like the output of ligne_aa (a capital, then a capital or a blank) are
// converted; anything else is returned as it is, as ligne_aa does with a non-number.
QString ligne_1(const QString& letters_text) {
    if (!affiche_letter || letters_text.isEmpty())
        return letters_text;
    const QChar first = letters_text.at(0);
    const QChar second = letters_text.size() > 1 ? letters_text.at(1) : QChar(u' ');
    if (!isCapital(first) || !(second == u' ' || isCapital(second)))
        return letters_text;
    const int value =
        second == u' ' ? first.unicode() - 64 : first.unicode() * 26 + second.unicode() - 1728;
    return QString::number(value).rightJustified(2, u'0');
}

QString deuxcar(const QString& number) {
    bool ok = false;
    const int v = number.trimmed().toInt(&ok);
    if (!ok)
        return number;
    const QString digits = QString::number(v);
    return v <= 9 ? QStringLiteral(" ") + digits : digits;
}

int scale(int a) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return a;
    return qRound(screen->geometry().width() / 800.0 * a);
}

QString new_devise() {
    return QLocale::system().currencySymbol();
}

QString GetSpecialFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

void RenameDir(const QString& source, const QString& target) {
    if (source.isEmpty() || target.isEmpty())
        return;
    QDir().rename(source, target);
}

bool DelDir(const QString& folder) {
    // An empty path would make QDir work on the current directory.
    if (folder.trimmed().isEmpty())
        return false;
    const QFileInfo info(folder);
    // Removing through a link would empty the folder it points to, not the link.
    if (info.isSymLink() || info.isFile())
        return QFile::remove(folder);
    return QDir(folder).removeRecursively();
}

QString withoutTrailingSeparator(QString path) {
    while (path.size() > 1 && (path.endsWith(u'/') || path.endsWith(u'\\')))
        path.chop(1);
    return path;
}

void efface(const QString& path) {
    if (!path.isEmpty() && QFileInfo(path).isFile())
        QFile::remove(path);
}

bool ouvre(QFile& file) {
    if (file.isOpen())
        file.close();
    return file.open(QIODevice::ReadOnly | QIODevice::Text);
}

qint64 priceCents(double unitPrice) {
    return std::llround(unitPrice * 100.0);
}

void PriceTotal::add(double unitPrice, double quantity) {
    cents_ += std::round(static_cast<long double>(unitPrice) * 100.0L) *
              static_cast<long double>(quantity);
}
