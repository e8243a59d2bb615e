// SPDX-License-Identifier: GPL-3.0-or-later
// Checks on the screenshots of a whole session that shotcheck does not make: boxes compared
// between pictures (labels that must read alike), where the asteroids' markers lie, and the bars of
// the distance chart measured pixel by pixel. Points are in a window's client coordinates; the
// client origin on the screen follows each picture. Exits 0 when the check holds, 1 when it does
// not (saying why), 2 on bad arguments.
//
//   sessioncheck same A XA YA xa ya B XB YB xb yb w h
//                        the w x h box at (xa, ya) of A equals the one at (xb, yb) of B
//   sessioncheck annulus SHOT X Y RMIN RMAX MIN MAX
//                        every aqua marker pixel of the drawing area lies RMIN to RMAX from the
//                        centre, and there are MIN to MAX of them
//   sessioncheck bars PICTURE X Y
//                        the chart whose top-left corner is at (X, Y) of PICTURE: money-green
//                        ground, sky-blue bars; prints the 29 bar heights, then "sum S"
#include <QImage>
#include <QRect>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The main window's centre and drawing area at its designed size (the same as shotcheck's).
constexpr int cx = 348;
constexpr int cy = 310;
const QRect drawingArea(102, 0, 586 - 102, 567);

// The chart's layout: 300 x 295 pixels, bars standing on row 275, bin k in columns 10k to 10k + 9.
constexpr int chartHeight = 295;
constexpr int baseline = chartHeight - 20;
constexpr int bins = 29;

struct Shot {
    QImage image;
    QPoint origin;  // of the client area (or the chart) in the picture

    QRgb at(int x, int y) const {
        const QPoint p = origin + QPoint(x, y);
        return image.valid(p) ? image.pixel(p) & 0xffffff : 0x1000000;  // outside: no colour
    }
};

Shot load(const char* file, const char* x, const char* y) {
    Shot shot{QImage(QString::fromLocal8Bit(file)).convertToFormat(QImage::Format_RGB32),
              QPoint(std::atoi(x), std::atoi(y))};
    if (shot.image.isNull()) {
        std::fprintf(stderr, "cannot read %s\n", file);
        std::exit(2);
    }
    return shot;
}

int fail(const std::string& why) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 1;
}

int same(const Shot& a, QPoint pa, const Shot& b, QPoint pb, QSize size) {
    int differing = 0;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            differing += a.at(pa.x() + x, pa.y() + y) != b.at(pb.x() + x, pb.y() + y);
        }
    }
    return differing == 0 ? 0 : fail(std::to_string(differing) + " pixels differ in the boxes");
}

int annulus(const Shot& s, double rmin, double rmax, int least, int most) {
    constexpr QRgb aqua = 0x00ffff;
    int n = 0;
    double closest = 1e9;
    double farthest = 0;
    for (int y = drawingArea.top(); y <= drawingArea.bottom(); ++y) {
        for (int x = drawingArea.left(); x <= drawingArea.right(); ++x) {
            if (s.at(x, y) != aqua) {
                continue;
            }
            // Pixel centres, the centre of the window lying between pixels cx - 1 and cx.
            const double r = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            closest = std::min(closest, r);
            farthest = std::max(farthest, r);
            ++n;
        }
    }
    std::printf("%d aqua pixels from %.1f to %.1f of the centre\n", n, n ? closest : 0.0, farthest);
    if (n < least || n > most) {
        return fail("aqua pixels outside " + std::to_string(least) + " to " + std::to_string(most));
    }
    if (closest < rmin || farthest > rmax) {
        return fail("aqua pixels outside the ring");
    }
    return 0;
}

int bars(const Shot& s) {
    constexpr QRgb moneyGreen = 0xc0dcc0;
    constexpr QRgb skyBlue = 0xa6caf0;
    constexpr QRgb black = 0x000000;
    // Inside the ground's black outline, the column of distance 0 left of bin 1 never holds a
    // bar.
    for (int y = 1; y < baseline; ++y) {
        for (int x = 1; x < 10; ++x) {
            if (s.at(x, y) != moneyGreen) {
                return fail("no money-green ground at " + std::to_string(x) + ", " +
                            std::to_string(y));
            }
        }
    }
    int sum = 0;
    for (int k = 1; k <= bins; ++k) {
        // Down the middle column from under the ground's outline: ground, then the bar's black
        // top, sky blue, and its black bottom on the row above the baseline. A bar that reaches
        // the top edge covers the ground's outline there (and loses its own when cut off).
        const int x = 10 * k + 5;
        int top = 1;
        while (top < baseline && s.at(x, top) == moneyGreen) {
            ++top;
        }
        if (top == 1 && s.at(x, 1) == skyBlue) {
            top = 0;
        }
        for (int row = std::max(top, 1); row < baseline; ++row) {
            const bool outline = row == top || row == baseline - 1;
            if (s.at(x, row) != (outline ? black : skyBlue)) {
                return fail("bar " + std::to_string(k) + " is not a sky-blue box at row " +
                            std::to_string(row));
            }
        }
        std::printf("%d ", baseline - top);
        sum += baseline - top;
    }
    std::printf("\nsum %d\n", sum);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "same" && argc == 14) {
        return same(load(argv[2], argv[3], argv[4]), QPoint(std::atoi(argv[5]), std::atoi(argv[6])),
                    load(argv[7], argv[8], argv[9]),
                    QPoint(std::atoi(argv[10]), std::atoi(argv[11])),
                    QSize(std::atoi(argv[12]), std::atoi(argv[13])));
    }
    if (mode == "annulus" && argc == 9) {
        return annulus(load(argv[2], argv[3], argv[4]), std::atof(argv[5]), std::atof(argv[6]),
                       std::atoi(argv[7]), std::atoi(argv[8]));
    }
    if (mode == "bars" && argc == 5) {
        return bars(load(argv[2], argv[3], argv[4]));
    }
    std::fprintf(stderr, "usage: see the head of sessioncheck.cpp\n");
    return 2;
}
