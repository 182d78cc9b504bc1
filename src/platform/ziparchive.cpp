/*
 * Reads and writes zip archives through libzip. listMembers() reports every member's sizes, and
 * isUnsafeName() flags paths that escape a folder. Writer gathers members in memory or from files,
 * and writes them all, deflated, at close(). extract() makes two passes over the archive: it first
 * matches the caller's expected names to members and checks their declared sizes, and only then
 * streams the chosen members into a new temporary folder. Extraction owns that folder, so the
 * extracted files last only as long as the Extraction does. Both Writer and extract() report
 * progress as a fraction between 0 and 1 through a Progress callable.
 */
#include "ziparchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <zip.h>

namespace ziparchive {

namespace {

// Turns a bare libzip error code, such as the one zip_open returns, into its message; the
// zip_error_t is released before the text is returned.
QString libzipText(int code) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&e));
    zip_error_fini(&e);
    return text;
}

QString archiveText(zip_t* archive) {
    return QString::fromUtf8(zip_error_strerror(zip_get_error(archive)));
}

// ZIP_CHECKCONS asks libzip to check the archive's directory for consistency, so a damaged archive
// fails here rather than midway through reading.
zip_t* openForReading(const QString& path, QString& error) {
    int code = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive)
        error = libzipText(code);
    return archive;
}

// Closes an archive opened for reading, whatever happens.
struct ReadingArchive {
    // zip_discard closes without writing anything back, which is all a read-only archive needs.
    zip_t* archive;
    ~ReadingArchive() {
        if (archive)
            zip_discard(archive);
    }
};

struct OpenMember {
    // Closes the member on every return path, including the early failures inside the read loop.
    zip_file_t* file;
    ~OpenMember() {
        if (file)
            zip_fclose(file);
    }
};

QString memberName(zip_t* archive, zip_uint64_t index) {
    const char* name = zip_get_name(archive, index, ZIP_FL_ENC_GUESS);
    // A member whose name libzip cannot give comes back empty, and extract() skips it.
    return name ? QString::fromUtf8(name) : QString();
}

// Our own reasons reach the user, in the language of the interface, which the caller gives.
QString say(bool english, const char* french, const char* englishText) {
    return QString::fromUtf8(english ? englishText : french);
}

// libzip calls this during zip_close; `state` is the address of a Writer's progress_, and an empty
// callable is ignored.
void reportProgress(zip_t*, double done, void* state) {
    const auto* progress = static_cast<const Progress*>(state);
    if (progress && *progress)
        (*progress)(done);
}

} // namespace

bool listMembers(const QString& archivePath, QList<Member>& members, QString& error) {
    members.clear();
    ReadingArchive reading{openForReading(archivePath, error)};
    if (!reading.archive)
        return false;
    const zip_int64_t count = zip_get_num_entries(reading.archive, 0);
    // A single unreadable entry fails the whole listing; the cleared list never returns a partial
    // result.
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(reading.archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS, &st) != 0) {
            error = archiveText(reading.archive);
            members.clear();
            return false;
        }
        Member m;
        m.name = memberName(reading.archive, zip_uint64_t(i));
        // A size the archive does not declare is reported as 0.
        m.size = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : 0;
        m.compressedSize = (st.valid & ZIP_STAT_COMP_SIZE) ? qint64(st.comp_size) : 0;
        members << m;
    }
    return true;
}

bool isUnsafeName(const QString& memberName) {
    // A leading slash or backslash roots the path: "/etc/x" is unsafe.
    if (memberName.startsWith(QLatin1Char('/')) || memberName.startsWith(QLatin1Char('\\')))
        return true;
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    // "C:x" is unsafe, with or without a separator after the colon.
    if (drive.match(memberName).hasMatch())
        return true;
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    const QStringList parts = memberName.split(separators);
    // Only a whole ".." segment counts: "a/../b" is unsafe, "a..b" is not.
    return parts.contains(QStringLiteral(".."));
}

// ---------------------------------------------------------------- Writer

Writer::Writer(const QString& path, int level) : path_(path), level_(level) {
    int code = 0;
    // ZIP_TRUNCATE starts from an empty archive even when the file exists; nothing reaches the
    // disk before close().
    archive_ = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive_)
        error_ = libzipText(code);
}

Writer::~Writer() {
    if (archive_)
        zip_discard(archive_);
}

bool Writer::fail(const QString& text) {
    if (error_.isEmpty())
        error_ = text;
    return false;
}

bool Writer::addFile(const QString& memberName, const QString& sourcePath) {
    if (!archive_)
        return false;
    // Start 0 and length -1 take the whole file, which libzip reads only when close() writes the
    // archive.
    return addSource(memberName,
                     zip_source_file(archive_, QFile::encodeName(sourcePath).constData(), 0, -1));
}

bool Writer::addData(const QString& memberName, const QByteArray& data) {
    if (!archive_)
        return false;
    // zip_source_buffer with freep 0 neither copies nor frees the bytes, so the copy kept here
    // must live until close().
    buffers_ << data;
    const QByteArray& kept = buffers_.constLast();
    return addSource(memberName,
                     zip_source_buffer(archive_, kept.constData(), zip_uint64_t(kept.size()), 0));
}

bool Writer::addSource(const QString& memberName, zip_source_t* source) {
    if (!source)
        return fail(archiveText(archive_));
    const zip_int64_t index =
        zip_file_add(archive_, memberName.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // Only a failed add leaves the source with us; once added, the archive owns it.
        zip_source_free(source);
        return fail(archiveText(archive_));
    }
    // Every member is deflated at the level given to the constructor.
    if (zip_set_file_compression(archive_, zip_uint64_t(index), ZIP_CM_DEFLATE,
                                 zip_uint32_t(level_)) != 0)
        return fail(archiveText(archive_));
    return true;
}

bool Writer::close() {
    if (!archive_)
        return false;
    // After any failed add nothing is written: the archive is discarded and the error already
    // recorded stays.
    if (!error_.isEmpty()) {
        zip_discard(archive_);
        archive_ = nullptr;
        return false;
    }
    if (progress_)
        zip_register_progress_callback_with_state(archive_, 0.01, reportProgress, nullptr,
                                                  &progress_);
    if (zip_close(archive_) != 0) {
        // libzip writes to a temporary file of its own and renames it only when complete, so a
        // failed close leaves nothing at the path.
        fail(archiveText(archive_));
        zip_discard(archive_);
        archive_ = nullptr;
        return false;
    }
    // zip_close has freed the archive, so only the pointer is cleared, and the buffers can go now
    // that the data is written.
    archive_ = nullptr;
    buffers_.clear();
    return true;
}

// ---------------------------------------------------------------- extraction

Extraction::Extraction() = default;
Extraction::~Extraction() = default;
Extraction::Extraction(Extraction&&) noexcept = default;
Extraction& Extraction::operator=(Extraction&&) noexcept = default;

QString Extraction::folder() const {
    return dir_ ? dir_->path() : QString();
}

QString Extraction::path(const QString& expectedName) const {
    // Keys are stored in lower case, so the lookup ignores case; a name that was not extracted
    // gives an empty string.
    const QString key = expectedName.toLower();
    for (const auto& [name, file] : files_) {
        if (name == key)
            return file;
    }
    return {};
}

Extraction extract(const QString& archivePath, const QList<Expected>& expected,
                   const QString& parentFolder, const Progress& progress, bool english) {
    Extraction result;
    // Every failure clears the files and drops the temporary folder, so a failed Extraction never
    // holds a partial result.
    const auto fail = [&result](ExtractError kind, const QString& text) {
        result.error_ = kind;
        result.errorText_ = text;
        result.files_.clear();
        result.dir_.reset();
        return std::move(result);
    };

    QString error;
    ReadingArchive reading{openForReading(archivePath, error)};
    if (!reading.archive)
        return fail(ExtractError::CannotRead, error);
    const zip_int64_t count = zip_get_num_entries(reading.archive, 0);
    // A count of 0 or below also covers the error value of zip_get_num_entries.
    if (count <= 0)
        return fail(ExtractError::Empty, say(english, "l'archive ne contient aucun fichier",
                                             "the archive holds no member"));

    // Which member stands for each expected name, before anything is written.
    struct Chosen {
        zip_uint64_t index;
        QString name; // expected, lower case
        qint64 size;
        qint64 cap;
    };
    QList<Chosen> chosen;
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString name = memberName(reading.archive, zip_uint64_t(i));
        if (name.isEmpty())
            continue;
        // Only a member at the root counts: a copy in a folder is never read, whatever its
        // name, and neither is a name on a path (absolute, or through "..").
        const auto wanted =
            std::find_if(expected.cbegin(), expected.cend(), [&](const Expected& e) {
                return e.name.compare(name, Qt::CaseInsensitive) == 0;
            });
        if (wanted == expected.cend())
            continue;
        const QString key = wanted->name.toLower();
        // Two members matching one expected name without regard to case, such as "Data.csv" and
        // "DATA.CSV", fail the whole extraction rather than letting either one win.
        if (std::any_of(chosen.cbegin(), chosen.cend(),
                        [&](const Chosen& c) { return c.name == key; }))
            return fail(ExtractError::Ambiguous,
                        say(english, "l'archive contient %1 plus d'une fois",
                            "the archive holds %1 more than once")
                            .arg(wanted->name));
        zip_stat_t st;
        if (zip_stat_index(reading.archive, zip_uint64_t(i), 0, &st) != 0 ||
            !(st.valid & ZIP_STAT_SIZE))
            return fail(ExtractError::CannotRead, archiveText(reading.archive));
        // Refused before anything is written, using the size the archive declares.
        if (st.size > zip_uint64_t(wanted->maxSize))
            return fail(ExtractError::TooLarge,
                        say(english, "le fichier %1 de l'archive est plus grand que prévu",
                            "the member %1 is larger than expected")
                            .arg(name));
        chosen << Chosen{zip_uint64_t(i), key, qint64(st.size), wanted->maxSize};
        // The sum of the declared sizes is the base of the progress fraction.
        total += qint64(st.size);
    }

    // Made only after every chosen member has passed its checks. An expected name with no member
    // is simply absent, so the folder may stay empty.
    result.dir_ = std::make_unique<QTemporaryDir>(
        QDir(parentFolder).filePath(QStringLiteral(".vintrelo-extract-XXXXXX")));
    if (!result.dir_->isValid())
        return fail(ExtractError::CannotWrite, result.dir_->errorString());

    // Members are streamed through one 1 MiB buffer, so memory use does not grow with the member's
    // size.
    constexpr qint64 chunk = 1 << 20;
    QByteArray buffer(chunk, Qt::Uninitialized);
    qint64 done = 0;
    for (const Chosen& c : chosen) {
        const auto wanted =
            std::find_if(expected.cbegin(), expected.cend(),
                         [&](const Expected& e) { return e.name.toLower() == c.name; });
        const QString target = QDir(result.dir_->path()).filePath(wanted->name);
        QFile out(target);
        // NewOnly refuses to open a file that already exists at this path.
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return fail(ExtractError::CannotWrite, out.errorString());
        OpenMember member{zip_fopen_index(reading.archive, c.index, 0)};
        if (!member.file)
            return fail(ExtractError::CannotRead, archiveText(reading.archive));
        qint64 written = 0;
        for (;;) {
            const zip_int64_t n = zip_fread(member.file, buffer.data(), zip_uint64_t(chunk));
            if (n < 0)
                return fail(ExtractError::CannotRead,
                            QString::fromUtf8(zip_error_strerror(zip_file_get_error(member.file))));
            if (n == 0)
                break;
            written += n;
            // The sizes the archive declares are not trusted: what comes out is counted.
            if (written > c.cap || written > c.size)
                return fail(ExtractError::TooLarge,
                            say(english, "le fichier %1 de l'archive est plus grand que prévu",
                                "the member %1 is larger than expected")
                                .arg(wanted->name));
            // A full disk takes part of a write before it refuses the rest with its reason.
            for (qint64 put = 0; put < n;) {
                const qint64 w = out.write(buffer.constData() + put, n - put);
                if (w <= 0)
                    return fail(ExtractError::CannotWrite, out.errorString());
                put += w;
            }
            done += n;
            if (progress && total > 0)
                progress(double(done) / double(total));
        }
        // Flushing and checking the error after close catch a write that the disk refused only
        // late.
        if (!out.flush())
            return fail(ExtractError::CannotWrite, out.errorString());
        out.close();
        if (out.error() != QFileDevice::NoError)
            return fail(ExtractError::CannotWrite, out.errorString());
        // Fewer bytes than declared counts as a read failure, so a truncated member is never kept.
        if (written != c.size)
            return fail(ExtractError::CannotRead,
                        say(english, "le fichier %1 de l'archive est plus court qu'annoncé",
                            "the member %1 is shorter than declared")
                            .arg(wanted->name));
        // Stored under the lower-case key that path() looks up, with the file named as the caller
        // spelt it.
        result.files_ << qMakePair(c.name, target);
    }
    return result;
}

} // namespace ziparchive
