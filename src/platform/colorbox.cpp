// SPDX-License-Identifier: GPL-3.0-or-later
// The colour drop-down: its list of named colours, the swatches and the row height.
#include "platform/colorbox.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QStyledItemDelegate>

#include <algorithm>

#include "platform/colors.h"

namespace platform {

namespace {

struct FixedColor {
    const char* name;
    const QColor& color;
};

const FixedColor fixedColors[] = {
    {"clBlack", clBlack},
    {"clMaroon", clMaroon},
    {"clGreen", clGreen},
    {"clOlive", clOlive},
    {"clNavy", clNavy},
    {"clPurple", clPurple},
    {"clTeal", clTeal},
    {"clGray", clGray},
    {"clSilver", clSilver},
    {"clRed", clRed},
    {"clLime", clLime},
    {"clYellow", clYellow},
    {"clBlue", clBlue},
    {"clFuchsia", clFuchsia},
    {"clAqua", clAqua},
    {"clWhite", clWhite},
    {"clMoneyGreen", clMoneyGreen},
    {"clSkyBlue", clSkyBlue},
    {"clCream", clCream},
    {"clMedGray", clMedGray},
};

// The desktop's colours by the palette role that paints the same part of a Qt window. Those
// with no counterpart in a palette (captions, borders, the desktop background) are left out.
struct SystemColor {
    const char* name;
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

const SystemColor systemColors[] = {
    {"clMenu", QPalette::Active, QPalette::Window},
    {"clWindow", QPalette::Active, QPalette::Base},
    {"clMenuText", QPalette::Active, QPalette::WindowText},
    {"clWindowText", QPalette::Active, QPalette::WindowText},
    {"clHighlight", QPalette::Active, QPalette::Highlight},
    {"clHighlightText", QPalette::Active, QPalette::HighlightedText},
    {"clBtnFace", QPalette::Active, QPalette::Button},
    {"clBtnShadow", QPalette::Active, QPalette::Dark},
    {"clGrayText", QPalette::Disabled, QPalette::Text},
    {"clBtnText", QPalette::Active, QPalette::ButtonText},
    {"clBtnHighlight", QPalette::Active, QPalette::Light},
    {"cl3DDkShadow", QPalette::Active, QPalette::Shadow},
    {"cl3DLight", QPalette::Active, QPalette::Midlight},
    {"clInfoText", QPalette::Active, QPalette::ToolTipText},
    {"clInfoBk", QPalette::Active, QPalette::ToolTipBase},
    {"clHotLight", QPalette::Active, QPalette::Link},
};

QColor systemColor(const SystemColor& entry) {
    return QGuiApplication::palette().color(entry.group, entry.role);
}

// Rows of the list as high as the box says, whatever the style would make them.
class RowHeightDelegate : public QStyledItemDelegate {
  public:
    explicit RowHeightDelegate(ColorBox* box) : QStyledItemDelegate(box), box_(box) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(box_->itemHeight());
        return size;
    }

  private:
    ColorBox* box_;
};

}  // namespace

ColorBox::ColorBox(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    setItemDelegate(new RowHeightDelegate(this));
    setItemHeight(itemHeight_);
    for (const FixedColor& entry : fixedColors) {
        addItem(QString::fromLatin1(entry.name));
        setItemColor(count() - 1, entry.color);
    }
    firstSystemItem_ = count();
    for (const SystemColor& entry : systemColors) {
        addItem(QString::fromLatin1(entry.name));
    }
    refreshSystemColors();
    setSelected(clRed);
}

QColor ColorBox::selected() const {
    return currentData().value<QColor>();
}

void ColorBox::setSelected(const QColor& color) {
    for (int i = 0; i < count(); ++i) {
        // Compared as RGB so that a colour made some other way (HSV, a name) still matches.
        if (itemData(i).value<QColor>().rgba() == color.rgba()) {
            setCurrentIndex(i);
            return;
        }
    }
}

void ColorBox::setItemHeight(int height) {
    itemHeight_ = std::max(height, 3);
    const int side = itemHeight_ - 2;
    setIconSize(QSize(side, side));
    for (int i = 0; i < count(); ++i) {
        setItemColor(i, itemData(i).value<QColor>());
    }
    view()->doItemsLayout();
}

void ColorBox::changeEvent(QEvent* event) {
    // A change of the application palette reaches a control as a change of its own palette.
    if (event->type() == QEvent::PaletteChange) {
        refreshSystemColors();
    }
    QComboBox::changeEvent(event);
}

void ColorBox::refreshSystemColors() {
    int index = firstSystemItem_;
    for (const SystemColor& entry : systemColors) {
        setItemColor(index++, systemColor(entry));
    }
}

void ColorBox::setItemColor(int index, const QColor& color) {
    // The swatch: the colour framed in black, so that light colours stand out from the list.
    QPixmap swatch(iconSize());
    swatch.fill(color);
    QPainter painter(&swatch);
    painter.setPen(Qt::black);
    painter.drawRect(0, 0, swatch.width() - 1, swatch.height() - 1);
    painter.end();
    setItemIcon(index, QIcon(swatch));
    setItemData(index, color);
}

}  // namespace platform
