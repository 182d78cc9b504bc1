#pragma once
// ZIP archives (libzip, deflate): writing an archive with named members, listing one, and
// extracting from an archive that comes from outside.
//
// An archive from outside is untrusted: only the members the caller expects are extracted, each
// a member at the root of the archive whose name matches without regard to case, into a fresh
// temporary folder, under the expected name. A member in a folder, or on any path, is never
// read, whatever its name; a member larger than its cap is refused.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QTemporaryDir;
struct zip;
struct zip_source;

namespace ziparchive {

struct Member {
    QString name; // as stored, folders included
    qint64 size = 0;
    qint64 compressedSize = 0;
};

// Every member of the archive, in the archive's order (folder entries included). False, with the
// reason in `error`, when the file cannot be read as an archive.
bool listMembers(const QString& archivePath, QList<Member>& members, QString& error);

// A member name that would leave the folder it is extracted into: an absolute path, a drive
// letter, or a ".." part.
bool isUnsafeName(const QString& memberName);

// Progress of a long write or extraction, from 0 to 1.
using Progress = std::function<void(double done)>;

// Writes a new archive at `path` (replaced when it exists). Members are compressed with deflate
// at `level` (zlib's 1 to 9; 6 as the "zip" command does by default). Nothing is written before
// close(); a writer destroyed without a successful close() leaves no file behind.
class Writer {
public:
    explicit Writer(const QString& path, int level = 6);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // A file's content as a member; the file is read by close(), so it must stay until then.
    bool addFile(const QString& memberName, const QString& sourcePath);
    // Bytes as a member.
    bool addData(const QString& memberName, const QByteArray& data);
    void setProgress(Progress progress) { progress_ = std::move(progress); }
    // Compresses and writes everything; false when anything failed (the file is then removed).
    bool close();
    QString errorText() const { return error_; }

private:
    bool fail(const QString& text);
    // Adds `source` (null when libzip could not make it) as `memberName`, deflated at the level.
    bool addSource(const QString& memberName, zip_source* source);
    QString path_;
    int level_;
    zip* archive_ = nullptr;
    QList<QByteArray> buffers_; // the bytes of addData, alive until close()
    Progress progress_;
    QString error_;
};

// One member the caller wants at the root of the archive, with the most bytes it may hold once
// extracted.
struct Expected {
    QString name;
    qint64 maxSize = 0;
};

enum class ExtractError {
    None,
    CannotRead,  // not an archive, or damaged (a member's check sum fails)
    Empty,       // an archive without members
    Ambiguous,   // two root members with the same expected name (in two cases)
    TooLarge,    // a member over its cap
    CannotWrite, // the target folder cannot take it (no room, no rights)
};

// What an extraction left: the fresh temporary folder, removed with this object, and the file
// extracted for each expected name found.
class Extraction {
public:
    Extraction();
    ~Extraction();
    Extraction(Extraction&&) noexcept;
    Extraction& operator=(Extraction&&) noexcept;

    bool ok() const { return error_ == ExtractError::None; }
    ExtractError error() const { return error_; }
    QString errorText() const { return errorText_; }
    // The temporary folder; empty when none could be made.
    QString folder() const;
    // The extracted file of an expected name (the name as the caller gave it, any case); empty
    // when the archive did not hold it.
    QString path(const QString& expectedName) const;
    bool contains(const QString& expectedName) const { return !path(expectedName).isEmpty(); }

private:
    friend Extraction extract(const QString&, const QList<Expected>&, const QString&,
                              const Progress&, bool);
    std::unique_ptr<QTemporaryDir> dir_;
    QList<QPair<QString, QString>> files_; // expected name in lower case, extracted file
    ExtractError error_ = ExtractError::None;
    QString errorText_;
};

// Extracts the expected members of `archivePath` into a new temporary folder inside
// `parentFolder`, each under its expected name. On any error nothing extracted is kept. The
// reasons of our own are given in English, or in French when `english` is false (the caller
// passes the language of the interface); those of the system and of libzip are theirs.
Extraction extract(const QString& archivePath, const QList<Expected>& expected,
                   const QString& parentFolder, const Progress& progress = {}, bool english = true);

} // namespace ziparchive
