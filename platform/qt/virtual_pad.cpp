// Qt backend: the on-screen joystick that stands in for a physical one.
// Implements: VirtualJoystick (an SDL virtual device) and VirtualJoystickPad (its window).
#include "platform/qt/virtual_pad.h"

#include <SDL.h>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

SDL_Joystick* Stick(void* stick) {
    return static_cast<SDL_Joystick*>(stick);
}

constexpr int kFieldSize = 140;
constexpr double kNudge = 0.125;  // an arrow key moves the knob an eighth of its travel

}  // namespace

VirtualJoystick::VirtualJoystick() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
    desc.naxes = 2;
    desc.nbuttons = 2;
    desc.name = "Doz on-screen joystick";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) return;
    stick_ = SDL_JoystickOpen(index);
    if (stick_ != nullptr) instance_ = SDL_JoystickInstanceID(Stick(stick_));
}

VirtualJoystick::~VirtualJoystick() {
    Detach();
}

bool VirtualJoystick::Attached() const {
    return stick_ != nullptr;
}

void VirtualJoystick::SetAxis(int axis, int value) {
    if (stick_ == nullptr) return;
    SDL_JoystickSetVirtualAxis(Stick(stick_), axis,
                               static_cast<Sint16>(std::clamp(value, -32768, 32767)));
}

void VirtualJoystick::SetButton(int button, bool down) {
    if (stick_ == nullptr) return;
    SDL_JoystickSetVirtualButton(Stick(stick_), button, down ? SDL_PRESSED : SDL_RELEASED);
}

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

VirtualJoystickPad::VirtualJoystickPad(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("VirtualJoystickPad"));
    setWindowTitle(QStringLiteral("Joystick"));
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->addSpacing(kFieldSize);
    auto* buttons = new QHBoxLayout;
    for (int b = 0; b < 2; ++b) {
        auto* button = new QPushButton(QStringLiteral("Button %1").arg(b + 1), this);
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QPushButton::pressed, this, [this, b] { device_.SetButton(b, true); });
        connect(button, &QPushButton::released, this, [this, b] { device_.SetButton(b, false); });
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    setFixedWidth(kFieldSize + 2 * layout->contentsMargins().left());
}

QRect VirtualJoystickPad::Field() const {
    const int margin = layout()->contentsMargins().left();
    return {margin, margin, kFieldSize, kFieldSize};
}

void VirtualJoystickPad::MoveKnob(QPointF deflection) {
    knob_ = QPointF(std::clamp(deflection.x(), -1.0, 1.0), std::clamp(deflection.y(), -1.0, 1.0));
    // Down the screen is the stick pulled back: a larger Y reading, as on a real stick.
    device_.SetAxis(0, static_cast<int>(std::lround(knob_.x() * 32767)));
    device_.SetAxis(1, static_cast<int>(std::lround(knob_.y() * 32767)));
    update();
}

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

void VirtualJoystickPad::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !Field().contains(event->position().toPoint())) {
        return;
    }
    dragging_ = true;
    mouseMoveEvent(event);
}

void VirtualJoystickPad::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return;
    const QRectF field = Field();
    const QPointF offset = event->position() - field.center();
    MoveKnob(offset / (field.width() / 2 - 12));
}

void VirtualJoystickPad::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !dragging_) return;
    dragging_ = false;
    MoveKnob({0, 0});  // the stick springs back to the centre
}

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
        default:
            QWidget::keyPressEvent(event);
    }
}
