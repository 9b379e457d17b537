#pragma once

#include "DeviceTestBench.h"

// The operator's side of a device write, shared by the write, round-trip and command tests.
MessageRequest message(const QString& text, const QString& caption, DialogIcon icon,
                       DialogButtons buttons = DialogButton::Ok);

extern const MessageRequest kConfirm;
extern const MessageRequest kWrittenCorrectly;
extern const MessageRequest kWriteFailed;
extern const MessageRequest kReadCorrectly;

// An exception or other fault on the writes to reg, after skip writes to it have passed.
sim::FaultRule writeFault(sim::FaultKind kind, int reg, int code = 2, int skip = 0);

// Connects, reads the instrument's configuration into the store, and starts a fresh journal.
void connectAndRead(DeviceTestBench& bench, const QString& model = QStringLiteral("R412-A-LP"));
// "Write to device", confirmed, expecting the closing message.
void confirmAndWrite(DeviceTestBench& bench, const MessageRequest& closing = kWrittenCorrectly);
