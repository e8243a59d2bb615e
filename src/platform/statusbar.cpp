// SPDX-License-Identifier: GPL-3.0-or-later
// The status bar's panels: places, texts and painting.
#include "platform/statusbar.h"

#include <QPainter>
#include <algorithm>

#include "platform/form.h"

namespace platform {

namespace {

constexpr int textInset = 3;  // between a panel's edge and its text

}  // namespace

StatusBar::StatusBar(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    // Mouse events the bar does not handle stop here instead of passing on to its parent.
    setAttribute(Qt::WA_NoMousePropagation);
    // Set explicitly, since a widget without a cursor of its own shows its parent's.
    setCursor(Qt::ArrowCursor);
}

void StatusBar::addPanel(const QString& text, int width, Qt::Alignment alignment) {
    panels_.push_back({text, width, alignment});
    update();
}

QString StatusBar::panelText(int index) const {
    return index >= 0 && index < panelCount() ? panels_[index].text : QString();
}

void StatusBar::setPanelText(int index, const QString& text) {
    // An index outside the panels is ignored, just as the getters answer it with an empty value.
    if (index < 0 || index >= panelCount() || panels_[index].text == text) {
        return;
    }
    panels_[index].text = text;
    if (auto* form = qobject_cast<Form*>(window())) {
        form->updateWithSurface(this, panelRect(index));
    } else {
        update(panelRect(index));
    }
}

int StatusBar::panelWidth(int index) const {
    return index >= 0 && index < panelCount() ? panels_[index].width : 0;
}

Qt::Alignment StatusBar::panelAlignment(int index) const {
    return index >= 0 && index < panelCount() ? panels_[index].alignment : Qt::Alignment();
}

QRect StatusBar::panelRect(int index) const {
    if (index < 0 || index >= panelCount()) {
        return {};
    }
    int left = 0;
    for (int i = 0; i < index; ++i) {
        left += panels_[i].width;
    }
    // The last panel's stored width plays no part here: with widths 100 and 50 in a bar 400 wide,
    // panel 1 starts at 100 and is 300 wide.
    const int right = index == panelCount() - 1 ? width() : left + panels_[index].width;
    // A bar narrower than the panels before the last one would give a negative width: 80 - 100 =
    // -20 becomes 0.
    return QRect(left, 0, std::max(right - left, 0), height());
}

void StatusBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor light = palette().color(QPalette::Light);
    const QColor dark = palette().color(QPalette::Dark);
    for (int i = 0; i < panelCount(); ++i) {
        // Each panel is sunken, one pixel apart from the next.
        const QRect box = panelRect(i).adjusted(0, 2, -2, -1);
        // Dark above and left, light below and right makes the panel look sunken. The light lines
        // come second, so they take the two corners where both colours meet.
        p.setPen(dark);
        p.drawLine(box.topLeft(), box.topRight());
        p.drawLine(box.topLeft(), box.bottomLeft());
        p.setPen(light);
        p.drawLine(box.bottomLeft(), box.bottomRight());
        p.drawLine(box.topRight(), box.bottomRight());
        p.setPen(palette().color(QPalette::WindowText));
        // The stored alignment supplies the horizontal side, and vertical centring is added here
        // for each panel.
        p.drawText(box.adjusted(textInset, 1, -textInset, -1),
                   panels_[i].alignment | Qt::AlignVCenter | Qt::TextSingleLine, panels_[i].text);
    }
}

}  // namespace platform
