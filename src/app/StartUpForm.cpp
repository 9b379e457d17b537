/*
 * Builds a fixed-size, frameless, always-on-top dialog: an orange frame behind a vertical column
 * of labels and the logo. Showing it fills in the title and version texts and, in splash mode,
 * starts Timer1. Key presses and left clicks on the window or its labels all lead to Label3Click,
 * which closes the window only when it is not a splash.
 */
#include "StartUpForm.h"

#include "Logo.h"

#include <QApplication>
#include <QFont>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// The window's fixed size in pixels; the frame runs along its edge.
constexpr int clientWidth = 319;
constexpr int clientHeight = 283;
constexpr int frameWidth = 5;
const QColor background(0x00, 0x00, 0x80);
const QColor orange(0xff, 0x80, 0x00);

// A centred label with the given pixel font size and text colour; its text is set by the caller.
QLabel* makeLabel(QWidget* parent, const char* name, int pixelSize, const QColor& colour) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignCenter);
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(pixelSize);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// An empty label of fixed height 10 that only pads the column at the top and bottom.
QLabel* makeSpacer(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFixedHeight(10);
    return label;
}

} // namespace

TStartUpForm::TStartUpForm(QWidget* owner, const QString& versionText)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_versionText(versionText) {
    setObjectName(QStringLiteral("StartUpForm"));
    setFixedSize(clientWidth, clientHeight);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, background);
    setPalette(palette);
    setAutoFillBackground(true);

    // Shape1: the frame around the window, behind the labels and blind to the mouse.
    auto* Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFrameStyle(QFrame::Box | QFrame::Plain);
    Shape1->setLineWidth(frameWidth);
    QPalette framePalette = Shape1->palette();
    framePalette.setColor(QPalette::WindowText, orange);
    Shape1->setPalette(framePalette);
    Shape1->setGeometry(0, 0, clientWidth, clientHeight);
    Shape1->setAttribute(Qt::WA_TransparentForMouseEvents);
    // lower keeps the frame beneath the labels created after it.
    Shape1->lower();

    Label3 = makeSpacer(this, "Label3");
    Label1 = makeLabel(this, "Label1", 19, orange);
    Label2 = makeLabel(this, "Label2", 13, Qt::white);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setPixmap(QPixmap::fromImage(drawLogo(150)));
    Label5 = makeLabel(this, "Label5", 13, Qt::white);
    Label5->setText(QStringLiteral("Duzozar flow instruments - support@duzozar.example"));
    Label5->setWordWrap(true);
    Label4 = makeSpacer(this, "Label4");

    auto* layout = new QVBoxLayout(this);
    // The margins equal the frame's line width, so the labels stay inside the frame.
    layout->setContentsMargins(frameWidth, frameWidth, frameWidth, frameWidth);
    layout->setSpacing(4);
    layout->addWidget(Label3);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addWidget(Image1, 1);
    layout->addWidget(Label5);
    layout->addWidget(Label4);
    // Clicks on the children are seen by eventFilter; the frame is transparent for the mouse, so
    // clicks on it reach the dialog itself.
    for (QLabel* clickable : {Label1, Label2, Label3, Label4, Label5, Image1})
        clickable->installEventFilter(this);

    Timer1.setObjectName(QStringLiteral("Timer1"));
    // Timer1Timer stops the timer at its first timeout, so it fires once, 1000 ms after FormShow
    // starts it.
    Timer1.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, &TStartUpForm::Timer1Timer);

    // Centred on the owner's screen, or on the primary screen when there is no owner; with no
    // screen the window keeps its position.
    if (const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    FormCreate();
}

void TStartUpForm::FormCreate() {
    SplashMode = true;
}

void TStartUpForm::FormShow() {
    const QWidget* owner = parentWidget();
    // The owner's title, or the application's display name when there is no owner or its title is
    // empty.
    Label1->setText(owner && !owner->windowTitle().isEmpty() ? owner->windowTitle()
                                                             : QGuiApplication::applicationDisplayName());
    Label2->setText(m_versionText);
    if (SplashMode)
        Timer1.start();
}

void TStartUpForm::Timer1Timer() {
    Timer1.stop();
}

void TStartUpForm::Label3Click() {
    // A splash never closes itself here; only an about box does.
    if (!SplashMode)
        close();
}

void TStartUpForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

// The window takes every key itself: a character closes the about box, and nothing (Escape included) closes the
// splash.
void TStartUpForm::keyPressEvent(QKeyEvent* event) {
    // Only keys that produce text close; modifier keys alone have empty text. Accepting every key
    // keeps it from reaching the dialog's own key handling.
    if (!event->text().isEmpty())
        Label3Click();
    event->accept();
}

// The frame and the thin gaps between the labels close the about box too, so a click anywhere on it does.
void TStartUpForm::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Label3Click();
}

bool TStartUpForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        auto* widget = static_cast<QWidget*>(watched);
        if (mouse->button() == Qt::LeftButton && widget->rect().contains(mouse->position().toPoint()))
            Label3Click();
        // Every mouse release on a watched child is consumed, whether or not it closed the window.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
