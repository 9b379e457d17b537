#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <unistd.h>

// The calls that flush written data to the storage. A save is complete only when both succeeded; tests put in calls
// that fail as a failing disk would.
struct StorageFlush {
    // Flushes the data of an open file.
    int (*flushData)(int fd) = ::fdatasync;
    // Flushes an open folder, so that a file renamed into it is still there after a power cut.
    int (*flushFolder)(int fd) = ::fsync;
};

// What a save does when the folder takes no new file but the file itself may be written.
enum class LockedFolder {
    // The save fails: the program's own files are replaced whole or not at all.
    Refuse,
    // The file is overwritten where it stands, flushed all the same: for a file the operator chose, which is better
    // written this way than not at all.
    WriteInPlace,
};

// Writes bytes to path so that the file is never left half written: the bytes go to a temporary file in the same
// folder, which replaces the target only when all of it was written and flushed to the storage; the folder is flushed
// after the replacement. Only a regular file or a missing name is written: anything else (a folder, a FIFO, a device
// node, a socket, or a symbolic link to one) is refused and stays as it is; a symbolic link to a regular file has its
// target replaced and stays a link. On failure errorText, when given, receives the reason, and the old file, if any,
// is unchanged unless only the folder flush failed. Configuration files, settings, exports and saved logs all go
// through here.
// Why a save to path would be refused before a byte is written (not a regular file, a folder that is missing or takes
// no new file while the file cannot be overwritten either), with the save's own text; nothing when it may go ahead.
// For a command that spends minutes gathering what it saves.
std::optional<QString> saveRefusal(const QString& path);

bool saveFileAtomically(const QString& path, const QByteArray& bytes, QString* errorText = nullptr,
                        const StorageFlush& flush = {}, LockedFolder lockedFolder = LockedFolder::Refuse);
