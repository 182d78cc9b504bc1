#pragma once
// A registry-style settings store: keys named by paths such as "Software\Vintrelo\Options",
// each holding named string or binary values and sub-keys. It lives in one INI file in the
// user's configuration folder, readable by its owner only. A write reaches the file at once,
// unless a WriteBatch is open: then everything written meanwhile reaches it once, when the
// outermost batch ends. The file is always replaced whole, never left half written.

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

// Gathers the writes of one user action into one rewrite of the file.
class WriteBatch {
public:
    WriteBatch();
    ~WriteBatch();
    WriteBatch(const WriteBatch&) = delete;
    WriteBatch& operator=(const WriteBatch&) = delete;
};

// How many times this process has rewritten the settings file (each time whole).
int fileRewrites();

// The file's lock is left behind when a process is killed while it writes the settings; left
// empty, it would make the next write wait half a minute for it to age. Called by the one copy
// of the program that runs (so no other process of ours can be writing): a lock that names no
// running process is removed at once. True when one was removed.
bool takeOverStaleLock();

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
