// Paired timing: an operation and its peer in alternating rounds of one run, and their ratio.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace bench {

struct PairTiming {
    double ours = 0; // milliseconds per call, median of the rounds
    double peer = 0;
    double Ratio() const { return peer > 0 ? ours / peer : 0; }
};

inline double MillisecondsPerCall(const std::function<void()>& operation, int calls) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i)
        operation();
    const std::chrono::duration<double, std::milli> spent =
        std::chrono::steady_clock::now() - start;
    return spent.count() / calls;
}

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Each round runs a batch of ours, then a batch of the peer, so that both see the same load of
// the machine; a batch lasts about batchMs.
inline PairTiming TimePair(const std::function<void()>& ours, const std::function<void()>& peer,
                           int rounds = 15, double batchMs = 30) {
    auto callsFor = [batchMs](const std::function<void()>& operation) {
        operation(); // warm caches and lazy set-up
        const double once = MillisecondsPerCall(operation, 1);
        return std::max(1, static_cast<int>(batchMs / std::max(once, 1e-4)));
    };
    const int oursCalls = callsFor(ours);
    const int peerCalls = callsFor(peer);
    std::vector<double> oursTimes;
    std::vector<double> peerTimes;
    for (int round = 0; round < rounds; ++round) {
        oursTimes.push_back(MillisecondsPerCall(ours, oursCalls));
        peerTimes.push_back(MillisecondsPerCall(peer, peerCalls));
    }
    return {Median(oursTimes), Median(peerTimes)};
}

inline void PrintRatio(const char* ours, const char* peer, const PairTiming& timing, double goal) {
    std::printf("%-44s %9.3f ms | %-36s %9.3f ms | ratio %6.2f (goal <= %.2f)%s\n", ours,
                timing.ours, peer, timing.peer, timing.Ratio(), goal,
                timing.Ratio() <= goal ? "" : "  MISSED");
}

inline void PrintTime(const char* what, double milliseconds, double goalMs) {
    std::printf("%-44s %9.3f ms | goal < %.1f ms%s\n", what, milliseconds, goalMs,
                milliseconds < goalMs ? "" : "  MISSED");
}

} // namespace bench
