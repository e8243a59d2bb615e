// SPDX-License-Identifier: GPL-3.0-or-later
// The windowed controls of the layouts: bevelled panels, labels, track bars, speed buttons and
// a small stand-alone shape.
#pragma once

#include <QColor>
#include <QLabel>
#include <QSlider>
#include <QToolButton>
#include <QWidget>

namespace platform {

// A raised panel with a lowered inner bevel. It stops the pointer's moves and presses, so that
// whatever lies under it on the window does not see them.
class Panel : public QWidget {
    Q_OBJECT

  public:
    explicit Panel(QWidget* parent);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// A line or a few words of text. With autoSize it takes the size of its text when the text is
// set: the width and height of one line, or only the height when it wraps by words.
class Label : public QLabel {
    Q_OBJECT

  public:
    explicit Label(QWidget* parent);

    bool autoSize() const { return autoSize_; }
    void setAutoSize(bool on) { autoSize_ = on; }
    void setCaption(const QString& text);

  private:
    bool autoSize_ = true;
};

// A slider with a position. A vertical one has its minimum at the top. Whatever the
// orientation, Up, Left, Page Up and the wheel turned up move towards the minimum, and Down,
// Right, Page Down and the wheel turned down towards the maximum. Page keys move by 2, arrow
// keys by 1.
class TrackBar : public QSlider {
    Q_OBJECT

  public:
    TrackBar(Qt::Orientation orientation, QWidget* parent);

    int position() const { return value(); }
    // Moves the thumb; the change handler runs at once when the position changes, and not at
    // all when it is set to the one it has.
    void setPosition(int position) { setValue(position); }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// A flat button that stays down while it is selected. Buttons of the same parent with the same
// group index above 0 form a group in which at most one is down; a press on the button that is
// down raises it only when the group allows all up. With group index 0 it does not stay down.
// Its Down state is the checked state.
class SpeedButton : public QToolButton {
    Q_OBJECT

  public:
    explicit SpeedButton(QWidget* parent);

    int groupIndex() const { return groupIndex_; }
    void setGroupIndex(int index);
    bool allowAllUp() const { return allowAllUp_; }
    void setAllowAllUp(bool on) { allowAllUp_ = on; }

  protected:
    void nextCheckState() override;

  private:
    void raiseOthers();

    int groupIndex_ = 0;
    bool allowAllUp_ = false;
};

// A circle with a black outline and a white fill, drawn on a small widget of its own (for the
// figures that sit on a panel, above every marker).
class ShapeWidget : public QWidget {
    Q_OBJECT

  public:
    explicit ShapeWidget(QWidget* parent);

    QColor brushColor = Qt::white;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace platform
