#include "DuzozarApplication.h"

#include "ScriptedOperatorDialogs.h"

#include <QtTest>
#include <stdexcept>

namespace {

// A receiver whose event handler fails the way a faulty handler in the program would.
class Thrower : public QObject {
public:
    bool throwStandard = true;

protected:
    bool event(QEvent* event) override {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        if (throwStandard)
            throw std::runtime_error("Access violation at address 0");
        throw 42;
    }
};

} // namespace

class DuzozarApplicationTest : public QObject {
    Q_OBJECT

private slots:
    void escapedExceptionIsShownAndTheProgramGoesOn_data();
    void escapedExceptionIsShownAndTheProgramGoesOn();
    void displayNameFollowsTheApplicationName();
};

void DuzozarApplicationTest::escapedExceptionIsShownAndTheProgramGoesOn_data() {
    QTest::addColumn<bool>("standard");
    QTest::addColumn<QString>("message");
    QTest::newRow("std::exception") << true << QStringLiteral("Access violation at address 0");
    QTest::newRow("anything else") << false << QStringLiteral("Unknown exception");
}

void DuzozarApplicationTest::escapedExceptionIsShownAndTheProgramGoesOn() {
    QFETCH(bool, standard);
    QFETCH(QString, message);

    auto* application = qobject_cast<DuzozarApplication*>(QCoreApplication::instance());
    QVERIFY(application);
    QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("Duzozar"));
    ScriptedOperatorDialogs dialogs;
    dialogs.expectMessage(MessageRequest{.text = message,
                                         .caption = QStringLiteral("Duzozar"),
                                         .icon = DialogIcon::Error,
                                         .buttons = DialogButton::Ok},
                          DialogButton::Ok);
    application->setOperatorDialogs(&dialogs);

    Thrower thrower;
    thrower.throwStandard = standard;
    QEvent sent(QEvent::User);
    QCOMPARE(QCoreApplication::sendEvent(&thrower, &sent), false);
    // A posted event fails inside the event loop; the loop goes on and reaches the quit below.
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    dialogs.expectMessage(MessageRequest{.text = message,
                                         .caption = QStringLiteral("Duzozar"),
                                         .icon = DialogIcon::Error,
                                         .buttons = DialogButton::Ok},
                          DialogButton::Ok);
    QTimer::singleShot(0, application, &QCoreApplication::quit);
    QCOMPARE(application->exec(), 0);

    application->setOperatorDialogs(nullptr);
    QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems().join(QLatin1Char('\n'))));
    QCOMPARE(dialogs.asked().size(), 2);
}

// The window system appends a display name of its own to every window title (" — Duzozar"), so message boxes would
// not show their captions alone. Without one, the display name is the application's name.
void DuzozarApplicationTest::displayNameFollowsTheApplicationName() {
    QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("Duzozar"));
    QCoreApplication::setApplicationName(QStringLiteral("Probe"));
    const QString followed = QGuiApplication::applicationDisplayName();
    QCoreApplication::setApplicationName(QStringLiteral("Duzozar"));
    QCOMPARE(followed, QStringLiteral("Probe"));
}

int main(int argc, char** argv) {
    DuzozarApplication application(argc, argv);
    DuzozarApplicationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "DuzozarApplicationTest.moc"
