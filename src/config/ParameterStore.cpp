#include "ParameterStore.h"

UnknownParameter::UnknownParameter(const QString& what)
    : std::logic_error("unknown parameter or wrong kind: " + what.toStdString()) {}
