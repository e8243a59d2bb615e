// SPDX-License-Identifier: GPL-3.0-or-later
// A top-level window that owns its components in a numbered list, paints its graphic controls
// on its own surface, and knows its outer size (frame and caption included).
//
// Implemented in platform/form.cpp (components, painting, mouse) and platform/formframe.cpp
// (the outer size, the frame and the places asked for it).
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QSize>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "platform/graphic.h"

namespace platform {

class Form : public QWidget {
    Q_OBJECT

  public:
    explicit Form(QWidget* parent = nullptr);
    ~Form() override;

    // The owned components, in creation order: a component's number is its place in this list.
    // Components live as long as the form.
    int own(QObject* component);
    int componentCount() const { return static_cast<int>(components_.size()); }
    QObject* component(int number) const;                // null outside the list
    int componentIndex(const QObject* component) const;  // -1 for one the form does not own

    // The size of the whole window, frame and caption included: the size the window has, with
    // the frame as the window system last reported it (none until it reports one).
    QSize outerSize() const { return size().grownBy(frame_); }
    // Sizes the window so that its outer size is this, with the frame as it stands now. Asked
    // before the window system has framed the window, the size is asked again for the frame
    // once it comes, unless the window has been given another size in between.
    void setOuterSize(int width, int height);
    // Runs after every change of the outer size (the window's own size, or the frame's).
    std::function<void()> onResize;
    // Whether the window opens centred on the desktop; otherwise it opens where it was put.
    bool centreWhenShown = true;
    // Puts the frame's top left corner at this point of the screen. Asked before the window
    // system has framed the window, the place is taken again for the frame once it comes.
    void moveFrame(int left, int top);
    // Where the frame's top left corner stands, with the frame as it stands now: QWidget::pos()
    // counts the frame only once the widget has taken it in, at its next move or resize.
    QPoint framePosition() const {
        return geometry().topLeft() - QPoint(frame_.left(), frame_.top());
    }
    // Takes in the frame as the window system reports it now, without waiting for its next
    // event.
    void checkFrame();
    // A pointer move over the window where no graphic control lies, in client coordinates.
    MouseMoveHandler onMouseMove;
    // The cursor over the window's own surface and the graphic controls that keep the default.
    Qt::CursorShape cursorShape = Qt::ArrowCursor;

    // Repaints asked for by the controls are merged and spaced at least this far apart: about as
    // often as a screen can show them, however often the markers move.
    static constexpr int repaintIntervalMs = 16;
    // How long the window manager's configure events must have stopped, once it has framed the
    // window, before the size and place are asked again for the frame.
    static constexpr int frameSettleMs = 100;
    // How long the first show waits, before the window is mapped, for the window manager to
    // announce the frame it will give (on X11, where it says it does).
    static constexpr int frameAnnouncementWaitMs = 250;

    // Asks for a repaint of the whole surface, or of an area of it, at the next repaint (at most
    // one per repaint interval). Graphic controls ask for their own old and new places.
    void invalidate();
    void invalidate(const QRect& area);
    // Repaints an area of a child widget with the next repaint of the surface rather than at
    // once, so that a status text changing every few ticks adds no repaints of its own.
    void updateWithSurface(QWidget* child, const QRect& area);
    // Moves the window so that its outer box is centred on the desktop (again once the window
    // system has framed it, as for moveFrame).
    void moveToDesktopCentre();
    // The topmost visible graphic control whose box holds the point, or null.
    GraphicControl* controlAt(QPoint point) const;
    const std::vector<GraphicControl*>& graphics() const { return graphics_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    friend class GraphicControl;
    void addGraphic(GraphicControl* control);
    void removeGraphic(GraphicControl* control);
    void checkOuterSize();
    void queue(GraphicControl* control);
    void scheduleRepaint();
    void repaintDue();
    void updateCursor(GraphicControl* under);

    QList<QObject*> components_;
    std::vector<GraphicControl*> graphics_;  // bottom first

    QTimer repaintTimer_;  // single shot: the next repaint
    QElapsedTimer sinceLastRepaint_;
    bool repaintPending_ = false;
    bool wholePending_ = false;            // the next repaint covers the whole surface
    std::vector<GraphicControl*> queued_;  // changed since the last repaint
    std::vector<QRect> pendingAreas_;      // other areas to repaint
    std::vector<std::pair<QPointer<QWidget>, QRect>> pendingChildAreas_;

    GraphicControl* captured_ = nullptr;  // the control a held button was pressed on
    bool clickPending_ = false;  // the left button went down on captured_, and nothing else since
    Qt::CursorShape shownCursor_ = Qt::ArrowCursor;

    // The frame (platform/formframe.cpp).
    // The window system tells of a frame in its own events, which Qt does not pass on as a move
    // or a resize: the frame is looked at again after each of them has been handled.
    void queueFrameCheck();
    // The first frame has come: the size and place asked before it, for the window without a
    // frame, are asked again for the frame.
    void askAgainForFrame();
    // Whether the window system is X11, where window managers report frames in a property.
    static bool onX11();
    // On X11, under a window manager that reports no frame: the frame its parents make around
    // the window, once the window is mapped in it.
    std::optional<QMargins> frameMadeByParents() const;
    // On X11, the frame the window manager announces before the window is mapped, if it does.
    std::optional<QMargins> frameAnnouncedBeforeMapping() const;
    // On X11, the window's size as the window system has it now, asked of it.
    std::optional<QSize> sizeInWindowSystem() const;
    // On X11, puts the frame's corner at this point without a word on the size.
    void placeFrameOnly(QPoint frameAt);
    // The window's own size for this outer size, with the frame as it stands.
    QSize sizeWithin(QSize outer) const;
    // Where the frame's top left corner goes for a window of this outer size centred on the
    // desktop.
    QPoint desktopCentreFor(QSize outer) const;

    QMargins frame_;   // as last reported, if it could be a frame
    QSize lastOuter_;  // as the last onResize saw it
    bool shownOnce_ = false;
    bool framed_ = false;            // a frame has been reported since the first show
    bool framedSinceShown_ = false;  // ... since the window was last shown
    bool frameCheckQueued_ = false;
    bool extentsReported_ = false;  // the window manager has set the frame's extents (X11)
    bool mappedInX11_ = false;      // the window is mapped (X11)
    QMargins sizeAskedFor_;         // the frame the size was last asked for
    QMargins placeAskedFor_;        // ... and the place
    // The size the window system last gave the window before it was mapped (X11): the window
    // manager's own, if it gave one as it framed the window.
    QSize sizeBeforeMap_;
    // Single shot, from the first frame on X11 until no configure event has come for a while:
    // then the size and place are asked again for the frame.
    QTimer frameSettle_;
    // The last outer size asked of setOuterSize, and the size it gave the window.
    QSize askedOuter_;
    QSize askedSize_;
    // The last place asked: the desktop's centre, or a point for the frame.
    bool askedCentre_ = false;
    QSize centredFor_;  // the outer size the desktop's centre was last found for
    std::optional<QPoint> askedFrameAt_;
};

}  // namespace platform
