#pragma once

#include <QByteArray>
#include <QString>

// Writes bytes to path so that the file is never left half written: the bytes go to a temporary file in the same
// folder, which replaces the target only when all of it was written and flushed. On failure the old file, if any, is
// unchanged and errorText, when given, receives the system's reason. Configuration files, settings, exports and saved
// logs all go through here.
bool saveFileAtomically(const QString& path, const QByteArray& bytes, QString* errorText = nullptr);
