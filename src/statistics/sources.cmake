# SPDX-License-Identifier: GPL-3.0-or-later
# The statistics window and the histogram command.
target_sources(asteroides_ui PRIVATE
    statistics/chart.cpp
    statistics/chartfile.cpp
    statistics/picturepreview.cpp
    statistics/savedialog.cpp
    statistics/unit2.cpp
    statistics/button1click.cpp)
