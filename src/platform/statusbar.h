// SPDX-License-Identifier: GPL-3.0-or-later
// A status bar of text panels side by side, the last one reaching to the bar's right end.
#pragma once

#include <QString>
#include <QWidget>
#include <vector>

namespace platform {

class StatusBar : public QWidget {
    Q_OBJECT

  public:
    explicit StatusBar(QWidget* parent);

    // Appends a panel of this width whose text is set against its left or its right edge.
    void addPanel(const QString& text, int width, Qt::Alignment alignment);

    int panelCount() const { return static_cast<int>(panels_.size()); }
    QString panelText(int index) const;
    // Replaces the panel's whole text; the bar is painted again only when the text changes, on a
    // form together with its next repaint.
    void setPanelText(int index, const QString& text);
    int panelWidth(int index) const;  // as stored, even for the last one
    Qt::Alignment panelAlignment(int index) const;
    // Where the panel lies in the bar: side by side from the left, the last one to the end.
    QRect panelRect(int index) const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    struct Panel {
        QString text;
        int width;
        Qt::Alignment alignment;
    };
    std::vector<Panel> panels_;
};

}  // namespace platform
