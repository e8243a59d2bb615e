// SPDX-License-Identifier: GPL-3.0-or-later
// A laboratory run driven in cuts of any length gives the batch program's rows, byte for byte,
// and its saves refuse in French what cannot be written.
#include <new>

#include "batch/run_batch.h"
#include "lab/address_limit.h"
#include "lab/driver.h"
#include "lab/memorycheck.h"

namespace {

namespace fs = std::filesystem;
using batchtest::readFile;
using batchtest::split;

// The command the saved header gives, as arguments after the program's name.
std::vector<std::string> commandOf(const std::string& saved) {
    const std::string key = "#   command: \"";
    const auto at = saved.find(key);
    if (at == std::string::npos) {
        return {};
    }
    const auto end = saved.find('"', at + key.size());
    std::vector<std::string> args =
        split(saved.substr(at + key.size(), end - at - key.size()), ' ');
    if (!args.empty() && args[0] == "asteroides-batch") {
        args.erase(args.begin());
    }
    return args;
}

// From the line of column names to the end: the rows.
std::string rowsOf(const std::string& text) {
    const auto at = text.find("\ntick,");
    return at == std::string::npos ? std::string() : text.substr(at + 1);
}

// The header without the two lines that name the program and its command.
std::string headerOf(const std::string& text) {
    std::string header;
    for (const std::string& line : split(text.substr(0, text.find("\ntick,")), '\n')) {
        if (!line.starts_with("#   program:") && !line.starts_with("#   command:")) {
            header += line + "\n";
        }
    }
    return header;
}

struct RowsCase {
    const char* name;
    science::Measure measure;
    sim::Centre about;
    std::vector<std::int64_t> cuts;  // lengths asked for in turn, round and round
};

void PrintTo(const RowsCase& c, std::ostream* out) {
    *out << c.name;
}

class SameRows : public batchtest::ScratchFolders,
                 public ::testing::WithParamInterface<RowsCase> {};

TEST_P(SameRows, AsTheBatchProgramForTheCommandInTheHeader) {
    lab::Settings s;
    s.count = 2000;
    s.seed = 2;
    s.measure = GetParam().measure;
    s.asteroidsAbout = GetParam().about;
    s.threads = 3;
    lab::Driver run(s);
    ASSERT_EQ(run.every(), 1760);  // one revolution at mass 200, to the tick
    // Six snapshots after the set-up, then part of the way to the seventh: the file ends at the
    // last snapshot, as a batch run of that many ticks does.
    const std::int64_t end = 6 * run.every() + 700;
    std::size_t k = 0;
    while (run.tick() < end) {
        run.advance(std::min(GetParam().cuts[k++ % GetParam().cuts.size()], end - run.tick()));
    }
    ASSERT_EQ(run.snapshots().size(), 7u);

    const fs::path saved = work / "lab.ecsv";
    std::string error;
    ASSERT_TRUE(run.saveData(saved.string(), error)) << error;
    const std::string lab = readFile(saved);
    const std::vector<std::string> args = commandOf(lab);
    ASSERT_FALSE(args.empty()) << lab.substr(0, 2000);
    const batchtest::Result batch = batchtest::runBatch(args, scratch);
    ASSERT_EQ(batch.status, 0) << batch.err;

    EXPECT_EQ(rowsOf(lab), rowsOf(batch.out));
    EXPECT_EQ(split(rowsOf(lab), '\n').size(), 8u);  // the names and seven rows
    EXPECT_EQ(headerOf(lab), headerOf(batch.out));
    EXPECT_NE(lab.find("#   program: asteroides-labo\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Lab, SameRows,
    ::testing::Values(
        // Windows of five revolutions overlap at every snapshot: their sums are split by the
        // cuts anywhere.
        RowsCase{"meanDistance",
                 science::Measure::meanDistance,
                 sim::Centre::barycentre,
                 {1, 37, 500, 3, 2048}},
        RowsCase{"meanDistanceOneTickAtATimeAtFirst",
                 science::Measure::meanDistance,
                 sim::Centre::sun,
                 {1, 1, 1, 1, 1, 1, 1, 1, 4000}},
        RowsCase{"distance", science::Measure::distance, sim::Centre::barycentre, {999}},
        RowsCase{"semiMajorAxis", science::Measure::semiMajorAxis, sim::Centre::sun, {613, 7}}),
    [](const auto& info) { return std::string(info.param.name); });

class Saves : public batchtest::ScratchFolders {};

TEST_F(Saves, RefuseInFrenchWhatCannotBeWritten) {
    lab::Settings s;
    s.count = 1000;
    s.seed = 1;
    s.threads = 1;
    const lab::Driver run(s);
    fs::create_directory(work / "folder");
    const std::string missing = (work / "nowhere" / "x.ecsv").string();
    const std::string folder = (work / "folder").string();
    const struct {
        bool image;
        std::string path;
        std::string error;
    } cases[] = {
        {false, missing,
         "Impossible d'enregistrer « " + missing + " » : le dossier « " +
             (work / "nowhere").string() + " » n'existe pas."},
        {false, folder, "Impossible d'enregistrer « " + folder + " » : c'est un dossier."},
        {false, "", "Impossible d'enregistrer «  » : aucun nom de fichier n'est donné."},
        {true, (work / "x.jpg").string(),
         "Le nom de l'image doit finir par .png, .svg ou .pdf (et non « " +
             (work / "x.jpg").string() + " »)."},
        {true, (work / "png").string(),
         "Le nom de l'image doit finir par .png, .svg ou .pdf (et non « " +
             (work / "png").string() + " »)."},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(c.image ? run.saveFigure(c.path, error) : run.saveData(c.path, error));
        EXPECT_EQ(error, c.error);
    }
    EXPECT_TRUE(fs::is_empty(work / "folder"));
}

TEST_F(Saves, ImageIsTheBatchFigureInTheFormatOfItsName) {
    lab::Settings s;
    s.count = 1000;
    s.seed = 1;
    s.threads = 1;
    lab::Driver run(s);
    run.advance(run.every());
    for (const char* name : {"figure.png", "figure.SVG", "figure.pdf"}) {
        std::string error;
        ASSERT_TRUE(run.saveFigure((work / name).string(), error)) << error;
    }
    EXPECT_EQ(readFile(work / "figure.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_NE(readFile(work / "figure.SVG").find("<svg"), std::string::npos);
    EXPECT_EQ(readFile(work / "figure.pdf").substr(0, 5), "%PDF-");
    // Nothing else was left beside them: the temporaries were renamed into place.
    EXPECT_EQ(std::distance(fs::directory_iterator(work), fs::directory_iterator()), 3);
}

TEST(Memory, ARunThatFitsIsNotRefused) {
    lab::Settings s;
    s.count = 1000;
    EXPECT_EQ(lab::memoryRefusal(s), "");
}

#if defined(__SANITIZE_ADDRESS__)
TEST(Memory, ARunTooLargeIsRefusedBeforeItIsSetUp) {
    GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit leaves";
}
#else
// In the death test's child, 128 MB of address space beyond what is in use: room for a
// thousand asteroids, their snapshots to the end of the run (34 MB) and four threads' stacks
// (32 MB), not for a million's 65 bytes each, their windows and their snapshots.
// Exits 3 if both are judged right, 1 otherwise.
[[noreturn]] void reckonWithoutTheMemory() {
    labtest::limitAddressSpace(rlim_t(128) << 20);
    lab::Settings s;
    s.threads = 1;
    s.count = 1000000;
    const std::string refused = lab::memoryRefusal(s);
    s.count = 1000;
    const std::string small = lab::memoryRefusal(s);
    std::fputs((refused + "\n" + small).c_str(), stderr);
    std::_Exit(
        refused.starts_with("Mémoire insuffisante : 1000000 astéroïdes demandent environ ") &&
                refused.find(" Mo, il en reste ") != std::string::npos && small.empty()
            ? 3
            : 1);
}

TEST(Memory, ARunTooLargeIsRefusedBeforeItIsSetUp) {
    EXPECT_EXIT(reckonWithoutTheMemory(), ::testing::ExitedWithCode(3), "");
}
#endif

#if defined(__SANITIZE_ADDRESS__)
TEST(Memory, ShortOfItTheSetUpThrowsBadAlloc) {
    GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit leaves";
}
#else
// The window turns std::bad_alloc into its French message; here, that a million asteroids
// without the memory for them end in std::bad_alloc and nothing worse.
// Runs in the death test's child: a limit on the address space a little above what is in
// use, then a million asteroids.
[[noreturn]] void setUpWithoutTheMemory() {
    // 40 MB more than now: less than the 65 bytes each of a million asteroids takes.
    labtest::limitAddressSpace(rlim_t(40) << 20);
    lab::Settings s;
    s.count = 1000000;
    s.threads = 1;
    try {
        lab::Driver run(s);
    } catch (const std::bad_alloc&) {
        std::_Exit(3);
    }
    std::_Exit(0);
}

TEST(Memory, ShortOfItTheSetUpThrowsBadAlloc) {
    EXPECT_EXIT(setUpWithoutTheMemory(), ::testing::ExitedWithCode(3), "");
}
#endif

}  // namespace
