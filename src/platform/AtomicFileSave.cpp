#include "AtomicFileSave.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>

namespace {

// The text of the last system error, as the system words it.
QString systemReason() {
    return qt_error_string(errno);
}

// After a rename the new name lives in the folder's own data, which a power cut can lose unless it is flushed too.
bool flushFolderOf(const QString& path, const StorageFlush& flush, QString* reason) {
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        *reason = systemReason();
        return false;
    }
    const bool flushed = flush.flushFolder(fd) == 0;
    if (!flushed)
        *reason = systemReason();
    ::close(fd);
    return flushed;
}

// What stands at path when it is anything but a regular file: a save renames its new file over the name, which would
// put a regular file in place of a FIFO (cutting off its reader) or of a device node (as root even /dev/null).
// stat follows a symbolic link, as the save itself does: a link to a regular file has that file replaced and stays a
// link; a link to anything else is refused like its target. A missing name (or a link to one) is created.
std::optional<QString> otherThanRegularFile(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || S_ISREG(status.st_mode))
        return std::nullopt;
    if (S_ISDIR(status.st_mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(status.st_mode))
        return QStringLiteral("a FIFO (named pipe)");
    if (S_ISCHR(status.st_mode))
        return QStringLiteral("a character device");
    if (S_ISBLK(status.st_mode))
        return QStringLiteral("a block device");
    if (S_ISSOCK(status.st_mode))
        return QStringLiteral("a socket");
    return QStringLiteral("no regular file");
}

} // namespace

namespace {

// Writes all of bytes to an open device; false on a short write, whose reason the device keeps.
bool writeAll(QFileDevice& file, const QByteArray& bytes) {
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

// The folder refused the temporary file (by its mode, or as immutable): the file itself is overwritten, unbuffered
// and flushed, as the last resort for a file the operator chose.
bool writeInPlace(const QString& path, const QByteArray& bytes, QString* errorText, const StorageFlush& flush) {
    QFile file(path);
    QString reason;
    if (!file.exists() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered) ||
        !writeAll(file, bytes)) {
        reason = file.errorString();
    } else if (flush.flushData(file.handle()) != 0) {
        reason = QStringLiteral("The data could not be flushed to the disk: ") + systemReason();
    }
    if (errorText && !reason.isEmpty())
        *errorText = reason;
    return reason.isEmpty();
}

} // namespace

std::optional<QString> saveRefusal(const QString& path) {
    if (const std::optional<QString> kind = otherThanRegularFile(path))
        return QStringLiteral("Not a regular file but %1: a save replaces regular files only").arg(*kind);
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.cancelWriting();
        return std::nullopt;
    }
    // A folder that takes no new file still lets a file the operator chose be overwritten in place.
    if ((errno == EACCES || errno == EPERM) && QFileInfo(path).isWritable())
        return std::nullopt;
    return file.errorString();
}

bool saveFileAtomically(const QString& path, const QByteArray& bytes, QString* errorText, const StorageFlush& flush,
                        LockedFolder lockedFolder) {
    if (const std::optional<QString> kind = otherThanRegularFile(path)) {
        if (errorText)
            *errorText = QStringLiteral("Not a regular file but %1: a save replaces regular files only").arg(*kind);
        return false;
    }
    QSaveFile file(path);
    // Unbuffered: a buffered QSaveFile lets a short write at flush time (full disk, size limit) pass unnoticed and
    // commits the cut file. Written straight through, a short count shows, and writing the rest then fails with the
    // system's reason.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const bool folderRefused = errno == EACCES || errno == EPERM;
        if (folderRefused && lockedFolder == LockedFolder::WriteInPlace)
            return writeInPlace(path, bytes, errorText, flush);
        if (errorText)
            *errorText = file.errorString();
        return false;
    }
    bool complete = writeAll(file, bytes);
    QString reason;
    // QSaveFile ignores a failed flush when it commits; data the disk did not take must not replace the old file.
    if (complete && flush.flushData(file.handle()) != 0) {
        reason = QStringLiteral("The data could not be flushed to the disk: ") + systemReason();
        complete = false;
    }
    if (!complete || !file.commit()) {
        if (errorText)
            *errorText = reason.isEmpty() ? file.errorString() : reason;
        file.cancelWriting();
        return false;
    }
    if (!flushFolderOf(path, flush, &reason)) {
        if (errorText)
            *errorText =
                QStringLiteral("The file was written, but its folder could not be flushed to the disk: ") + reason;
        return false;
    }
    return true;
}
