#pragma once

#include <QDialog>
#include <QString>
#include <QTimer>

class QLabel;

// The splash screen shown while the main window starts, and the about box opened from the status bar. As a splash
// (SplashMode) it ignores clicks and keys and runs Timer1 once, so the start-up can wait for one interval; as an about
// box any click on its labels or picture, or any character key, closes it.
class TStartUpForm : public QDialog {
    Q_OBJECT

public:
    TStartUpForm(QWidget* owner, const QString& versionText);

    bool SplashMode = true;
    // One-shot timer: enabled while the splash must stay on screen.
    QTimer Timer1;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void Timer1Timer();
    void Label3Click();

    QString m_versionText;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Image1 = nullptr;
};
