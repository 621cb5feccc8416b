// The stand-in for a physical joystick: an SDL virtual device, and the small window that feeds
// it (drag the knob, hold buttons 1 and 2, nudge with the arrow keys).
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
    explicit VirtualJoystickPad(QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QRect Field() const;
    void MoveKnob(QPointF deflection);  // -1 to 1 on each axis

    VirtualJoystick device_;
    QPointF knob_;
    bool dragging_ = false;
};
