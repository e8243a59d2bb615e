// SPDX-License-Identifier: GPL-3.0-or-later
// The window surface: owned components, graphic controls painted and hit-tested. The outer
// size and the frame are in platform/formframe.cpp.
#include "platform/form.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cstdint>

namespace platform {

Form::Form(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    repaintTimer_.setSingleShot(true);
    connect(&repaintTimer_, &QTimer::timeout, this, &Form::repaintDue);
    frameSettle_.setSingleShot(true);
    frameSettle_.setInterval(frameSettleMs);
    connect(&frameSettle_, &QTimer::timeout, this, &Form::askAgainForFrame);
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
