#include "DeviceOperations.h"

DeviceOperations::DeviceOperations(DeviceContext& context, ReportEnvironment reports)
    : m_context(context), m_reports(std::move(reports)) {}
