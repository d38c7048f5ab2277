#pragma once
// Small charts as SVG text for the balancing report: one value per stage along x, drawn as lines with
// markers (and whiskers for a spread) or as grouped bars, with shaded target areas and labelled guide
// lines.
#include <limits>
#include <string>
#include <vector>

namespace balance {

inline constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

struct Series {
    std::string name;
    std::string color;          // CSS colour
    std::vector<double> y;      // one per x label; kNoValue leaves a gap
    std::vector<double> lo, hi; // whiskers (empty: none)
    bool bars = false;
    bool dashed = false;
};

// A shaded area: x from label index x0 to x1 (inclusive), y from y0 to y1.
struct Band {
    int x0 = 0, x1 = 0;
    double y0 = 0, y1 = 0;
    std::string label;
};

// A horizontal line across the chart.
struct Guide {
    double y = 0;
    std::string label;
};

struct Chart {
    std::string title;
    std::string yLabel;
    std::vector<std::string> xLabels;
    std::string xLabel;
    double yMin = 0, yMax = 1; // yMax <= yMin: from the data
    std::vector<Series> series;
    std::vector<Band> bands;
    std::vector<Guide> guides;
    int width = 900, height = 320;
};

// The chart as an <svg> element.
std::string RenderSvg(const Chart& chart);
// Text made safe for HTML and SVG.
std::string Escape(const std::string& s);

} // namespace balance
