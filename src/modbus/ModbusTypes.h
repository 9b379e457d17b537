#pragma once

#include <cstdint>

// Small integer codes shared by the frame codec and the link thread. The link raises no exceptions: every outcome
// is one of these codes, with the detail kept in fields of the thread.

// Serial transmission of the Modbus standard, as stored in the link thread's protocol byte.
inline constexpr std::uint8_t ModbusProtocolAscii = 0;
inline constexpr std::uint8_t ModbusProtocolRtu = 1;

// Modbus function codes the program sends, and the exception replies it recognises.
inline constexpr std::uint8_t ModbusReadHoldingRegisters = 3;
inline constexpr std::uint8_t ModbusWriteMultipleRegisters = 16;
inline constexpr std::uint8_t ModbusReadException = 0x83;
inline constexpr std::uint8_t ModbusWriteException = 0x90;

// Size of the transmit frame buffer. One reception stores at most ModbusMaxReadBytes, or more when the reply to the
// request needs it: an ASCII read of 254 bytes comes back as 519 characters.
inline constexpr int ModbusFrameBufferSize = 500;
inline constexpr int ModbusMaxReadBytes = 400;
// The longest reply any read can bring (ASCII, a TN700 byte count of 255: 521 characters), and one more character
// so that a reply that runs on is seen as too long.
inline constexpr int ModbusReceiveBufferSize = 2 * (3 + 255 + 1) + 3 + 1;

// Outcome of the last transaction (LastResult).
enum LastResultCode : std::int8_t {
    lrNone = -1,
    lrSuccess = 0,
    lrProtocolUnknown = 1,
    lrNotAbleToSend = 2,
    lrTimedOut = 3,
    lrAborted = 4,
    lrCorruptedStructure = 5,
    lrWrongAddress = 6,
    lrWriteException = 7,
    lrReadException = 8,
    lrWrongFunction = 9,
    lrWrongVariable = 10,
    lrWrongNumberOfBytes = 11,
    lrWrongLength = 12,
};

// State of the link, moved along one cycle per attempt by the UI thread and the worker.
enum LinkStateCode : std::uint8_t {
    lsNotOpened = 0,
    lsIdle = 1,
    lsSending = 2,
    lsReceiving = 3,
    lsReceived = 4,
    lsFailed = 5,
    lsTimedOut = 6,
};

// Hand-over of a port close between the UI thread and the worker (PortRunState).
enum PortRunStateCode : std::uint8_t {
    prsClosed = 0,
    prsCloseRequested = 1,
    prsRunning = 2,
};

// Value of both transactions. Callers treat any non-zero value as failure.
enum LinkResult : int {
    LinkSuccess = 0,
    LinkBusy = 1,
    LinkFailed = 2,
};
