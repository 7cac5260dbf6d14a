// Work shared out to threads.
#include "decoder/SideBySide.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

// Counts the runs of each piece in its own atomic, with 0, 1 and 7 helpers, and expects exactly
// one each once the call has returned; zero pieces must run nothing.
TEST(RunSideBySide, RunsEveryPieceOnceAndReturnsWhenAllAreDone) {
    for (const std::size_t helpers : {0u, 1u, 7u}) {
        std::vector<std::atomic<int>> runs(100);
        RunSideBySide(runs.size(), helpers, [&](std::size_t i) { ++runs[i]; });
        for (const auto& count : runs)
            EXPECT_EQ(count.load(), 1) << helpers;
    }
    RunSideBySide(0, 3, [](std::size_t) { FAIL() << "no piece to run"; });
}

} // namespace
