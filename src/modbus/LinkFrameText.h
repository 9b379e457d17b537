#pragma once

#include "LinkFrameObserver.h"

#include <QString>
#include <functional>

// The words for a frame of the link, shared by the bus monitor and duzozar-cli's --trace.

// What became of an attempt: "ok", "exception 2", "time-out", "checksum error", "wrong address", ...; empty for a
// request that went out.
QString linkFrameResultText(const LinkFrame& frame);

// The label of the parameter at a holding register ("Total - Decimals"), empty where none is known.
using RegisterLabels = std::function<QString(int reg)>;

// What a frame asks or answers, decoded from its bytes: "read 165 count 2 (Serial number)", "write 34 count 2
// (K-factor) = 15, 16960", "registers from 165 (Serial number) = 0, 1234", "written 34 count 2", "exception 2". The
// values are the registers' words in decimal; data a watcher kept out of the frame show as "<hidden>". Empty for a
// frame that is too short to say (a time-out, a broken reply).
QString linkFrameDecodedText(const LinkFrame& frame, const RegisterLabels& labels = {});
