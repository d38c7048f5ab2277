/*
 * Boils a batch of finished plays down to one cell per profile and stage, then writes the cells
 * out as a plain-text table or as an HTML page with charts. Summarise has to run first; the chart
 * builders and both renderers only read the Summary it returns. They look a cell up through Cell,
 * which gives null for a pair that had no play, while a pair whose plays all failed has a cell
 * with zero plays. The per-stage charts treat both cases as kNoValue, which keeps a series in step
 * with the stage labels.
 */
#include "tools/balance/balance_report.h"

#include "tools/balance/svg_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

namespace balance {

namespace {
// Colours that stay apart for the common colour-vision deficiencies (Okabe and Ito's set).
const char* const kProfileColors[] = {"#0072B2", "#E69F00", "#009E73", "#CC79A7"};
// LoadsChart looks up each entry of kKindOrder here with at(), which throws for a missing key, so
// a kind added to that list needs a colour here as well.
const std::map<std::string, std::string> kKindColors = {
    {"Ai", "#56B4E9"}, {"Ai_Money", "#009E73"}, {"Ai_Tank", "#D55E00"}, {"Ai_Tank2", "#CC79A7"}};
// LoadsChart walks this list, so a rival kind that is not in it gets no bars there, though its
// loads still count in the tables.
const char* const kKindOrder[] = {"Ai", "Ai_Money", "Ai_Tank", "Ai_Tank2"};

std::string Fixed(double v, int digits) {
    char b[32];
    // A result longer than 31 characters is cut short rather than written past the buffer.
    std::snprintf(b, sizeof b, "%.*f", digits, v);
    return b;
}

// The colour follows the profile's place in s.profiles, so a profile looks the same in every
// chart. A fifth profile would share the first one's colour, and a name not in the summary gets
// grey.
std::string ProfileColor(const Summary& s, const std::string& profile) {
    for (size_t i = 0; i < s.profiles.size(); ++i)
        if (s.profiles[i] == profile) return kProfileColors[i % 4];
    return "#444";
}

std::vector<std::string> StageLabels(const Summary& s) {
    std::vector<std::string> l;
    for (int st : s.stages)
        l.push_back(std::to_string(st));
    return l;
}

// The index of a stage along x, or -1.
int StageIndex(const Summary& s, int stage) {
    auto it = std::find(s.stages.begin(), s.stages.end(), stage);
    return it == s.stages.end() ? -1 : static_cast<int>(it - s.stages.begin());
}

Chart WinRateChart(const Summary& s) {
    Chart c;
    c.title = "Win rate per stage";
    c.yLabel = "stages won, %";
    c.xLabel = "stage";
    c.xLabels = StageLabels(s);
    c.yMin = 0;
    c.yMax = 100;
    // The new person's targets.
    int first = -1, last = -1;
    // Bands are placed by index along x, not by stage number, so this finds the first and last
    // index among the stages 1 to 5 that were played. With stages 3, 4 and 17 in the summary,
    // first becomes 0 and last 1; with none of the five, first stays -1 and no band is added.
    for (int st = 1; st <= 5; ++st)
        if (int i = StageIndex(s, st); i >= 0) {
            first = first < 0 ? i : first;
            last = i;
        }
    if (first >= 0) c.bands.push_back({first, last, 80, 100, "new person's targets: stages 1–5 ≥ 80"});
    if (int i = StageIndex(s, 1); i >= 0) c.bands.push_back({i, i, 90, 100, "≥ 90"});
    if (int i = StageIndex(s, 17); i >= 0) c.bands.push_back({i, i, 50, 70, "50–70"});
    for (const std::string& p : s.profiles) {
        Series ser{p, ProfileColor(s, p)};
        for (int st : s.stages) {
            const StageSummary* cell = s.Cell(p, st);
            // A cell whose plays all failed still holds a win rate of 0. Checking plays keeps that
            // from being drawn as a stage that was lost every time.
            ser.y.push_back(cell && cell->plays ? cell->winRate * 100 : kNoValue);
        }
        c.series.push_back(ser);
    }
    return c;
}

Chart LengthChart(const Summary& s) {
    Chart c;
    c.title = "Stage length (median, bars from the 10th to the 90th percentile)";
    c.yLabel = "seconds of play";
    c.xLabel = "stage";
    c.xLabels = StageLabels(s);
    c.yMax = 0;
    c.guides.push_back({60, "a minute"});
    for (const std::string& p : s.profiles) {
        Series ser{p, ProfileColor(s, p)};
        for (int st : s.stages) {
            const StageSummary* cell = s.Cell(p, st);
            // The median and both ends of the bar get an entry for every stage, with or without
            // data, because the three vectors are matched by index.
            const bool any = cell && cell->plays;
            ser.y.push_back(any ? cell->secondsMedian : kNoValue);
            ser.lo.push_back(any ? cell->secondsP10 : kNoValue);
            ser.hi.push_back(any ? cell->secondsP90 : kNoValue);
        }
        c.series.push_back(ser);
    }
    return c;
}

Chart LoadsChart(const Summary& s, const std::string& profile) {
    Chart c;
    c.title = "Loads brought to the truck per stage, " + profile + " playing";
    c.yLabel = "loads per rival (mean)";
    c.xLabel = "stage";
    c.xLabels = StageLabels(s);
    c.yMax = 0;
    for (const char* kind : kKindOrder) {
        Series ser{std::string("rival ") + kind, kKindColors.at(kind)};
        ser.bars = true;
        bool any = false;
        for (int st : s.stages) {
            const StageSummary* cell = s.Cell(profile, st);
            // Several rival slots can share a kind, so the bar is the mean over those slots. With
            // slots Ai 4.0, Ai_Tank 3.0 and Ai 2.0, the Ai bar is (4.0 + 2.0) / 2 = 3.0. A slot
            // counts wholly under its usual kind, even if some seeds put another kind there.
            double sum = 0;
            int n = 0;
            if (cell)
                for (size_t i = 0; i < cell->rivalKinds.size() && i < cell->rivalDeliveries.size(); ++i)
                    if (cell->rivalKinds[i] == kind) {
                        sum += cell->rivalDeliveries[i];
                        ++n;
                    }
            ser.y.push_back(n ? sum / n : kNoValue);
            any = any || n > 0;
        }
        // A kind that is no slot's usual one at any stage is dropped, instead of adding a series
        // with no bars.
        if (any) c.series.push_back(ser);
    }
    Series me{"player (" + profile + ")", ProfileColor(s, profile)};
    for (int st : s.stages) {
        const StageSummary* cell = s.Cell(profile, st);
        me.y.push_back(cell && cell->plays ? cell->playerDeliveries : kNoValue);
    }
    c.series.push_back(me);
    return c;
}

Chart RewardChart(const Summary& s) {
    Chart c;
    c.title = "Diamonds a win pays (the truck's score above the goal + 100)";
    c.yLabel = "diamonds per win (mean)";
    c.xLabel = "stage";
    c.xLabels = StageLabels(s);
    c.yMax = 0;
    for (const std::string& p : s.profiles) {
        Series ser{p, ProfileColor(s, p)};
        ser.bars = true;
        for (int st : s.stages) {
            const StageSummary* cell = s.Cell(p, st);
            // The test is on wins, not plays: rewardOnWin is 0 when nothing was won, and that
            // would read as a win that pays nothing.
            ser.y.push_back(cell && cell->wins ? cell->rewardOnWin : kNoValue);
        }
        c.series.push_back(ser);
    }
    return c;
}

Chart SavingsChart(const Summary& s) {
    Chart c;
    c.title = "Diamonds after clearing the stages in turn, against the skin prices";
    c.yLabel = "diamonds (running total)";
    c.xLabel = "stages cleared (the run of stages played without a gap)";
    c.yMax = 0;
    c.guides = {
        {kSkinPrice, "one skin (" + std::to_string(kSkinPrice) + ")"},
        {kSkinPrice * 5.0, "five skins"},
        {static_cast<double>(kSkinPrice) * kSkinCount,
         "all " + std::to_string(kSkinCount) + " skins (" + std::to_string(kSkinPrice * kSkinCount) + ")"}};
    // Only stages that follow one another add up to a playthrough.
    std::vector<int> run;
    // Takes the leading stretch of consecutive stages and stops at the first gap: stages 1, 2, 3,
    // 17 give the run 1, 2, 3. The stretch starts at the lowest stage played, whatever its number.
    for (int st : s.stages)
        if (run.empty() || st == run.back() + 1)
            run.push_back(st);
        else
            break;
    for (int st : run)
        c.xLabels.push_back(std::to_string(st));
    for (const std::string& p : s.profiles)
        for (int mult : {1, 3}) {
            Series ser{p + (mult == 3 ? ", x3 by ads" : ""), ProfileColor(s, p)};
            ser.dashed = mult == 3;
            double total = 0;
            for (int st : run) {
                const StageSummary* cell = s.Cell(p, st);
                // A stage without a win adds nothing, so the line stays flat there. Mean rewards
                // of 120 and then 150 give 120 and 270 on the plain line, and 360 and 810 on the
                // tripled one.
                total += cell && cell->wins ? cell->rewardOnWin * mult : 0;
                ser.y.push_back(total);
            }
            c.series.push_back(ser);
        }
    return c;
}

// How many wins buy every skin at a profile's mean reward per win, as a sentence.
std::string SkinsSentence(const Summary& s) {
    std::string text;
    for (const std::string& p : s.profiles) {
        double sum = 0;
        int wins = 0;
        for (int st : s.stages)
            if (const StageSummary* c = s.Cell(p, st)) {
                // Multiplying the mean by the wins restores the stage's total, so every win weighs
                // the same, however many each stage had.
                sum += c->rewardOnWin * c->wins;
                wins += c->wins;
            }
        // A profile that won nothing has no mean to divide by and gets no sentence.
        if (!wins) continue;
        const double mean = sum / wins;
        // As an example, a mean of 140 gives ceil(500 / 140) = 4 wins for one skin, ceil(7500 /
        // 140) = 54 for all of them, and ceil(7500 / 420) = 18 with tripled rewards. Rounding up
        // matters because a part of a win buys nothing.
        const double all = static_cast<double>(kSkinPrice) * kSkinCount;
        text += "<li>" + Escape(p) + ": a win pays " + Fixed(mean, 0) +
                " diamonds on average; one skin takes " + Fixed(std::ceil(kSkinPrice / mean), 0) +
                " wins, all " + std::to_string(kSkinCount) + " take " + Fixed(std::ceil(all / mean), 0) +
                " wins (" + Fixed(std::ceil(all / (3 * mean)), 0) +
                " with every reward tripled by an ad).</li>\n";
    }
    return text.empty() ? "" : "<ul>\n" + text + "</ul>\n";
}

std::string Percent(const StageSummary& c) {
    return c.plays ? Fixed(c.winRate * 100, 0) + " %" : "–";
}
} // namespace

// The pointer leads into the map itself, so it must not outlive the Summary.
const StageSummary* Summary::Cell(const std::string& profile, int stage) const {
    auto it = cells.find({profile, stage});
    return it == cells.end() ? nullptr : &it->second;
}

double Quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    // The fraction becomes a position between the first and last index. For 10, 20, 30, 40, 50 and
    // q = 0.9 the position is 3.6, so the result is 40 + (50 - 40) * 0.6 = 46. When the position
    // is a whole number, lo and hi are equal and the value itself comes back. The clamp keeps both
    // indexes inside the vector.
    const double at = std::clamp(q, 0.0, 1.0) * static_cast<double>(v.size() - 1);
    const size_t lo = static_cast<size_t>(std::floor(at)), hi = static_cast<size_t>(std::ceil(at));
    return v[lo] + (v[hi] - v[lo]) * (at - static_cast<double>(lo));
}

Summary Summarise(const std::vector<RunResult>& results) {
    Summary s;
    // The set drops repeated stages and keeps them ascending, which SavingsChart relies on when it
    // looks for consecutive stages.
    std::set<int> stages;
    std::map<std::pair<std::string, int>, std::vector<const RunResult*>> groups;
    for (const RunResult& r : results) {
        // A linear search instead of a set, because a set would sort the profiles by name and lose
        // the order they came in.
        if (std::find(s.profiles.begin(), s.profiles.end(), r.play.profile) == s.profiles.end())
            s.profiles.push_back(r.play.profile);
        stages.insert(r.play.stage);
        // Failed plays are grouped too, so a pair with nothing but failures still gets a cell. The
        // pointers lead into results, which stays unchanged during the call.
        groups[{r.play.profile, r.play.stage}].push_back(&r);
        if (!r.ok)
            s.errors.push_back(r.play.profile + " stage " + std::to_string(r.play.stage) + " seed " +
                               std::to_string(r.play.seed) + ": " + r.error);
    }
    s.stages.assign(stages.begin(), stages.end());
    for (auto& [key, plays] : groups) {
        StageSummary c;
        c.profile = key.first;
        c.stage = key.second;
        std::vector<double> seconds, rewards;
        std::map<std::string, int> lineUps;
        size_t rivals = 0;
        // The longest line-up among the good plays sets the number of slots, so the index i
        // further down always fits rivalDeliveries and kinds.
        for (const RunResult* r : plays)
            if (r->ok) rivals = std::max(rivals, r->rivals.size());
        c.rivalDeliveries.assign(rivals, 0);
        std::vector<std::map<std::string, int>> kinds(rivals);
        for (const RunResult* r : plays) {
            if (!r->ok) {
                ++c.failed;
                continue;
            }
            ++c.plays;
            c.goal = std::max(c.goal, r->goal);
            seconds.push_back(r->seconds);
            // The delivery fields hold sums until the loop ends and are turned into means below. A
            // play with fewer rivals adds nothing to the missing slots but still counts in the
            // divisor: 4 loads in one of two plays give 2.0.
            c.playerDeliveries += r->deliveries;
            std::string lineUp;
            for (size_t i = 0; i < r->rivals.size(); ++i) {
                c.rivalDeliveries[i] += r->rivals[i].deliveries;
                kinds[i][r->rivals[i].kind]++;
                lineUp += (i ? " " : "") + r->rivals[i].kind;
            }
            lineUps[lineUp]++;
            if (r->playerWon) {
                ++c.wins;
                rewards.push_back(r->diamonds);
            }
        }
        // With no good play the sums are all zero and stay so, and the division by zero is
        // avoided.
        if (c.plays) {
            c.winRate = static_cast<double>(c.wins) / c.plays;
            c.playerDeliveries /= c.plays;
            for (double& d : c.rivalDeliveries)
                d /= c.plays;
        }
        // A random stage draws its rivals anew for every seed: each slot is named by its usual kind, and the
        // line-up by the most common one.
        for (auto& k : kinds) {
            std::string best;
            int n = -1;
            // Only a higher count replaces the best, so on a tie the kind that sorts first in the
            // map wins, and the result does not depend on the order of the plays.
            for (auto& [kind, count] : k)
                if (count > n) {
                    best = kind;
                    n = count;
                }
            c.rivalKinds.push_back(best);
        }
        int most = -1;
        for (auto& [lineUp, n] : lineUps)
            if (n > most) {
                most = n;
                c.rivals = lineUp + (lineUps.size() > 1 ? " (varies)" : "");
            }
        // Quantile sorts its own copy, so the same list can be passed three times. It gives 0 when
        // every play failed.
        c.secondsMedian = Quantile(seconds, 0.5);
        c.secondsP10 = Quantile(seconds, 0.1);
        c.secondsP90 = Quantile(seconds, 0.9);
        double sum = 0;
        for (double r : rewards)
            sum += r;
        c.rewardOnWin = rewards.empty() ? 0 : sum / static_cast<double>(rewards.size());
        s.cells[key] = c;
    }
    return s;
}

std::string RenderTable(const Summary& s) {
    std::string t = "stage goal";
    for (const std::string& p : s.profiles)
        t += " | " + p + ": won  median s (p10-p90)  loads me/rivals  diamonds/win";
    t += "\n";
    for (int st : s.stages) {
        int goal = 0;
        for (const std::string& p : s.profiles)
            if (const StageSummary* c = s.Cell(p, st)) goal = std::max(goal, c->goal);
        char head[32];
        std::snprintf(head, sizeof head, "%5d %4d", st, goal);
        t += head;
        for (const std::string& p : s.profiles) {
            const StageSummary* c = s.Cell(p, st);
            // No cell means the pair was never played. A pair that only failed goes on to the full
            // row and shows 0/0.
            if (!c) {
                t += " | -";
                continue;
            }
            std::string rivals;
            for (double d : c->rivalDeliveries)
                rivals += (rivals.empty() ? "" : "/") + Fixed(d, 1);
            char row[200];
            // The rivals' column is 11 wide, which fits three loads below ten, such as
            // 4.0/3.5/2.1. A row that outgrows the buffer is cut off by snprintf.
            std::snprintf(row, sizeof row, " | %2d/%-2d %4s  %5.1f (%5.1f-%5.1f)  %4.1f/%-11s  %5.0f",
                          c->wins, c->plays, Percent(*c).c_str(), c->secondsMedian, c->secondsP10,
                          c->secondsP90, c->playerDeliveries, rivals.c_str(), c->rewardOnWin);
            t += row;
        }
        t += "\n";
    }
    // Only the first error is spelled out here to keep the text short; RenderReport lists them
    // all.
    if (!s.errors.empty())
        t += std::to_string(s.errors.size()) + " play(s) failed; first: " + s.errors[0] + "\n";
    return t;
}

std::string RenderReport(const Summary& s, const std::string& about) {
    std::string h =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
        "<title>Haul Town balance</title>\n<style>\n"
        "body{font-family:sans-serif;margin:24px;max-width:1000px;color:#222}\n"
        "table{border-collapse:collapse;font-size:13px}td,th{border:1px solid #ccc;padding:3px 6px;"
        "text-align:right}th{background:#f3f3f3}td.l{text-align:left}.bad{color:#b00}\n"
        "figure{margin:18px 0}</style></head><body>\n"
        "<h1>Haul Town: difficulty per stage</h1>\n<p>" +
        Escape(about) + "</p>\n";
    h += "<p>Each play is one stage from a save that opens it (stage 1 from a first start, tutorial "
         "included), "
         "played by the bot with the named profile: <b>strong</b> knows the whole town at every moment, "
         "<b>new-person</b> knows only what the camera has shown it and acts a quarter second late. Stages "
         "past the last authored one are random stages (scene and rivals drawn from the seed).</p>\n";
    for (const Chart& c : {WinRateChart(s), LengthChart(s)})
        h += "<figure>" + RenderSvg(c) + "</figure>\n";
    // Loads get one chart per profile, since the rivals' bars depend on who was playing against
    // them.
    for (const std::string& p : s.profiles)
        h += "<figure>" + RenderSvg(LoadsChart(s, p)) + "</figure>\n";
    for (const Chart& c : {RewardChart(s), SavingsChart(s)})
        h += "<figure>" + RenderSvg(c) + "</figure>\n";
    h += SkinsSentence(s);
    h += "<h2>The figures</h2>\n<table><tr><th>stage</th><th>goal</th><th>rivals</th>";
    for (const std::string& p : s.profiles)
        h += "<th>" + Escape(p) +
             ": won</th><th>median s (p10–p90)</th><th>loads: player / rivals</th>"
             "<th>diamonds per win</th>";
    h += "</tr>\n";
    for (int st : s.stages) {
        int goal = 0;
        std::string rivals;
        for (const std::string& p : s.profiles)
            if (const StageSummary* c = s.Cell(p, st)) {
                // The goal stands once per row for all profiles, so the highest one seen is shown.
                // A cell with only failed plays holds 0 and cannot lower it.
                goal = std::max(goal, c->goal);
                rivals = c->rivals;
            }
        h += "<tr><td>" + std::to_string(st) + "</td><td>" + std::to_string(goal) + "</td><td class=\"l\">" +
             Escape(rivals) + "</td>";
        for (const std::string& p : s.profiles) {
            const StageSummary* c = s.Cell(p, st);
            if (!c) {
                // Four cells, to match the four headings each profile has; with fewer, the next
                // profile's figures would slide under the wrong headings.
                h += "<td>–</td><td></td><td></td><td></td>";
                continue;
            }
            std::string loads;
            for (double d : c->rivalDeliveries)
                loads += (loads.empty() ? "" : " / ") + Fixed(d, 1);
            // The plays shown after the slash leave out the failed ones, so those get a red count
            // of their own beside the win rate.
            h += "<td>" + std::to_string(c->wins) + "/" + std::to_string(c->plays) + " (" + Percent(*c) +
                 ")" +
                 (c->failed ? " <span class=\"bad\">" + std::to_string(c->failed) + " failed</span>" : "") +
                 "</td><td>" + Fixed(c->secondsMedian, 1) + " (" + Fixed(c->secondsP10, 0) + "–" +
                 Fixed(c->secondsP90, 0) + ")</td><td>" + Fixed(c->playerDeliveries, 1) + " / " + loads +
                 "</td><td>" + (c->wins ? Fixed(c->rewardOnWin, 0) : "–") + "</td>";
        }
        h += "</tr>\n";
    }
    h += "</table>\n<p>Skins: " + std::to_string(kSkinCount) + " to buy at " + std::to_string(kSkinPrice) +
         " diamonds each (" + std::to_string(kSkinCount * kSkinPrice) + " in all).</p>\n";
    if (!s.errors.empty()) {
        h += "<h2 class=\"bad\">Plays that failed</h2>\n<ul>\n";
        for (const std::string& e : s.errors)
            h += "<li>" + Escape(e) + "</li>\n";
        h += "</ul>\n";
    }
    h += "</body></html>\n";
    return h;
}

} // namespace balance
