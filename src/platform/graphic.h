// SPDX-License-Identifier: GPL-3.0-or-later
// Controls without a window of their own: shapes, images and paint boxes. Their form paints them
// on its own surface in creation order (each above those made before it) and hit-tests them, so
// that hundreds of markers can move a thousand times a second without a native widget each.
#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QRect>
#include <functional>

#include "platform/canvas.h"

class QPainter;

namespace platform {

class Form;
class GraphicControl;

// A press: the control pressed, the button, the modifier keys and the point in the control's
// own coordinates.
using MouseDownHandler = std::function<void(GraphicControl* sender, Qt::MouseButton button,
                                            Qt::KeyboardModifiers shift, int x, int y)>;
// A move of the pointer, in the receiving control's own coordinates.
using MouseMoveHandler = std::function<void(Qt::KeyboardModifiers shift, int x, int y)>;

class GraphicControl : public QObject {
    Q_OBJECT

  public:
    // Owned by `form`, which it is placed on, above every graphic control made before it.
    explicit GraphicControl(Form& form);
    ~GraphicControl() override;

    Form& form() const { return *form_; }

    int left() const { return bounds_.x(); }
    int top() const { return bounds_.y(); }
    int width() const { return bounds_.width(); }
    int height() const { return bounds_.height(); }
    const QRect& bounds() const { return bounds_; }
    bool isVisible() const { return visible_; }

    void setLeft(int left);
    void setTop(int top);
    virtual void setWidth(int width);
    virtual void setHeight(int height);
    void setVisible(bool visible);

    Qt::CursorShape cursor = Qt::CrossCursor;
    MouseDownHandler onMouseDown;
    MouseMoveHandler onMouseMove;
    // A click: the left button pressed and released on the control. The second press of a
    // double-click is no click of its own.
    std::function<void()> onClick;

    // Paints the control at its place in the form's coordinates.
    virtual void paint(QPainter& painter) = 0;

  protected:
    // Asks the form to paint again soon.
    void changed();
    virtual void resized() {}
    virtual void shown() {}  // made visible

  private:
    friend class Form;
    Form* form_;
    QRect bounds_;
    bool visible_ = true;
    QRect painted_;        // where the form last painted it (empty: nowhere)
    bool queued_ = false;  // in the form's list of controls to repaint
};

// A filled figure with a black outline one pixel wide, drawn from a picture made once per
// figure, size and colour.
class Shape : public GraphicControl {
    Q_OBJECT

  public:
    enum class Kind { rectangle, circle };

    explicit Shape(Form& form);

    Kind kind() const { return kind_; }
    void setKind(Kind kind);
    QColor brushColor() const { return brush_; }
    void setBrushColor(const QColor& color);

    void paint(QPainter& painter) override;

    // The figure as drawn, transparent around it.
    const QImage& face() const;

  protected:
    void resized() override;

  private:
    Kind kind_ = Kind::rectangle;
    QColor brush_ = Qt::white;
    mutable const QImage* face_ = nullptr;  // in the shared cache of figures
};

// A picture with its drawing surface: a bitmap made at the control's size when the canvas is
// first used, shown at the control's top left corner and never resized with the control.
class Image : public GraphicControl {
    Q_OBJECT

  public:
    explicit Image(Form& form);

    // The surface to draw on; made on first use. The form shows what is drawn at its next paint.
    Canvas& canvas();
    // The surface as it stands (null before the canvas was first used).
    const QImage& picture() const { return bitmap_; }
    // One pixel of the surface, repainting only that pixel; a point outside is not drawn.
    void setPixel(int x, int y, const QColor& color);

    // Paints without the pixels of the colour of the surface's bottom-left pixel.
    bool transparent() const { return transparent_; }
    void setTransparent(bool on);
    // Keeps the control at the size of its surface, once there is one.
    bool autoSize() const { return autoSize_; }
    void setAutoSize(bool on);
    void setWidth(int width) override;
    void setHeight(int height) override;

    void paint(QPainter& painter) override;

  private:
    QImage bitmap_;
    Canvas canvas_{bitmap_};
    bool transparent_ = false;
    bool autoSize_ = false;
    QImage shown_;  // the surface with its transparent colour cleared, made when painted
    bool shownStale_ = true;
};

// A box with no background of its own whose owner paints on it in onPaint. What onPaint drew is
// kept and shown again until the box is invalidated, resized or shown anew.
class PaintBox : public GraphicControl {
    Q_OBJECT

  public:
    explicit PaintBox(Form& form);

    std::function<void()> onPaint;
    // The surface onPaint draws on, the box's size, clear at the start of each onPaint.
    Canvas& canvas() { return canvas_; }
    // Has onPaint run again before the next paint.
    void invalidate();

    void paint(QPainter& painter) override;

  protected:
    void resized() override { invalidate(); }
    void shown() override { invalidate(); }

  private:
    QImage surface_;
    Canvas canvas_{surface_};
    bool stale_ = true;
};

}  // namespace platform
