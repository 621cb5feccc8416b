// The stand-in for a physical joystick: an SDL virtual device, and the small window that feeds
// it (drag the knob or nudge it with the arrow keys, hold buttons 1 and 2, Shift holds button 2).
// It gives way to a physical joystick: while one is plugged in, the device is unplugged and the
// window hidden, so the physical one is joystick 1; both come back when it is gone.
#pragma once

#include <QWidget>

// One SDL virtual joystick with two axes and two buttons. Tests drive it directly.
class VirtualJoystick {
  public:
    VirtualJoystick();
    ~VirtualJoystick();
    VirtualJoystick(const VirtualJoystick&) = delete;
    VirtualJoystick& operator=(const VirtualJoystick&) = delete;

    bool Attached() const;
    // Plugs the device in again after Detach; true when it is attached.
    bool Attach();
    // SDL's instance id of the device; -1 while detached.
    int InstanceId() const { return instance_; }
    // SDL's axis value, -32768 to 32767 (0 at rest).
    void SetAxis(int axis, int value);
    void SetButton(int button, bool down);
    // Unplugs the device, as pulling a joystick's cable would.
    void Detach();

  private:
    void* stick_ = nullptr;  // SDL_Joystick
    int instance_ = -1;
};

class VirtualJoystickPad : public QWidget {
  public:
    // The hint under the title, as the pad shows it.
    static const char* const kHint;

    explicit VirtualJoystickPad(QWidget* parent = nullptr);

    // Gives way when a joystick other than the pad's own is plugged in, comes back when none is
    // left. A timer calls it twice a second; it is public so tests need not wait for the timer.
    void FollowPhysicalJoysticks();
    bool GivenWay() const { return givenWay_; }
    bool DeviceAttached() const { return device_.Attached(); }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

  private:
    QRect Field() const;
    void HoldButton(int button, bool down);
    void MoveKnob(QPointF deflection);  // -1 to 1 on each axis

    VirtualJoystick device_;
    QPointF knob_;
    bool dragging_ = false;
    bool givenWay_ = false;
    QWidget* field_ = nullptr;  // keeps the knob's square free in the layout
    class QPushButton* buttons_[2] = {};
};
