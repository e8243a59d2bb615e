// SPDX-License-Identifier: GPL-3.0-or-later
// Reads screenshots of the running program and checks what a user would see in them. Points
// are in the main window's client coordinates; the window's client origin on the screen is
// given after each picture. Exits 0 when the check holds, 1 when it does not (saying why), 2 on
// bad arguments.
//
//   shotcheck run SHOT X Y                   the Sun near the centre, aqua markers, the status bar
//   shotcheck find-aqua SHOT X Y             prints "x y": a lone asteroid marker to click
//   shotcheck near SHOT X Y R G B x y RADIUS a pixel of that colour close to (x, y)
//   shotcheck differ A B X Y x y w h         the two pictures differ inside the box
//   shotcheck trail A B X Y                  A shows trail pixels that B (after "Clear") has not
//   shotcheck graduations SHOT X Y           the ten grey circles about the centre
//   shotcheck layout SHOT X Y W H OW OH      laid out for a client of W x H and an outer size of
//                                            OW x OH: the Sun at the centre, START, the status
//                                            bar and the logo in their places, inside the client
#include <QColor>
#include <QImage>
#include <QRect>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The window's drawing area between its panels and above its status bar, at the designed size
// with no window frame: centre (348, 310), left panel to x 101, right panel from x 586, status
// bar from y 567.
constexpr int cx = 348;
constexpr int cy = 310;
const QRect drawingArea(102, 0, 586 - 102, 567);

struct Shot {
    QImage image;
    QPoint origin;  // of the client area on the screen
    QRect clip;     // where set, points outside it are not the window's: no colour

    QColor at(int x, int y) const {
        const QPoint p = origin + QPoint(x, y);
        if (!image.valid(p) || (clip.isValid() && !clip.contains(x, y))) {
            return QColor();
        }
        return image.pixelColor(p);
    }
};

Shot load(const char* file, const char* x, const char* y) {
    Shot shot{QImage(QString::fromLocal8Bit(file)).convertToFormat(QImage::Format_RGB32),
              QPoint(std::atoi(x), std::atoi(y)), QRect()};
    if (shot.image.isNull()) {
        std::fprintf(stderr, "cannot read %s\n", file);
        std::exit(2);
    }
    return shot;
}

bool is(const QColor& c, int r, int g, int b) {
    return c.isValid() && c.red() == r && c.green() == g && c.blue() == b;
}

bool isAqua(const QColor& c) {
    return is(c, 0, 255, 255);
}

int fail(const std::string& why) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 1;
}

template <typename Test>
int countIn(const Shot& s, QRect box, Test test) {
    int n = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            n += test(s.at(x, y));
        }
    }
    return n;
}

int run(const Shot& s) {
    // The Sun's marker is 20 x 20 and stays within a few pixels of the centre (the Sun moves
    // about 10 pixels around the barycentre with Jupiter's default mass).
    const int yellow = countIn(s, QRect(cx - 30, cy - 30, 60, 60),
                               [](const QColor& c) { return is(c, 255, 255, 0); });
    if (yellow < 150) {
        return fail("the Sun is not near the centre: " + std::to_string(yellow) + " yellow");
    }
    // 200 markers with 4 aqua pixels each; some lost, some overlapping or under the panels.
    const int aqua = countIn(s, drawingArea, isAqua);
    if (aqua < 100) {
        return fail("too few aqua marker pixels: " + std::to_string(aqua));
    }
    // The status bar's revolutions and asteroids-left panels carry text.
    auto dark = [](const QColor& c) { return c.isValid() && c.lightness() < 80; };
    const int revolutions = countIn(s, QRect(124, 572, 90, 16), dark);
    const int left = countIn(s, QRect(400, 572, 280, 16), dark);
    if (revolutions < 20 || left < 20) {
        return fail("status bar panels look empty: " + std::to_string(revolutions) + ", " +
                    std::to_string(left));
    }
    return 0;
}

int findAqua(const Shot& s) {
    // The 2 x 2 aqua middle of a 4 x 4 marker with no other aqua around it and no Jupiter, so
    // that a press there finds that marker alone; of those, the one nearest to 110 pixels from
    // the centre, well inside the belt, where an asteroid is rarely on its way out.
    const QRect inner = drawingArea.adjusted(10, 10, -10, -10);
    QPoint best;
    double bestGap = 1e9;
    for (int y = inner.top(); y <= inner.bottom(); ++y) {
        for (int x = inner.left(); x <= inner.right(); ++x) {
            const double r = std::hypot(x - cx, y - cy);
            if (!isAqua(s.at(x, y)) || r < 40 || std::abs(r - 110) >= bestGap) {
                continue;
            }
            const QRect around(x - 6, y - 6, 14, 14);
            if (countIn(s, around, isAqua) == 4 &&
                countIn(s, around, [](const QColor& c) { return is(c, 255, 255, 255); }) == 0) {
                best = QPoint(x, y);
                bestGap = std::abs(r - 110);
            }
        }
    }
    if (bestGap > 1e8) {
        return fail("no lone aqua marker found");
    }
    std::printf("%d %d\n", best.x(), best.y());
    return 0;
}

int near(const Shot& s, QColor colour, QPoint p, int radius) {
    for (int y = p.y() - radius; y <= p.y() + radius; ++y) {
        for (int x = p.x() - radius; x <= p.x() + radius; ++x) {
            if (s.at(x, y) == colour) {
                return 0;
            }
        }
    }
    return fail("no pixel of " + colour.name().toStdString() + " near the point");
}

int differ(const Shot& a, const Shot& b, QRect box) {
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            if (a.at(x, y) != b.at(x, y)) {
                return 0;
            }
        }
    }
    return fail("the two pictures are the same in the box");
}

// Black pixels with nothing but black and the background around them: a trail. A marker's
// black outline always touches its coloured middle.
int trailPixels(const Shot& s) {
    const QColor background = s.at(cx, 5);
    int n = 0;
    for (int y = 2; y < drawingArea.bottom() - 1; ++y) {
        for (int x = drawingArea.left() + 1; x < drawingArea.right() - 1; ++x) {
            if (!is(s.at(x, y), 0, 0, 0)) {
                continue;
            }
            bool lone = true;
            for (int dy = -1; dy <= 1 && lone; ++dy) {
                for (int dx = -1; dx <= 1 && lone; ++dx) {
                    const QColor c = s.at(x + dx, y + dy);
                    lone = is(c, 0, 0, 0) || c == background;
                }
            }
            n += lone;
        }
    }
    return n;
}

int trail(const Shot& a, const Shot& b) {
    const int before = trailPixels(a);
    const int after = trailPixels(b);
    std::printf("trail pixels: %d before Clear, %d after\n", before, after);
    return before - after >= 30 ? 0 : fail("no trail to speak of");
}

int graduations(const Shot& s) {
    const int radii[] = {43, 68, 90, 109, 126, 142, 158, 172, 186, 200};
    for (int r : radii) {
        // Around the circle, a grey pixel within a pixel of the radius at most angles (markers
        // and the Sun may cover some).
        int found = 0;
        const int samples = 90;
        for (int k = 0; k < samples; ++k) {
            const double a = 2 * M_PI * k / samples;
            bool grey = false;
            for (int dr = -1; dr <= 1 && !grey; ++dr) {
                const int x =
                    static_cast<int>(std::lround(cx - 0.5 + (r + dr - 0.5) * std::cos(a)));
                const int y =
                    static_cast<int>(std::lround(cy - 0.5 + (r + dr - 0.5) * std::sin(a)));
                for (int ox = -1; ox <= 1 && !grey; ++ox) {
                    for (int oy = -1; oy <= 1 && !grey; ++oy) {
                        grey = is(s.at(x + ox, y + oy), 128, 128, 128);
                    }
                }
            }
            found += grey;
        }
        if (found < samples * 2 / 3) {
            return fail("circle of radius " + std::to_string(r) + ": grey at " +
                        std::to_string(found) + " of " + std::to_string(samples) + " angles");
        }
    }
    return 0;
}

// The designed controls where the resize rules put them for an outer size, each wholly inside
// the client area and showing what it shows: a window laid out for another size (the 1 x 1 of a
// frame read too early) has them elsewhere or outside.
int layout(const Shot& shot, QSize client, QSize outer) {
    Shot s = shot;
    s.clip = QRect(QPoint(0, 0), client);
    const int w = outer.width();
    const int h = outer.height();
    // Half the outer size, halves to even (the default rounding mode).
    const int x0 = static_cast<int>(std::nearbyint(w / 2.0));
    const int y0 = static_cast<int>(std::nearbyint(h / 2.0));
    std::string faults;
    auto expect = [&](bool ok, const std::string& what) {
        if (!ok) {
            faults += (faults.empty() ? "" : "; ") + what;
        }
    };
    auto dark = [](const QColor& c) { return c.isValid() && c.lightness() < 80; };
    auto inside = [&](QRect box) { return s.clip.contains(box); };

    // The Sun's 20 x 20 marker from (cx - 10, cy - 10): its outline on the middle row, yellow
    // between; one column off if the client size had been taken for the outer size.
    const QRect sun(x0 - 10, y0 - 10, 20, 20);
    expect(inside(sun) && is(s.at(sun.left(), y0), 0, 0, 0) && is(s.at(sun.right(), y0), 0, 0, 0) &&
               is(s.at(x0, y0), 255, 255, 0) &&
               countIn(s, sun, [](const QColor& c) { return is(c, 255, 255, 0); }) >= 250,
           "the Sun is not centred on (" + std::to_string(x0) + ", " + std::to_string(y0) + ")");
    // START in the right-hand panel, which stands 110 from the outer right edge.
    const QRect start(w - 110 + 15, 1 + 355, 73, 33);
    expect(inside(start) && countIn(s, start.adjusted(6, 8, -6, -8), dark) >= 30,
           "START is not at (" + std::to_string(start.x()) + ", 356)");
    // The status bar 53 above the outer bottom edge, its first panel's text on it.
    const QRect bar(0, h - 53, w - 10, 25);
    expect(inside(bar) && countIn(s, QRect(4, h - 49, 112, 17), dark) >= 30,
           "the status bar is not at y " + std::to_string(h - 53));
    // The logo, 55 from the right and 100 from the bottom edge: mostly not the window's colour.
    const QRect logo(w - 55, h - 100, 45, 45);
    const QColor background = s.at(x0, 5);
    expect(
        inside(logo) &&
            countIn(s, logo, [&](const QColor& c) { return c.isValid() && c != background; }) >=
                200,
        "the logo is not at (" + std::to_string(logo.x()) + ", " + std::to_string(logo.y()) + ")");
    return faults.empty() ? 0 : fail(faults);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "run" && argc == 5) {
        return run(load(argv[2], argv[3], argv[4]));
    }
    if (mode == "find-aqua" && argc == 5) {
        return findAqua(load(argv[2], argv[3], argv[4]));
    }
    if (mode == "near" && argc == 11) {
        return near(load(argv[2], argv[3], argv[4]),
                    QColor(std::atoi(argv[5]), std::atoi(argv[6]), std::atoi(argv[7])),
                    QPoint(std::atoi(argv[8]), std::atoi(argv[9])), std::atoi(argv[10]));
    }
    if (mode == "differ" && argc == 10) {
        return differ(
            load(argv[2], argv[4], argv[5]), load(argv[3], argv[4], argv[5]),
            QRect(std::atoi(argv[6]), std::atoi(argv[7]), std::atoi(argv[8]), std::atoi(argv[9])));
    }
    if (mode == "trail" && argc == 6) {
        return trail(load(argv[2], argv[4], argv[5]), load(argv[3], argv[4], argv[5]));
    }
    if (mode == "graduations" && argc == 5) {
        return graduations(load(argv[2], argv[3], argv[4]));
    }
    if (mode == "layout" && argc == 9) {
        return layout(load(argv[2], argv[3], argv[4]),
                      QSize(std::atoi(argv[5]), std::atoi(argv[6])),
                      QSize(std::atoi(argv[7]), std::atoi(argv[8])));
    }
    std::fprintf(stderr, "usage: see the head of shotcheck.cpp\n");
    return 2;
}
