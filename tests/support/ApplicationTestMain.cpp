// The main of GoogleTest programs whose code waits on the link: its waits dispatch the events of an application, and
// the restart waits in an event loop of its own, so the test runs as the program does, with a QCoreApplication.
#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
