// The window surface: owned components, graphic controls painted and hit-tested, outer size.
#include "platform/form.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>

namespace platform {

namespace {

QMargins marginsOf(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(),
                    frame.right() - client.right(), frame.bottom() - client.bottom());
}

// A window manager frames a new window a few milliseconds after it is shown, sometimes after
// the first expose, and not always with a move or resize of the client: look for a while.
constexpr int framePollMs = 10;
constexpr int framePolls = 100;

}  // namespace

Form::Form(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    repaintTimer_.setSingleShot(true);
    connect(&repaintTimer_, &QTimer::timeout, this, &Form::repaintDue);
    framePoll_.setInterval(framePollMs);
    connect(&framePoll_, &QTimer::timeout, this, [this] {
        checkFrame();
        if (--framePollsLeft_ <= 0) {
            framePoll_.stop();
        }
    });
}

Form::~Form() {
    // Before the members go: each graphic control takes itself off the list as it dies.
    while (!graphics_.empty()) {
        delete graphics_.back();
    }
}

int Form::own(QObject* component) {
    components_.append(component);
    return static_cast<int>(components_.size()) - 1;
}

QObject* Form::component(int number) const {
    return number >= 0 && number < components_.size() ? components_[number] : nullptr;
}

int Form::componentIndex(const QObject* component) const {
    return static_cast<int>(components_.indexOf(component));
}

void Form::addGraphic(GraphicControl* control) {
    graphics_.push_back(control);
    own(control);
}

void Form::removeGraphic(GraphicControl* control) {
    std::erase(graphics_, control);
    components_.removeAll(control);
    if (captured_ == control) {
        captured_ = nullptr;
    }
    invalidate();
}

// ---------------------------------------------------------------------------------------------
// Outer size

void Form::setOuterSize(int width, int height) {
    wantedOuter_ = QSize(width, height);
    const QMargins m = marginsOf(*this);
    resize(std::max(width - m.left() - m.right(), 1), std::max(height - m.top() - m.bottom(), 1));
}

void Form::moveToDesktopCentre() {
    const QScreen* where = screen();
    if (!where) {
        return;
    }
    const QRect desktop = where->virtualGeometry();
    const QSize outer = outerSize();
    move(desktop.left() + std::max((desktop.width() - outer.width()) / 2, 0),
         desktop.top() + std::max((desktop.height() - outer.height()) / 2, 0));
}

void Form::moveFrame(int left, int top) {
    if (!framed_) {
        frameAt_ = QPoint(left, top);
    }
    move(left, top);
}

void Form::checkOuterSize() {
    const QSize outer = outerSize();
    if (outer != lastOuter_) {
        lastOuter_ = outer;
        if (onResize) {
            onResize();
        }
    }
}

void Form::checkFrame() {
    const QMargins margins = marginsOf(*this);
    // Frames reported before the first show (the pending resize at show time can already see
    // one) count from the show on, so that the outer size is applied again.
    if (shownOnce_ && margins != lastMargins_) {
        lastMargins_ = margins;
        if (!framed_ && !margins.isNull()) {
            // The frame has come: the window opens at its outer size, centred.
            framed_ = true;
            if (wantedOuter_.isValid()) {
                setOuterSize(wantedOuter_.width(), wantedOuter_.height());
            }
            if (centreWhenShown) {
                moveToDesktopCentre();
            } else if (frameAt_) {
                move(*frameAt_);
            }
            frameAt_.reset();
        }
    }
    checkOuterSize();
}

void Form::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!shownOnce_) {
        shownOnce_ = true;
        if (centreWhenShown) {
            moveToDesktopCentre();
        }
        framePollsLeft_ = framePolls;
        framePoll_.start();
    }
    checkFrame();
}

void Form::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    checkFrame();
}

void Form::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    checkFrame();
}

// ---------------------------------------------------------------------------------------------
// Painting

void Form::invalidate() {
    if (repaintPending_) {
        return;
    }
    repaintPending_ = true;
    const qint64 wait =
        sinceLastRepaint_.isValid() ? repaintIntervalMs - sinceLastRepaint_.elapsed() : 0;
    repaintTimer_.start(static_cast<int>(std::max<qint64>(wait, 0)));
}

void Form::repaintDue() {
    repaintPending_ = false;
    sinceLastRepaint_.start();
    update();
}

void Form::paintEvent(QPaintEvent* event) {
    // Rectangle by rectangle: the area to paint leaves out the panels on top, and Qt's raster
    // engine copies a picture straight in only under a rectangular clip; under any other it
    // blends row by row and hands large blends to its thread pool, whose wake-ups at every
    // frame cost more than the painting itself.
    QPainter painter(this);
    for (const QRect& area : event->region()) {
        painter.setClipRect(area);
        painter.fillRect(area, palette().window());
        for (GraphicControl* control : graphics_) {
            if (control->isVisible() && control->bounds().intersects(area)) {
                control->paint(painter);
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Mouse

GraphicControl* Form::controlAt(QPoint point) const {
    for (auto it = graphics_.rbegin(); it != graphics_.rend(); ++it) {
        GraphicControl* control = *it;
        if (control->isVisible() && control->bounds().contains(point) &&
            control->hit(point - control->bounds().topLeft())) {
            return control;
        }
    }
    return nullptr;
}

void Form::updateCursor(GraphicControl* under) {
    const Qt::CursorShape shape = under ? under->cursor : cursorShape;
    if (shape != shownCursor_ || cursor().shape() != shape) {
        shownCursor_ = shape;
        setCursor(shape);
    }
}

void Form::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    GraphicControl* target = controlAt(p);
    captured_ = target;
    if (target && target->onMouseDown) {
        target->onMouseDown(target, event->button(), event->modifiers(), p.x() - target->left(),
                            p.y() - target->top());
    }
}

void Form::mouseReleaseEvent(QMouseEvent* event) {
    GraphicControl* pressed = captured_;
    if (event->buttons() == Qt::NoButton) {
        captured_ = nullptr;
    }
    if (pressed && controlAt(event->position().toPoint()) == pressed && pressed->onClick) {
        pressed->onClick();
    }
}

void Form::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    GraphicControl* target =
        event->buttons() != Qt::NoButton && captured_ ? captured_ : controlAt(p);
    updateCursor(target);
    if (target) {
        if (target->onMouseMove) {
            target->onMouseMove(event->modifiers(), p.x() - target->left(), p.y() - target->top());
        }
    } else if (onMouseMove) {
        onMouseMove(event->modifiers(), p.x(), p.y());
    }
}

}  // namespace platform
