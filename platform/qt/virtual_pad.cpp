// Qt backend: the on-screen joystick that stands in for a physical one.
// Implements: VirtualJoystick (an SDL virtual device) and VirtualJoystickPad (its window).
#include "platform/qt/virtual_pad.h"

#include <SDL.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// The class keeps its device as an untyped pointer; this gives it back the SDL type for SDL's
// calls.
SDL_Joystick* Stick(void* stick) {
    return static_cast<SDL_Joystick*>(stick);
}

// Side of the square field in pixels. With the knob's radius of 12, the knob travels 140 / 2 - 12
// = 58 pixels each way from the centre.
constexpr int kFieldSize = 140;
constexpr int kHintWidth = 200;      // the hint in three short lines
constexpr int kWatchPeriodMs = 500;  // how soon the pad gives way to a joystick plugged in
// From the centre, eight presses of one arrow take the knob to a full deflection of 1.0.
constexpr double kNudge = 0.125;     // an arrow key moves the knob an eighth of its travel

}  // namespace

VirtualJoystick::VirtualJoystick() {
    Attach();
}

// Returns true at once when a device is already open, so the pad's repeated calls never add a
// second device. When opening fails, the device just attached is detached, so no unopened virtual
// device stays listed. The instance id is kept for Detach and for the pad's search for physical
// joysticks.
bool VirtualJoystick::Attach() {
    if (stick_ != nullptr) return true;
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
    desc.naxes = 2;
    desc.nbuttons = 2;
    desc.name = "Doz on-screen joystick";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) return false;
    stick_ = SDL_JoystickOpen(index);
    if (stick_ == nullptr) {
        SDL_JoystickDetachVirtual(index);
        return false;
    }
    instance_ = SDL_JoystickInstanceID(Stick(stick_));
    return true;
}

VirtualJoystick::~VirtualJoystick() {
    Detach();
}

bool VirtualJoystick::Attached() const {
    return stick_ != nullptr;
}

// Does nothing while detached. The value is clamped to the Sint16 range; MoveKnob passes at most
// ±32767.
void VirtualJoystick::SetAxis(int axis, int value) {
    if (stick_ == nullptr) return;
    SDL_JoystickSetVirtualAxis(Stick(stick_), axis,
                               static_cast<Sint16>(std::clamp(value, -32768, 32767)));
}

void VirtualJoystick::SetButton(int button, bool down) {
    if (stick_ == nullptr) return;
    SDL_JoystickSetVirtualButton(Stick(stick_), button, down ? SDL_PRESSED : SDL_RELEASED);
}

// Does nothing while detached, so the destructor's call after a give-way adds nothing. The device
// is detached from SDL's list before its handle is closed. The instance id goes back to -1.
void VirtualJoystick::Detach() {
    if (stick_ == nullptr) return;
    // Device indices shift as devices come and go; the instance id finds ours.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) == instance_) {
            SDL_JoystickDetachVirtual(i);
            break;
        }
    }
    SDL_JoystickClose(Stick(stick_));
    stick_ = nullptr;
    instance_ = -1;
}

const char* const VirtualJoystickPad::kHint =
    "Drag the knob: it stays where you leave it. Arrow keys nudge it; Space, a double-click or "
    "Centre bring it back. Hold Button 1 or 2 below; Shift also holds button 2. Enter answers "
    "an open prompt, such as calibration's.";

// The Qt::Window flag makes the pad a top-level window even when it has a parent.
VirtualJoystickPad::VirtualJoystickPad(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("VirtualJoystickPad"));
    setWindowTitle(QStringLiteral("Doz: on-screen joystick"));
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("On-screen joystick"), this);
    title->setObjectName(QStringLiteral("title"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    auto* hint = new QLabel(QString::fromLatin1(kHint), this);
    hint->setObjectName(QStringLiteral("hint"));
    hint->setWordWrap(true);
    hint->setFixedWidth(kHintWidth);
    layout->addWidget(hint);
    field_ = new QWidget(this);
    field_->setFixedSize(kFieldSize, kFieldSize);
    // The field only reserves space in the layout and is drawn by the pad's paintEvent. Letting
    // mouse events pass through sends presses in it to the pad's own handlers.
    field_->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(field_, 0, Qt::AlignHCenter);
    auto* buttons = new QHBoxLayout;
    for (int b = 0; b < 2; ++b) {
        auto* button = new QPushButton(QStringLiteral("Button %1").arg(b + 1), this);
        button->setObjectName(QStringLiteral("button%1").arg(b + 1));
        // Without focus the buttons leave keyboard focus on the pad, where the arrow keys and
        // Shift are handled.
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QPushButton::pressed, this, [this, b] { device_.SetButton(b, true); });
        connect(button, &QPushButton::released, this, [this, b] { device_.SetButton(b, false); });
        buttons->addWidget(button);
        buttons_[b] = button;
    }
    layout->addLayout(buttons);
    auto* centre = new QPushButton(QStringLiteral("Centre"), this);
    centre->setObjectName(QStringLiteral("centre"));
    centre->setFocusPolicy(Qt::NoFocus);
    connect(centre, &QPushButton::clicked, this, [this] { MoveKnob({0, 0}); });
    layout->addWidget(centre);
    // The window takes the size its contents need, the wrapped hint's height included.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Polls every 500 ms, so the pad hides soon after a joystick is plugged in and returns soon
    // after it is unplugged.
    auto* watch = new QTimer(this);
    connect(watch, &QTimer::timeout, this, [this] { FollowPhysicalJoysticks(); });
    watch->start(kWatchPeriodMs);
}

// Any listed device whose instance id differs from the pad's counts as physical. While detached,
// the pad's id is -1, so every listed device counts. On giving way, the knob and drag are reset
// and the device is detached before hiding. The return attaches a new device and shows the pad
// again.
void VirtualJoystickPad::FollowPhysicalJoysticks() {
    SDL_PumpEvents();  // notices devices plugged in or out; the events stay queued for others
    bool physical = false;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) != device_.InstanceId()) physical = true;
    }
    if (physical && !givenWay_) {
        givenWay_ = true;
        knob_ = {};
        dragging_ = false;
        device_.Detach();
        hide();
    } else if (!physical && givenWay_) {
        givenWay_ = false;
        device_.Attach();
        show();
    }
}

// Sets the device's button and the on-screen button's pressed look together. Shift uses index 1,
// which is the button labelled "Button 2".
void VirtualJoystickPad::HoldButton(int button, bool down) {
    device_.SetButton(button, down);
    buttons_[button]->setDown(down);
}

QRect VirtualJoystickPad::Field() const {
    return field_->geometry();
}

// Each axis is clamped separately, so the field is a square and the corners reach (±1, ±1). For
// example, (0.5, -1.4) becomes axis values lround(16383.5) = 16384 and -32767.
void VirtualJoystickPad::MoveKnob(QPointF deflection) {
    knob_ = QPointF(std::clamp(deflection.x(), -1.0, 1.0), std::clamp(deflection.y(), -1.0, 1.0));
    // Down the screen is the stick pulled back: a larger Y reading, as on a real stick.
    device_.SetAxis(0, static_cast<int>(std::lround(knob_.x() * 32767)));
    device_.SetAxis(1, static_cast<int>(std::lround(knob_.y() * 32767)));
    update();
}

// The field's geometry is in the pad's coordinates because the field is the pad's child. The knob
// sits at the centre plus knob_ × 58, so a full deflection puts its edge on the field's border.
// The text shows when attaching failed.
void VirtualJoystickPad::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF field = Field();
    painter.setPen(palette().color(QPalette::Mid));
    painter.setBrush(palette().color(QPalette::Base));
    painter.drawRect(field);
    painter.drawLine(QPointF(field.center().x(), field.top()),
                     QPointF(field.center().x(), field.bottom()));
    painter.drawLine(QPointF(field.left(), field.center().y()),
                     QPointF(field.right(), field.center().y()));
    const double radius = 12;
    const double travel = field.width() / 2 - radius;
    const QPointF centre = field.center() + knob_ * travel;
    painter.setPen(Qt::black);
    painter.setBrush(QColor(200, 30, 30));
    painter.drawEllipse(centre, radius, radius);
    if (!device_.Attached()) {
        painter.drawText(field, Qt::AlignCenter, QStringLiteral("no virtual joystick"));
    }
}

// A drag starts only from a left press inside the field. Passing the press to mouseMoveEvent moves
// the knob to the pointer at once.
void VirtualJoystickPad::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !Field().contains(event->position().toPoint())) {
        return;
    }
    dragging_ = true;
    mouseMoveEvent(event);
}

// The offset from the centre is divided by the same 58-pixel travel that painting uses. A pointer
// 29 pixels right of centre gives 0.5. A pointer beyond the field is clamped to 1.0 by MoveKnob.
void VirtualJoystickPad::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return;
    const QRectF field = Field();
    const QPointF offset = event->position() - field.center();
    MoveKnob(offset / (field.width() / 2 - 12));
}

// The knob stays where it is let go, like a stick held in place: calibration's corners need that.
void VirtualJoystickPad::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    dragging_ = false;
}

// Ends any drag, so that the release that follows leaves the knob centred.
void VirtualJoystickPad::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !Field().contains(event->position().toPoint())) {
        return;
    }
    dragging_ = false;
    MoveKnob({0, 0});
}

// Arrows add to the present position, so the knob never passes the clamp. Up is negative Y,
// matching the screen.
void VirtualJoystickPad::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Left:
            MoveKnob(knob_ + QPointF(-kNudge, 0));
            break;
        case Qt::Key_Right:
            MoveKnob(knob_ + QPointF(kNudge, 0));
            break;
        case Qt::Key_Up:
            MoveKnob(knob_ + QPointF(0, -kNudge));
            break;
        case Qt::Key_Down:
            MoveKnob(knob_ + QPointF(0, kNudge));
            break;
        case Qt::Key_Home:
        case Qt::Key_Space:
            MoveKnob({0, 0});
            break;
        case Qt::Key_Shift:
            HoldButton(1, true);
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The prompt asks for Enter while the operator works the pad: it goes to the prompt.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                if (QAbstractButton* answer = box->defaultButton()) answer->click();
            }
            break;
        default:
            QWidget::keyPressEvent(event);
    }
}

// Auto-repeated releases are ignored, so a held Shift keeps button 2 down without flickering.
void VirtualJoystickPad::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Shift && !event->isAutoRepeat()) {
        HoldButton(1, false);
        return;
    }
    QWidget::keyReleaseEvent(event);
}
