// SPDX-License-Identifier: GPL-3.0-or-later
// The laboratory's settings: what the window refuses, in French, and what the command line
// accepts, each as a table of named cases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lab/commandline.h"
#include "lab/settings.h"

namespace {

// Checks the two ways settings come in: values set directly, which lab::refusal judges in French,
// and command line arguments, which lab::parseCommandLine turns into a launch or an English error.
// Both use parameterised tests in which an empty message means accepted, and the whole text is
// compared. Between them, plain tables cover the reading of a typed seed and the rounding of the
// zone to whole bins.
struct RefusalCase {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*change)(lab::Settings&);
    const char* message;  // empty: accepted
};

class Refusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusals, SaysWhatIsWrongInFrench) {
    lab::Settings s;
    // The change is made to default settings, which the first case shows to be accepted, so a
    // refusal comes from what the case altered.
    GetParam().change(s);
    EXPECT_EQ(lab::refusal(s), GetParam().message);
}

// The last argument names each test after its case. GoogleTest wants such names unique and without
// spaces or punctuation, hence the run-together words. Equal bounds are accepted: only a low bound
// above the high one is refused.
INSTANTIATE_TEST_SUITE_P(
    Settings, Refusals,
    ::testing::Values(
        RefusalCase{"defaults", [](lab::Settings&) {}, ""},
        RefusalCase{"zoneOfOneRadius", [](lab::Settings& s) { s.rmin = s.rmax = 100; }, ""},
        RefusalCase{"zoneUpsideDown",
                    [](lab::Settings& s) {
                        // Both bounds are set so that the message's two numbers do not depend on
                        // the defaults.
                        s.rmin = 170;
                        s.rmax = 160;
                    },
                    "La borne basse de la zone (170) dépasse la borne haute (160)."},
        RefusalCase{"tooFewAsteroids", [](lab::Settings& s) { s.count = 999; },
                    "Le nombre d'astéroïdes doit être compris entre 1000 et 1000000 (et non "
                    "999)."},
        RefusalCase{"tooManyAsteroids", [](lab::Settings& s) { s.count = 1000001; },
                    "Le nombre d'astéroïdes doit être compris entre 1000 et 1000000 (et non "
                    "1000001)."},
        RefusalCase{"heavyJupiter", [](lab::Settings& s) { s.mass = 1001; },
                    "La masse de Jupiter doit être comprise entre 0 et 1000 (et non 1001)."},
        RefusalCase{"eccentricityNaN", [](lab::Settings& s) { s.eccentricity = 0.0 / 0.0; },
                    "L'excentricité de Jupiter doit être comprise entre 0 et 0,5."},
        RefusalCase{"eccentricityAbove", [](lab::Settings& s) { s.eccentricity = 0.51; },
                    "L'excentricité de Jupiter doit être comprise entre 0 et 0,5."},
        RefusalCase{"binsTooWide", [](lab::Settings& s) { s.binWidth = 101; },
                    "La largeur des classes doit être comprise entre 1 et 100 (et non 101)."}),
    [](const auto& info) { return std::string(info.param.name); });

// The limit is that of 32 bits: 4294967295 is the last seed accepted, and 4294967296 must be
// refused instead of wrapping round to 0. Spaces around the number are allowed, but anything else
// after the digits is not.
TEST(Seed, OnlyAWholeNumberThatFitsIsASeed) {
    const struct {
        const char* text;
        bool ok;
        std::uint32_t seed;
    } cases[] = {{"2", true, 2},           {" 42 ", true, 42}, {"4294967295", true, 4294967295u},
                 {"4294967296", false, 0}, {"-1", false, 0},   {"abc", false, 0},
                 {"", false, 0},           {"12x", false, 0},  {"1.5", false, 0}};
    for (const auto& c : cases) {
        std::uint32_t seed = 0;
        std::string error;
        EXPECT_EQ(lab::readSeed(c.text, seed, error), c.ok) << c.text;
        // The seed is compared only when the text was accepted; what a refused text leaves in it
        // is not checked.
        if (c.ok) {
            EXPECT_EQ(seed, c.seed) << c.text;
        } else {
            EXPECT_EQ(error, "La graine doit être un nombre entier de 0 à 4294967295.") << c.text;
        }
    }
}

// The upper end is the lower bound plus as many whole bins as reach rmax. From 60 to 161 by 5, the
// span of 101 needs 21 bins and ends at 165; from 10 to 250 by 100, 240 needs 3 and ends at 310.
// An exact fit adds no bin, as 60 to 160 shows, but a zone of one radius still gets one, from 100
// to 107.
TEST(Bins, CoverTheZoneInWholeBinsFromItsLowerBound) {
    const struct {
        int rmin, rmax, width, low, high;
    } cases[] = {{60, 160, 5, 60, 160},
                 {60, 161, 5, 60, 165},
                 {100, 100, 7, 100, 107},
                 {10, 250, 100, 10, 310}};
    for (const auto& c : cases) {
        lab::Settings s;
        s.rmin = c.rmin;
        s.rmax = c.rmax;
        s.binWidth = c.width;
        EXPECT_EQ(lab::rangeLow(s), c.low);
        EXPECT_EQ(lab::rangeHigh(s), c.high) << c.rmin << "-" << c.rmax << " by " << c.width;
    }
}

// The command line, as the batch program reads its options.
struct LineCase {
    const char* name;
    // The views point into string literals, which last as long as the program, so the cases can be
    // copied and kept safely by the test framework.
    std::vector<std::string_view> args;
    const char* error;  // empty: accepted
};

class CommandLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLine, AcceptsTheBatchSetUpOptionsAndRefusesTheRest) {
    // The arguments are given without the program's name in front.
    const lab::ParsedLaunch p = lab::parseCommandLine(GetParam().args);
    EXPECT_EQ(p.error, GetParam().error);
}

// A value may follow its option as the next argument or after an equals sign, and "all" mixes the
// two. In "lastOneCounts" the first --rmin of 200 would exceed the --rmax of 100, but the later 50
// replaces it: the bounds are compared once all options are read, not as each arrives.
INSTANTIATE_TEST_SUITE_P(
    Lab, CommandLine,
    ::testing::Values(
        LineCase{"none", {}, ""},
        LineCase{"all",
                 {"--mass",
                  "300",
                  "--eccentricity=0.05",
                  "--rmin",
                  "70",
                  "--rmax",
                  "150",
                  "--count",
                  "5000",
                  "--asteroids-about",
                  "sun",
                  "--measure",
                  "distance",
                  "--bin-width",
                  "2",
                  "--seed",
                  "7",
                  "--threads",
                  "1",
                  "--start"},
                 ""},
        LineCase{"unknown", {"--ticks", "5"}, "asteroides-labo: unknown option \"--ticks\""},
        LineCase{"countBelowTheWindowsFloor",
                 {"--count", "999"},
                 "asteroides-labo: --count accepts a whole number from 1000 to 1000000, not "
                 "\"999\""},
        LineCase{"seedNotANumber",
                 {"--seed=two"},
                 "asteroides-labo: --seed accepts a whole number from 0 to 4294967295, not "
                 "\"two\""},
        LineCase{"eccentricityWithAComma",
                 {"--eccentricity", "0,1"},
                 "asteroides-labo: --eccentricity accepts a number from 0 to 0.5, with \".\" as "
                 "decimal point, not \"0,1\""},
        LineCase{"missingValue",
                 {"--mass"},
                 "asteroides-labo: --mass needs a value: a whole number from 0 to 1000"},
        LineCase{"zoneUpsideDown",
                 {"--rmin", "200", "--rmax", "100"},
                 "asteroides-labo: --rmin accepts at most --rmax (100), not 200"},
        LineCase{"lastOneCounts", {"--rmin", "200", "--rmin", "50", "--rmax", "100"}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLine, PresetsTheSettingsAndTheStart) {
    const lab::ParsedLaunch p =
        lab::parseCommandLine({"--mass=300", "--eccentricity", "0.05", "--asteroids-about", "sun",
                               "--measure", "semi-major-axis", "--seed", "4294967295", "--start"});
    // Stops here on an error, since the settings below mean something only for an accepted line.
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.launch.settings.mass, 300);
    // Exact equality is meant: the text has to be read as the same double that the compiler makes
    // of the literal.
    EXPECT_EQ(p.launch.settings.eccentricity, 0.05);
    EXPECT_EQ(p.launch.settings.asteroidsAbout, sim::Centre::sun);
    EXPECT_EQ(p.launch.settings.measure, science::Measure::semiMajorAxis);
    EXPECT_EQ(p.launch.settings.seed, 4294967295u);
    // Tells a seed that was asked for from the one the settings hold anyway; the empty command
    // line below must leave it false.
    EXPECT_TRUE(p.launch.seedGiven);
    EXPECT_TRUE(p.launch.start);
    EXPECT_FALSE(lab::parseCommandLine({}).launch.seedGiven);
}

// Help must be reported even with an unknown option after it, and version even after an ordinary
// setting.
TEST(CommandLine, HelpAndVersionEndTheReading) {
    EXPECT_TRUE(lab::parseCommandLine({"--help", "--nonsense"}).launch.help);
    EXPECT_TRUE(lab::parseCommandLine({"--mass", "5", "--version"}).launch.version);
    EXPECT_TRUE(lab::parseCommandLine({"-h"}).launch.help);
}

}  // namespace
