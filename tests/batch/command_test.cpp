// SPDX-License-Identifier: GPL-3.0-or-later
// Rows that another front end writes through the run object and the rows writer, with the
// batch command that its header gives, against what that command writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/run_batch.h"
#include "science/ecsv.h"
#include "science/output.h"
#include "science/run.h"

namespace {

using batchtest::ScratchFolders;

// Each case's settings are carried out twice, once in this process through science::Run and once
// by the batch program, whose arguments are built from those same settings and seed. The rows are
// gathered first, then the header is made twice from one RunInfo, before and after its command is
// filled in. The program's output must equal the first header followed by the rows.
struct Case {
    const char* name;
    science::Settings settings;
};

std::vector<Case> cases() {
    science::Settings lab;  // the laboratory's kind of run, small
    lab.mass = 200;
    lab.eccentricity = 0.1;
    lab.rmin = 60;
    lab.rmax = 160;
    lab.count = 3000;
    lab.measure = science::Measure::meanDistance;
    lab.binWidth = 5;
    lab.rangeLow = 60;
    lab.rangeHigh = 170;
    lab.binsGiven = true;
    // Snapshots at 1734, 3468 and 5202 ticks, so the run ends exactly on a multiple of the
    // interval.
    lab.ticks = 3 * 1734;
    lab.every = 1734;
    science::Settings sun;
    sun.count = 500;
    sun.asteroidsAbout = sim::Centre::sun;
    sun.measure = science::Measure::semiMajorAxis;
    sun.eccentricity = 0.25;
    sun.ticks = 2500;
    // 2500 is no multiple of 700: after 2100 a shorter stretch of 400 ticks is left.
    sun.every = 700;
    sun.rules.inside = 12.5;
    science::Settings plain;  // the window's bins, named b1...
    plain.count = 300;
    plain.ticks = 1000;
    return {{"mean distance in bins of 5", lab},
            {"semi-major axis about the Sun, a removal rule", sun},
            {"the defaults' bins, the last tick only", plain}};
}

class BatchCommand : public ScratchFolders {};

TEST_F(BatchCommand, GivesTheRowsAndHeaderThatTheRunObjectWrites) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const std::uint32_t seed = 2;
        science::Run run(c.settings, seed);
        science::Outputs outputs;
        outputs.format = science::Format::ecsv;
        science::RunInfo info = science::runInfoOf(c.settings, outputs, seed, run.state());
        const science::Rows rows{outputs.format, c.settings.measure, run.bins()};
        std::string table;
        if (auto snap = run.initialSnapshot()) {
            table += science::rowText(rows, *snap);
        }
        while (!run.finished()) {
            // A call may return no snapshot, which adds no row; only finished() ends the loop.
            if (auto snap = run.advance(500)) {
                table += science::rowText(rows, *snap);
            }
        }
        // Made while info.command is still unset, because the program's own output is compared
        // with a header that has no command line.
        const std::string header = science::headerText(rows, info);
        info.command = science::batchCommand(c.settings, seed, outputs.format);
        const std::string withCommand = science::headerText(rows, info);

        // Splitting at spaces holds only while no argument contains one. The first word is the
        // program's name, which is checked and dropped since runBatch takes just the arguments.
        std::vector<std::string> args = batchtest::split(info.command, ' ');
        ASSERT_EQ(args.front(), "asteroides-batch");
        args.erase(args.begin());
        const batchtest::Result r = batchtest::runBatch(args, scratch);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, header + table);

        // The command is the one line that the header gains, after the version.
        const std::string line = "#   command: \"" + info.command + "\"\n";
        const std::size_t at = withCommand.find(line);
        ASSERT_NE(at, std::string::npos) << withCommand;
        // With the line cut out, what stood before and after it must join into the plain header,
        // so nothing else may change.
        EXPECT_EQ(withCommand.substr(0, at) + withCommand.substr(at + line.size()), header);
        EXPECT_NE(withCommand.rfind("#   version: ", at), std::string::npos);
    }
}

}  // namespace
