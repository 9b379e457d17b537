#pragma once

#include "ProfileFile.h"

#include <QString>

// The settings file as read at start: its profile, and whether it could be read at all. A file that exists but cannot
// be read must not be written over, since whatever else it holds ([Ports] mappings, [Factory] values, comments) would
// be lost with it.
struct SettingsFile {
    enum class State {
        // No file there yet: every setting keeps its default, and saving creates the file.
        Missing,
        Read,
        // There, but not readable (no rights, not a regular file, a read error): error says why.
        Unreadable,
    };

    State state = State::Missing;
    ProfileFile profile{};
    QString error{};

    // Reads path. Only regular files are opened: a FIFO or a device would block the start or never end.
    static SettingsFile read(const QString& path);

    // Saving over this file loses nothing of what it held.
    bool canBeSaved() const { return state != State::Unreadable; }
};
