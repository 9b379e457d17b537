#include "PortOpenError.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

namespace {

TEST(PortOpenError, PermissionDeniedNamesTheWayOut) {
    const std::pair<int, const char*> cases[] = {
        {EACCES, " (add the user to the dialout group, then log in again)"},
        {EPERM, " (add the user to the dialout group, then log in again)"},
        {ENOENT, ""},
        {EBUSY, ""},
    };
    for (const auto& [error, hint] : cases) {
        EXPECT_EQ(portOpenErrorText(error).toStdString(), std::string(std::strerror(error)) + hint) << error;
    }
}

} // namespace
