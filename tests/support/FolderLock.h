#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryFile>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

// Keeps new files out of a folder while it lives, as an installed program's folder does: by its mode, or, for root,
// whom modes do not stop, by the immutable attribute.
class FolderLock {
public:
    explicit FolderLock(const QString& path) : m_path(path) {
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
        if (locked())
            return;
        m_fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        if (m_fd >= 0 && ::ioctl(m_fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            ::ioctl(m_fd, FS_IOC_SETFLAGS, &flags);
        }
    }
    ~FolderLock() {
        if (m_fd >= 0) {
            int flags = 0;
            if (::ioctl(m_fd, FS_IOC_GETFLAGS, &flags) == 0) {
                flags &= ~FS_IMMUTABLE_FL;
                ::ioctl(m_fd, FS_IOC_SETFLAGS, &flags);
            }
            ::close(m_fd);
        }
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool locked() const {
        QTemporaryFile probe(QDir(m_path).filePath(QStringLiteral("probe-XXXXXX")));
        return !probe.open();
    }

private:
    QString m_path;
    int m_fd = -1;
};
