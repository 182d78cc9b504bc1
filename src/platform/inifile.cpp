/*
 * Keeps an INI file as its list of lines, each tagged with the section it falls under and, for a
 * key line, its key and raw value. fromBytes builds that list, load reads it from disk, and find
 * does the lookups for contains, value and setValue. setValue edits a single line or inserts one,
 * leaving the rest untouched. toBytes joins the lines back together and save writes them out, so a
 * file that is read and written back keeps its comments and layout.
 */
#include "inifile.h"

#include <QFile>
#include <QSaveFile>

#include "codepage.h"

namespace {

// Trims the blanks, then removes a single pair of matching quotes: `  "a b" ` gives `a b`, while
// `'x"` and a lone `"` stay as they are.
QString stripped(const QString& raw) {
    QString v = raw.trimmed();
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v;
}

bool isSectionLine(const QString& trimmed) {
    return trimmed.startsWith(u'[') && trimmed.contains(u']');
}

// Takes the name up to the first `]` and trims it, so `[ Cellar ] ; note` gives `Cellar`.
QString sectionName(const QString& trimmed) {
    return trimmed.mid(1, trimmed.indexOf(u']') - 1).trimmed();
}

} // namespace

IniFile IniFile::fromBytes(const QByteArray& bytes) {
    IniFile ini;
    QString text = codepage::decodeWindowsOrUtf8(bytes);
    // The decoded text may still begin with a byte-order mark; if left in place, it would become
    // part of the first section or key name.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QString section;
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(u'\r'))
            line.chop(1);
        // The split leaves an empty piece after the last line end.
        if (i == lines.size() - 1 && line.isEmpty())
            break;
        const QString trimmed = line.trimmed();
        // Every line is kept, blank lines and comments included, so that toBytes can write the
        // file back unchanged.
        Line l{line, section, {}, {}};
        if (isSectionLine(trimmed)) {
            section = sectionName(trimmed);
            // A header line belongs to the section it opens. Lines before any header carry an
            // empty section.
            l.section = section;
        } else if (!trimmed.startsWith(u';') && trimmed.contains(u'=')) {
            // Only the first `=` splits the line, so a value may itself contain `=`.
            const qsizetype eq = line.indexOf(u'=');
            l.key = line.left(eq).trimmed();
            l.value = stripped(line.mid(eq + 1));
        }
        ini.lines_.push_back(std::move(l));
    }
    return ini;
}

bool IniFile::load(const QString& path, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        // A failed read leaves the object empty rather than half-filled with an earlier file.
        lines_.clear();
        if (error)
            *error = f.errorString();
        return false;
    }
    *this = fromBytes(f.readAll());
    return true;
}

// Returns the first match, so when a key appears twice in a section the later copies are never
// read or updated. Lines without a key are skipped even if their section matches.
qsizetype IniFile::find(const QString& section, const QString& key) const {
    for (size_t i = 0; i < lines_.size(); ++i) {
        const Line& l = lines_[i];
        if (!l.key.isEmpty() && l.key.compare(key, Qt::CaseInsensitive) == 0 &&
            l.section.compare(section, Qt::CaseInsensitive) == 0)
            return qsizetype(i);
    }
    return -1;
}

bool IniFile::contains(const QString& section, const QString& key) const {
    return find(section, key) >= 0;
}

QString IniFile::value(const QString& section, const QString& key,
                       const QString& defaultValue) const {
    const qsizetype i = find(section, key);
    return i < 0 ? defaultValue : lines_[size_t(i)].value;
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value) {
    const qsizetype found = find(section, key);
    if (found >= 0) {
        Line& l = lines_[size_t(found)];
        l.value = value;
        // The line is rewritten as `key=value`, which drops any spacing or quotes it had before.
        l.text = l.key + u'=' + value;
        return;
    }
    Line added{key + u'=' + value, section, key, value};
    // After the last line of the section that is not blank, so a blank line that separates it
    // from the next section stays where it is.
    qsizetype last = -1;
    bool sectionSeen = false;
    // Only lines from the section header onward count. Example: `[A]`, `x=1`, blank, `[B]` with
    // setValue("a","y","2") gives last = 1, so `y=2` goes at index 2 and the blank line stays in
    // front of `[B]`.
    for (size_t i = 0; i < lines_.size(); ++i) {
        const Line& l = lines_[i];
        if (l.section.compare(section, Qt::CaseInsensitive) != 0)
            continue;
        if (isSectionLine(l.text.trimmed()))
            sectionSeen = true;
        if (sectionSeen && !l.text.trimmed().isEmpty())
            last = qsizetype(i);
    }
    if (last >= 0) {
        // The section name is taken as it is spelled in the file, so the new line matches the case
        // of its neighbours.
        added.section = lines_[size_t(last)].section;
        lines_.insert(lines_.begin() + last + 1, std::move(added));
        return;
    }
    // When the section has no header yet, a new one is appended together with the key at the end
    // of the file.
    lines_.push_back(Line{u'[' + section + u']', section, {}, {}});
    lines_.push_back(std::move(added));
}

QByteArray IniFile::toBytes() const {
    QString text;
    for (const Line& l : lines_)
        text += l.text + QStringLiteral("\r\n");
    QByteArray bytes;
    if (codepage::encodeWindows(text, bytes))
        return bytes;
    // Used when encodeWindows reports that it cannot encode the text.
    return text.toUtf8();
}

bool IniFile::save(const QString& path, QString* error) const {
    QSaveFile f(path);
    const QByteArray bytes = toBytes();
    // QSaveFile replaces the target only on commit. On any failure the earlier file at `path` is
    // left as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}
