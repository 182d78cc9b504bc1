/*
 * Wraps POSIX calls to copy, flush, rename and hard-link files, turning the errno of a failing
 * call into a readable reason when the caller passes somewhere to put it. Descriptors are held in
 * a guard that closes them when it goes out of scope, so every early return releases what was
 * opened. copyFile tries a clone first, then a kernel-side copy, then a plain read and write loop,
 * and removes its partly written target on failure.
 */
#include "fileops.h"

#include <QByteArray>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fileops {

namespace {

// Reads errno, so it only describes the failure when called right after the failing call.
QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

// Owns one descriptor; a negative value, as open returns on failure, is never closed.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

bool copyFile(const QString& from, const QString& to, QString* error) {
    Descriptor in{::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC)};
    if (in.fd < 0) {
        setError(error, systemError());
        return false;
    }
    struct stat st {};
    if (::fstat(in.fd, &st) != 0) {
        setError(error, systemError());
        return false;
    }
    Descriptor out{::open(QFile::encodeName(to).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 0666)};
    if (out.fd < 0) {
        setError(error, systemError());
        return false;
    }
    // FICLONE shares the source's data blocks where the file system allows it; any failure falls
    // through to copying.
    bool ok = ::ioctl(out.fd, FICLONE, in.fd) == 0;
    if (!ok) {
        off_t left = st.st_size;
        ok = true;
        while (left > 0) {
            const ssize_t n = ::copy_file_range(in.fd, nullptr, out.fd, nullptr, size_t(left), 0);
            if (n > 0) {
                left -= n;
                continue;
            }
            // Zero means the source ended before st_size bytes were copied; the loop stops with
            // what was copied.
            if (n == 0)
                break;
            // With null offsets copy_file_range advances both file offsets, so the copy by hand
            // resumes where the kernel copy stopped.
            if (n < 0 &&
                (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                // No help from the kernel between these two files: by hand.
                static constexpr size_t chunk = 1 << 20;
                QByteArray buffer(chunk, Qt::Uninitialized);
                for (;;) {
                    const ssize_t r = ::read(in.fd, buffer.data(), chunk);
                    if (r == 0)
                        break;
                    if (r < 0 || ::write(out.fd, buffer.constData(), size_t(r)) != r) {
                        ok = false;
                        break;
                    }
                }
                break;
            }
            ok = false;
            break;
        }
    }
    if (!ok) {
        setError(error, systemError());
        ::unlink(QFile::encodeName(to).constData());
        return false;
    }
    return true;
}

bool syncToDisk(const QString& path) {
    Descriptor d{::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC)};
    return d.fd >= 0 && ::fsync(d.fd) == 0;
}

bool renameOver(const QString& from, const QString& to, QString* error) {
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        setError(error, systemError());
        return false;
    }
    return true;
}

bool link(const QString& existing, const QString& newName) {
    return ::link(QFile::encodeName(existing).constData(),
                  QFile::encodeName(newName).constData()) == 0;
}

} // namespace fileops
