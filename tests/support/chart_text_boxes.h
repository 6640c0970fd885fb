// The text boxes of a chart as its drawing placed them, checked against each other and the
// plot: for the chart's own tests and the layout tests of the real windows.
#pragma once

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "records_charts/Grfx.h"

namespace charttext {

// Every text box of the chart as its last redraw placed it: none meets another or the plot.
inline std::vector<std::string> ChartTextProblems(const quorel::TGrfWnd& chart) {
  std::vector<std::string> problems;
  const platform::Rect plot{chart.LeftMargin, chart.TopMargin, chart.PlotRight, chart.PlotBottom};
  auto meet = [](const platform::Rect& a, const platform::Rect& b) {
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
  };
  auto text = [](const quorel::TGrfWnd::ChartTextBox& t) {
    std::ostringstream s;
    s << "\"" << t.text << "\" " << t.box.Left << "," << t.box.Top << "-" << t.box.Right << "," << t.box.Bottom;
    return s.str();
  };
  const auto& boxes = chart.TextBoxes;
  if (boxes.empty()) problems.push_back("no texts");
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    if (meet(boxes[i].box, plot)) problems.push_back(text(boxes[i]) + " enters the plot");
    for (std::size_t j = i + 1; j < boxes.size(); ++j)
      if (meet(boxes[i].box, boxes[j].box)) problems.push_back(text(boxes[i]) + " meets " + text(boxes[j]));
  }
  return problems;
}

// A round step: 1, 2, 2.5 or 5 times a power of ten.
inline bool IsRoundStep(double step) {
  if (!(step > 0) || !std::isfinite(step)) return false;
  const double m = step / std::pow(10.0, std::floor(std::log10(step) + 1e-12));
  for (double r : {1.0, 2.0, 2.5, 5.0, 10.0})
    if (std::fabs(m - r) < 1e-9 * r) return true;
  return false;
}

// The step labels of X and of every scaled Y axis that the last redraw did not draw.
inline std::vector<std::string> MissingStepLabels(quorel::TGrfWnd& chart) {
  std::map<std::string, int> drawn;
  for (const auto& t : chart.TextBoxes) ++drawn[t.text];
  std::vector<std::string> missing;
  for (int k = 0; k < quorel::ChartAxisCount; ++k) {
    if (k > 0 && (!chart.Axis[size_t(k)].include || !chart.AxisScaled[size_t(k)])) continue;
    for (const std::string& label : chart.ScaleLabels(k))
      if (drawn[label]-- <= 0) missing.push_back("axis " + std::to_string(k) + ": " + label);
  }
  return missing;
}

}  // namespace charttext
