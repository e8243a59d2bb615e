// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's layout: its 28 designed components in creation order, and their bindings.
#include <QFont>
#include <QIcon>

#include "platform/colors.h"
#include "platform/errorbox.h"
#include "shell/unit3.h"

// The pictures are compiled into the program's static library, which only a reference from
// outside any namespace keeps in the link.
static void initResources() {
    // The static's initialiser runs on the first call only, so further windows register nothing
    // again. It must have run before any ":/" path is read, as createLayout does for the icon and
    // FormCreate for the logo.
    static const bool done = [] {
        Q_INIT_RESOURCE(asteroides);
        return true;
    }();
    (void)done;
}

// A plain pointer that owns nothing: main points it at its own local window and clears it after
// the event loop.
TForm1* Form1 = nullptr;

namespace {

// The window's font, which every control shares unless it has its own.
QFont sansSerif(bool bold = false) {
    // The size is in pixels, not points, so the texts do not grow with the screen's resolution
    // while the designed places stay fixed.
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    font.setBold(bold);
    return font;
}

// A designed widget: named, placed in its parent's client coordinates and owned by the window,
// which gives it the next component number.
template <class W, class... Args>
W* designed(TForm1& form, const char* name, QRect place, Args&&... args) {
    // The constructor's arguments keep the order of each class: a push button takes its text and
    // then its parent, a track bar its orientation and then its parent. The parent must come from
    // them, since nothing here sets it.
    W* widget = new W(std::forward<Args>(args)...);
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(place);
    form.own(widget);
    return widget;
}

// A designed graphic control, painted by the window itself, above those made before it.
template <class G>
G* designedGraphic(TForm1& form, const char* name, QRect place) {
    // Unlike designed(), this makes no call to own(): the form given to the constructor is the
    // only tie made here.
    G* control = new G(form);
    control->setObjectName(QLatin1String(name));
    control->setLeft(place.left());
    control->setTop(place.top());
    control->setWidth(place.width());
    control->setHeight(place.height());
    return control;
}

platform::Label* label(TForm1& form, const char* name, QRect place, QWidget* parent,
                       const QString& text, bool wordWrap = false) {
    auto* l = designed<platform::Label>(form, name, place, parent);
    l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    l->setWordWrap(wordWrap);
    l->setText(text);
    return l;
}

platform::TrackBar* trackBar(TForm1& form, const char* name, QRect place, QWidget* parent,
                             Qt::Orientation orientation, int min, int max, int position) {
    // The range goes before the position: a Qt slider starts at 0..99 and holds its value inside
    // its range, so a position of 200 would not fit yet.
    auto* t = designed<platform::TrackBar>(form, name, place, orientation, parent);
    t->setRange(min, max);
    t->setPosition(position);
    return t;
}

// ref1 and ref2 share a group and pass false for allowAllUp; comgrad and comaffic each have their
// own group number in companel2 and pass true.
platform::SpeedButton* speedButton(TForm1& form, const char* name, QRect place, QWidget* parent,
                                   const QString& text, int group, bool allowAllUp) {
    auto* b = designed<platform::SpeedButton>(form, name, place, parent);
    b->setText(text);
    b->setGroupIndex(group);
    b->setAllowAllUp(allowAllUp);
    return b;
}

}  // namespace

// The order matters: the pictures are registered before the layout loads the icon, and FormCreate
// works on controls that createLayout has made. The resize handler comes last because Formresize
// moves shsun, which exists only after FormCreate; the size set in createLayout must not reach it.
TForm1::TForm1(QWidget* parent) : platform::Form(parent) {
    initResources();
    reportOpenError = [this](const QString& what, const QString& why) {
        platform::showErrorBox(this, what, why);
    };
    createLayout();
    FormCreate();
    onResize = [this] { Formresize(); };
}

TForm1::~TForm1() {
    // Cleared only if it names this window, so destroying another TForm1 leaves the global pointer
    // alone.
    if (Form1 == this) {
        Form1 = nullptr;
    }
}

// Builds the window from the outside in: its own font, colours and size, then the graphic
// controls, the panels with their children, the timer, the keyboard order and last the handlers. A
// panel must be made before the controls that take it as parent.
void TForm1::createLayout() {
    // Where the window's own font is missing, a narrow sans keeps the layout's texts inside
    // their designed places: the wider common sans faces cut "Zones des orbites" and the mass
    // caption at their designed sizes.
    QFont::insertSubstitutions(
        QStringLiteral("MS Sans Serif"),
        {QStringLiteral("Liberation Sans Narrow"), QStringLiteral("Nimbus Sans Narrow"),
         QStringLiteral("Arial Narrow"), QStringLiteral("Liberation Sans"),
         QStringLiteral("Arial")});

    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Astéroïdes"));
    setWindowIcon(QIcon(QStringLiteral(":/icon.png")));
    setFont(sansSerif());
    QPalette colours = palette();
    colours.setColor(QPalette::Window, platform::clBtnFace());
    colours.setColor(QPalette::WindowText, platform::clWindowText());
    setPalette(colours);
    cursorShape = Qt::CrossCursor;
    setCursor(Qt::CrossCursor);
    move(198, 107);  // centred on the desktop when first shown
    setOuterSize(696, 620);

    // These places are only starting values for two of the three: FormCreate makes pic2 1500 x
    // 1000 at the corner, and Formresize stretches pic over the window's whole outer size.
    pic2 = designedGraphic<platform::Image>(*this, "pic2", {137, 9, 91, 78});
    pic = designedGraphic<platform::PaintBox>(*this, "pic", {136, 52, 485, 389});
    pic->setVisible(false);
    Image1 = designedGraphic<platform::Image>(*this, "Image1", {618, 487, 45, 45});
    Image1->cursor = Qt::PointingHandCursor;
    Image1->setAutoSize(true);
    Image1->setTransparent(true);

    // Formresize keeps this panel 10 pixels from the right edge and leaves its height in the
    // window alone: at an outer width of 696 its left side goes to 696 - 100 - 10 = 586.
    companel = designed<platform::Panel>(*this, "companel", {585, 1, 100, 400}, this);
    // The figures in these labels repeat the starting positions of the track bars below (10, 200,
    // 500 and 200). No handler is attached yet to bring them into line, so a changed starting
    // position needs its label changed too.
    etikmin = label(*this, "etikmin", {23, 162, 12, 13}, companel, QStringLiteral("10"));
    etikmax = label(*this, "etikmax", {70, 160, 18, 13}, companel, QStringLiteral("200"));
    Shape1 = designed<platform::ShapeWidget>(*this, "Shape1", {45, 124, 10, 10}, companel);
    etikmass = label(*this, "etikmass", {39, 328, 18, 13}, companel, QStringLiteral("500"));
    Label1 = label(*this, "Label1", {28, 14, 50, 26}, companel, QStringLiteral("Zones des orbites"),
                   true);
    Label2 = label(*this, "Label2", {12, 251, 72, 39}, companel,
                   QStringLiteral("Masse du perturbateur (centre: 10000)"), true);
    etikastero =
        label(*this, "etikastero", {62, 198, 33, 29}, companel, QStringLiteral("200 astero"), true);
    // With automatic sizing off, the label keeps its designed 33 x 29 place whatever its text.
    etikastero->setAutoSize(false);
    QFont times(QStringLiteral("Times New Roman"));
    times.setPixelSize(11);
    etikastero->setFont(times);

    // Both zone bars run over 10..250, the bounds of the orbit zone in the run's settings, and
    // have their tick marks on the sides that face each other.
    trakmin = trackBar(*this, "trakmin", {15, 40, 30, 119}, companel, Qt::Vertical, 10, 250, 10);
    trakmin->setTickInterval(10);
    trakmin->setTickPosition(QSlider::TicksRight);
    trakmax = trackBar(*this, "trakmax", {56, 41, 30, 119}, companel, Qt::Vertical, 10, 250, 200);
    trakmax->setTickInterval(10);
    trakmax->setTickPosition(QSlider::TicksLeft);
    comstart = designed<QPushButton>(*this, "comstart", {15, 355, 73, 33}, QStringLiteral("START"),
                                     companel);
    comstart->setFont(sansSerif(true));
    // The range is that of Jupiter's mass in the run's settings, 0..1000, with a mark every 50.
    massejup =
        trackBar(*this, "massejup", {8, 294, 80, 34}, companel, Qt::Horizontal, 0, 1000, 500);
    massejup->setTickInterval(50);
    massejup->setTickPosition(QSlider::TicksBelow);
    nbastero = trackBar(*this, "nbastero", {8, 200, 52, 27}, companel, Qt::Horizontal, 1, 300, 200);
    nbastero->setTickPosition(QSlider::NoTicks);

    // Formresize places the bar again from the outer size: at a height of 620 its top is 620 - 53
    // = 567, as designed here, and its width becomes the window's less 10.
    bar = designed<platform::StatusBar>(*this, "bar", {0, 567, 688, 25}, this);
    bar->addPanel(QStringLiteral(" Position souris:"), 120, Qt::AlignLeft);
    bar->addPanel(QStringLiteral(" Tour(s)"), 100, Qt::AlignLeft);
    bar->addPanel(QStringLiteral("Astéroïde n:"), 120, Qt::AlignLeft);
    bar->addPanel(QStringLiteral("Astéroïdes "), 50, Qt::AlignRight);

    // The left-hand panel keeps this place: Formresize moves only the right-hand one.
    companel2 = designed<platform::Panel>(*this, "companel2", {1, 1, 100, 400}, this);
    comgrad = speedButton(*this, "comgrad", {14, 9, 73, 33}, companel2,
                          QStringLiteral("Graduations"), 1, true);
    comaffic = speedButton(*this, "comaffic", {14, 243, 68, 32}, companel2,
                           QStringLiteral("Affichage"), 2, true);
    comaffic->setChecked(true);
    Panel1 = designed<platform::Panel>(*this, "Panel1", {4, 61, 91, 96}, companel2);
    ref1 = speedButton(*this, "ref1", {5, 10, 81, 34}, Panel1, QStringLiteral("Réf Barycent."), 1,
                       false);
    ref1->setChecked(true);
    ref2 = speedButton(*this, "ref2", {5, 54, 81, 34}, Panel1, QStringLiteral("Réf tournant"), 1,
                       false);
    Button1 = designed<QPushButton>(*this, "Button1", {13, 184, 73, 33},
                                    QStringLiteral("Statistique"), companel2);
    comhelpb =
        designed<QPushButton>(*this, "comhelpb", {74, 371, 20, 21}, QStringLiteral("?"), companel2);
    comhelpb->setFont(sansSerif(true));
    // Starts from the button's own palette, so that only the colour of its text changes.
    QPalette red = comhelpb->palette();
    red.setColor(QPalette::ButtonText, platform::clRed);
    comhelpb->setPalette(red);
    comhelpb->setToolTip(QStringLiteral("Aide"));
    comcls = designed<QPushButton>(*this, "comcls", {15, 334, 68, 32}, QStringLiteral("Clear"),
                                   companel2);
    colorbox = designed<platform::ColorBox>(*this, "colorbox", {4, 290, 89, 22}, companel2);
    colorbox->setItemHeight(16);
    colorbox->setSelected(platform::clRed);
    colorbox->setToolTip(QStringLiteral("Couleur astéroïde sélectionné"));

    // A QTimer stands still until it is started, so the 1 ms interval has no effect yet. The
    // window is also its parent; own() is called as for the designed widgets.
    sattime = new QTimer(this);
    sattime->setObjectName(QStringLiteral("sattime"));
    sattime->setTimerType(Qt::PreciseTimer);
    sattime->setInterval(1);
    own(sattime);

    // Keyboard order within each panel, then from the right-hand panel to the left-hand one.
    setTabOrder(trakmin, trakmax);
    // Each call puts its second widget right after its first, so the pairs must form a chain:
    // every call starts from the widget that the one before ended with.
    setTabOrder(trakmax, comstart);
    setTabOrder(comstart, massejup);
    setTabOrder(massejup, nbastero);
    setTabOrder(nbastero, Button1);
    setTabOrder(Button1, comhelpb);
    setTabOrder(comhelpb, comcls);
    setTabOrder(comcls, colorbox);

    // Handlers, attached once every designed setting is in place so that none runs now.
    using platform::GraphicControl;
    // The handlers capture the bare window pointer, so they may run only while the window lives.
    pic2->onMouseDown = [this](GraphicControl* s, Qt::MouseButton b, Qt::KeyboardModifiers m, int x,
                               int y) { onpic2down(s, b, m, x, y); };
    pic2->onMouseMove = [this](Qt::KeyboardModifiers m, int x, int y) { onpic2move(m, x, y); };
    pic->onMouseDown = [this](GraphicControl* s, Qt::MouseButton b, Qt::KeyboardModifiers m, int x,
                              int y) { onpicdown(s, b, m, x, y); };
    pic->onMouseMove = [this](Qt::KeyboardModifiers m, int x, int y) { onpicmove(m, x, y); };
    pic->onPaint = [this] { onpicpaint(); };
    Image1->onClick = [this] { onrobclick(); };
    onMouseMove = [this](Qt::KeyboardModifiers m, int x, int y) { onformmove(m, x, y); };

    // valueChanged is sent when code sets a new value as well as when the user drags, so
    // connecting these any earlier would have run the handlers during the layout.
    connect(trakmin, &QSlider::valueChanged, this, &TForm1::trakminChange);
    connect(trakmax, &QSlider::valueChanged, this, &TForm1::trakmaxChange);
    connect(massejup, &QSlider::valueChanged, this, &TForm1::massejupChange);
    connect(nbastero, &QSlider::valueChanged, this, &TForm1::nbasteroChange);
    connect(comstart, &QPushButton::clicked, this, &TForm1::comstartClick);
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(comhelpb, &QPushButton::clicked, this, &TForm1::comhelpbClick);
    connect(comcls, &QPushButton::clicked, this, &TForm1::comclsClick);
    connect(comgrad, &QToolButton::clicked, this, &TForm1::comgradClick);
    // clicked is not sent by setChecked: FormCreate therefore sets state.refmode itself when it
    // checks ref1, as ref1Click does not run then.
    connect(ref1, &QToolButton::clicked, this, &TForm1::ref1Click);
    connect(ref2, &QToolButton::clicked, this, &TForm1::ref2Click);
    connect(sattime, &QTimer::timeout, this, &TForm1::sattimeTimer);
}
