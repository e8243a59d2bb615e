// SPDX-License-Identifier: GPL-3.0-or-later
// The main window "Astéroïdes": its designed controls, the run it shows, and every handler that
// its layout binds to them.
//
// TForm1's methods are defined in the folders of the subsystems they belong to:
//   1. The layout: the 28 designed components in creation order ........... shell/layout.cpp
//   2. Creation and resize: FormCreate, Formresize, centreOnDesktop ........ shell/formcreate.cpp
//   3. Parameter controls: trakminChange, trakmaxChange, massejupChange,
//      nbasteroChange ...................................................... shell/parameters.cpp
//   4. START and the timer: comstartClick, sattimeTimer, and the operations
//      the run performs on the window (sim::Controls) ...................... shell/start.cpp
//   5. Help page and home page: comhelpbClick, onrobclick .................. shell/pages.cpp
//   6. Frames of reference and markers: placeBodies and placeAsteroid (the
//      display halves of mvtjup and mvtsat), ref1Click, ref2Click .......... display/frames.cpp
//   7. Selection and trail: satdown, onpicdown, onpic2down, trailStep,
//      comclsClick ......................................................... display/selection.cpp
//   8. Graduations and pointer readout: comgradClick, onpicpaint,
//      onformmove, onpicmove, onpic2move ...................................
//      display/graduations.cpp
//   9. Statistics: Button1Click ............................................ statistics/
#pragma once

#include <QPushButton>
#include <QString>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "platform/colorbox.h"
#include "platform/form.h"
#include "platform/graphic.h"
#include "platform/statusbar.h"
#include "platform/widgets.h"
#include "simulation/controls.h"
#include "simulation/state.h"

class TForm1 : public platform::Form, public sim::Controls {
    Q_OBJECT

  public:
    // Builds the layout, then runs FormCreate. Formresize is bound only afterwards, so that it
    // first runs when the window is shown, before its first paint.
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Designed controls, owned by the window; their component numbers follow the creation
    // order of shell/layout.cpp, not this one.
    QTimer* sattime = nullptr;                  // 27: the run's 1 ms timer, off until START
    platform::PaintBox* pic = nullptr;          // 1: the graduation circles, over the window
    platform::Panel* companel = nullptr;        // 3: the parameters, right-hand side
    platform::TrackBar* trakmin = nullptr;      // 11: lower bound of the orbit zone
    platform::TrackBar* trakmax = nullptr;      // 12: upper bound of the orbit zone
    QPushButton* comstart = nullptr;            // 13: "START"
    platform::Label* etikmin = nullptr;         // 4
    platform::Label* etikmax = nullptr;         // 5
    platform::ShapeWidget* Shape1 = nullptr;    // 6: the circle between the zone bars
    platform::TrackBar* massejup = nullptr;     // 14: Jupiter's mass
    platform::Label* etikmass = nullptr;        // 7
    platform::Label* Label1 = nullptr;          // 8: "Zones des orbites"
    platform::Label* Label2 = nullptr;          // 9: "Masse du perturbateur (centre: 10000)"
    platform::TrackBar* nbastero = nullptr;     // 15: the number of asteroids N
    platform::Label* etikastero = nullptr;      // 10
    platform::StatusBar* bar = nullptr;         // 16: pointer, revolutions, selection, left
    platform::Panel* companel2 = nullptr;       // 17: the commands, left-hand side
    platform::Panel* Panel1 = nullptr;          // 20: the two frame buttons
    platform::SpeedButton* ref1 = nullptr;      // 21: "Réf Barycent."
    platform::SpeedButton* ref2 = nullptr;      // 22: "Réf tournant"
    platform::SpeedButton* comgrad = nullptr;   // 18: "Graduations"
    QPushButton* Button1 = nullptr;             // 23: "Statistique"
    QPushButton* comhelpb = nullptr;            // 24: "?"
    platform::SpeedButton* comaffic = nullptr;  // 19: "Affichage": markers follow the bodies
    platform::Image* pic2 = nullptr;            // 0: the trail image, 1500 x 1000
    QPushButton* comcls = nullptr;              // 25: "Clear"
    platform::Image* Image1 = nullptr;          // 2: the logo, a link to the home page
    platform::ColorBox* colorbox = nullptr;     // 26: the selected asteroid's colour

    // The one run of this launch, as long-lived as the window: every part reaches it here.
    static constexpr int capacity = 300;
    sim::State state{capacity};
    // Markers: Jupiter's (component 28), the Sun's (29), asteroid i's in shsat[i] (29 + i).
    platform::Shape* shjup = nullptr;
    platform::Shape* shsun = nullptr;
    std::vector<platform::Shape*> shsat;

    // 2. Creation and resize (shell/formcreate.cpp)
    void FormCreate();
    void Formresize();
    // Centres the window on the desktop again and lays it out once (for the statistics window,
    // which moves the main window aside while it is shown).
    void centreOnDesktop();

    // 3. Parameter controls (shell/parameters.cpp)
    void trakminChange();
    void trakmaxChange();
    void massejupChange();
    void nbasteroChange();

    // 4. START and the timer (shell/start.cpp)
    void comstartClick();
    void sattimeTimer();
    int position(sim::Bar bar) const override;
    sim::OuterSize outerSize() const override;
    void lockInputs() override;
    void createMarker(int i) override;
    void fitPaintBox() override;
    void enableTimer() override;
    bool affichage() const override;
    void hideMarker(int i) override;
    void writePanel(int index, const std::string& text) override;
    std::string decimalSeparator() const override;

    // 5. Help page and home page (shell/pages.cpp)
    void comhelpbClick();
    void onrobclick();
    // Tells the user that a page could not be opened: what, then why. The program's error box
    // unless replaced.
    std::function<void(const QString& what, const QString& why)> reportOpenError;

    // 6. Frames of reference and markers (display/frames.cpp)
    void placeBodies() override;
    void placeAsteroid(int i) override;
    void ref1Click();
    void ref2Click();

    // 7. Selection and trail (display/selection.cpp)
    void satdown(platform::GraphicControl* Sender, Qt::MouseButton Button,
                 Qt::KeyboardModifiers Shift, int X, int Y);
    void onpicdown(platform::GraphicControl* Sender, Qt::MouseButton Button,
                   Qt::KeyboardModifiers Shift, int X, int Y);
    void onpic2down(platform::GraphicControl* Sender, Qt::MouseButton Button,
                    Qt::KeyboardModifiers Shift, int X, int Y);
    // One black pixel at the selected marker's centre on the trail image.
    void trailStep();
    void comclsClick();

    // 8. Graduations and pointer readout (display/graduations.cpp)
    void comgradClick();
    void onpicpaint();
    void onformmove(Qt::KeyboardModifiers Shift, int X, int Y);
    void onpicmove(Qt::KeyboardModifiers Shift, int X, int Y);
    void onpic2move(Qt::KeyboardModifiers Shift, int X, int Y);

    // 9. Statistics (statistics/)
    void Button1Click();

  private:
    // 1. The layout (shell/layout.cpp)
    void createLayout();

    mutable std::string separator_;  // the locale's decimal separator, read on first use
};

// The main window, made at start-up.
extern TForm1* Form1;
