#pragma once
// The balancing report: the plays summed up per profile and stage, and the page a designer reads (win
// rates, stage lengths, loads per rival, diamonds against the skin prices) as one HTML file with SVG charts.
#include "tools/balance/balance_runs.h"

#include <map>
#include <string>
#include <vector>

namespace balance {

// What the skins cost: every skin is bought for this many diamonds, and there are this many.
inline constexpr int kSkinPrice = 500;
inline constexpr int kSkinCount = 15;

struct StageSummary {
    std::string profile;
    int stage = 0;
    int plays = 0;  // plays that told their stage
    int failed = 0; // plays that did not
    int wins = 0;
    double winRate = 0; // 0 to 1
    int goal = 0;
    std::string rivals; // the rivals' kinds, "Ai Ai_Tank Ai" (the most common line-up)
    double secondsMedian = 0, secondsP10 = 0, secondsP90 = 0;
    double playerDeliveries = 0;         // mean loads per play
    std::vector<double> rivalDeliveries; // mean loads per play, per rival
    std::vector<std::string> rivalKinds;
    double rewardOnWin = 0; // mean diamonds paid by a win (0 without wins)
};

struct Summary {
    std::vector<std::string> profiles; // in the order they came
    std::vector<int> stages;           // ascending
    std::map<std::pair<std::string, int>, StageSummary> cells;
    std::vector<std::string> errors; // one per failed play
    const StageSummary* Cell(const std::string& profile, int stage) const;
};

Summary Summarise(const std::vector<RunResult>& results);

// A value at fraction q (0 to 1) of the sorted values, interpolated; 0 when there are none.
double Quantile(std::vector<double> values, double q);

// The report page. `about` says what was run (seeds, binary, content), shown under the title.
std::string RenderReport(const Summary& s, const std::string& about);
// The same figures as plain text (one row per stage), for notes and logs.
std::string RenderTable(const Summary& s);

} // namespace balance
