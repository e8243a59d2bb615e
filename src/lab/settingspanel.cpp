// SPDX-License-Identifier: GPL-3.0-or-later
// The settings panel.
#include "lab/settingspanel.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "simulation/random.h"

namespace lab {

namespace {

// Builds the form and moves a run's settings in and out of it. show fills the controls from a
// Settings and read makes a new one from them, checked by refusal and then readSeed. The two must
// agree on the order of the entries in the combo boxes. The thread count has no control: show
// keeps it in threads_ and read hands it back.
QSpinBox* spinBox(int low, int high, int step, QWidget* parent) {
    auto* box = new QSpinBox(parent);
    box->setRange(low, high);
    box->setSingleStep(step);
    box->setGroupSeparatorShown(true);
    return box;
}

// A row of several controls, whose caption's shortcut goes to the first.
void addRowFor(QFormLayout* form, const QString& caption, QWidget* first, QLayout* row) {
    // The form sets a buddy by itself only for a row holding a single widget, not for one holding
    // a layout; without it the caption's shortcut would reach nothing.
    auto* label = new QLabel(caption, form->parentWidget());
    label->setBuddy(first);
    form->addRow(label, row);
}

// In the order of the entries of the `measure` combo box: show and read use the index in one as
// the index in the other.
const science::Measure measures[] = {science::Measure::distance, science::Measure::meanDistance,
                                   science::Measure::semiMajorAxis};

}  // namespace

SettingsPanel::SettingsPanel(QWidget* parent) : QWidget(parent) {
    auto* form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    mass = spinBox(0, 1000, 10, this);
    form->addRow(QStringLiteral("Masse de &Jupiter :"), mass);

    eccentricity = new QDoubleSpinBox(this);
    eccentricity->setRange(0, 0.5);
    eccentricity->setDecimals(3);
    eccentricity->setSingleStep(0.01);
    form->addRow(QStringLiteral("E&xcentricité de Jupiter :"), eccentricity);

    rmin = spinBox(10, 250, 5, this);
    rmax = spinBox(10, 250, 5, this);
    // Made without a parent; the form takes it over when the row is added.
    auto* zone = new QHBoxLayout;
    zone->addWidget(rmin);
    zone->addWidget(new QLabel(QStringLiteral("à"), this));
    zone->addWidget(rmax);
    addRowFor(form, QStringLiteral("&Zone de départ, de :"), rmin, zone);

    count = spinBox(minCount, maxCount, 1000, this);
    form->addRow(QStringLiteral("&Nombre d'astéroïdes :"), count);

    // Entry 0 is the barycentre and entry 1 the Sun, as show and read assume.
    about = new QComboBox(this);
    about->addItem(QStringLiteral("du barycentre"));
    about->addItem(QStringLiteral("du Soleil"));
    form->addRow(QStringLiteral("Orbites de départ &autour :"), about);

    measure = new QComboBox(this);
    measure->addItem(QStringLiteral("la distance au Soleil"));
    measure->addItem(QStringLiteral("la distance moyenne (5 révolutions)"));
    measure->addItem(QStringLiteral("le demi-grand axe"));
    form->addRow(QStringLiteral("L'&histogramme compte :"), measure);

    binWidth = spinBox(1, 100, 1, this);
    form->addRow(QStringLiteral("&Largeur des classes :"), binWidth);

    seed = new QLineEdit(this);
    newSeed = new QPushButton(QStringLiteral("&Tirer"), this);
    newSeed->setToolTip(QStringLiteral("Tire une nouvelle graine"));
    auto* seedRow = new QHBoxLayout;
    seedRow->addWidget(seed);
    seedRow->addWidget(newSeed);
    addRowFor(form, QStringLiteral("&Graine :"), seed, seedRow);
    connect(newSeed, &QPushButton::clicked, this, &SettingsPanel::drawSeed);
    // Last, since it writes to every control made above. This show fills the panel and draws a
    // first seed; it hides QWidget::show() and does not make the panel visible.
    show(Settings{}, false);
}

void SettingsPanel::drawSeed() {
    // Plain digits without group separators, whatever the locale, so that readSeed accepts them. A
    // seed typed before is overwritten.
    seed->setText(QString::number(sim::clockSeed()));
}

void SettingsPanel::show(const Settings& s, bool seedGiven) {
    // The spin boxes clamp what they are given to their ranges, and the eccentricity is rounded to
    // three decimals: 0.1234 is read back as 0.123.
    mass->setValue(s.mass);
    eccentricity->setValue(s.eccentricity);
    rmin->setValue(s.rmin);
    rmax->setValue(s.rmax);
    count->setValue(s.count);
    about->setCurrentIndex(s.asteroidsAbout == sim::Centre::sun ? 1 : 0);
    for (int k = 0; k < 3; ++k) {
        if (measures[k] == s.measure)
            measure->setCurrentIndex(k);
    }
    binWidth->setValue(s.binWidth);
    if (seedGiven) {
        seed->setText(QString::number(s.seed));
    } else {
        drawSeed();
    }
    // Kept even if out of range: read has it checked by refusal.
    threads_ = s.threads;
}

std::optional<Settings> SettingsPanel::read(std::string& refusal) const {
    Settings s;
    s.mass = mass->value();
    s.eccentricity = eccentricity->value();
    s.rmin = rmin->value();
    s.rmax = rmax->value();
    s.count = count->value();
    s.asteroidsAbout = about->currentIndex() == 1 ? sim::Centre::sun : sim::Centre::barycentre;
    // The index is -1 when nothing is selected; the clamp keeps it inside the table.
    s.measure = measures[std::clamp(measure->currentIndex(), 0, 2)];
    s.binWidth = binWidth->value();
    s.threads = threads_;
    // Qualified because the parameter hides the function's name. The boxes bound each value alone,
    // so rmin above rmax is caught here.
    refusal = lab::refusal(s);
    // The seed is parsed only once the other settings pass, so their refusal is shown first and is
    // not overwritten.
    if (refusal.empty() && !readSeed(seed->text().toStdString(), s.seed, refusal)) {
        return std::nullopt;
    }
    if (!refusal.empty()) {
        return std::nullopt;
    }
    return s;
}

}  // namespace lab
