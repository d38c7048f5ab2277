/*
 * Turns a Chart into one SVG string by appending elements in paint order, since later SVG elements
 * cover earlier ones. RenderSvg first settles the y range and tick step, then builds two mappings,
 * from label index and from value to pixels, which the plotted shapes share. Bands go down first,
 * then grid and axes, guides, bars, lines with their markers, and last the legend in the right
 * margin. Values that are not finite are skipped throughout, which is how a series shows a gap.
 */
#include "tools/balance/svg_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace balance {

namespace {
// Margins round the plot area, pixels.
constexpr double kLeft = 56, kRight = 250, kTop = 30, kBottom = 44;

// One decimal, for coordinates and tooltip values alike: 12.34 becomes "12.3". A NaN would be
// printed as a word and spoil the element, so callers test isfinite on series values first.
std::string Num(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.1f", v);
    return b;
}

// A round step for about five ticks over the range.
double TickStep(double range) {
    // Keeps log10 away from zero and negative numbers, and the step above 0; with a step of 0 the
    // grid loop would never end.
    if (range <= 0) return 1;
    const double raw = range / 5;
    // mag is the power of ten at or below raw. For a range of 120, raw is 24 and mag 10; 10 and 20
    // are too small, so the step is 25.
    const double mag = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (raw <= m * mag) return m * mag;
    // A fallback for when rounding inside log10 leaves raw a hair above the last candidate.
    return 10 * mag;
}

// Steps below 1 need decimals to tell ticks apart: two significant digits show 0.25 as "0.25",
// where whole numbers would print 0.
std::string TickText(double v, double step) {
    char b[32];
    if (step >= 1)
        std::snprintf(b, sizeof b, "%.0f", v);
    else
        std::snprintf(b, sizeof b, "%.2g", v);
    return b;
}
} // namespace

// Works through the input one character at a time, so the & of an entity it has just written is
// not escaped again. Text that is already escaped does change: "&amp;" comes out as "&amp;amp;".
// Call it once, at the point of output.
std::string Escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string RenderSvg(const Chart& c) {
    // At least one slot, so a chart without labels does not divide by zero below.
    const size_t n = std::max<size_t>(c.xLabels.size(), 1);
    double yMin = c.yMin, yMax = c.yMax;
    // An empty or reversed range asks for one from the data. It starts at 0 and takes the highest
    // value, whisker top or guide; bands do not count, so one that reaches higher is clamped to
    // the plot's top.
    if (yMax <= yMin) {
        yMin = 0;
        yMax = 0;
        for (const Series& s : c.series) {
            for (double v : s.y)
                if (std::isfinite(v)) yMax = std::max(yMax, v);
            for (double v : s.hi)
                if (std::isfinite(v)) yMax = std::max(yMax, v);
        }
        for (const Guide& g : c.guides)
            yMax = std::max(yMax, g.y);
        // A tenth of headroom, or 1 when nothing is above 0. With a highest value of 50 this gives
        // 55, the step becomes 20 and the axis ends at 60.
        yMax = yMax <= 0 ? 1 : yMax * 1.1;
    }
    const double step = TickStep(yMax - yMin);
    // Rounds the top up to a whole number of steps. The small subtraction stops a quotient such as
    // 5.0000000001 from adding an empty step.
    yMax = std::ceil(yMax / step - 1e-9) * step;
    const double w = c.width - kLeft - kRight, h = c.height - kTop - kBottom;
    const double slot = w / static_cast<double>(n);
    // The centre of slot i. At the default width the plot is 900 - 56 - 250 = 594 wide; 18 labels
    // give slots of 33, so the first centre is at 72.5.
    auto X = [&](double i) { return kLeft + slot * (i + 0.5); };
    // SVG's y grows downwards, so yMin lands on the plot's foot and yMax on its top. Clamping
    // keeps values outside the range on the edge instead of over the title or labels.
    auto Y = [&](double v) { return kTop + h * (1 - (std::clamp(v, yMin, yMax) - yMin) / (yMax - yMin)); };

    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(c.width) +
                      "\" height=\"" + std::to_string(c.height) + "\" viewBox=\"0 0 " +
                      std::to_string(c.width) + " " + std::to_string(c.height) +
                      "\" font-family=\"sans-serif\" font-size=\"12\">\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    svg += "<text x=\"" + Num(kLeft) + "\" y=\"18\" font-size=\"14\" font-weight=\"bold\">" +
           Escape(c.title) + "</text>\n";
    // Target areas under everything else.
    for (const Band& b : c.bands) {
        // Both ends are inclusive, hence the + 1: a band over index 2 alone, with slots of 33,
        // runs from 122 to 155.
        const double x0 = kLeft + slot * b.x0, x1 = kLeft + slot * (b.x1 + 1);
        svg += "<rect x=\"" + Num(x0) + "\" y=\"" + Num(Y(b.y1)) + "\" width=\"" + Num(x1 - x0) +
               "\" height=\"" + Num(Y(b.y0) - Y(b.y1)) + "\" fill=\"#2ca25f\" fill-opacity=\"0.13\"/>\n";
        // A band over one stage is labelled at its top, a wider one at its foot.
        const double ly = b.x1 > b.x0 ? Y(b.y0) - 4 : Y(b.y1) + 12;
        svg += "<text x=\"" + Num(x0 + 3) + "\" y=\"" + Num(ly) + "\" fill=\"#1b7a43\" font-size=\"10\">" +
               Escape(b.label) + "</text>\n";
    }
    // Axes, ticks and grid.
    for (double v = yMin; v <= yMax + step * 1e-6; v += step) {
        svg += "<line x1=\"" + Num(kLeft) + "\" x2=\"" + Num(kLeft + w) + "\" y1=\"" + Num(Y(v)) +
               "\" y2=\"" + Num(Y(v)) + "\" stroke=\"#ddd\"/>\n";
        svg += "<text x=\"" + Num(kLeft - 6) + "\" y=\"" + Num(Y(v) + 4) + "\" text-anchor=\"end\">" +
               TickText(v, step) + "</text>\n";
    }
    svg += "<line x1=\"" + Num(kLeft) + "\" x2=\"" + Num(kLeft) + "\" y1=\"" + Num(kTop) + "\" y2=\"" +
           Num(kTop + h) + "\" stroke=\"#444\"/>\n";
    svg += "<line x1=\"" + Num(kLeft) + "\" x2=\"" + Num(kLeft + w) + "\" y1=\"" + Num(kTop + h) +
           "\" y2=\"" + Num(kTop + h) + "\" stroke=\"#444\"/>\n";
    for (size_t i = 0; i < c.xLabels.size(); ++i)
        svg += "<text x=\"" + Num(X(static_cast<double>(i))) + "\" y=\"" + Num(kTop + h + 16) +
               "\" text-anchor=\"middle\">" + Escape(c.xLabels[i]) + "</text>\n";
    svg += "<text x=\"" + Num(kLeft + w / 2) + "\" y=\"" + Num(c.height - 6.0) +
           "\" text-anchor=\"middle\">" + Escape(c.xLabel) + "</text>\n";
    svg += "<text transform=\"translate(14," + Num(kTop + h / 2) + ") rotate(-90)\" text-anchor=\"middle\">" +
           Escape(c.yLabel) + "</text>\n";
    for (const Guide& g : c.guides) {
        svg += "<line x1=\"" + Num(kLeft) + "\" x2=\"" + Num(kLeft + w) + "\" y1=\"" + Num(Y(g.y)) +
               "\" y2=\"" + Num(Y(g.y)) + "\" stroke=\"#777\" stroke-dasharray=\"6 4\"/>\n";
        svg += "<text x=\"" + Num(kLeft + w - 4) + "\" y=\"" + Num(Y(g.y) - 3) +
               "\" text-anchor=\"end\" fill=\"#555\" font-size=\"10\">" + Escape(g.label) + "</text>\n";
    }
    // Bars first, grouped within each slot; then lines on top.
    int barCount = 0;
    for (const Series& s : c.series)
        barCount += s.bars ? 1 : 0;
    int bar = 0;
    for (const Series& s : c.series) {
        if (!s.bars) continue;
        // Bars share the middle 80% of a slot. With slots of 33 and two bar series each gets 13.2,
        // and the second starts 3.3 + 13.2 = 16.5 into the slot.
        const double bw = slot * 0.8 / std::max(barCount, 1);
        for (size_t i = 0; i < s.y.size() && i < n; ++i) {
            if (!std::isfinite(s.y[i])) continue;
            const double x = kLeft + slot * static_cast<double>(i) + slot * 0.1 + bw * bar;
            svg += "<rect x=\"" + Num(x) + "\" y=\"" + Num(Y(s.y[i])) + "\" width=\"" + Num(bw * 0.92) +
                   "\" height=\"" + Num(Y(yMin) - Y(s.y[i])) + "\" fill=\"" + s.color + "\"><title>" +
                   Escape(s.name + " " + c.xLabels[i] + ": " + Num(s.y[i])) + "</title></rect>\n";
        }
        // Counts bar series alone, so a line series between two of them leaves no hole in the
        // group.
        ++bar;
    }
    for (const Series& s : c.series) {
        if (s.bars) continue;
        std::string path;
        // False means the next point starts a new stretch with M. Values 1, gap, 3, 4 give M, M,
        // L, so no line is drawn across the gap.
        bool pen = false;
        for (size_t i = 0; i < s.y.size() && i < n; ++i) {
            if (!std::isfinite(s.y[i])) {
                pen = false;
                continue;
            }
            path += (pen ? " L" : " M") + Num(X(static_cast<double>(i))) + " " + Num(Y(s.y[i]));
            pen = true;
        }
        if (!path.empty())
            svg += "<path d=\"" + path + "\" fill=\"none\" stroke=\"" + s.color + "\" stroke-width=\"2\"" +
                   (s.dashed ? " stroke-dasharray=\"5 3\"" : "") + "/>\n";
        // Drawn after the path so markers sit on it. A point with gaps on both sides has no line
        // and shows by its circle alone.
        for (size_t i = 0; i < s.y.size() && i < n; ++i) {
            if (!std::isfinite(s.y[i])) continue;
            const double x = X(static_cast<double>(i));
            // A whisker needs both ends at this index, so short or empty lo and hi just mean none
            // here.
            if (i < s.lo.size() && i < s.hi.size() && std::isfinite(s.lo[i]) && std::isfinite(s.hi[i]))
                svg += "<line x1=\"" + Num(x) + "\" x2=\"" + Num(x) + "\" y1=\"" + Num(Y(s.lo[i])) +
                       "\" y2=\"" + Num(Y(s.hi[i])) + "\" stroke=\"" + s.color +
                       "\" stroke-opacity=\"0.6\"/>\n";
            svg += "<circle cx=\"" + Num(x) + "\" cy=\"" + Num(Y(s.y[i])) + "\" r=\"3.5\" fill=\"" + s.color +
                   "\"><title>" + Escape(s.name + " " + c.xLabels[i] + ": " + Num(s.y[i])) +
                   "</title></circle>\n";
        }
    }
    // The legend, right of the plot.
    double ly = kTop + 6;
    for (const Series& s : c.series) {
        const double lx = kLeft + w + 10;
        if (s.bars)
            svg += "<rect x=\"" + Num(lx) + "\" y=\"" + Num(ly - 8) +
                   "\" width=\"14\" height=\"10\" fill=\"" + s.color + "\"/>\n";
        else
            svg += "<line x1=\"" + Num(lx) + "\" x2=\"" + Num(lx + 14) + "\" y1=\"" + Num(ly - 3) +
                   "\" y2=\"" + Num(ly - 3) + "\" stroke=\"" + s.color + "\" stroke-width=\"2\"" +
                   (s.dashed ? " stroke-dasharray=\"5 3\"" : "") + "/>\n";
        svg += "<text x=\"" + Num(lx + 20) + "\" y=\"" + Num(ly) + "\">" + Escape(s.name) + "</text>\n";
        ly += 16;
    }
    svg += "</svg>\n";
    return svg;
}

} // namespace balance
