// The chart's model without a display: the point store, the series check boxes in their axis
// groups, the layout of the groups, the set-up after creation ("SID=") and the keys of a series
// box.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "chart_support.h"
#include "shared/PTools.h"

using namespace quorel;
using charttest::ChartFixture;

namespace {

using ChartModelTest = ChartFixture;

TEST_F(ChartModelTest, DefaultsOfANewChart) {
  TGrfWnd& w = *chart;
  EXPECT_EQ(w.Caption(), "Graphic");
  EXPECT_TRUE(w.CanPaint);  // an MDI child can paint from the start
  EXPECT_EQ(w.Axis[0].name, "X [T]");
  EXPECT_EQ(w.Axis[0].tiles, 5);
  EXPECT_EQ(w.Axis[0].from, 300);
  EXPECT_EQ(w.Axis[0].to, 800);
  EXPECT_TRUE(w.Axis[1].include);
  EXPECT_FALSE(w.Axis[2].include);
  EXPECT_TRUE(w.Axis[3].include);
  EXPECT_EQ(w.Axis[2].from, -1000);
  EXPECT_EQ(w.Axis[6].name, "V[m3/mol]");
  EXPECT_EQ(w.AxisRange[2], 2000);
  EXPECT_EQ(w.Points.capacity, 256);
  EXPECT_EQ(w.Points.newest, -1);
  EXPECT_NEAR(w.OneSecond, 1.0 / 86400, 1e-12);
  // Series colours: blue, red, green, orange, purple, brown for the first six; each group
  // starts four colours on (11 purple); 81 and 90 black.
  const platform::TColor firstSix[6] = {platform::RGB(0, 0, 255),   platform::RGB(220, 0, 0),
                                        platform::RGB(0, 150, 0),   platform::RGB(255, 140, 0),
                                        platform::RGB(140, 0, 180), platform::RGB(140, 80, 20)};
  for (int n = 1; n <= 6; ++n) EXPECT_EQ(w.Series[size_t(n)].colour, firstSix[n - 1]) << n;
  EXPECT_EQ(w.Series[11].colour, w.Series[5].colour);
  EXPECT_EQ(w.Series[81].colour, platform::clBlack);
  EXPECT_EQ(w.Series[90].colour, platform::clBlack);
  EXPECT_EQ(w.Series[5].style, 1);
  EXPECT_EQ(w.Series[5].markerRadius, 3);
  EXPECT_EQ(w.GrafScale, platform::RGB(192, 192, 192));
  EXPECT_EQ(AxisScaleFactor[4], 1.0);
  EXPECT_EQ(SeriesAssignment.axisComboMap[7], 7);
  EXPECT_EQ(SeriesAssignment.count, 0);
}

// New series are told apart by their colours: any two of a group's ten rows (the first six
// series above all), the same row of the next two groups (Lunetta's gas, liquid and solid H)
// and the first four rows of three groups (their Cp, H, S, G) lie at least 100 apart in RGB.
TEST_F(ChartModelTest, DefaultColoursAreFarApart) {
  auto distance = [](platform::TColor a, platform::TColor b) {
    const int dr = int(a & 0xFF) - int(b & 0xFF), dg = int((a >> 8) & 0xFF) - int((b >> 8) & 0xFF),
              db = int((a >> 16) & 0xFF) - int((b >> 16) & 0xFF);
    return std::sqrt(double(dr * dr + dg * dg + db * db));
  };
  for (int first : {1, 11, 21, 71})
    for (int i = first; i < first + 10; ++i)
      for (int j = i + 1; j < first + 10; ++j)
        EXPECT_GE(distance(DefaultSeriesColour(i), DefaultSeriesColour(j)), 100) << i << " " << j;
  for (int n = 1; n <= 70; ++n) {
    EXPECT_GE(distance(DefaultSeriesColour(n), DefaultSeriesColour(n + 10)), 100) << n;
    if (n <= 60) {
      EXPECT_GE(distance(DefaultSeriesColour(n), DefaultSeriesColour(n + 20)), 100) << n;
    }
  }
  std::vector<int> lunettaMain;
  for (int first : {1, 11, 21})
    for (int r = 0; r < 4; ++r) lunettaMain.push_back(first + r);
  for (std::size_t i = 0; i < lunettaMain.size(); ++i)
    for (std::size_t j = i + 1; j < lunettaMain.size(); ++j)
      EXPECT_GE(distance(DefaultSeriesColour(lunettaMain[i]), DefaultSeriesColour(lunettaMain[j])), 100)
          << lunettaMain[i] << " " << lunettaMain[j];
  // None is too light to read on the white plot.
  for (int n = 1; n <= 80; ++n) {
    const platform::TColor c = DefaultSeriesColour(n);
    EXPECT_LT(0.2126 * (c & 0xFF) + 0.7152 * ((c >> 8) & 0xFF) + 0.0722 * ((c >> 16) & 0xFF), 160) << n;
  }
  for (int n = 1; n <= 6; ++n) EXPECT_EQ(chart->Series[size_t(n)].colour, DefaultSeriesColour(n));
}

TEST_F(ChartModelTest, PointStoreOpensPointsAndSetsTheNewestValues) {
  TGrfWnd& w = *chart;
  w.AddChartValue(5, 1.5);  // before any point: nothing
  EXPECT_EQ(w.Points.count, 0);
  EXPECT_EQ(w.Points.columns[5][0], 0);
  w.AddChartValue(0, 300);
  w.AddChartValue(5, 1.5);
  w.AddChartValue(91, 7);  // not a series
  w.AddChartValue(-1, 7);
  EXPECT_EQ(w.Points.count, 1);
  EXPECT_EQ(w.Points.newest, 0);
  EXPECT_EQ(w.Points.rawX[0], 300);
  EXPECT_EQ(w.Points.columns[0][0], 300);
  EXPECT_EQ(w.Points.columns[5][0], 1.5);
  // The 257th point grows every column to 512; the earlier values stay.
  for (int i = 1; i < 257; ++i) AddPoint(300 + i, {{5, i * 0.5}});
  EXPECT_EQ(w.Points.count, 257);
  EXPECT_EQ(w.Points.capacity, 512);
  for (const auto& c : w.Points.columns) EXPECT_EQ(c.size(), 512u);
  EXPECT_EQ(w.Points.columns[5][0], 1.5);
  EXPECT_EQ(w.Points.columns[5][255], 127.5);
  EXPECT_EQ(w.Points.columns[0][256], 556);
  w.ClearChartData();
  EXPECT_EQ(w.Points.count, 0);
  EXPECT_EQ(w.Points.newest, -1);
  EXPECT_EQ(w.Points.capacity, 512);
}

TEST_F(ChartModelTest, ANewPointStartsWithoutAnySeriesValue) {
  // A series the feed skips after a clear has no value there (a gap), not 0 nor what the
  // store held before the clear.
  TGrfWnd& w = *chart;
  AddPoint(1, {{1, 5}, {2, 7}});
  AddPoint(2, {{1, 6}, {2, 8}});
  w.ClearChartData();
  AddPoint(3, {{1, 9}});
  EXPECT_EQ(w.Points.columns[1][0], 9);
  EXPECT_TRUE(std::isnan(w.Points.columns[2][0]));
}

TEST_F(ChartModelTest, TimeAxisPlotsSecondsSinceTheWholeHourOfTheFirstPoint) {
  TGrfWnd& w = *chart;
  w.xTime = 60;
  const double first = EncodeDateTime({2024, 3, 7, 10, 37});
  w.AddChartValue(0, first);
  EXPECT_DOUBLE_EQ(w.TimeOrigin, EncodeDateTime({2024, 3, 7, 10}));
  EXPECT_NEAR(w.Points.columns[0][0], 2220, 1e-4);
  w.AddChartValue(0, first + 90 * w.OneSecond);
  EXPECT_NEAR(w.Points.columns[0][1], 2310, 1e-4);
  EXPECT_EQ(w.Points.rawX[1], first + 90 * w.OneSecond);
  // A first X of 0 or below takes the present date and hour.
  w.ClearChartData();
  const double before = WholeHourOf(DateTimeNow());
  w.AddChartValue(0, -1);
  const double after = WholeHourOf(DateTimeNow());
  EXPECT_TRUE(w.TimeOrigin == before || w.TimeOrigin == after);
  EXPECT_EQ(DecodeDateTime(w.TimeOrigin).Minute, 0);
}

TEST_F(ChartModelTest, SeriesCheckBoxesLieInTheGroupOfTheirAxis) {
  TGrfWnd& w = *chart;
  w.ShowSeriesCheckBox(85, "ninth axis");  // no group: nothing
  EXPECT_EQ(w.Series[85].checkBox, nullptr);
  w.ShowSeriesCheckBox(0, "x");
  w.ShowSeriesCheckBox(91, "x");
  w.ShowSeriesCheckBox(23, "");
  platform::CheckBox* box = w.Series[23].checkBox;
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->Owner(), w.GbxY[3]);
  EXPECT_EQ(box->Caption(), "y23");
  EXPECT_EQ(box->Top(), 50);
  EXPECT_EQ(box->Left(), 4);
  EXPECT_EQ(box->Tag(), 23);
  EXPECT_EQ(box->Width(), w.GbxY[3]->Width() - 18);
  EXPECT_EQ(box->Font().Color, w.Series[23].colour);
  EXPECT_EQ(box->GetPopupMenu(), w.PopupVar);
  EXPECT_FALSE(box->Checked());
  EXPECT_EQ(w.Series[23].shown, 0);
  // A second call keeps the box and takes the new caption.
  w.ShowSeriesCheckBox(23, "CO2");
  EXPECT_EQ(w.Series[23].checkBox, box);
  EXPECT_EQ(box->Caption(), "CO2");

  // The user checks it: drawn; unchecks it: not drawn. Hiding unchecks it without a click.
  box->Click();
  EXPECT_EQ(w.Series[23].shown, 1);
  w.HideSeries(23);
  EXPECT_FALSE(box->Visible());
  EXPECT_FALSE(box->Checked());
  EXPECT_EQ(w.Series[23].shown, 0);
  EXPECT_FALSE(w.SuppressCheckBoxClicks);
  // Shown again and synchronised: the box shows the series' flag.
  w.ShowSeriesCheckBox(23, "CO2");
  w.Series[23].shown = 1;
  w.SyncSeriesCheckBox(23);
  EXPECT_TRUE(box->Checked());
  EXPECT_EQ(w.Series[23].shown, 1);
  w.Series[24].shown = 1;
  w.SyncSeriesCheckBox(24);  // no box: not drawn
  EXPECT_EQ(w.Series[24].shown, 0);
  // 0 hides every series with a box, -1 frees the boxes.
  w.ShowSeriesCheckBox(1, "a");
  w.HideSeries(0);
  EXPECT_FALSE(w.Series[1].checkBox->Visible());
  w.HideSeries(-1);
  EXPECT_EQ(w.Series[1].checkBox, nullptr);
  EXPECT_EQ(w.Series[23].checkBox, nullptr);
  EXPECT_EQ(w.GbxY[3]->FindComponent("CbxImg23"), nullptr);
}

TEST_F(ChartModelTest, ClicksOnSeriesBoxesAreIgnoredWhileSuppressed) {
  TGrfWnd& w = *chart;
  w.ShowSeriesCheckBox(2, "b");
  w.SuppressCheckBoxClicks = true;
  w.Series[2].checkBox->Click();
  EXPECT_EQ(w.Series[2].shown, 0);
  w.SuppressCheckBoxClicks = false;
  w.Series[2].checkBox->Click();  // now unchecked again by the user
  EXPECT_EQ(w.Series[2].shown, 0);
  w.Series[2].checkBox->Click();
  EXPECT_EQ(w.Series[2].shown, 1);
}

TEST_F(ChartModelTest, PlusAndMinusKeysChangeTheMarkerRadius) {
  TGrfWnd& w = *chart;
  w.ShowSeriesCheckBox(4, "d");
  platform::CheckBox* box = w.Series[4].checkBox;
  struct Case {
    int radius, key, expected;
  };
  for (const Case& c : {Case{3, platform::Key::OemPlus, 4}, Case{8, platform::Key::OemPlus, 8},
                        Case{3, platform::Key::OemMinus, 2}, Case{1, platform::Key::OemMinus, 2},
                        Case{5, 'A', 5}}) {
    w.Series[4].markerRadius = c.radius;
    box->KeyDown(c.key);
    EXPECT_EQ(w.Series[4].markerRadius, c.expected) << c.radius << " " << c.key;
  }
}

TEST_F(ChartModelTest, AxisGroupsStackByTheHighestShownAxis) {
  TGrfWnd& w = *chart;
  w.PnlVarbox->SetBounds(0, 0, 120, 400);
  // Only bit 0 lays out as the empty mask does: Y1 alone fills the panel.
  for (unsigned mask : {0u, 1u}) {
    w.LayoutAxisGroups(mask, true);
    EXPECT_TRUE(w.GbxY[1]->Visible());
    EXPECT_EQ(w.GbxY[1]->GetAlign(), platform::Align::Client);
    for (int k = 2; k <= 8; ++k) EXPECT_FALSE(w.GbxY[k]->Visible()) << k;
    for (int k = 1; k <= 7; ++k) EXPECT_FALSE(w.SplY[k]->Visible()) << k;
    EXPECT_EQ(w.CBVarID->Items().All(), (std::vector<std::string>{"[all]", "[Y1]"}));
    EXPECT_EQ(SeriesAssignment.axisComboMap[1], 1);
    // The format dialog's pages follow: Y1's alone.
    EXPECT_TRUE(para->Sheet[1]->TabVisible());
    for (int k = 2; k <= 8; ++k) EXPECT_FALSE(para->Sheet[k]->TabVisible()) << k;
    para->Sheet[5]->SetTabVisible(true);
  }
  // Y1 and Y3: heights from (400 - 15) div 3, not div 2.
  w.GbxY[3]->SetCaption("S[J/mol K]");
  w.LayoutAxisGroups(0b101, true);
  EXPECT_TRUE(w.GbxY[1]->Visible());
  EXPECT_FALSE(w.GbxY[2]->Visible());
  EXPECT_TRUE(w.GbxY[3]->Visible());
  EXPECT_EQ(w.GbxY[1]->GetAlign(), platform::Align::Top);
  EXPECT_EQ(w.GbxY[1]->Top(), 0);
  EXPECT_EQ(w.GbxY[1]->Height(), (400 - 15) / 3);
  EXPECT_TRUE(w.SplY[1]->Visible());
  EXPECT_EQ(w.SplY[1]->Top(), (400 - 15) / 3);
  EXPECT_EQ(w.GbxY[3]->GetAlign(), platform::Align::Client);
  EXPECT_EQ(w.GbxY[3]->Top(), (400 - 15) / 3 + w.SplY[1]->Height());
  EXPECT_FALSE(w.SplY[3]->Visible());
  EXPECT_EQ(w.CBVarID->Items().All(), (std::vector<std::string>{"[all]", "[Y1]", "S[J/mol K]"}));
  EXPECT_EQ(SeriesAssignment.axisComboMap[2], 3);
  // The format dialog's pages follow: Y3's tab shown, Y2's hidden.
  EXPECT_TRUE(para->Sheet[3]->TabVisible());
  EXPECT_FALSE(para->Sheet[2]->TabVisible());
  // Small groups keep 32.
  w.PnlVarbox->SetHeight(100);
  w.LayoutAxisGroups(0xFF, false);
  EXPECT_EQ(w.GbxY[1]->Height(), 32);
  EXPECT_EQ(w.CBVarID->Items().Count(), 9);
}

// Groups never lower than their boxes need: when together they need more than the variable
// box has, its content is that high and the box scrolls; with room enough it does not.
TEST_F(ChartModelTest, TheVariableBoxScrollsWhenItsGroupsNeedMore) {
  TGrfWnd& w = *chart;
  w.PnlVarbox->SetBounds(0, 0, 120, 300);
  for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 21, 22, 23})
    w.ShowSeriesCheckBox(n, "s" + std::to_string(n));
  EXPECT_EQ(w.GroupHeightNeeded(1), 18 + 16 * 10 + 6);
  EXPECT_EQ(w.GroupHeightNeeded(3), 18 + 16 * 3 + 6);
  EXPECT_EQ(w.GroupHeightNeeded(4), 32);
  w.LayoutAxisGroups(0b111, false);
  for (int k = 1; k <= 2; ++k) EXPECT_GE(w.GbxY[k]->Height(), w.GroupHeightNeeded(k)) << k;
  // Y1 (184) and Y2 ((300 - 15) / 3 = 95) with their splitters, the 72 of Y3 below.
  EXPECT_EQ(w.GbxY[2]->Height(), 95);
  const int need = w.GbxY[1]->Height() + w.SplY[1]->Height() + w.GbxY[2]->Height() + w.SplY[2]->Height() + 72;
  EXPECT_GT(need, 300);
  EXPECT_EQ(w.PnlVarbox->ContentHeight(), need);
  // A higher box: nothing to scroll.
  w.PnlVarbox->SetHeight(need + 50);
  w.FormResize();
  EXPECT_EQ(w.PnlVarbox->ContentHeight(), 0);
  // Boxes hidden again: what the last group needs shrinks with them.
  w.PnlVarbox->SetHeight(300);
  w.HideSeries(0);
  w.LayoutAxisGroups(0b1, false);
  EXPECT_EQ(w.PnlVarbox->ContentHeight(), 0);
}

TEST_F(ChartModelTest, ProcessIdentifierOnTheCommandLineCaptionsTheChart) {
  session.application.arguments = {"SID=Kiln 4"};
  chart->CanPaint = false;
  chart->InitChartWindow();
  EXPECT_EQ(chart->Caption(), "Process Graphic [Kiln 4]");
  EXPECT_TRUE(chart->CanPaint);
  EXPECT_GT(Whole().Width(), 0);  // drawn
  // Every From, To and Tile edit of the format dialog takes the chart's keys.
  for (int k = 0; k <= 8; ++k) EXPECT_TRUE(bool(para->FromEdit[k]->OnKeyDown)) << k;
  // Only Y1 is shown until the chart variables lay the groups out.
  EXPECT_FALSE(chart->GbxY[3]->Visible());
}

TEST_F(ChartModelTest, WithoutAnIdentifierTheCaptionStays) {
  session.application.arguments = {"system.eql"};
  chart->InitChartWindow();
  EXPECT_EQ(chart->Caption(), "Graphic");
  EXPECT_EQ(para->EFX->Text(), "300");
  EXPECT_EQ(para->GBX->Caption(), "X [T]");
  EXPECT_EQ(para->Sheet[2]->Caption(), "H[J/mol]");
}

TEST_F(ChartModelTest, ClosingStopsThePaintingAndShowingStartsIt) {
  chart->Show();
  EXPECT_TRUE(chart->CanPaint);
  chart->Close();
  EXPECT_FALSE(chart->CanPaint);
  chart->FBox->SetBounds(0, 0, 300, 200);
  chart->FormResize();  // nothing while it cannot paint
  EXPECT_EQ(Whole().Width(), 0);
  chart->MnuUpdateClick(nullptr);
  EXPECT_EQ(Whole().Width(), 0);
  // Closed, the MDI child went down to its icon: a redraw waits until it is restored.
  EXPECT_EQ(chart->GetWindowState(), platform::WindowState::Minimized);
  chart->Show();
  chart->MnuUpdateClick(chart->MnuUpdate);
  EXPECT_EQ(Whole().Width(), 0);
  EXPECT_TRUE(chart->RedrawNeeded);
  // The user restores it: it paints again.
  chart->SetWindowState(platform::WindowState::Normal);
  chart->UserResize(700, 500);
  EXPECT_TRUE(chart->CanPaint);
  chart->FormPaint();
  EXPECT_EQ(Whole().Width(), 300);
  // The programs' "Graphic" command restores and draws it.
  chart->Close();
  chart->ShowInFront();
  EXPECT_EQ(chart->GetWindowState(), platform::WindowState::Normal);
  EXPECT_TRUE(chart->CanPaint);
  EXPECT_FALSE(chart->RedrawNeeded);
}

}  // namespace

// A record without a value for a series (an empty cell, text that is no number) breaks its
// line: the next value starts a new segment, nothing is drawn at 0.
TEST_F(ChartModelTest, APointWithoutAValueBreaksTheLine) {
  TGrfWnd& w = *chart;
  const std::vector<std::string> cells = {"1", "2", "", "x", "3", "4", " ", "5"};
  for (std::size_t i = 0; i < cells.size(); ++i) {
    w.AddChartValue(0, double(i));
    w.AddChartValue(1, ChartValueOfCell(cells[i]));
  }
  using S = TGrfWnd::Segment;
  const std::vector<S> segments = w.SeriesSegments(1);
  const std::vector<S> expected = {{0, 1, 0, 1}, {0, 1, 1, 2}, {4, 3, 4, 3}, {4, 3, 5, 4}, {7, 5, 7, 5}};
  ASSERT_EQ(segments.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(segments[i].x1, expected[i].x1);
    EXPECT_EQ(segments[i].y1, expected[i].y1);
    EXPECT_EQ(segments[i].x2, expected[i].x2);
    EXPECT_EQ(segments[i].y2, expected[i].y2);
  }
  for (const S& s : segments) EXPECT_NE(s.y2, 0);
}

// Scale labels carry the digits their step needs: 0.9 to 2 in 7 tiles is labelled with at most
// two decimals, and a round step shows no trailing zeros.
TEST_F(ChartModelTest, ScaleLabelsHaveTheDigitsOfTheirStep) {
  TGrfWnd& w = *chart;
  struct Case {
    double from, to;
    int tiles;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      {0.9, 2, 7, {"0.9", "1.06", "1.21", "1.37", "1.53", "1.69", "1.84", "2"}},
      {0, 2, 10, {"0", "0.2", "0.4", "0.6", "0.8", "1", "1.2", "1.4", "1.6", "1.8", "2"}},
      {250, 2000, 7, {"250", "500", "750", "1000", "1250", "1500", "1750", "2000"}},
      {-400000, -300000, 4, {"-400000", "-375000", "-350000", "-325000", "-300000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    w.Axis[1] = ChartAxis{true, false, c.tiles, c.from, c.to, "y"};
    w.ComputeAxisRanges();
    EXPECT_EQ(w.ScaleLabels(1), c.labels);
  }
}
