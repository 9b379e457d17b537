#pragma once

#include "OperatorDialogs.h"

#include <QString>

// The identification's "Found a device!" question, as the operator sees it.
MessageRequest foundDeviceQuestion(const QString& serial, const QString& model, const QString& version);

// The boxes that end a whole read and a whole write.
MessageRequest readCorrectlyMessage();
MessageRequest writtenCorrectlyMessage();
