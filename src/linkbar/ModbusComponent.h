#pragma once

#include "BusMonitorLog.h"
#include "LinkSettings.h"
#include "SerialPortDiscovery.h"

#include <QColor>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>

class ImageList;
class OperatorDialogs;
class PlainTextTraceMemo;
class QMenu;
class QPainter;
class QPlainTextEdit;
class TBusMonitorForm;
class TModConfigForm;
class TModThread;

// How a TModbus is built.
struct ModbusBarOptions {
    // The thread is supplied later with SetModThread: none is created, and none is destroyed with the bar.
    bool customThread = false;
    // Where the dialog looks for serial ports.
    SerialPortRoots portRoots{};
};

// One panel of the status bar; an owner-drawn panel is painted by TModbus::ModbusDrawPanel instead of its text.
struct ModbusBarPanel {
    QString text{};
    int width = 0;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool ownerDraw = false;
    bool bevel = true;
};

// The Modbus master as one status bar that a window puts along its bottom edge: it owns the link thread and the
// port setup dialog, shows the link's status in four panels (a lamp, the attempts, the state, the last result),
// offers the dialog through its pop-up menu "&Modbus Setup", and holds the instrument's bus address.
//
// Everything that talks to the instrument uses ModThread() for the transactions and GetBusAddress() for the slave
// address. The link's settings (linkSettings()) outlive the dialog, which shows and edits them and binds them to the
// link; following the instrument changes them.
class TModbus : public QWidget {
    Q_OBJECT

public:
    // dialogs receives the error boxes of the port calls.
    explicit TModbus(OperatorDialogs& dialogs, QWidget* parent = nullptr, ModbusBarOptions options = {});
    // Closes the dialog, closes the port and ends the worker of an own thread.
    ~TModbus() override;

    // When AutoPort opens the first COM port that opens: at once, or only once the owner has read its settings file
    // and found no port of the operator's there (SetAutoPort(true) then), so that no other port is touched.
    enum class FirstPort { OpenNow, AfterSettings };
    // The stored values of the main window's bar Modbus1, applied in this order: height 20 and its four panels,
    // AutoPort, ShowAddress, the lamp images, bus address 1.
    void LoadMainWindowProperties(ImageList* images, FirstPort firstPort = FirstPort::OpenNow);

    bool AutoPort() const { return m_autoPort; }
    // True opens the first COM port that opens, unless one is open, and shows it in the dialog.
    void SetAutoPort(bool value);
    bool CustomThread() const { return m_customThread; }
    bool MemoRemember() const { return m_memoRemember; }
    void SetMemoRemember(bool value);
    bool ShowAddress() const { return m_showAddress; }
    void SetShowAddress(bool value);
    ImageList* Images() const { return m_images; }
    // The lamp pictures (not owned): index 0 black, 1 lime, 2 yellow, 3 red. The bar repaints when they change.
    void SetImages(ImageList* images);
    void ImagesChanged();
    QPlainTextEdit* Memo() const;
    // Where the transaction trace is shown (not owned); none keeps the trace in the thread only.
    void SetMemo(QPlainTextEdit* memo);

    // The slave address for every transaction: the settings', or 1 without a dialog (no link).
    std::uint8_t GetBusAddress() const;
    // 0 is ignored.
    void SetBusAddress(std::uint8_t address);

    TModThread* ModThread() const { return m_thread; }
    // Binds another thread (taking it, and its ownership, from another bar that holds it), or none, which closes and
    // frees the dialog. A replaced thread of this bar's own is destroyed, which closes its port.
    void SetModThread(TModThread* thread);
    TModConfigForm* ModConfigForm() const { return m_form.get(); }
    LinkSettings& linkSettings() { return m_linkSettings; }

    // Shows the dialog; a minimised one is restored, and it gets the focus.
    void ModbusSetupClick();
    // Opens the "Bus monitor" window on the link (from the pop-up menu and the port setup dialog), or brings an open
    // one to the front. It exists only while it is open.
    void ShowBusMonitor();
    TBusMonitorForm* BusMonitor() const;
    // How many frames a monitor opened from now on keeps (the settings file's choice).
    void SetBusMonitorCapacity(int frames) { m_busMonitorCapacity = frames; }
    // The registers whose data the monitor hides, and whether the operator has revealed them; for the open monitor
    // and every one opened later.
    void SetBusMonitorHiddenRegisters(const QList<int>& registers);
    void SetBusMonitorHiddenRevealed(bool revealed);
    // The labels of the parameters at the registers, for the decoded frames of every monitor opened from now on.
    void SetBusMonitorRegisterLabels(RegisterLabels labels) { m_busMonitorLabels = std::move(labels); }
    // Copies the thread's status into the panels.
    void UpdateStatusBar();
    // Paints the lamp of panel into rect and makes its colour the bar's brush colour.
    void ModbusDrawPanel(QPainter& painter, int panel, const QRect& rect);
    // The colour the lamp has for the thread's state and last result.
    QColor LampColour() const;
    QColor brushColour() const { return m_brushColour; }

    void setPanels(const QList<ModbusBarPanel>& panels);
    int panelCount() const { return static_cast<int>(m_panels.size()); }
    QString panelText(int index) const { return m_panels.value(index).text; }
    int panelWidth(int index) const { return m_panels.value(index).width; }
    QRect panelRect(int index) const;
    QMenu* popupMenu() const { return m_popupMenu; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void AfterConstruction();
    void createForm();
    void bindThread();
    // The network address of the link's port (tcp://… or socket://…), which the state panel and the bus monitor's
    // title name; empty for a serial port.
    QString networkAddressInUse() const;
    void showBusMonitorAddress();
    // Index of the lamp picture: 0 black, 1 lime, 2 yellow, 3 red.
    int lampIndex() const;

    OperatorDialogs& m_dialogs;
    SerialPortRoots m_portRoots;
    bool m_autoPort = false;
    bool m_customThread = false;
    bool m_memoRemember = false;
    bool m_showAddress = false;
    bool m_destroying = false;
    ImageList* m_images = nullptr;
    QMetaObject::Connection m_imageChangeLink{};
    TModThread* m_thread = nullptr;
    std::unique_ptr<TModThread> m_ownedThread;
    LinkSettings m_linkSettings;
    std::unique_ptr<TModConfigForm> m_form;
    std::unique_ptr<PlainTextTraceMemo> m_memo;
    QMenu* m_popupMenu = nullptr;
    QPointer<TBusMonitorForm> m_busMonitor;
    int m_busMonitorCapacity = BusMonitorLog::DefaultCapacity;
    QString m_busMonitorCaption{};
    QList<int> m_busMonitorHiddenRegisters{};
    bool m_busMonitorHiddenRevealed = false;
    RegisterLabels m_busMonitorLabels{};
    QList<ModbusBarPanel> m_panels{};
    QColor m_brushColour{};
};
