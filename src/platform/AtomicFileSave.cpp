#include "AtomicFileSave.h"

#include <QSaveFile>

bool saveFileAtomically(const QString& path, const QByteArray& bytes, QString* errorText) {
    QSaveFile file(path);
    // Unbuffered: a buffered QSaveFile lets a short write at flush time (full disk, size limit) pass unnoticed and
    // commits the cut file. Written straight through, a short count shows, and writing the rest then fails with the
    // system's reason.
    bool complete = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    for (qint64 done = 0; complete && done < bytes.size();) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        complete = written > 0;
        done += written;
    }
    if (!complete || !file.commit()) {
        if (errorText)
            *errorText = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}
