// SPDX-License-Identifier: GPL-3.0-or-later
// Panels, labels, track bars, speed buttons and the stand-alone shape.
#include "platform/widgets.h"

#include <QKeyEvent>
#include <QPainter>

#include "platform/canvas.h"

namespace platform {

namespace {

// Bevel of one pixel: light on the top and left, dark on the bottom and right when raised.
void bevel(QPainter& p, QRect box, bool raised, const QPalette& palette) {
    const QColor light = palette.color(QPalette::Light);
    const QColor dark = palette.color(QPalette::Dark);
    // Swapping the two pens is all that turns a raised edge into a lowered one. The second pair of
    // lines takes the corners shared with the first.
    p.setPen(raised ? light : dark);
    p.drawLine(box.topLeft(), box.topRight());
    p.drawLine(box.topLeft(), box.bottomLeft());
    p.setPen(raised ? dark : light);
    p.drawLine(box.bottomLeft(), box.bottomRight());
    p.drawLine(box.topRight(), box.bottomRight());
}

}  // namespace

Panel::Panel(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    setAttribute(Qt::WA_NoMousePropagation);
    setCursor(Qt::ArrowCursor);
}

void Panel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect outer = rect();
    // The two bevels lie on adjacent pixel rings: on a panel 100 wide the raised one spans columns
    // 0 to 99 and the lowered one 1 to 98.
    bevel(p, outer, true, palette());
    bevel(p, outer.adjusted(1, 1, -1, -1), false, palette());
}

// ---------------------------------------------------------------------------------------------

Label::Label(QWidget* parent) : QLabel(parent) {}

void Label::setCaption(const QString& text) {
    setText(text);
    // Measured after setText, so that the size follows the new text. A wrapping label keeps its
    // current width and derives its height from it, so the width has to be set before the caption.
    if (autoSize_) {
        if (wordWrap()) {
            resize(width(), heightForWidth(width()));
        } else {
            resize(sizeHint());
        }
    }
}

// ---------------------------------------------------------------------------------------------

TrackBar::TrackBar(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent) {
    setPageStep(2);
    setSingleStep(1);
    if (orientation == Qt::Vertical) {
        setInvertedAppearance(true);
    }
    // For the wheel; the keys are taken apart below, as Qt's inverted controls would also swap
    // Left and Right.
    setInvertedControls(true);
}

// Maps keys straight to changes of value, so the inverted controls set in the constructor do not
// affect them. From position 5, Page Down gives 7, or 6 where 6 is the maximum, as the slider
// keeps the value in its range.
void TrackBar::keyPressEvent(QKeyEvent* event) {
    SliderAction action = SliderNoAction;
    switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Left:
            action = SliderSingleStepSub;
            break;
        case Qt::Key_Down:
        case Qt::Key_Right:
            action = SliderSingleStepAdd;
            break;
        case Qt::Key_PageUp:
            action = SliderPageStepSub;
            break;
        case Qt::Key_PageDown:
            action = SliderPageStepAdd;
            break;
        default:
            // Other keys keep the slider's own handling, which also decides whether the event is
            // accepted.
            QSlider::keyPressEvent(event);
            return;
    }
    triggerAction(action);
    event->accept();
}

// ---------------------------------------------------------------------------------------------

SpeedButton::SpeedButton(QWidget* parent) : QToolButton(parent) {
    // A press leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(false);
    // Setting one down, by a press or from the program, raises the others of its group.
    connect(this, &QAbstractButton::toggled, this, [this](bool down) {
        // Raising a button emits toggled too; acting only on down keeps the raised ones from
        // raising others in turn.
        if (down) {
            raiseOthers();
        }
    });
}

void SpeedButton::setGroupIndex(int index) {
    groupIndex_ = index;
    setCheckable(index != 0);
}

// Qt calls this on a click in place of a plain toggle, which would let a press raise the group's
// last down button.
void SpeedButton::nextCheckState() {
    if (groupIndex_ == 0) {
        return;
    }
    if (isChecked()) {
        if (allowAllUp_) {
            setChecked(false);
        }
        return;
    }
    // Emits toggled, whose handler in the constructor raises the rest of the group.
    setChecked(true);
}

void SpeedButton::raiseOthers() {
    if (groupIndex_ == 0 || !parentWidget()) {
        return;
    }
    // Only direct children of the same parent count, so equal indexes on different panels stay
    // separate groups.
    const auto siblings = parentWidget()->findChildren<SpeedButton*>(Qt::FindDirectChildrenOnly);
    for (SpeedButton* other : siblings) {
        // Without the first test the button just set down would raise itself again.
        if (other != this && other->groupIndex_ == groupIndex_) {
            other->setChecked(false);
        }
    }
}

// ---------------------------------------------------------------------------------------------

ShapeWidget::ShapeWidget(QWidget* parent) : QWidget(parent) {}

void ShapeWidget::paintEvent(QPaintEvent*) {
    if (width() <= 0 || height() <= 0) {
        return;
    }
    QImage face(size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage's pixels are uninitialised; clearing them lets the parent show through around
    // the circle.
    face.fill(Qt::transparent);
    Canvas canvas(face);
    canvas.brushColor = brushColor;
    canvas.ellipse(0, 0, width(), height());
    QPainter(this).drawImage(0, 0, face);
}

}  // namespace platform
