// SPDX-License-Identifier: GPL-3.0-or-later
// Shapes, images and paint boxes painted by their form.
#include "platform/graphic.h"

#include <QPainter>
#include <algorithm>
#include <map>
#include <tuple>

#include "platform/form.h"

namespace platform {

GraphicControl::GraphicControl(Form& form) : QObject(&form), form_(&form) {
    form.addGraphic(this);
}

GraphicControl::~GraphicControl() {
    form_->removeGraphic(this);
}

void GraphicControl::changed() {
    form_->queue(this);
}

void GraphicControl::setLeft(int left) {
    if (left != bounds_.x()) {
        bounds_.moveLeft(left);
        if (visible_) {
            changed();
        }
    }
}

void GraphicControl::setTop(int top) {
    if (top != bounds_.y()) {
        bounds_.moveTop(top);
        if (visible_) {
            changed();
        }
    }
}

void GraphicControl::setWidth(int width) {
    width = std::max(width, 0);
    if (width != bounds_.width()) {
        bounds_.setWidth(width);
        resized();
        changed();
    }
}

void GraphicControl::setHeight(int height) {
    height = std::max(height, 0);
    if (height != bounds_.height()) {
        bounds_.setHeight(height);
        resized();
        changed();
    }
}

void GraphicControl::setVisible(bool visible) {
    if (visible != visible_) {
        visible_ = visible;
        if (visible) {
            shown();
        }
        changed();
    }
}

// ---------------------------------------------------------------------------------------------

namespace {

// Blends `source` of `image` with its top left corner at `at`, a band of rows at a time. Qt's
// raster engine hands a blend of more than about a hundred rows to its thread pool, and waking
// those threads for every frame costs more than the blend itself; bands keep it on this thread.
void blendInBands(QPainter& painter, QPoint at, const QImage& image, QRect source) {
    constexpr int band = 32;
    QRect shown = source;
    if (painter.hasClipping()) {
        // Only what can show: the clip, in the picture's coordinates.
        const QRect clip = painter.clipBoundingRect().toAlignedRect();
        shown &= clip.translated(source.topLeft() - at);
    }
    for (int y = shown.top(); y <= shown.bottom(); y += band) {
        const QRect part(shown.left(), y, shown.width(), std::min(band, shown.bottom() + 1 - y));
        painter.drawImage(at + (part.topLeft() - source.topLeft()), image, part);
    }
}

// Figures drawn so far, by kind, size and colour. A run needs a handful (the 4-pixel aqua
// marker, the 6-pixel ones in the colours chosen, the Sun, Jupiter), so nothing is ever dropped;
// map nodes keep their address, which the shapes hold on to.
const QImage& figure(Shape::Kind kind, int width, int height, QRgb color) {
    static std::map<std::tuple<int, int, int, QRgb>, QImage> figures;
    const auto key = std::make_tuple(static_cast<int>(kind), width, height, color);
    auto found = figures.find(key);
    if (found != figures.end()) {
        return found->second;
    }
    QImage image;
    if (width > 0 && height > 0) {
        image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        Canvas canvas(image);
        canvas.brushColor = QColor::fromRgba(color);
        if (kind == Shape::Kind::circle) {
            canvas.ellipse(0, 0, width, height);
        } else {
            canvas.rectangle(0, 0, width, height);
        }
    }
    return figures.emplace(key, std::move(image)).first->second;
}

}  // namespace

Shape::Shape(Form& form) : GraphicControl(form) {}

void Shape::setKind(Kind kind) {
    if (kind != kind_) {
        kind_ = kind;
        face_ = nullptr;
        changed();
    }
}

void Shape::setBrushColor(const QColor& color) {
    if (color != brush_) {
        brush_ = color;
        face_ = nullptr;
        changed();
    }
}

void Shape::resized() {
    face_ = nullptr;
}

const QImage& Shape::face() const {
    if (!face_) {
        face_ = &figure(kind_, width(), height(), brush_.rgba());
    }
    return *face_;
}

void Shape::paint(QPainter& painter) {
    const QImage& image = face();
    if (!image.isNull()) {
        painter.drawImage(bounds().topLeft(), image);
    }
}

// ---------------------------------------------------------------------------------------------

Image::Image(Form& form) : GraphicControl(form) {}

Canvas& Image::canvas() {
    if (bitmap_.isNull() && width() > 0 && height() > 0) {
        bitmap_ = QImage(width(), height(), QImage::Format_RGB32);
        bitmap_.fill(Qt::white);
    }
    shownStale_ = true;
    changed();
    return canvas_;
}

void Image::setPixel(int x, int y, const QColor& color) {
    if (!bitmap_.valid(x, y)) {
        return;
    }
    canvas_.setPixel(x, y, color);
    shownStale_ = true;
    if (isVisible() && x < width() && y < height()) {
        form().invalidate(QRect(left() + x, top() + y, 1, 1));
    }
}

void Image::setTransparent(bool on) {
    if (on != transparent_) {
        transparent_ = on;
        shownStale_ = true;
        changed();
    }
}

void Image::setAutoSize(bool on) {
    autoSize_ = on;
    if (on && !bitmap_.isNull()) {
        GraphicControl::setWidth(bitmap_.width());
        GraphicControl::setHeight(bitmap_.height());
    }
}

void Image::setWidth(int width) {
    GraphicControl::setWidth(autoSize_ && !bitmap_.isNull() ? bitmap_.width() : width);
}

void Image::setHeight(int height) {
    GraphicControl::setHeight(autoSize_ && !bitmap_.isNull() ? bitmap_.height() : height);
}

void Image::paint(QPainter& painter) {
    if (bitmap_.isNull()) {
        return;
    }
    const QRect source(0, 0, std::min(width(), bitmap_.width()),
                       std::min(height(), bitmap_.height()));
    if (!transparent_) {
        // An opaque picture is copied straight in, as long as the clip stays a rectangle.
        if (source.size() == bitmap_.size()) {
            painter.drawImage(bounds().topLeft(), bitmap_);
        } else {
            painter.save();
            painter.setClipRect(bounds(), Qt::IntersectClip);
            painter.drawImage(bounds().topLeft(), bitmap_);
            painter.restore();
        }
        return;
    }
    if (shownStale_) {
        // The background is whatever colour the bottom-left pixel has.
        const QRgb key = bitmap_.pixel(0, bitmap_.height() - 1);
        shown_ = bitmap_.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < shown_.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(shown_.scanLine(y));
            for (int x = 0; x < shown_.width(); ++x) {
                if (qRgb(qRed(row[x]), qGreen(row[x]), qBlue(row[x])) == key) {
                    row[x] = 0;
                }
            }
        }
        shownStale_ = false;
    }
    blendInBands(painter, bounds().topLeft(), shown_, source);
}

// ---------------------------------------------------------------------------------------------

PaintBox::PaintBox(Form& form) : GraphicControl(form) {}

void PaintBox::invalidate() {
    stale_ = true;
    changed();
}

void PaintBox::paint(QPainter& painter) {
    if (width() <= 0 || height() <= 0) {
        return;
    }
    if (stale_) {
        if (surface_.size() != bounds().size()) {
            surface_ = QImage(bounds().size(), QImage::Format_ARGB32_Premultiplied);
        }
        surface_.fill(Qt::transparent);
        stale_ = false;
        if (onPaint) {
            onPaint();
        }
    }
    blendInBands(painter, bounds().topLeft(), surface_, surface_.rect());
}

}  // namespace platform
