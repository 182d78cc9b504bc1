#pragma once
// A registry-style settings store: keys named by paths such as "Software\Vintrelo\Options",
// each holding named string or binary values and sub-keys. It lives in one INI file in the
// user's configuration folder; every write is flushed at once.

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace registry {

// The settings file in force. By default "Vintrelo.ini" in the user's configuration folder.
QString settingsFile();
// Points the store at another file (tests, or a portable installation). Empty restores the default.
void setSettingsFile(const QString& path);

// Whether the key exists (it holds at least one value or sub-key).
bool keyExists(const QString& keyPath);
// Deletes the key with all its values and sub-keys.
void deleteKey(const QString& keyPath);
// Replaces the key (values and sub-keys) with these string values, flushed once: a list's
// layout is some forty values, and a flush per value made closing a list take most of a second.
void replaceKey(const QString& keyPath, const QList<std::pair<QString, QString>>& values);

class Key {
public:
    // Opens the key. With create false, fails when the key does not exist yet.
    bool open(const QString& keyPath, bool create);
    bool isOpen() const { return !path_.isEmpty(); }
    QString path() const { return path_; }

    bool valueExists(const QString& name) const;
    // The string value, or empty when missing.
    QString readString(const QString& name) const;
    void writeString(const QString& name, const QString& value);
    // Binary values (the date of the last version check is an 8-byte day count).
    std::optional<QByteArray> readBinary(const QString& name) const;
    void writeBinary(const QString& name, const QByteArray& value);
    void deleteValue(const QString& name);

    QStringList valueNames() const;
    QStringList subKeyNames() const;

private:
    QString path_;
};

// A date stored as the 8-byte day count since 30 December 1899 (as the settings format wants).
QByteArray encodeDayCount(double days);
std::optional<double> decodeDayCount(const QByteArray& bytes);
double dayCountFromDate(const QDate& date);
QDate dateFromDayCount(double days);

} // namespace registry
