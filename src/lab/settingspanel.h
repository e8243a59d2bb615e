// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of a run, as a class sets them: Jupiter's mass and eccentricity, the zone, the
// number of asteroids, what their starting orbits are about, what the histogram counts, the
// bins' width and the seed, which is drawn, shown and may be typed to repeat a run.
#pragma once

#include <QWidget>
#include <optional>

#include "lab/settings.h"

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace lab {

class SettingsPanel : public QWidget {
    Q_OBJECT

  public:
    explicit SettingsPanel(QWidget* parent = nullptr);

    // Shows `s`; its seed only when `seedGiven`, else a freshly drawn one.
    void show(const Settings& s, bool seedGiven);
    // The settings shown, or none with the French refusal in `refusal`.
    std::optional<Settings> read(std::string& refusal) const;
    void drawSeed();

    QSpinBox* mass;
    QDoubleSpinBox* eccentricity;
    QSpinBox* rmin;
    QSpinBox* rmax;
    QSpinBox* count;
    QComboBox* about;
    QComboBox* measure;
    QSpinBox* binWidth;
    QLineEdit* seed;
    QPushButton* newSeed;

  private:
    int threads_ = 0;  // from the command line only
};

}  // namespace lab
