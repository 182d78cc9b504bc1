#include "registry.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>
#include <QtEndian>
#include <cmath>

namespace registry {

namespace {

QString& overrideFile() {
    static QString file;
    return file;
}

// QSettings reads "/" and "\" inside a name as group separators, so a name that holds one
// would silently turn into a sub-key. They are percent-encoded ("%" first, so the encoding
// stays reversible); QSettings escapes the "%" again in the file, which is harmless.
QString encodeName(const QString& name) {
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        if (c == u'%')
            out += QLatin1String("%25");
        else if (c == u'/')
            out += QLatin1String("%2F");
        else if (c == u'\\')
            out += QLatin1String("%5C");
        else
            out += c;
    }
    return out;
}

QString decodeName(const QString& name) {
    QString out = name;
    out.replace(QLatin1String("%2F"), QLatin1String("/"));
    out.replace(QLatin1String("%5C"), QLatin1String("\\"));
    out.replace(QLatin1String("%25"), QLatin1String("%"));
    return out;
}

// "Software\Vintrelo\Grid" -> "Software/Vintrelo/Grid". Empty segments (doubled or trailing
// backslashes) are dropped, as the registry ignores them too.
QString groupOf(const QString& keyPath) {
    QStringList parts;
    for (const QString& part : keyPath.split(u'\\', Qt::SkipEmptyParts))
        parts << encodeName(part);
    return parts.join(u'/');
}

QString fullName(const QString& group, const QString& name) {
    return group + u'/' + encodeName(name);
}

QStringList decodeAll(const QStringList& names) {
    QStringList out;
    out.reserve(names.size());
    for (const QString& n : names)
        out << decodeName(n);
    return out;
}

// A fresh object per operation: QSettings shares one parsed copy of the file per process and
// re-reads it when it changed on disk, so this is cheap and never serves stale values.
class Store {
public:
    Store() : s_(settingsFile(), QSettings::IniFormat) {}
    QSettings& operator*() { return s_; }
    QSettings* operator->() { return &s_; }

private:
    QSettings s_;
};

bool groupHasContent(QSettings& s, const QString& group) {
    s.beginGroup(group);
    const bool has = !s.childKeys().isEmpty() || !s.childGroups().isEmpty();
    s.endGroup();
    return has;
}

} // namespace

QString settingsFile() {
    if (!overrideFile().isEmpty())
        return overrideFile();
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("Vintrelo/Vintrelo.ini"));
}

void setSettingsFile(const QString& path) {
    overrideFile() = path;
}

bool keyExists(const QString& keyPath) {
    const QString group = groupOf(keyPath);
    if (group.isEmpty())
        return false;
    Store s;
    return groupHasContent(*s, group);
}

void deleteKey(const QString& keyPath) {
    const QString group = groupOf(keyPath);
    if (group.isEmpty())
        return;
    Store s;
    // In QSettings a value of the parent key with the same name as this key shares its full
    // name, and remove() would take it too; the registry keeps it, so put it back.
    const QVariant sameNamedValue = s->contains(group) ? s->value(group) : QVariant();
    s->remove(group);
    if (sameNamedValue.isValid())
        s->setValue(group, sameNamedValue);
    s->sync();
}

void replaceKey(const QString& keyPath, const QList<std::pair<QString, QString>>& values) {
    const QString group = groupOf(keyPath);
    if (group.isEmpty())
        return;
    Store s;
    const QVariant sameNamedValue = s->contains(group) ? s->value(group) : QVariant();
    s->remove(group);
    if (sameNamedValue.isValid())
        s->setValue(group, sameNamedValue);
    for (const auto& [name, value] : values)
        s->setValue(fullName(group, name), value);
    s->sync();
}

bool Key::open(const QString& keyPath, bool create) {
    path_.clear();
    const QString group = groupOf(keyPath);
    if (group.isEmpty())
        return false;
    if (!create) {
        Store s;
        if (!groupHasContent(*s, group))
            return false;
    }
    path_ = group;
    return true;
}

bool Key::valueExists(const QString& name) const {
    if (!isOpen())
        return false;
    Store s;
    return s->contains(fullName(path_, name));
}

QString Key::readString(const QString& name) const {
    if (!isOpen())
        return {};
    Store s;
    const QVariant v = s->value(fullName(path_, name));
    // An unquoted value with commas in a hand-edited file comes back as a list; the registry
    // knows only the one string.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(u',');
    return v.toString();
}

void Key::writeString(const QString& name, const QString& value) {
    if (!isOpen())
        return;
    Store s;
    s->setValue(fullName(path_, name), value);
    s->sync();
}

std::optional<QByteArray> Key::readBinary(const QString& name) const {
    if (!isOpen())
        return std::nullopt;
    Store s;
    const QVariant v = s->value(fullName(path_, name));
    if (v.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return v.toByteArray();
}

void Key::writeBinary(const QString& name, const QByteArray& value) {
    if (!isOpen())
        return;
    Store s;
    s->setValue(fullName(path_, name), value);
    s->sync();
}

void Key::deleteValue(const QString& name) {
    if (!isOpen())
        return;
    Store s;
    const QString full = fullName(path_, name);
    // remove() also drops a sub-key of the same name; the registry keeps it, so save and
    // restore its contents.
    s->beginGroup(full);
    QList<std::pair<QString, QVariant>> children;
    for (const QString& k : s->allKeys())
        children.append({k, s->value(k)});
    s->endGroup();
    s->remove(full);
    for (const auto& [k, v] : children)
        s->setValue(full + u'/' + k, v);
    s->sync();
}

QStringList Key::valueNames() const {
    if (!isOpen())
        return {};
    Store s;
    s->beginGroup(path_);
    return decodeAll(s->childKeys());
}

QStringList Key::subKeyNames() const {
    if (!isOpen())
        return {};
    Store s;
    s->beginGroup(path_);
    return decodeAll(s->childGroups());
}

namespace {
const QDate dayZero(1899, 12, 30);
}

QByteArray encodeDayCount(double days) {
    QByteArray bytes(8, '\0');
    qToLittleEndian(days, bytes.data());
    return bytes;
}

std::optional<double> decodeDayCount(const QByteArray& bytes) {
    if (bytes.size() != 8)
        return std::nullopt;
    const double days = qFromLittleEndian<double>(bytes.constData());
    if (!std::isfinite(days))
        return std::nullopt;
    return days;
}

double dayCountFromDate(const QDate& date) {
    return static_cast<double>(dayZero.daysTo(date));
}

QDate dateFromDayCount(double days) {
    // The integer part is the day, also before 1899 where the fraction counts forward again.
    const double whole = std::trunc(days);
    // QDate covers far more than this, but the cast below must not overflow.
    if (!std::isfinite(whole) || std::fabs(whole) > 1e11)
        return {};
    return dayZero.addDays(static_cast<qint64>(whole));
}

} // namespace registry
