// SPDX-License-Identifier: GPL-3.0-or-later
// The window's outer size and its frame: the frame taken in as the window system reports it, and
// the size and place asked before the first frame asked again for it.
#include <QElapsedTimer>
#include <QScreen>
#include <QThread>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "numbers/rounding.h"
#include "platform/form.h"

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
// A reply of the window system, freed with it.
template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <class T>
Reply<T> reply(T* answer) {
    return Reply<T>(answer, &std::free);
}

xcb_connection_t* x11Connection() {
    const auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atomNamed(const char* name) {
    xcb_connection_t* connection = x11Connection();
    if (!connection) {
        return XCB_ATOM_NONE;
    }
    const auto answer = reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr));
    return answer ? answer->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The atom of the property in which a window manager gives a window's frame extents; none where
// the program does not run on X11.
xcb_atom_t frameExtentsAtom() {
    static const xcb_atom_t atom = atomNamed("_NET_FRAME_EXTENTS");
    return atom;
}

// Whether the window manager that runs says it supports this, in the list of what it supports on
// the root window. One that keeps no such list (twm) supports none of it.
bool managerSupports(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t what) {
    static const xcb_atom_t supported = atomNamed("_NET_SUPPORTED");
    const auto answer = reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, supported, XCB_ATOM_ATOM, 0, 1024),
        nullptr));
    if (!answer || answer->format != 32 || what == XCB_ATOM_NONE) {
        return false;
    }
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(answer.get()));
    const int count = xcb_get_property_value_length(answer.get()) / int(sizeof(xcb_atom_t));
    return std::find(atoms, atoms + count, what) != atoms + count;
}

xcb_window_t rootOf(xcb_connection_t* connection) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    return screen ? screen->root : xcb_window_t(XCB_WINDOW_NONE);
}

// The frame's extents as the window manager has set them on the window, if it has.
std::optional<QMargins> extentsOf(xcb_connection_t* connection, xcb_window_t window) {
    const auto answer = reply(xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, window, frameExtentsAtom(), XCB_ATOM_CARDINAL, 0, 4),
        nullptr));
    if (!answer || answer->format != 32 || xcb_get_property_value_length(answer.get()) != 16) {
        return std::nullopt;
    }
    const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(answer.get()));
    // Left, right, top, bottom; a frame of thousands of pixels is no frame.
    if (std::any_of(v, v + 4, [](uint32_t e) { return e > 10000; })) {
        return std::nullopt;
    }
    return QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
}

// The frame that the window manager means to give the window, asked of it before the window is
// mapped, waiting for its answer at most this long. None where it does not say it answers, or
// did not in time.
std::optional<QMargins> frameAnnounced(xcb_connection_t* connection, xcb_window_t window,
                                       int waitMs) {
    static const xcb_atom_t request = atomNamed("_NET_REQUEST_FRAME_EXTENTS");
    const xcb_window_t root = rootOf(connection);
    if (root == XCB_WINDOW_NONE || !managerSupports(connection, root, request)) {
        return std::nullopt;
    }
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = request;
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (auto extents = extentsOf(connection, window)) {
            return extents;
        }
        if (waited.elapsed() >= waitMs) {
            return std::nullopt;
        }
        QThread::msleep(2);
    }
}

// The frame that the window's parents make around it, in the window system's pixels: from the
// window to the outer edge of its topmost parent below the root, that parent's border included.
// None while the window has no parent of its own (no window manager has framed it).
std::optional<QMargins> frameFromParents(xcb_connection_t* connection, xcb_window_t window) {
    xcb_window_t top = window;
    xcb_window_t root = XCB_WINDOW_NONE;
    for (;;) {
        const auto tree =
            reply(xcb_query_tree_reply(connection, xcb_query_tree(connection, top), nullptr));
        if (!tree) {
            return std::nullopt;
        }
        root = tree->root;
        if (tree->parent == root || tree->parent == XCB_WINDOW_NONE) {
            break;
        }
        top = tree->parent;
    }
    if (top == window || managerSupports(connection, root, frameExtentsAtom())) {
        return std::nullopt;
    }
    const auto frame =
        reply(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, top), nullptr));
    const auto client =
        reply(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    const auto at = reply(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, top, 0, 0), nullptr));
    if (!frame || !client || !at) {
        return std::nullopt;
    }
    const int border = frame->border_width;
    const int left = at->dst_x + border;
    const int topEdge = at->dst_y + border;
    return QMargins(left, topEdge, frame->width + 2 * border - left - client->width,
                    frame->height + 2 * border - topEdge - client->height);
}

// Margins in the window system's pixels, in the window's own.
QMargins scaledDown(const QMargins& m, qreal ratio) {
    const auto own = [ratio](int v) { return numbers::nearest(v / ratio); };
    return QMargins(own(m.left()), own(m.top()), own(m.right()), own(m.bottom()));
}

// A frame of the window as read(connection, window) finds it, in the window's own pixels.
template <class Read>
std::optional<QMargins> frameOf(const QWindow* window, Read read) {
    xcb_connection_t* connection = x11Connection();
    if (!connection || !window) {
        return std::nullopt;
    }
    const auto frame = read(connection, static_cast<xcb_window_t>(window->winId()));
    if (!frame) {
        return std::nullopt;
    }
    return scaledDown(*frame, window->devicePixelRatio());
}
#endif

}  // namespace

QSize Form::sizeWithin(QSize outer) const {
    return outer.shrunkBy(frame_).expandedTo(QSize(1, 1));
}

void Form::setOuterSize(int width, int height) {
    askedOuter_ = QSize(width, height);
    askedSize_ = sizeWithin(askedOuter_);
    sizeAskedFor_ = frame_;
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
    centredFor_ = outerSize();
    const QPoint at = desktopCentreFor(centredFor_);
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
    placeAskedFor_ = frame_;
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

std::optional<QMargins> Form::frameMadeByParents() const {
#ifdef ASTEROIDES_HAVE_XCB
    return mappedInX11_ ? frameOf(windowHandle(), frameFromParents) : std::nullopt;
#else
    return std::nullopt;
#endif
}

void Form::checkFrame() {
    frameCheckQueued_ = false;
    QMargins margins = marginsOf(*this);
    // A window manager that never sets the frame's extents (twm) has framed the window once it
    // maps it in its frame: the frame is then whole, and read from the window's parents here,
    // where Qt's own reading may still be the one it made before the window was framed.
    std::optional<QMargins> fromParents;
    if (onX11() && !extentsReported_) {
        fromParents = frameMadeByParents();
        if (fromParents) {
            margins = *fromParents;
        }
    }
    // No frame at all, read before the window manager has framed the window shown again,
    // is the window not framed yet rather than a frame taken off: the last frame stays.
    if (couldBeFrame(margins) && (!margins.isNull() || framedSinceShown_)) {
        frame_ = margins;
        framedSinceShown_ = true;
    }
    // On X11 the frame counts once the window is mapped in it and the window manager has reported
    // its extents, or has mapped the window in a frame when it reports none: until then Qt
    // measures it from the window's parents, which can catch a frame half made while the window
    // is being reparented, and the extents can be the ones it announced before mapping.
    if (shownOnce_ && !framed_ && !frame_.isNull() &&
        (!onX11() || (mappedInX11_ && (extentsReported_ || fromParents)))) {
        framed_ = true;
        if (onX11()) {
            // A window manager that frames a window takes the requests queued for it (a resize
            // asked meanwhile) right after: the size is asked again once it has settled.
            frameSettle_.start();
        } else {
            askAgainForFrame();
        }
    }
    checkOuterSize();
}

std::optional<QSize> Form::sizeInWindowSystem() const {
#ifdef ASTEROIDES_HAVE_XCB
    xcb_connection_t* connection = x11Connection();
    const QWindow* window = windowHandle();
    if (!connection || !window) {
        return std::nullopt;
    }
    const auto geometry = reply(xcb_get_geometry_reply(
        connection, xcb_get_geometry(connection, static_cast<xcb_window_t>(window->winId())),
        nullptr));
    if (!geometry) {
        return std::nullopt;
    }
    const qreal ratio = window->devicePixelRatio();
    return QSize(numbers::nearest(geometry->width / ratio),
                 numbers::nearest(geometry->height / ratio));
#else
    return std::nullopt;
#endif
}

std::optional<QMargins> Form::frameAnnouncedBeforeMapping() const {
#ifdef ASTEROIDES_HAVE_XCB
    return frameOf(windowHandle(), [](xcb_connection_t* connection, xcb_window_t window) {
        return frameAnnounced(connection, window, frameAnnouncementWaitMs);
    });
#else
    return std::nullopt;
#endif
}

void Form::placeFrameOnly(QPoint frameAt) {
#ifdef ASTEROIDES_HAVE_XCB
    xcb_connection_t* connection = x11Connection();
    const QWindow* window = windowHandle();
    if (!connection || !window) {
        return;
    }
    const qreal ratio = window->devicePixelRatio();
    const QPoint at = frameAt + QPoint(frame_.left(), frame_.top());
    const uint32_t place[] = {uint32_t(numbers::nearest(at.x() * ratio)),
                              uint32_t(numbers::nearest(at.y() * ratio))};
    xcb_configure_window(connection, static_cast<xcb_window_t>(window->winId()),
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
    xcb_flush(connection);
#else
    (void)frameAt;
#endif
}

void Form::askAgainForFrame() {
    if ((!askedOuter_.isValid() || sizeAskedFor_ == frame_) && placeAskedFor_ == frame_) {
        // The size was asked for this frame already: asked again, it could only undo a resize
        // that the user asked meanwhile, still on its way through the window manager. Only the
        // place, when the window manager gave the window a size of its own as it mapped it (a
        // rule of its own); a size given later is the user's, who would not have it move.
        const QSize outerAtMap = sizeBeforeMap_.grownBy(frame_);
        if (askedCentre_ && sizeBeforeMap_.isValid() && outerAtMap != centredFor_) {
            placeFrameOnly(desktopCentreFor(outerAtMap));
        }
        return;
    }
    sizeAskedFor_ = placeAskedFor_ = frame_;
    // A size given by the user or the window manager in the meantime stays. Compared with the
    // size the window system has now: the widget's own size, and the last configure event
    // handled, can still be the ones last asked for when the window manager has already made a
    // resize that the user asked.
    QSize client = sizeInWindowSystem().value_or(size());
    if (askedOuter_.isValid() && client == askedSize_) {
        client = askedSize_ = sizeWithin(askedOuter_);
    }
    QPoint frameAt = framePosition();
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
    // (_NET_FRAME_EXTENTS), or none at all, and frames the window with a reparenting, a map and
    // a configure event that may leave its size and place as they were: Qt takes the new frame
    // in as it handles these events, after this filter.
    if (eventType == "xcb_generic_event_t") {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const int type = event->response_type & ~0x80;
        if (type == XCB_PROPERTY_NOTIFY) {
            const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
            if (change->atom == frameExtentsAtom() && change->state == XCB_PROPERTY_NEW_VALUE) {
                extentsReported_ = true;
            }
        }
        const xcb_window_t own =
            windowHandle() ? static_cast<xcb_window_t>(windowHandle()->winId()) : 0;
        if (type == XCB_CONFIGURE_NOTIFY) {
            const auto* configure = static_cast<const xcb_configure_notify_event_t*>(message);
            if (configure->window == own) {
                if (frameSettle_.isActive()) {
                    frameSettle_.start();
                }
                if (!mappedInX11_) {
                    const qreal ratio = windowHandle()->devicePixelRatio();
                    sizeBeforeMap_ = QSize(numbers::nearest(configure->width / ratio),
                                           numbers::nearest(configure->height / ratio));
                }
            }
        } else if (type == XCB_MAP_NOTIFY) {
            if (static_cast<const xcb_map_notify_event_t*>(message)->window == own) {
                mappedInX11_ = true;
            }
        } else if (type == XCB_UNMAP_NOTIFY) {
            if (static_cast<const xcb_unmap_notify_event_t*>(message)->window == own) {
                mappedInX11_ = false;
            }
        }
        if (type == XCB_PROPERTY_NOTIFY || type == XCB_CONFIGURE_NOTIFY ||
            type == XCB_REPARENT_NOTIFY || type == XCB_MAP_NOTIFY) {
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
        // Not mapped yet: where the window manager announces the frame it will give, the size
        // and place are asked for it now, and need not be asked again once it is framed.
        if (onX11() && frame_.isNull()) {
            if (const auto announced = frameAnnouncedBeforeMapping();
                announced && couldBeFrame(*announced)) {
                frame_ = *announced;
                if (askedOuter_.isValid() && size() == askedSize_) {
                    setOuterSize(askedOuter_.width(), askedOuter_.height());
                }
                if (askedFrameAt_ && !centreWhenShown) {
                    moveFrame(askedFrameAt_->x(), askedFrameAt_->y());
                }
            }
        }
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

}  // namespace platform
