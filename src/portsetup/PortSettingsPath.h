#pragma once

#include <QString>

// The port settings file for a program file: the program's path with its extension replaced by ".ini", as long as
// that file can be written there. When the program's folder is not writable (an installed program), the file of the
// same name in fallbackDir is used instead, and fallbackDir is created.
QString portSettingsFilePath(const QString& programPath, const QString& fallbackDir);

// portSettingsFilePath for the running program, with the user's configuration folder as the fallback.
QString defaultPortSettingsFilePath();
