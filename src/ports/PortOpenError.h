#pragma once

#include <QString>

// Why a port would not open, as the technician reads it: the system's text for error (an errno value), and, where the
// system refused for lack of rights, the way out.
QString portOpenErrorText(int error);
