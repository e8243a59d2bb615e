// SPDX-License-Identifier: GPL-3.0-or-later
// The window surface: owned components, graphic controls painted and hit-tested, outer size.
#include "platform/form.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#ifdef ASTEROIDES_HAVE_XCB
#include <xcb/xcb.h>
#include <QGuiApplication>
#endif

namespace platform {

namespace {

// The frame as the window system reports it now. Not QWidget::frameGeometry(): a widget takes
// in its window's frame only when the window moves or is resized, and a window manager can frame
// a window without either (openbox, when it leaves the window where it was asked to be).
QMargins marginsOf(const QWidget& widget) {
    const QWindow* window = widget.windowHandle();
    return window ? window->frameMargins() : QMargins();
}

// Until a window manager has set the frame's extents, Qt measures the frame from the window's
// parents, and while the window is being reparented that gives margins that no frame has
// (negative, the frame still 1 x 1): those are not the frame.
bool couldBeFrame(const QMargins& m) {
    return m.left() >= 0 && m.top() >= 0 && m.right() >= 0 && m.bottom() >= 0;
}

#ifdef ASTEROIDES_HAVE_XCB
// The atom of the property in which a window manager gives a window's frame extents; none where
// the program does not run on X11.
xcb_atom_t frameExtentsAtom() {
    static const xcb_atom_t atom = [] {
        const auto* x11 =
            qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
        if (!connection) {
            return xcb_atom_t(XCB_ATOM_NONE);
        }
        static const char name[] = "_NET_FRAME_EXTENTS";
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return result;
    }();
    return atom;
}
#endif

}  // namespace

Form::Form(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    repaintTimer_.setSingleShot(true);
    connect(&repaintTimer_, &QTimer::timeout, this, &Form::repaintDue);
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
    std::erase(queued_, control);
    components_.removeAll(control);
    if (captured_ == control) {
        captured_ = nullptr;
    }
    invalidate(control->painted_);
}

// ---------------------------------------------------------------------------------------------
// Outer size

QSize Form::sizeWithin(QSize outer) const {
    return outer.shrunkBy(frame_).expandedTo(QSize(1, 1));
}

void Form::setOuterSize(int width, int height) {
    askedOuter_ = QSize(width, height);
    askedSize_ = sizeWithin(askedOuter_);
    resize(askedSize_);
}

QPoint Form::desktopCentreFor(QSize outer) const {
    const QScreen* where = screen();
    if (!where) {
        return pos();
    }
    const QRect desktop = where->virtualGeometry();
    return QPoint(desktop.left() + std::max((desktop.width() - outer.width()) / 2, 0),
                  desktop.top() + std::max((desktop.height() - outer.height()) / 2, 0));
}

void Form::moveToDesktopCentre() {
    const QPoint at = desktopCentreFor(outerSize());
    moveFrame(at.x(), at.y());
    askedCentre_ = true;
}

void Form::moveFrame(int left, int top) {
    const QPoint at(left, top);
    // The window itself, by the frame as it stands: move() would place it by the frame the
    // widget took in at its last move or resize.
    setGeometry(QRect(at + QPoint(frame_.left(), frame_.top()), size()));
    if (!framedSinceShown_ && frame_.isNull() && windowHandle()) {
        // No frame yet: the window manager is asked as well to put the corner of whatever
        // frame it gives there, so that its own placement, when it frames the window, is this.
        windowHandle()->setFramePosition(at);
    }
    askedCentre_ = false;
    askedFrameAt_ = at;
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
    frameCheckQueued_ = false;
    const QMargins margins = marginsOf(*this);
    // No frame at all, read before the window manager has framed the window shown again,
    // is the window not framed yet rather than a frame taken off: the last frame stays.
    if (couldBeFrame(margins) && (!margins.isNull() || framedSinceShown_)) {
        frame_ = margins;
        framedSinceShown_ = true;
    }
    // On X11 the frame counts once the window manager has reported its extents: until then Qt
    // measures it from the window's parents, which can catch a frame half made while the window
    // is being reparented.
    if (shownOnce_ && !framed_ && !frame_.isNull() && (extentsReported_ || !onX11())) {
        framed_ = true;
        askAgainForFrame();
    }
    checkOuterSize();
}

void Form::askAgainForFrame() {
    // A size given by the user or the window manager in the meantime stays.
    QSize client = size();
    if (askedOuter_.isValid() && client == askedSize_) {
        client = askedSize_ = sizeWithin(askedOuter_);
    }
    QPoint frameAt = geometry().topLeft() - QPoint(frame_.left(), frame_.top());
    if (askedCentre_) {
        frameAt = desktopCentreFor(client.grownBy(frame_));
    } else if (askedFrameAt_) {
        frameAt = *askedFrameAt_;
    }
    // Size and place in one request: asked apart, Qt asks for the size together with the
    // place where it believes the window stands, which while a window manager frames a window
    // can be a passing one (the corner of the screen).
    setGeometry(QRect(frameAt + QPoint(frame_.left(), frame_.top()), client));
}

bool Form::onX11() {
#ifdef ASTEROIDES_HAVE_XCB
    return frameExtentsAtom() != XCB_ATOM_NONE;
#else
    return false;
#endif
}

void Form::queueFrameCheck() {
    if (!frameCheckQueued_) {
        frameCheckQueued_ = true;
        QMetaObject::invokeMethod(this, &Form::checkFrame, Qt::QueuedConnection);
    }
}

bool Form::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
#ifdef ASTEROIDES_HAVE_XCB
    // On X11 a window manager gives the frame's extents in a property of the window
    // (_NET_FRAME_EXTENTS), and frames the window with a reparenting and a configure event
    // that may leave its size and place as they were: Qt takes the new frame in as it handles
    // these events, after this filter.
    if (eventType == "xcb_generic_event_t") {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const int type = event->response_type & ~0x80;
        if (type == XCB_PROPERTY_NOTIFY) {
            const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
            if (change->atom == frameExtentsAtom() && change->state == XCB_PROPERTY_NEW_VALUE) {
                extentsReported_ = true;
            }
        }
        if (type == XCB_PROPERTY_NOTIFY || type == XCB_CONFIGURE_NOTIFY ||
            type == XCB_REPARENT_NOTIFY) {
            queueFrameCheck();
        }
    }
#endif
    return QWidget::nativeEvent(eventType, message, result);
}

void Form::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!shownOnce_) {
        shownOnce_ = true;
        if (centreWhenShown) {
            moveToDesktopCentre();
        }
    }
    checkFrame();
}

void Form::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    framedSinceShown_ = false;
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
    wholePending_ = true;
    scheduleRepaint();
}

void Form::invalidate(const QRect& area) {
    // The trail marks one pixel many times a tick: keep it once.
    if (!area.isEmpty() && (pendingAreas_.empty() || pendingAreas_.back() != area)) {
        pendingAreas_.push_back(area);
    }
    scheduleRepaint();
}

void Form::updateWithSurface(QWidget* child, const QRect& area) {
    pendingChildAreas_.emplace_back(child, area);
    scheduleRepaint();
}

void Form::queue(GraphicControl* control) {
    if (!control->queued_) {
        control->queued_ = true;
        queued_.push_back(control);
    }
    scheduleRepaint();
}

void Form::scheduleRepaint() {
    if (repaintPending_) {
        return;
    }
    repaintPending_ = true;
    const qint64 wait =
        sinceLastRepaint_.isValid() ? repaintIntervalMs - sinceLastRepaint_.elapsed() : 0;
    repaintTimer_.start(static_cast<int>(std::max<qint64>(wait, 0)));
}

namespace {

// The areas to repaint, rounded out to tiles of this side and merged along each row of tiles:
// a few dozen rectangles instead of hundreds of small ones, and far less to paint and to send
// to the screen than the whole window while the markers move.
constexpr int tileSide = 32;

QRegion tiledRegion(const std::vector<QRect>& areas, const QRect& client) {
    const int columns = (client.width() + tileSide - 1) / tileSide;
    const int rows = (client.height() + tileSide - 1) / tileSide;
    std::vector<std::uint8_t> dirty(static_cast<size_t>(columns) * rows);
    int count = 0;
    for (const QRect& area : areas) {
        const QRect a = area & client;
        if (a.isEmpty()) {
            continue;
        }
        for (int ty = a.top() / tileSide; ty <= a.bottom() / tileSide; ++ty) {
            for (int tx = a.left() / tileSide; tx <= a.right() / tileSide; ++tx) {
                std::uint8_t& tile = dirty[static_cast<size_t>(ty) * columns + tx];
                count += tile == 0;
                tile = 1;
            }
        }
    }
    if (count * 3 > columns * rows * 2) {
        return QRegion(client);  // most of it: one rectangle is cheaper
    }
    std::vector<QRect> runs;
    for (int ty = 0; ty < rows; ++ty) {
        const std::uint8_t* row = &dirty[static_cast<size_t>(ty) * columns];
        for (int tx = 0; tx < columns;) {
            if (!row[tx]) {
                ++tx;
                continue;
            }
            const int first = tx;
            while (tx < columns && row[tx]) {
                ++tx;
            }
            runs.push_back(
                QRect(first * tileSide, ty * tileSide, (tx - first) * tileSide, tileSide) & client);
        }
    }
    QRegion region;
    // Rows of equal height, sorted, merged: the banded form the region keeps.
    region.setRects(runs.data(), static_cast<int>(runs.size()));
    return region;
}

}  // namespace

void Form::repaintDue() {
    repaintPending_ = false;
    sinceLastRepaint_.start();
    std::vector<QRect> areas;
    areas.swap(pendingAreas_);
    for (GraphicControl* control : queued_) {
        areas.push_back(control->painted_);
        control->painted_ = control->isVisible() ? control->bounds() : QRect();
        areas.push_back(control->painted_);
        control->queued_ = false;
    }
    queued_.clear();
    // All of it before the event loop turns again: the window system gets one repaint.
    for (const auto& [child, area] : pendingChildAreas_) {
        if (child) {
            child->update(area);
        }
    }
    pendingChildAreas_.clear();
    if (wholePending_) {
        wholePending_ = false;
        update();
    } else {
        update(tiledRegion(areas, rect()));
    }
}

void Form::paintEvent(QPaintEvent* event) {
    // Rectangle by rectangle: Qt's raster engine copies a picture straight in only under a
    // rectangular clip; under any other it blends row by row and hands large blends to its
    // thread pool, whose wake-ups at every frame cost more than the painting itself.
    const std::vector<QRect> areas(event->region().begin(), event->region().end());
    QPainter painter(this);
    for (const QRect& area : areas) {
        painter.setClipRect(area);
        painter.fillRect(area, palette().window());
    }
    for (GraphicControl* control : graphics_) {
        if (!control->isVisible()) {
            continue;
        }
        const QRect box = control->bounds();
        // The areas come in rows from the top: skip those above the control.
        auto it = std::partition_point(areas.begin(), areas.end(),
                                       [&](const QRect& a) { return a.bottom() < box.top(); });
        for (; it != areas.end() && it->top() <= box.bottom(); ++it) {
            if (it->intersects(box)) {
                painter.setClipRect(*it);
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
        // A control answers over its whole box, the transparent corners of a circle included.
        if (control->isVisible() && control->bounds().contains(point)) {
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
    // Only a press of the left button can begin a click; Qt hands the second press of a
    // double-click here too, as a press (every button's mouse-down handler sees it).
    clickPending_ = event->button() == Qt::LeftButton && event->type() == QEvent::MouseButtonPress;
    if (target && target->onMouseDown) {
        target->onMouseDown(target, event->button(), event->modifiers(), p.x() - target->left(),
                            p.y() - target->top());
    }
}

void Form::mouseReleaseEvent(QMouseEvent* event) {
    GraphicControl* pressed = captured_;
    const bool click = clickPending_ && event->button() == Qt::LeftButton;
    if (event->button() == Qt::LeftButton) {
        clickPending_ = false;
    }
    if (event->buttons() == Qt::NoButton) {
        captured_ = nullptr;
    }
    if (click && pressed && controlAt(event->position().toPoint()) == pressed && pressed->onClick) {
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
