// SPDX-License-Identifier: GPL-3.0-or-later
// Runs without the options that came later, and with those options at the values that ask for
// nothing new, give to the byte what the program gave before them: the files in golden/ were
// written by the program of commit f932e18, with the arguments of the table below.
#include <gtest/gtest.h>

#include "batch/run_batch.h"

namespace batchtest {
namespace {

struct Golden {
    const char* name;
    std::vector<std::string> args;
    const char* out;                 // standard output, in golden/
    std::vector<const char*> files;  // written by the run under the same names, in golden/
};

const Golden goldens[] = {
    {"default mass, a series",
     {"--seed", "7", "--count", "40", "--ticks", "3000", "--every", "500"},
     "default.csv",
     {}},
    {"massless Jupiter in json",
     {"--seed", "11", "--mass", "0", "--count", "30", "--ticks", "1777", "--every", "1777",
      "--format", "json"},
     "mass0.json",
     {}},
    {"a close zone that loses asteroids",
     {"--seed", "3", "--mass", "1000", "--rmin", "10", "--rmax", "30", "--count", "100", "--ticks",
      "400", "--every", "50"},
     "lossy.csv",
     {}},
    {"the gaps' zone, both states",
     {"--seed", "5", "--mass", "200", "--rmin", "60", "--rmax", "160", "--count", "25", "--ticks",
      "2000", "--every", "700", "--initial-state", "{dir}/gap-initial.csv", "--state",
      "{dir}/gap-final.csv"},
     "gap.csv",
     {"gap-initial.csv", "gap-final.csv"}},
    {"one outer radius, heaviest",
     {"--seed", "2024", "--mass", "1000", "--rmin", "250", "--rmax", "250", "--count", "10",
      "--ticks", "5000", "--every", "1000", "--state", "{dir}/outer-final.csv"},
     "outer.csv",
     {"outer-final.csv"}},
};

const std::vector<std::string> neutral = {"--eccentricity", "0",         "--asteroids-about",
                                          "barycentre",     "--measure", "distance"};

TEST(BatchGolden, OutputIsTheByteForByteOutputOfBefore) {
    const fs::path golden = GOLDEN_DIR;
    for (const bool explicitDefaults : {false, true}) {
        for (const Golden& g : goldens) {
            SCOPED_TRACE(std::string(g.name) + (explicitDefaults ? ", the new options given" : ""));
            const fs::path root = makeTestRoot();
            ASSERT_FALSE(root.empty());
            std::vector<std::string> args = g.args;
            for (auto& a : args) {
                if (const auto at = a.find("{dir}"); at != std::string::npos) {
                    a.replace(at, 5, (root / "work").string());
                }
            }
            if (explicitDefaults) {
                args.insert(args.end(), neutral.begin(), neutral.end());
            }
            const Result r = runBatch(args, root);
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "seed " + args[1] + "\n");
            EXPECT_TRUE(r.out == readFile(golden / g.out)) << "standard output differs";
            for (const char* file : g.files) {
                EXPECT_TRUE(readFile(root / "work" / file) == readFile(golden / file))
                    << file << " differs";
            }
            fs::remove_all(root);
        }
    }
}

}  // namespace
}  // namespace batchtest
