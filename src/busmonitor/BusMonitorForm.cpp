/*
 * Builds the bus monitor window in code and feeds it from the link. The form registers itself as
 * the thread's frame observer; each frame it is handed goes into the log, which counts and trims
 * it, and the text view mirrors the log unless paused. Pausing only stops appending, and resuming
 * rebuilds the view from the log's ring, while clearing empties the ring, the view and the
 * counters together. Saving writes the log's text through an atomic file save and reports a
 * failure through the operator dialogs.
 */
#include "BusMonitorForm.h"

#include "AtomicFileSave.h"
#include "ModThread.h"
#include "OperatorDialogs.h"
#include "ProfileFile.h"

#include <QDateTime>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QString caption = QStringLiteral("Bus monitor");

QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    auto* created = new QPushButton(text, parent);
    created->setObjectName(QString::fromLatin1(name));
    // With autoDefault off, none of these buttons makes itself the default button when it takes
    // focus.
    created->setAutoDefault(false);
    return created;
}

} // namespace

TBusMonitorForm::TBusMonitorForm(TModThread* thread, OperatorDialogs& dialogs, int capacity, QWidget* owner)
    : QWidget(owner, Qt::Window), m_dialogs(dialogs), m_log(capacity) {
    setObjectName(QStringLiteral("BusMonitorForm"));
    setWindowTitle(caption);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);

    HeaderLabel = new QLabel(BusMonitorLog::headerText(), this);
    HeaderLabel->setObjectName(QStringLiteral("HeaderLabel"));
    HeaderLabel->setFont(fixed);
    FramesMemo = new QPlainTextEdit(this);
    FramesMemo->setObjectName(QStringLiteral("FramesMemo"));
    FramesMemo->setReadOnly(true);
    FramesMemo->setFont(fixed);
    FramesMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The view keeps no more lines than the ring, so neither grows without bound.
    FramesMemo->setMaximumBlockCount(m_log.capacity());
    // The header stands over the columns of the lines below it.
    const int textLeft = FramesMemo->frameWidth() + static_cast<int>(FramesMemo->document()->documentMargin());
    HeaderLabel->setContentsMargins(textLeft, 0, 0, 0);
    CountersLabel = new QLabel(this);
    CountersLabel->setObjectName(QStringLiteral("CountersLabel"));

    PauseButton = button(this, "PauseButton", QStringLiteral("&Pause"));
    ClearButton = button(this, "ClearButton", QStringLiteral("C&lear"));
    SaveButton = button(this, "SaveButton", QStringLiteral("&Save…"));
    CloseButton = button(this, "CloseButton", QStringLiteral("&Close"));
    connect(PauseButton, &QPushButton::clicked, this, &TBusMonitorForm::PauseButtonClick);
    connect(ClearButton, &QPushButton::clicked, this, &TBusMonitorForm::ClearButtonClick);
    connect(SaveButton, &QPushButton::clicked, this, &TBusMonitorForm::SaveButtonClick);
    connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CountersLabel, 1);
    for (QPushButton* each : {PauseButton, ClearButton, SaveButton, CloseButton})
        buttons->addWidget(each);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(HeaderLabel);
    layout->addWidget(FramesMemo, 1);
    layout->addLayout(buttons);
    resize(820, 420);

    // The counters label shows zeros before the first frame arrives.
    showCounters();
    setThread(thread);
}

TBusMonitorForm::~TBusMonitorForm() {
    // Detaching here keeps the thread from calling into a destroyed form.
    setThread(nullptr);
}

void TBusMonitorForm::setThread(TModThread* thread) {
    // The observer is removed only while it is still this form, so an observer set on the thread
    // by someone else is left alone.
    if (m_thread && m_thread->frameObserver() == this)
        m_thread->SetFrameObserver(nullptr);
    m_thread = thread;
    if (m_thread)
        m_thread->SetFrameObserver(this);
}

void TBusMonitorForm::frameSeen(const LinkFrame& frame) {
    m_log.add(frame);
    // The counters update even while paused; only the view stands still.
    showCounters();
    // The frame as kept, without the data it may not show.
    if (!m_paused)
        FramesMemo->appendPlainText(m_log.line(m_log.frames().back()));
}

QStringList TBusMonitorForm::shownLines() const {
    const QString text = FramesMemo->toPlainText();
    // Splitting an empty text would give one empty line, so an empty view yields no lines.
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

void TBusMonitorForm::PauseButtonClick() {
    m_paused = !m_paused;
    PauseButton->setText(m_paused ? QStringLiteral("&Resume") : QStringLiteral("&Pause"));
    // Frames kept during the pause were never appended, so the whole view is rebuilt from the
    // ring.
    if (!m_paused)
        showAllFrames();
}

void TBusMonitorForm::ClearButtonClick() {
    m_log.clear();
    FramesMemo->clear();
    showCounters();
}

void TBusMonitorForm::SaveButtonClick() {
    const FileDialogAnswer answer = m_dialogs.chooseFile(
        FileDialogRequest{.kind = FileDialogKind::Save,
                          .title = QStringLiteral("Save bus monitor"),
                          .filter = QStringLiteral("Text (*.txt)|*.txt|All files (*.*)|*.*"),
                          .defaultExtension = QStringLiteral("txt"),
                          .initialName = QStringLiteral("BusMonitor") +
                                         m_now().toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral(".txt"),
                          .confirmOverwrite = true});
    if (!answer.accepted)
        return;
    QString error;
    // Lines are joined with newlines and one more is added so the file ends with a line end; the
    // text is written as UTF-8.
    if (!saveFileAtomically(answer.path, (m_log.text().join(u'\n') + u'\n').toUtf8(), &error))
        m_dialogs.showMessage(MessageRequest{
            .text = QStringLiteral("The bus monitor could not be saved to %1: %2").arg(answer.path, error),
            .caption = caption,
            .icon = DialogIcon::Error,
            .buttons = DialogButton::Ok});
}

void TBusMonitorForm::showAllFrames() {
    QStringList lines;
    for (const LinkFrame& frame : m_log.frames())
        lines << m_log.line(frame);
    // Replacing the whole text shows the ring as it is now, and moving the cursor to the end
    // scrolls to the newest frame.
    FramesMemo->setPlainText(lines.join(u'\n'));
    FramesMemo->moveCursor(QTextCursor::End);
}

void TBusMonitorForm::showCounters() {
    CountersLabel->setText(m_log.countersText());
}

int busMonitorCapacity(const QString& settingsFilePath) {
    const int frames =
        ProfileFile::load(settingsFilePath)
            .readInteger(QStringLiteral("BusMonitor"), QStringLiteral("Frames"), BusMonitorLog::DefaultCapacity);
    // A value outside the range is brought to its nearer end: 5 gives 10, 500000 gives 100000.
    return std::clamp(frames, BusMonitorLog::MinimumCapacity, BusMonitorLog::MaximumCapacity);
}
