#pragma once
// A Windows INI file read and written as Windows does it: sections and keys found without regard
// to case, values taken raw (no escapes, backslashes kept, surrounding blanks and one pair of
// matching quotes removed), lines ended by CR LF. Writing a key updates it where it stands and
// keeps every other line (other keys, comments) as it was; a new key goes at the end of its
// section, a new section at the end of the file.
//
// Files written on Windows are in its Western code page; a file that has been saved as UTF-8
// since is read as UTF-8. The file is written in the Windows page, or in UTF-8 when a value
// holds a character that page does not have.

#include <QByteArray>
#include <QString>
#include <vector>

class IniFile {
public:
    IniFile() = default;
    static IniFile fromBytes(const QByteArray& bytes);
    // False (with the reason) when the file cannot be read; a missing file reads as empty but
    // is reported as missing.
    bool load(const QString& path, QString* error = nullptr);

    bool contains(const QString& section, const QString& key) const;
    QString value(const QString& section, const QString& key,
                  const QString& defaultValue = QString()) const;
    void setValue(const QString& section, const QString& key, const QString& value);

    QByteArray toBytes() const;
    // Written whole under a temporary name and renamed into place.
    bool save(const QString& path, QString* error = nullptr) const;

private:
    struct Line {
        QString text;    // the line as read (kept as is unless its value is set)
        QString section; // the section it belongs to, as written
        QString key;     // empty for anything but a key line
        QString value;
    };
    qsizetype find(const QString& section, const QString& key) const;
    std::vector<Line> lines_;
};
