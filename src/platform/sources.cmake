# SPDX-License-Identifier: GPL-3.0-or-later
# The window surface and its controls: graphic controls painted by their form, panels, labels,
# track bars, speed buttons, the status bar.
target_sources(asteroides_platform PRIVATE
    platform/errorbox.cpp
    platform/form.cpp
    platform/formframe.cpp
    platform/graphic.cpp
    platform/statusbar.cpp
    platform/widgets.cpp
)

# The platform layer's sources beyond the canvas, and the sound server it beeps through.
target_sources(asteroides_platform PRIVATE
    platform/tone.cpp
    platform/colorbox.cpp
)

# Without libpulse-simple the beep is a silent wait of the same length.
find_package(PkgConfig)
if(PKG_CONFIG_FOUND)
    pkg_check_modules(PULSE IMPORTED_TARGET libpulse-simple)
endif()
if(PULSE_FOUND)
    target_link_libraries(asteroides_platform PRIVATE PkgConfig::PULSE)
    target_compile_definitions(asteroides_platform PRIVATE ASTEROIDES_HAVE_PULSE)
endif()

# On X11 the window's frame comes in the window system's own events, read through libxcb (which
# Qt's X11 support stands on).
if(PKG_CONFIG_FOUND)
    pkg_check_modules(XCB IMPORTED_TARGET xcb)
endif()
if(XCB_FOUND)
    target_link_libraries(asteroides_platform PRIVATE PkgConfig::XCB)
    target_compile_definitions(asteroides_platform PRIVATE ASTEROIDES_HAVE_XCB)
endif()
