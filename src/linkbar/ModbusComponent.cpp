/*
 * Implements the Modbus status bar. It binds a link thread, either its own or one handed in, and
 * keeps a setup dialog and an optional bus monitor window in step with that thread. It paints its
 * panels from the thread's status. UpdateStatusBar copies the thread's texts into the panels and
 * repaints, and the thread calls it through the status hook set in bindThread. SetModThread
 * detaches the old thread before it binds a new one. The destructor tears down in the order
 * monitor, menu, dialog, thread.
 */
#include "ModbusComponent.h"

#include "BusMonitorForm.h"
#include "ImageList.h"
#include "ModConfigForm.h"
#include "ModThread.h"
#include "NetworkAddress.h"
#include "PlainTextTraceMemo.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionFrame>

namespace {

// Positions in the lamp image list and in LampColour's colour table; lampIndex returns one of
// these, so both must keep this order.
enum LampIndex { LampBlack = 0, LampLime = 1, LampYellow = 2, LampRed = 3 };

// Pixels between neighbouring panels, added after each panel's width when panelRect sums the left
// edges.
constexpr int panelGap = 2;

} // namespace

// With customThread set, no thread and no dialog exist until SetModThread supplies one.
TModbus::TModbus(OperatorDialogs& dialogs, QWidget* parent, ModbusBarOptions options)
    : QWidget(parent), m_dialogs(dialogs), m_portRoots(std::move(options.portRoots)),
      m_customThread(options.customThread) {
    setObjectName(QStringLiteral("Modbus"));
    // Initial panels: an owner-drawn lamp with no bevel, then attempts, state and result.
    // UpdateStatusBar needs at least four entries to fill them.
    setPanels({ModbusBarPanel{.text = QStringLiteral("StatusLed"), .width = 17, .ownerDraw = true, .bevel = false},
               ModbusBarPanel{.text = QStringLiteral("0"), .width = 40, .alignment = Qt::AlignHCenter},
               ModbusBarPanel{.text = QStringLiteral("ModMaster: Not Avaliable"), .width = 150},
               ModbusBarPanel{.text = QStringLiteral("Last Result: none"), .width = 50}});
    m_popupMenu = new QMenu(this);
    m_popupMenu->addAction(tr("&Modbus Setup"), this, &TModbus::ModbusSetupClick);
    m_popupMenu->addAction(QStringLiteral("&Bus monitor"), this, &TModbus::ShowBusMonitor);
    // Runs after the panels and menu exist, so the UpdateStatusBar at its end fills the panels set
    // above.
    AfterConstruction();
}

TModbus::~TModbus() {
    // Set first so that a status callback during teardown returns from UpdateStatusBar without
    // touching the panels.
    m_destroying = true;
    // The monitor lets go of the thread when it is destroyed, so it goes before the thread does.
    delete m_busMonitor;
    // Nulled so later checks of m_popupMenu see no menu.
    delete m_popupMenu;
    m_popupMenu = nullptr;
    // Keeps ImagesChanged from being called on a bar that is being destroyed.
    disconnect(m_imageChangeLink);
    // The dialog was built on m_thread, so it goes before the thread does.
    if (m_form) {
        if (m_form->isVisible())
            m_form->close();
        m_form.reset();
    }
    if (m_thread) {
        // A supplied thread is not destroyed here, so it is detached from this bar and from the
        // memo adapter, which dies with the bar.
        m_thread->Attach(nullptr);
        m_thread->SetMemo(nullptr);
        m_thread = nullptr;
    }
    // An own thread's destructor closes the port and ends its worker.
    m_ownedThread.reset();
}

// Without customThread, creates, owns and binds a thread with its dialog. Either way the panels
// then show the current status, which is the fallback texts when there is no thread.
void TModbus::AfterConstruction() {
    if (!m_customThread) {
        m_ownedThread = std::make_unique<TModThread>(m_dialogs, SerialPortResolver(), nullptr, m_autoPort);
        m_thread = m_ownedThread.get();
        createForm();
        // m_showAddress is still false here; LoadMainWindowProperties turns the address controls
        // on later.
        m_form->ShowAddressControls(m_showAddress);
        bindThread();
    }
    UpdateStatusBar();
}

// The dialog edits m_linkSettings through a pointer, so the settings stay with the bar when a
// dialog is freed and another is made.
void TModbus::createForm() {
    m_form = std::make_unique<TModConfigForm>(m_thread, this, m_portRoots, &m_linkSettings);
    connect(m_form.get(), &TModConfigForm::busMonitorRequested, this, &TModbus::ShowBusMonitor);
}

// The owner set here is what SetModThread reads through owner() to find the bar that holds a
// thread. The memo and MemoRemember are copied from the bar, so every newly bound thread gets
// them.
void TModbus::bindThread() {
    m_thread->Attach(this);
    m_thread->SetOnStatusChange([this] { UpdateStatusBar(); });
    m_thread->SetMemo(m_memo.get());
    m_thread->MemoRemember = m_memoRemember;
}

// Panels come first, so the UpdateStatusBar calls below have four to fill. AutoPort, which may
// open a port, comes before the bus address.
void TModbus::LoadMainWindowProperties(ImageList* images, FirstPort firstPort) {
    setFixedHeight(20);
    setPanels({ModbusBarPanel{.text = QStringLiteral("StatusLed"), .width = 19, .ownerDraw = true, .bevel = false},
               ModbusBarPanel{.text = QStringLiteral("1"), .width = 40, .alignment = Qt::AlignHCenter},
               ModbusBarPanel{.text = QStringLiteral("ModMaster Idle"), .width = 200},
               ModbusBarPanel{.text = QStringLiteral("Last Result: none"), .width = 50}});
    // OpenNow opens a port at once. AfterSettings only sets the flag, without calling the thread's
    // AutoOpenPort.
    if (firstPort == FirstPort::OpenNow)
        SetAutoPort(true);
    else
        m_autoPort = true;
    SetShowAddress(true);
    SetImages(images);
    // Without a dialog SetBusAddress stores nothing, so a bar with no thread keeps returning 1.
    SetBusAddress(1);
    UpdateStatusBar();
}

// Properties --------------------------------------------------------------------------------------------------------

void TModbus::SetAutoPort(bool value) {
    // False only records the flag; a port that is open stays open.
    m_autoPort = value;
    if (value && m_thread) {
        m_thread->AutoOpenPort();
        // The dialog reloads from the thread so it shows the port that was just opened.
        if (m_form)
            m_form->RefreshFromThread();
    }
}

void TModbus::SetMemoRemember(bool value) {
    // Stored too, so bindThread passes it on to any thread bound later.
    m_memoRemember = value;
    if (m_thread)
        m_thread->MemoRemember = value;
}

void TModbus::SetShowAddress(bool value) {
    m_showAddress = value;
    if (m_form)
        m_form->ShowAddressControls(value);
}

void TModbus::SetImages(ImageList* images) {
    // Reconnecting only when the list changes keeps a single connection; the repaint below happens
    // either way.
    if (images != m_images) {
        disconnect(m_imageChangeLink);
        m_images = images;
        if (m_images)
            m_imageChangeLink = connect(m_images, &ImageList::changed, this, &TModbus::ImagesChanged);
    }
    update();
}

void TModbus::ImagesChanged() {
    update();
}

// Null when no adapter is set, and also when its control has been destroyed, because the adapter
// holds the control through a QPointer.
QPlainTextEdit* TModbus::Memo() const {
    return m_memo ? m_memo->edit() : nullptr;
}

void TModbus::SetMemo(QPlainTextEdit* memo) {
    // A null control gives no adapter, so the thread runs without a memo.
    std::unique_ptr<PlainTextTraceMemo> adapter = memo ? std::make_unique<PlainTextTraceMemo>(memo) : nullptr;
    if (m_thread)
        m_thread->SetMemo(adapter.get());
    // The thread lets go of the old adapter above before it is freed here.
    m_memo = std::move(adapter);
}

// Returns 1 without a dialog, whatever was set, because SetBusAddress stores nothing while there
// is no dialog.
std::uint8_t TModbus::GetBusAddress() const {
    return m_form ? static_cast<std::uint8_t>(m_linkSettings.busAddress()) : 1;
}

void TModbus::SetBusAddress(std::uint8_t address) {
    if (m_form)
        m_linkSettings.setBusAddress(address);
}

// Example: bar B owns thread T, and A.SetModThread(T) is called. T's ownership moves from B to A.
// Then B.SetModThread(nullptr) detaches T from B and closes B's dialog, but does not destroy T.
// Finally T is bound to A.
void TModbus::SetModThread(TModThread* thread) {
    std::unique_ptr<TModThread> adopted;
    if (thread) {
        auto* other = qobject_cast<TModbus*>(thread->owner());
        // When other is this bar, the thread is already its own and is rebound below without
        // moving ownership.
        if (other && other != this) {
            if (other->m_ownedThread.get() == thread)
                adopted = std::move(other->m_ownedThread);
            other->SetModThread(nullptr);
        }
    }
    // The old thread stops reporting to this bar and stops using its memo.
    if (m_thread) {
        m_thread->Attach(nullptr);
        m_thread->SetMemo(nullptr);
    }
    // The monitor moves to the new thread before the replaced one is destroyed.
    if (m_busMonitor)
        m_busMonitor->setThread(thread);
    // Destroyed at the end of this call, after the dialog has let go of it.
    std::unique_ptr<TModThread> replaced;
    if (m_ownedThread && m_ownedThread.get() != thread)
        replaced = std::move(m_ownedThread);
    // A thread taken from another bar becomes this bar's own and is destroyed with it.
    if (adopted)
        m_ownedThread = std::move(adopted);
    m_thread = thread;

    if (m_thread) {
        bindThread();
        if (m_form) {
            m_form->setThread(m_thread);
            m_form->RefreshFromThread();
        } else {
            // A bar built with customThread gets its first dialog here.
            createForm();
        }
        m_form->ShowAddressControls(m_showAddress);
    } else if (m_form) {
        if (m_form->isVisible())
            m_form->close();
        m_form.reset();
    }
    UpdateStatusBar();
}

// Status ------------------------------------------------------------------------------------------------------------

void TModbus::ShowBusMonitor() {
    // Created on first use from the stored capacity, hidden registers and labels. The hidden
    // setters update only a monitor that is open, so these stored values seed each new one.
    if (!m_busMonitor) {
        m_busMonitor = new TBusMonitorForm(m_thread, m_dialogs, m_busMonitorCapacity, this);
        m_busMonitor->setHiddenRegisters(m_busMonitorHiddenRegisters);
        m_busMonitor->setHiddenRevealed(m_busMonitorHiddenRevealed);
        m_busMonitor->setRegisterLabels(m_busMonitorLabels);
        // Closed, it is destroyed and stops watching the link.
        m_busMonitor->setAttribute(Qt::WA_DeleteOnClose);
        // The caption at creation is kept, so each retitling appends the address to the bare
        // caption and does not stack suffixes.
        m_busMonitorCaption = m_busMonitor->windowTitle();
        showBusMonitorAddress();
    }
    m_busMonitor->show();
    m_busMonitor->raise();
    m_busMonitor->activateWindow();
}

// Empty when there is no thread or its device path is not a network name.
QString TModbus::networkAddressInUse() const {
    const QString device = m_thread ? m_thread->devicePath() : QString();
    return NetworkAddress::isNetworkName(device) ? device : QString();
}

void TModbus::showBusMonitorAddress() {
    if (!m_busMonitor)
        return;
    const QString address = networkAddressInUse();
    // A caption C with address A becomes "C - A"; a serial port leaves C alone.
    m_busMonitor->setWindowTitle(address.isEmpty() ? m_busMonitorCaption
                                                   : QStringLiteral("%1 - %2").arg(m_busMonitorCaption, address));
}

TBusMonitorForm* TModbus::BusMonitor() const {
    return m_busMonitor;
}

void TModbus::SetBusMonitorHiddenRegisters(const QList<int>& registers) {
    m_busMonitorHiddenRegisters = registers;
    if (m_busMonitor)
        m_busMonitor->setHiddenRegisters(registers);
}

void TModbus::SetBusMonitorHiddenRevealed(bool revealed) {
    m_busMonitorHiddenRevealed = revealed;
    if (m_busMonitor)
        m_busMonitor->setHiddenRevealed(revealed);
}

// Does nothing while no thread is bound, since there is no dialog then.
void TModbus::ModbusSetupClick() {
    if (!m_form)
        return;
    if (m_form->isMinimized())
        m_form->showNormal();
    else
        m_form->show();
    m_form->raise();
    m_form->activateWindow();
}

void TModbus::UpdateStatusBar() {
    // Also skipped after setPanels with fewer than four entries, leaving the panels as they are.
    if (m_destroying || m_panels.size() < 4)
        return;
    if (m_thread) {
        // The lamp panel is owner-drawn, so this number is stored but not painted; the lamp shows
        // the state through lampIndex.
        m_panels[0].text = QString::number(m_thread->linkState());
        m_panels[1].text = m_thread->attemptText();
        const QString address = networkAddressInUse();
        m_panels[2].text =
            address.isEmpty() ? m_thread->stateText() : QStringLiteral("%1 - %2").arg(m_thread->stateText(), address);
        m_panels[3].text = m_thread->resultText();
    } else {
        m_panels[0].text = QStringLiteral("0");
        m_panels[1].text = QStringLiteral("0");
        m_panels[2].text = QStringLiteral("ModMaster Not Avaliable");
        m_panels[3].text = QStringLiteral("Last Result: None");
    }
    // The monitor's title follows the same address as the state panel.
    showBusMonitorAddress();
    update();
}

// No thread or a port not opened: black. Sending or receiving: yellow. Otherwise red after a
// positive LastResult, and lime after zero or a negative one.
int TModbus::lampIndex() const {
    if (!m_thread || m_thread->linkState() == lsNotOpened)
        return LampBlack;
    if (m_thread->linkState() == lsSending || m_thread->linkState() == lsReceiving)
        return LampYellow;
    return m_thread->LastResult > 0 ? LampRed : LampLime;
}

QColor TModbus::LampColour() const {
    // Ordered by LampIndex.
    const QColor colours[] = {Qt::black, QColor(0, 255, 0), Qt::yellow, Qt::red};
    return colours[lampIndex()];
}

void TModbus::ModbusDrawPanel(QPainter& painter, int panel, const QRect& rect) {
    Q_UNUSED(panel);
    const int index = lampIndex();
    const QColor colour = LampColour();
    // Kept so brushColour reports the lamp's colour even when a picture is drawn.
    m_brushColour = colour;
    // A picture is used only if the list has one at this index; otherwise the lamp is drawn as an
    // ellipse below.
    if (m_images && index < m_images->count()) {
        const QPixmap image = m_images->image(index);
        painter.drawPixmap(rect.left() + (rect.width() - image.width()) / 2,
                           rect.top() + (rect.height() - image.height()) / 2, image);
        return;
    }
    // The corners of the ellipse are measured from the centre the way the lamp pictures are laid out.
    const int cx = (rect.left() + rect.left() + rect.width()) / 2;
    const int cy = (rect.top() + rect.top() + rect.height()) / 2;
    painter.setPen(QPen(LampRimColour, 1));
    painter.setBrush(colour);
    // For a 17-wide panel at x 0, cx is 8, and the ellipse spans x 4 to 15: 12 by 12 pixels,
    // offset right of centre.
    painter.drawEllipse(QRect(QPoint(cx - 4, cy - 6), QPoint(cx + 8 - 1, cy + 6 - 1)));
}

// Panels ------------------------------------------------------------------------------------------------------------

void TModbus::setPanels(const QList<ModbusBarPanel>& panels) {
    m_panels = panels;
    update();
}

// Out-of-range indexes give an empty rect. Example: widths 19, 40, 200 and 50 put panel 3 at left
// 265. In a bar 400 wide it stretches to max(50, 135) = 135.
QRect TModbus::panelRect(int index) const {
    if (index < 0 || index >= m_panels.size())
        return {};
    int left = 0;
    for (int i = 0; i < index; ++i)
        left += m_panels.at(i).width + panelGap;
    // The last panel reaches the right edge, as status bars do.
    const int width = index == m_panels.size() - 1 ? std::max(m_panels.at(index).width, this->width() - left)
                                                   : m_panels.at(index).width;
    return QRect(left, 0, width, height());
}

QSize TModbus::sizeHint() const {
    // The height is the font height plus 6, but never below 20.
    return QSize(QWidget::sizeHint().width(), std::max(20, fontMetrics().height() + 6));
}

void TModbus::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    for (int i = 0; i < m_panels.size(); ++i) {
        const ModbusBarPanel& panel = m_panels.at(i);
        const QRect rect = panelRect(i);
        // Bevelled panels get a sunken frame; both lamp panel definitions here turn the bevel off.
        if (panel.bevel) {
            QStyleOptionFrame frame;
            frame.initFrom(this);
            frame.rect = rect;
            frame.lineWidth = 1;
            frame.state |= QStyle::State_Sunken;
            style()->drawPrimitive(QStyle::PE_Frame, &frame, &painter, this);
        }
        if (panel.ownerDraw) {
            // Saved and restored so the pen and brush ModbusDrawPanel sets do not carry over to
            // the later panels' text.
            painter.save();
            ModbusDrawPanel(painter, i, rect);
            painter.restore();
        } else {
            // Three pixels of padding on each side, and the text is always centred vertically.
            painter.drawText(rect.adjusted(3, 0, -3, 0), static_cast<int>(panel.alignment | Qt::AlignVCenter),
                             panel.text);
        }
    }
}

void TModbus::contextMenuEvent(QContextMenuEvent* event) {
    // The menu opens at the event's global position, and popup returns without waiting.
    if (m_popupMenu)
        m_popupMenu->popup(event->globalPos());
}
