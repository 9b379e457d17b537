#pragma once

#include "DeviceContext.h"

// The checks of "Read log data" before the log window opens: an instrument is identified, and the one on the bus is
// still that instrument. True when the window may open; the main window is then disabled, as it stays while the log
// window is open. Otherwise the operator has been told why, and the main window is enabled again.
bool mayOpenLogWindow(DeviceContext& context);
