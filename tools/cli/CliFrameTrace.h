#pragma once

#include "LinkFrameObserver.h"

class CliOutput;

// --trace of the instrument commands: every frame as it passes, "S= ..." for a request and "R= ..." for a reply,
// with what became of an attempt that failed and, in brackets, what the frame asks or answers, on standard error so
// that a --json result stays one object.
class CliFrameTrace : public LinkFrameObserver {
public:
    explicit CliFrameTrace(CliOutput& output) : m_output(output) {}
    void frameSeen(const LinkFrame& frame) override;

private:
    CliOutput& m_output;
};
