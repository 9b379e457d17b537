/*
 * Stores the context and the report environment, falling back to the local time when no clock is
 * given.
 */
#include "DeviceOperations.h"

DeviceOperations::DeviceOperations(DeviceContext& context, ReportEnvironment reports)
    : m_context(context), m_reports(std::move(reports)) {
    if (!m_reports.now)
        m_reports.now = [] {
            return QDateTime::currentDateTime();
        };
}
