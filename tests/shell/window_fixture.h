// SPDX-License-Identifier: GPL-3.0-or-later
// The main window for tests: opened at an outer size, a run started with the timer held so that
// ticks come only when the test asks, the window's own painting read back, beeps recorded.
#pragma once

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QtTest>
#include <cstdint>
#include <memory>
#include <vector>

#include "numbers/rounding.h"
#include "platform/tone.h"
#include "shell/unit3.h"

namespace wintest {

// A stand-in for the sound server that keeps every tone it is given (the beep itself still
// lasts its whole duration).
class RecordingTone : public platform::ToneDevice {
  public:
    struct Tone {
        int frequency;  // estimated from the zero crossings
        int durationMs;
    };
    std::shared_ptr<std::vector<Tone>> tones = std::make_shared<std::vector<Tone>>();

    bool play(const std::vector<int16_t>& samples, int rate) override {
        // Half a period between two crossings of zero: count them from the first to the last.
        std::vector<size_t> crossings;
        for (size_t i = 1; i < samples.size(); ++i) {
            if ((samples[i - 1] < 0) != (samples[i] < 0)) {
                crossings.push_back(i);
            }
        }
        int frequency = 0;
        if (crossings.size() >= 2) {
            const double span = static_cast<double>(crossings.back() - crossings.front()) / rate;
            frequency = static_cast<int>((crossings.size() - 1) / (2 * span) + 0.5);
        }
        const double seconds = static_cast<double>(samples.size()) / rate;
        tones->push_back({frequency, static_cast<int>(seconds * 1000 + 0.5)});
        return true;
    }
};

// Installs a RecordingTone for the life of the object and hands out what it heard.
class ToneRecorder {
  public:
    ToneRecorder() {
        auto device = std::make_unique<RecordingTone>();
        tones_ = device->tones;
        platform::setToneDevice(std::move(device));
    }
    ~ToneRecorder() { platform::setToneDevice(nullptr); }
    const std::vector<RecordingTone::Tone>& tones() const { return *tones_; }
    void clear() { tones_->clear(); }

  private:
    std::shared_ptr<std::vector<RecordingTone::Tone>> tones_;
};

// Sets the outer size and waits until the window has it and has laid itself out for it.
inline bool resizeOuter(TForm1& form, QSize outer) {
    form.setOuterSize(outer.width(), outer.height());
    return QTest::qWaitFor([&] {
        return form.platform::Form::outerSize() == outer &&
               form.state.cx == numbers::nearest(outer.width() / 2.0) &&
               form.state.cy == numbers::nearest(outer.height() / 2.0);
    });
}

// A new main window, shown, framed and laid out at the outer size; Form1 points at it.
inline std::unique_ptr<TForm1> openWindow(QSize outer = {696, 620}) {
    auto form = std::make_unique<TForm1>();
    Form1 = form.get();
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get())) {
        return nullptr;
    }
    // The platform's frame arrives after the show; wait for it to settle, then size the window.
    QTest::qWait(50);
    if (!resizeOuter(*form, outer)) {
        return nullptr;
    }
    return form;
}

// START with n asteroids, pressed on the button; the timer is then held so that the test
// drives the ticks.
inline void startRun(TForm1& form, int n) {
    form.nbastero->setPosition(n);
    QTest::mouseClick(form.comstart, Qt::LeftButton);
    form.sattime->stop();
}

inline void ticks(TForm1& form, int count) {
    for (int i = 0; i < count; ++i) {
        form.sattimeTimer();
    }
}

// What the window paints itself: the trail, the graduations, the logo and the markers, without
// the panels and the status bar on top.
inline QImage surface(TForm1& form) {
    QImage image(form.size(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    form.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return image;
}

// A move of the pointer to `local` in the widget's coordinates, without buttons, handed to the
// widget as the window system would: it goes up to the parents that do not stop it.
inline void moveTo(QWidget* widget, QPoint local) {
    QMouseEvent move(QEvent::MouseMove, QPointF(local), QPointF(widget->mapToGlobal(local)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

// The point at the middle of a graphic control, in client coordinates.
inline QPoint middle(const platform::GraphicControl& control) {
    return control.bounds().topLeft() + QPoint(control.width() / 2, control.height() / 2);
}

}  // namespace wintest
