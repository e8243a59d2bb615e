// SPDX-License-Identifier: GPL-3.0-or-later
// A drop-down of the named colours, each shown as a small swatch beside its name.
#pragma once

#include <QColor>
#include <QComboBox>

namespace platform {

// Lists the sixteen standard colours, the four extended ones and the desktop's system colours
// (read from the application palette, and read again when it changes), in that order, with
// clRed chosen at first.
class ColorBox : public QComboBox {
    Q_OBJECT

  public:
    explicit ColorBox(QWidget* parent = nullptr);

    // The colour of the chosen item.
    QColor selected() const;
    // Chooses the first item of this colour; a colour that is not listed leaves the choice as it
    // was, so the box never stands on nothing.
    void setSelected(const QColor& color);

    // Height of one row of the list, in pixels; the swatch fills it less a 1-pixel margin.
    int itemHeight() const { return itemHeight_; }
    void setItemHeight(int height);

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void refreshSystemColors();
    void setItemColor(int index, const QColor& color);

    int itemHeight_ = 16;
    int firstSystemItem_ = 0;
};

}  // namespace platform
