// Orvanto's chart window in the program's start-up and commands: made last, its format dialog
// and its variables after the search, the chart font, the settings file and width, the set-up
// with "SID=", "Save Now", "Tool Bars" and the "Graphic" button; every calculation plotted,
// the table sorted by X, the chart following the record fields, and Close starting it again.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "orvanto_support.h"
#include "equilibrium/CalcVar.h"
#include "equilibrium/RcrdDef.h"
#include "records_charts/GrfPara.h"
#include "records_charts/GrfVars.h"
#include "records_charts/TablOprt.h"
#include "shared/PTools.h"
#include "records_charts/Grfx.h"
#include "records_charts/SearchDs.h"
#include "../support/chart_text_boxes.h"

using namespace quorel;

namespace {

class OrvantoChartTest : public orvtest::OrvantoTest {
 protected:
  TGrfWnd& Chart() { return *windows->Chart; }
  TGrfVarDlg& Vars() { return *windows->ChartVariables; }
  platform::StringGrid& Records() { return *TablOprtWnd->SGT; }
  // Gas1: 1 mol CH4 with o2 mol O2 in, and their products.
  void FillMethane(const std::string& o2) {
    const char* species[] = {"CH4", "O2", "CO2", "H2O", "CO", "H2", "OH", "H", "O"};
    std::vector<std::vector<std::string>> rows;
    for (const char* sp : species)
      rows.push_back({std::string(sp) + " (g)", sp == std::string("CH4") ? "1" : sp == std::string("O2") ? o2 : ""});
    Fill(1, rows);
  }
  // CH4 + 2 O2 with its products in Gas1; record variables T and the CO2 out of Gas1.
  void MethaneWithRecords() {
    FillMethane("2");
    m->MnuTempK->Click();  // the runs' unit: the T column is "T[ K ]"
    session.modal.QueueModal([](platform::Form& f) {
      auto& d = dynamic_cast<TRcrdDefDlg&>(f);
      d.CBState->UserSelect(0);  // T
      d.ButtonAdd0->Click();
      d.CBRow->UserSelect(3);          // CO2 (g)
      d.CBCol->UserSelect(ColOut - 1);  // out
      d.ButtonAdd1->Click();
      d.ButtonAccept->Click();
    });
    m->BtnRecordVar->Click();
    ASSERT_EQ(RcrdDefDlg->RecordVariableCount, 2);
  }
  // X the T column, Y1 the CO2 column; the axes of the runs.
  void PlotCO2OverT() {
    m->BtnGrfVar->Click();
    ASSERT_TRUE(Vars().Visible());
    Vars().CBX->UserSelect(1);
    Vars().CBY->UserSelect(2);
    Vars().ButtonAdd->Click();
    Vars().ButtonOK->Click();
    ASSERT_EQ(Chart().Series[1].shown, 1);  // a new series is shown at once
    ASSERT_TRUE(Chart().Series[1].checkBox->Checked());
    Chart().BtnGraFit->Click();  // auto size off: the axes stay as the user sets them
    ASSERT_FALSE(Chart().AutoSize());
    Chart().MnuStylePoint->Click();  // a marker even for the first point
    TGrfParaDlg& f = *windows->ChartFormat;
    Chart().MnuFormatAxis->Click();
    const char* ranges[2][3] = {{"1500", "3500", "4"}, {"0", "1", "5"}};
    for (int k = 0; k < 2; ++k) {
      f.FromEdit[size_t(k)]->UserSetText(ranges[k][0]);
      f.ToEdit[size_t(k)]->UserSetText(ranges[k][1]);
      f.TileEdit[size_t(k)]->UserSetText(ranges[k][2]);
    }
    f.BtnAccept->Click();
  }
  // The chart variables: X record column 1, the given columns on Y1; OK.
  void PlotOverColumn1(std::initializer_list<int> columns) {
    m->BtnGrfVar->Click();
    Vars().CBX->UserSelect(1);
    for (int y : columns) {
      Vars().CBY->UserSelect(y);
      Vars().ButtonAdd->Click();
    }
    Vars().ButtonOK->Click();
  }
  // The chart's points equal the records, row by row.
  void ExpectPointsAreTheRecords() {
    const ChartPointStore& p = Chart().Points;
    ASSERT_EQ(p.count, Records().RowCount() - 1);
    for (int i = 0; i < p.count; ++i) {
      EXPECT_DOUBLE_EQ(p.columns[0][size_t(i)], TextToDouble(Records().Cells(1, i + 1))) << i;
      EXPECT_DOUBLE_EQ(p.columns[1][size_t(i)], TextToDouble(Records().Cells(2, i + 1))) << i;
    }
  }
  // The user settings file of the next start.
  void WriteUserFile(const std::string& text) {
    const std::string path = SettingsStore().UserSettingsFile;
    ASSERT_FALSE(path.empty());
    std::ofstream(path, std::ios::binary) << text;
  }
};

TEST_F(OrvantoChartTest, StartUpMakesAndSetsUpTheChart) {
  const std::vector<platform::Form*>& forms = platform::Screen::Forms();
  auto at = [&](platform::Form* f) { return std::find(forms.begin(), forms.end(), f) - forms.begin(); };
  EXPECT_EQ(at(windows->ChartFormat.get()), at(windows->Search.get()) + 1);
  // The chart last of the program's windows (the phase windows come with the start-up).
  EXPECT_EQ(at(windows->Chart.get()), at(windows->Kernel.get()) + 1);
  EXPECT_EQ(GrfWnd, windows->Chart.get());
  EXPECT_EQ(GrfParaDlg, windows->ChartFormat.get());
  TGrfWnd& c = Chart();
  EXPECT_EQ(c.ChartFont.Name, "Arial");
  EXPECT_EQ(c.ChartFont.Size, 10);
  EXPECT_TRUE(c.CanPaint);
  EXPECT_EQ(c.GetFormStyle(), platform::FormStyle::MDIChild);
  EXPECT_EQ(c.Caption(), "Graphic");
  // Only Y1 until a definition is applied; the format dialog holds the axes.
  EXPECT_TRUE(c.GbxY[1]->Visible());
  EXPECT_FALSE(c.GbxY[3]->Visible());
  EXPECT_EQ(windows->ChartFormat->EFX->Text(), "300");
  // X titled by the record column it is fed from, as after File > Close.
  EXPECT_EQ(windows->ChartFormat->GBX->Caption(), "C");
  EXPECT_TRUE(bool(windows->ChartFormat->EFX->OnKeyDown));
  // The tool bar follows "Tool Bars".
  EXPECT_TRUE(c.ToolBar1->Visible());
  m->MnuToolBars->Click();
  EXPECT_FALSE(c.PopToolBar->Checked());
  EXPECT_FALSE(c.ToolBar1->Visible());
  EXPECT_FALSE(c.MnuLayToolBar->Checked());
  m->MnuToolBars->Click();
  EXPECT_TRUE(c.ToolBar1->Visible());
  // "Graphic" shows it, restored, in front.
  c.Close();
  EXPECT_FALSE(c.CanPaint);
  m->BtnGraphic->Click();
  EXPECT_EQ(c.GetWindowState(), platform::WindowState::Normal);
  EXPECT_TRUE(c.Visible());
  EXPECT_TRUE(c.CanPaint);
  EXPECT_EQ(platform::Screen::ActiveForm(), &c);
}

TEST_F(OrvantoChartTest, TheUserSettingsFileHoldsTheChartSection) {
  // Without a user file the chart keeps no file of its own.
  EXPECT_TRUE(Chart().SettingsFileName.empty());
  WriteUserFile("[MainWnd]\r\n  Maximized=0\r\n  Left=0\r\n  Top=0\r\n  Width=600\r\n  Height=500\r\n");
  Stop();
  Start();
  TGrfWnd& c = Chart();
  EXPECT_EQ(c.SettingsFileName, SettingsStore().UserSettingsFile);
  EXPECT_EQ(c.SettingsSectionName, "Graphic");
  // The main window is narrower than the chart: the chart lies within its workspace, beside
  // the phase windows.
  EXPECT_EQ(m->Width(), 600);
  EXPECT_GT(c.Left(), 0);
  EXPECT_LE(c.Left() + c.Width(), m->MDIClientWidth());
  EXPECT_GE(c.Width(), m->MDIClientWidth() / 2);
  // "Save Now" writes the chart's section into the user file.
  c.GrafBG = platform::RGB(1, 2, 3);
  ASSERT_EQ(m->MnuSaveNowClick(), 1);
  SettingsReader& store = SettingsStore();
  store.ResetSettingsCache();
  ASSERT_EQ(store.OpenSettingsFile(store.UserSettingsFile), 1);
  ASSERT_GT(store.SelectSection("Graphic"), 0);
  EXPECT_EQ(store.GetKeyValue("GrafBG"), std::to_string(platform::RGB(1, 2, 3)));
  EXPECT_EQ(store.GetKeyValue("FontName"), "Arial");
  EXPECT_GT(store.SelectSection("MainWnd"), 0);
}

TEST_F(OrvantoChartTest, TheChartVariablesAreWiredToTheMainWindow) {
  const std::vector<platform::Form*>& forms = platform::Screen::Forms();
  auto at = [&](platform::Form* f) { return std::find(forms.begin(), forms.end(), f) - forms.begin(); };
  EXPECT_EQ(at(windows->ChartVariables.get()), at(windows->ChartFormat.get()) + 1);
  EXPECT_EQ(GrfVarDlg, windows->ChartVariables.get());
  // "Variable Definition" and "Variable" of the chart show the dialog, as "Graphic Variables".
  for (platform::MenuItem* item : {Chart().MnuVarDef, Chart().PopVarDef}) {
    EXPECT_TRUE(item->Visible());
    Vars().Hide();
    item->Click();
    EXPECT_TRUE(Vars().Visible());
  }
  Vars().Hide();
  m->BtnGrfVar->Click();
  EXPECT_TRUE(Vars().Visible());
  // The record table's changes feed the chart; its auto-size follows the records when on.
  ASSERT_TRUE(bool(TableChangedHook));
  ASSERT_TRUE(bool(AutoSizeChangedHook));
  Records().SetColCount(3);
  Records().SetRowCount(4);
  const char* cells[3][3] = {{"1", "1000", "3"}, {"2", "1200", "37"}, {"3", "1100", "20"}};
  for (int r = 1; r <= 3; ++r)
    for (int c = 0; c < 3; ++c) Records().SetCells(c, r, cells[r - 1][c]);
  Records().SetCells(1, 0, "T");
  Records().SetCells(2, 0, "n");
  Vars().FillFieldCombos();
  Vars().CBX->UserSelect(1);
  Vars().CBY->UserSelect(2);
  Vars().ButtonAdd->Click();
  Vars().ButtonOK->Click();
  EXPECT_TRUE(m->SystemChangedFlag);
  EXPECT_EQ(Chart().Points.count, 3);
  Chart().BtnGraFit->SetDown(false);  // auto size is on from the start; the user switches it off and on
  Chart().BtnGraFit->Click();
  EXPECT_DOUBLE_EQ(Chart().Axis[1].to, 40);
  EXPECT_EQ(Chart().Axis[1].tiles, 4);
  // A record whose X cannot be fed gives no point, nor do its values land on another one.
  SeriesAssignment.column[0] = 7;
  TableChangedHook(0);
  EXPECT_EQ(Chart().Points.count, 0);
  m->UpdateChartFromRecords(3);
  EXPECT_EQ(Chart().Points.count, 0);
}

// Three calculations of CH4 + 2 O2, at 3000, 2000 and 2500 K: each adds its record as a point,
// the table ends sorted by T and the points are the records.
// From the first start: CH4 with O2 at 3000 K, the x of CO2 and of CO recorded against the O2
// input and made chart variables; three calculations with O2 = 1.5, 2, 2.5 mol. Both series
// are ticked at once, the axes fitted after every calculation, every point inside the plot.
TEST_F(OrvantoChartTest, FromTheFirstStartTheChartFitsEveryCalculation) {
  ASSERT_TRUE(Chart().AutoSize());
  FillMethane("1.5");
  session.modal.QueueModal([](platform::Form& f) {
    auto& d = dynamic_cast<TRcrdDefDlg&>(f);
    for (auto [row, col] : {std::pair{2, ColIn - 1}, std::pair{3, ColConc - 1}, std::pair{5, ColConc - 1}}) {
      d.CBRow->UserSelect(row);  // O2 (g) in, CO2 (g) x, CO (g) x
      d.CBCol->UserSelect(col);
      d.ButtonAdd1->Click();
    }
    d.ButtonAccept->Click();
  });
  m->BtnRecordVar->Click();
  ASSERT_EQ(RcrdDefDlg->RecordVariableCount, 3);
  PlotOverColumn1({2, 3});
  for (const char* o2 : {"1.5", "2", "2.5"}) {
    SCOPED_TRACE(o2);
    Grid(1).SetCells(ColIn, 2, o2);
    Calculate("3000");
    ASSERT_TRUE(m->ResultsValidFlag) << Text(1570);
    for (int n : {1, 2}) {
      EXPECT_EQ(Chart().Series[size_t(n)].shown, 1) << n;
      ASSERT_NE(Chart().Series[size_t(n)].checkBox, nullptr);
      EXPECT_TRUE(Chart().Series[size_t(n)].checkBox->Checked()) << n;
    }
    const ChartAxis& x = Chart().Axis[0];
    const ChartAxis& y = Chart().Axis[1];
    for (int i = 0; i < Chart().Points.count; ++i) {
      const double px = Chart().Points.columns[0][size_t(i)];
      EXPECT_GE(px, x.from);
      EXPECT_LE(px, x.to);
      for (int n : {1, 2}) {
        const double py = Chart().Points.columns[size_t(n)][size_t(i)];
        EXPECT_GE(py, y.from) << n;
        EXPECT_LE(py, y.to) << n;
      }
    }
    // Fitted, not the defaults: X no wider than 0..10 for O2 inputs of 1.5..2.5 mol, and a Y
    // axis of mole fractions within 0..1.
    EXPECT_GE(x.from, 0);
    EXPECT_LE(x.to, 10);
    EXPECT_GE(y.from, 0);
    EXPECT_LE(y.to, 1);
  }
  EXPECT_EQ(Chart().Points.count, 3);
  EXPECT_LE(Chart().Axis[0].from, 1.5);
  EXPECT_GE(Chart().Axis[0].to, 2.5);

  // A variation of the O2 input from 1 to 4 mol: the X axis covers 1..4 after the run.
  session.modal.QueueModal([this](platform::Form&) {
    TCalcVarDlg& v = *windows->Variation;
    v.ClearVariationGrid();
    v.SGV->SetRowCount(2);
    const std::vector<std::string> row = {"1", "O2 (g) in", "1", "0.5", "4", "", "", "0x 01 01 01 02"};
    for (int c = 0; c < int(row.size()); ++c) v.SGV->SetCells(c, 1, row[size_t(c)]);
    v.ButtonStart->Click();
  });
  m->MnuCalcVar->Click();
  ASSERT_EQ(Chart().Points.count, 3 + 7);
  EXPECT_LE(Chart().Axis[0].from, 1);
  EXPECT_GE(Chart().Axis[0].to, 4);
  EXPECT_LE(Chart().Axis[0].to, 10);
  for (int i = 0; i < Chart().Points.count; ++i)
    for (int n : {1, 2}) {
      const double py = Chart().Points.columns[size_t(n)][size_t(i)];
      EXPECT_GE(py, Chart().Axis[1].from) << n;
      EXPECT_LE(py, Chart().Axis[1].to) << n;
    }
}

// CH4 + 2 O2 at 3000 K calculated once, then the x of CO2 and of H2O made chart variables
// against T: the one record shows as a marker of each series, on axes fitted to it (the new
// system has no chart variables: its Y1 was unused until then).
TEST_F(OrvantoChartTest, OneRecordOfTwoSeriesIsDrawnAsMarkersOnFittedAxes) {
  ASSERT_TRUE(Chart().AutoSize());
  FillMethane("2");
  m->MnuTempK->Click();  // the run's unit: the T column is "T[ K ]"
  session.modal.QueueModal([](platform::Form& f) {
    auto& d = dynamic_cast<TRcrdDefDlg&>(f);
    d.CBState->UserSelect(0);  // T
    d.ButtonAdd0->Click();
    for (int row : {3, 4}) {  // CO2 (g) x, H2O (g) x
      d.CBRow->UserSelect(row);
      d.CBCol->UserSelect(ColConc - 1);
      d.ButtonAdd1->Click();
    }
    d.ButtonAccept->Click();
  });
  m->BtnRecordVar->Click();
  ASSERT_EQ(Records().Cells(3, 0).substr(0, 7), "H2O (g)");
  Calculate("3000");
  ASSERT_TRUE(m->ResultsValidFlag) << Text(1570);
  ASSERT_EQ(Records().RowCount(), 2);
  PlotOverColumn1({2, 3});
  ASSERT_EQ(Chart().Points.count, 1);
  const double co2 = Chart().Points.columns[1][0], h2o = Chart().Points.columns[2][0];
  EXPECT_DOUBLE_EQ(Chart().Points.columns[0][0], 3000);
  // At 3000 K the burnt gas is mostly water, with some CO2 left (the rest dissociated).
  EXPECT_GT(h2o, co2);
  const ChartAxis& x = Chart().Axis[0];
  const ChartAxis& y = Chart().Axis[1];
  const double xStep = (x.to - x.from) / x.tiles, yStep = (y.to - y.from) / y.tiles;
  EXPECT_TRUE(charttext::IsRoundStep(xStep)) << xStep;
  EXPECT_TRUE(charttext::IsRoundStep(yStep)) << yStep;
  EXPECT_LT(x.from, 3000);
  EXPECT_GT(x.to, 3000);
  // Y: no more than a step beyond the two values, which fill at least half of it.
  EXPECT_LE(y.from, co2);
  EXPECT_GE(y.to, h2o);
  EXPECT_LT(co2 - y.from, yStep * (1 + 1e-9));
  EXPECT_LT(y.to - h2o, yStep * (1 + 1e-9));
  EXPECT_GE(h2o - co2, (y.to - y.from) / 2);
  // Each series is a marker of its colour at its value.
  const platform::Picture& plot = *Chart().PlotPicture;
  for (int n : {1, 2}) {
    SCOPED_TRACE(n);
    const double v = Chart().Points.columns[size_t(n)][0];
    const int px = int(std::nearbyint(plot.Width() * (3000 - x.from) / (x.to - x.from)));
    const int py = plot.Height() - int(std::nearbyint(plot.Height() * (v - y.from) / (y.to - y.from)));
    int pixels = 0;
    for (int dy = -4; dy <= 4; ++dy)
      for (int dx = -4; dx <= 4; ++dx) pixels += plot.Pixel(px + dx, py + dy) == Chart().Series[size_t(n)].colour;
    EXPECT_GE(pixels, 8) << px << "," << py;
  }
  EXPECT_TRUE(charttext::MissingStepLabels(Chart()).empty());
}

// Two Y axes: G1 the x of water vapour beside nitrogen (a few hundredths to 0.5), G2 the
// liquid water left (1 to 0 mol). Each axis in use is fitted to its own series after a
// calculation and after a variation over T, not only the one that came into use last. The new
// system follows an example without chart variables and File > Close: Y1 was then included
// already, with no series and its Auto Size box as the example left it, and kept 0..100 (its
// series a flat line at the bottom).
TEST_F(OrvantoChartTest, EveryYAxisInUseIsFittedToItsSeries) {
  ASSERT_TRUE(Chart().AutoSize());
  ASSERT_EQ(m->EqlFileReader(QUOREL_SOURCE_DIR "/examples/1_methane_oxygen_3000K.eql"), 1);
  session.dialogs.QueueMessageAnswer(platform::mrNo);
  m->MnuClose->Click();
  // N2 and water vapour in Gas1, liquid water in Liq.1; records T, x of H2O (g), n of H2O (l).
  Fill(1, {{"N2 (g)", "1"}, {"H2O (g)", "0"}});
  m->CreatePhaseWindow(3);
  Fill(3, {{"H2O (l)", "1"}});
  session.modal.QueueModal([](platform::Form& f) {
    auto& d = dynamic_cast<TRcrdDefDlg&>(f);
    d.CBState->UserSelect(0);  // T
    d.ButtonAdd0->Click();
    d.CBRow->UserSelect(2);  // H2O (g) x
    d.CBCol->UserSelect(ColConc - 1);
    d.ButtonAdd1->Click();
    d.CBWnd->UserSelect(1);  // Liq.1: H2O (l) out
    d.CBRow->UserSelect(1);
    d.CBCol->UserSelect(ColOut - 1);
    d.ButtonAdd1->Click();
    d.ButtonAccept->Click();
  });
  m->BtnRecordVar->Click();
  ASSERT_EQ(RcrdDefDlg->RecordVariableCount, 3);
  ASSERT_EQ(RcrdDefDlg->SGR->Cells(RecFieldAddress, 3), "0x 01 03 02 01");
  m->BtnGrfVar->Click();
  ASSERT_EQ(Vars().CBY->Items().Count(), 4);
  Vars().CBY->UserSelect(2);
  Vars().ButtonAdd->Click();
  Vars().PageControl1->UserSelectPage(Vars().TS[2]);
  Vars().CBY->UserSelect(3);
  Vars().ButtonAdd->Click();
  Vars().ButtonOK->Click();
  ASSERT_EQ(SeriesAssignment.count, 2);
  ASSERT_TRUE(Chart().Axis[1].include);
  ASSERT_TRUE(Chart().Axis[2].include);

  // Both axes hold every point of their series, and the series fills at least a third of its
  // axis (0..100 for x up to 0.5 fills a two-hundredth).
  auto expectFitted = [&](const char* when) {
    SCOPED_TRACE(when);
    ASSERT_GT(Chart().Points.count, 0);
    for (int k : {1, 2}) {
      const ChartAxis& a = Chart().Axis[size_t(k)];
      const int n = 10 * (k - 1) + 1;
      double lo = 1e300, hi = -1e300;
      for (int i = 0; i < Chart().Points.count; ++i) {
        const double v = Chart().Points.columns[size_t(n)][size_t(i)];
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        EXPECT_GE(v, a.from) << k;
        EXPECT_LE(v, a.to) << k;
      }
      if (hi > lo) EXPECT_GE(hi - lo, (a.to - a.from) / 3) << "G" << k << " " << a.from << ".." << a.to;
      else EXPECT_LE(a.to - a.from, 2 * std::max(std::fabs(hi), 1e-3)) << "G" << k << " " << a.from << ".." << a.to;
    }
  };
  Calculate("330");
  ASSERT_TRUE(m->ResultsValidFlag) << Text(1570);
  expectFitted("one calculation");

  session.modal.QueueModal([this](platform::Form&) {
    TCalcVarDlg& v = *windows->Variation;
    v.ClearVariationGrid();
    v.SGV->SetRowCount(2);
    const std::vector<std::string> row = {"1", "T", "300", "10", "370", "", "", "0x 00 00 00 00"};
    for (int c = 0; c < int(row.size()); ++c) v.SGV->SetCells(c, 1, row[size_t(c)]);
    v.CbxXax->SetChecked(true);
    v.ButtonStart->Click();
  });
  m->MnuCalcVar->Click();
  ASSERT_EQ(Chart().Points.count, 1 + 8);
  expectFitted("a variation over T");
  // Water vapour from a few hundredths to a half, the liquid from near 1 mol to none.
  EXPECT_LT(Chart().Axis[1].to, 1.01);
  EXPECT_LT(Chart().Axis[2].to, 1.51);
}

TEST_F(OrvantoChartTest, EveryCalculationIsPlotted) {
  MethaneWithRecords();
  PlotCO2OverT();
  std::vector<double> seen;
  for (const char* t : {"3000", "2000", "2500"}) {
    SCOPED_TRACE(t);
    Calculate(t);
    ASSERT_TRUE(m->ResultsValidFlag) << Text(1570);
    seen.push_back(TextToDouble(t));
    ASSERT_EQ(Chart().Points.count, int(seen.size()));
    ExpectPointsAreTheRecords();
    // The new record is among the points, with its CO2.
    bool found = false;
    for (int i = 0; i < Chart().Points.count; ++i)
      found = found || Chart().Points.columns[0][size_t(i)] == TextToDouble(t);
    EXPECT_TRUE(found);
    for (int r = 2; r < Records().RowCount(); ++r)
      EXPECT_LE(TextToDouble(Records().Cells(1, r - 1)), TextToDouble(Records().Cells(1, r)));
    // The plot shows the series at its newest point.
    const platform::Picture& plot = *Chart().PlotPicture;
    const int i = Chart().Points.newest;
    const double x = Chart().Points.columns[0][size_t(i)], y = Chart().Points.columns[1][size_t(i)];
    const int px = int(std::nearbyint(plot.Width() * (x - 1500) / 2000.0));
    const int py = plot.Height() - int(std::nearbyint(plot.Height() * y));
    bool drawn = false;
    for (int dy = -3; dy <= 3; ++dy)
      for (int dx = -3; dx <= 3; ++dx) drawn = drawn || plot.Pixel(px + dx, py + dy) == Chart().Series[1].colour;
    EXPECT_TRUE(drawn) << px << "," << py;
  }
  std::sort(seen.begin(), seen.end());
  for (int r = 1; r <= 3; ++r) EXPECT_DOUBLE_EQ(TextToDouble(Records().Cells(1, r)), seen[size_t(r - 1)]);
  // Less CO2 at the higher temperature (it dissociates to CO and O2).
  EXPECT_GT(TextToDouble(Records().Cells(2, 1)), TextToDouble(Records().Cells(2, 3)));
  // Close: the chart variables start again, and a calculation then plots nothing.
  session.dialogs.QueueMessageAnswer(platform::mrNo);
  m->MnuClose->Click();
  EXPECT_EQ(SeriesAssignment.count, 0);
  EXPECT_EQ(Chart().Points.count, 0);
  m->UpdateChartFromRecords(1);
  EXPECT_EQ(Chart().Points.count, 0);
}

// The record fields moved in their dialog: the chart follows them at once and says so.
TEST_F(OrvantoChartTest, TheChartFollowsTheRecordFields) {
  TRcrdDefDlg& d = *RcrdDefDlg;
  d.SGR->SetRowCount(5);
  const char* fields[][2] = {{"T", "0x 00 00 00 00"}, {"dH", "0x 00 00 00 05"}, {"dG", "0x 00 00 00 07"},
                             {"1/T", "0x 00 00 00 13"}};
  for (int i = 1; i <= 4; ++i) {
    d.SGR->SetCells(RecFieldId, i, std::to_string(i));
    d.SGR->SetCells(RecFieldName, i, fields[i - 1][0]);
    d.SGR->SetCells(RecFieldAddress, i, fields[i - 1][1]);
  }
  d.DecodeRecordAddresses();
  Records().SetColCount(5);
  for (int c = 1; c <= 4; ++c) Records().SetCells(c, 0, fields[c - 1][0]);
  Vars().FillFieldCombos();
  Vars().CBX->UserSelect(1);
  for (int column : {2, 3, 4}) {
    Vars().CBY->UserSelect(column);
    Vars().ButtonAdd->Click();
  }
  Vars().ButtonOK->Click();
  ASSERT_EQ(SeriesAssignment.count, 3);
  // Swap fields 2 and 3, delete field 4, Accept.
  session.modal.QueueModal([&](platform::Form&) {
    d.SGR->MoveRow(3, 2);
    d.SelectedRow = 4;
    d.DelSelectionClick();
    d.AcceptClick();
  });
  log->sink.Clear();
  m->MnuRecordVar->Click();
  EXPECT_EQ(SeriesAssignment.column[0], 1);
  EXPECT_EQ(SeriesAssignment.column[1], 3);  // dH, now field 3
  EXPECT_EQ(SeriesAssignment.column[2], 2);  // dG, now field 2
  EXPECT_EQ(SeriesAssignment.column[3], -1);  // 1/T is gone
  EXPECT_EQ(Vars().Grids[1]->Cells(GrfVarColField, 3), "-1");
  int renumbered = 0, gone = 0;
  for (const auto& e : log->sink.messages) {
    renumbered += e.id == ChartSeriesRenumberedId;
    gone += e.id == ChartSeriesFieldMissingId;
  }
  EXPECT_EQ(renumbered, 2);
  EXPECT_EQ(gone, 1);
  EXPECT_EQ(Text(ChartSeriesFieldMissingId), "No Records for 1/T");
  EXPECT_EQ(m->RecordAddressSnapshot,
            (std::vector<std::string>{"0x 00 00 00 00", "0x 00 00 00 07", "0x 00 00 00 05"}));
  // The X field deleted: X falls back to column 0, with a message.
  session.modal.QueueModal([&](platform::Form&) {
    d.SelectedRow = 1;
    d.DelSelectionClick();
    d.AcceptClick();
  });
  log->sink.Clear();
  m->MnuRecordVar->Click();
  EXPECT_EQ(SeriesAssignment.column[0], 0);
  EXPECT_EQ(Text(ChartXFieldMissingId), "No Records for x/t-Coordinate  T");
}

TEST_F(OrvantoChartTest, AProcessIdentifierCaptionsTheChart) {
  Stop();
  session.application.arguments = {"SID=Kiln 4"};
  Start();
  EXPECT_EQ(Chart().Caption(), "Process Graphic [Kiln 4]");
  EXPECT_GT(Chart().ChartPicture->Width(), 0);  // drawn at once
  // The argument is no system file: nothing else happens.
  EXPECT_TRUE(m->CurrentSystemPath.empty());
  session.application.arguments.clear();
}

}  // namespace

// A record table of ten rows saved as .asc, the last field of two rows emptied in the file, and
// the file opened over a table whose cells hold other values: those two cells are empty, the
// chart's series has its gaps there, and the system saved afterwards holds no trace of the
// values of the table before.
TEST_F(OrvantoChartTest, AnOpenedTableKeepsItsEmptyCellsEmpty) {
  auto fill = [this](double offset) {
    Records().SetColCount(3);
    Records().SetRowCount(11);
    Records().SetCells(0, 0, "C");
    Records().SetCells(1, 0, "T");
    Records().SetCells(2, 0, "x");
    for (int r = 1; r <= 10; ++r) {
      Records().SetCells(0, r, std::to_string(r));
      Records().SetCells(1, r, std::to_string(1000 + 100 * r));
      Records().SetCells(2, r, FloatToShortText(offset + 0.01 * r));
    }
  };
  fill(0.5);
  Vars().FillFieldCombos();
  Vars().CBX->UserSelect(1);
  Vars().CBY->UserSelect(2);
  Vars().ButtonAdd->Click();
  Vars().ButtonOK->Click();
  const std::string asc = (home / "records.asc").string();
  session.dialogs.QueueFileName(asc);
  TablOprtWnd->ToolBtnSave->Click();
  std::ifstream in(asc, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  for (const char* value : {"0.54", "0.57"}) text.replace(text.find(value), 4, "");
  std::ofstream(asc, std::ios::binary | std::ios::trunc) << text;
  // The table open now holds other values, in more rows and columns.
  fill(0.9668568);
  Records().SetColCount(4);
  Records().SetRowCount(13);
  for (int r = 0; r < 13; ++r) Records().SetCells(3, r, "0.89292789");
  session.dialogs.QueueFileName(asc);
  TablOprtWnd->ToolBtnOpen->Click();
  ASSERT_EQ(Records().RowCount(), 11);
  ASSERT_EQ(Records().ColCount(), 3);
  EXPECT_EQ(Records().Cells(2, 4), "");
  EXPECT_EQ(Records().Cells(2, 7), "");
  EXPECT_EQ(Records().Cells(2, 5), "0.55");
  // One point per record; the series has no value at the two empty cells.
  const ChartPointStore& p = Chart().Points;
  ASSERT_EQ(p.count, 10);
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_DOUBLE_EQ(p.columns[0][size_t(i)], 1100 + 100 * i);
    const double y = p.columns[1][size_t(i)];
    EXPECT_TRUE(i == 3 || i == 6 ? std::isnan(y) : y == TextToDouble(FloatToShortText(0.5 + 0.01 * (i + 1)))) << y;
  }
  const std::string system = (home / "records.eql").string();
  ASSERT_EQ(m->EqlFileWriter(system), 1);
  std::ifstream saved(system, std::ios::binary);
  const std::string eql((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
  const std::size_t from = eql.find("[Records]"), to = eql.find("[RecordDefinition]");
  ASSERT_LT(from, to);
  const std::string records = eql.substr(from, to - from);
  EXPECT_EQ(records.find("0.9"), std::string::npos) << records;
  EXPECT_EQ(records.find("0.89292789"), std::string::npos) << records;
  EXPECT_EQ(records.rfind("[Records]\r\nC\tT\tx\r\n1\t1100\t0.51\r\n", 0), 0u) << records;
  EXPECT_NE(records.find("\r\n4\t1400\t\r\n"), std::string::npos) << records;
}

// Nothing of a system stays on view after File > Close or after another file is opened: not
// its chart series, nor the read-out of its chart, the step count of its variation, the cell
// described in the record table's status bar, or the dataset of a row in the gas window.
TEST_F(OrvantoChartTest, NoDisplayOutlivesItsSystem) {
  MethaneWithRecords();
  PlotCO2OverT();
  // A variation over T of three steps, then the user points at things.
  m->MnuTempK->Click();
  session.modal.QueueModal([](platform::Form&) {
    TCalcVarDlg& v = *CalcVarDlg;
    v.ClearVariationGrid();
    const char* row[] = {"T", "2000", "500", "3000", "", "", "0x 00 00 00 00"};
    for (int c = 0; c < 7; ++c) v.SGV->SetCells(c + 1, 1, row[c]);
    v.SGV->SetCells(VarColId, 1, "1");
    v.ButtonStart->Click();
  });
  m->MnuCalcVar->Click();
  ASSERT_TRUE(m->ResultsValidFlag) << Text(1570);
  const std::string system = (home / "methane.eql").string();
  ASSERT_EQ(m->EqlFileWriter(system), 1);
  auto pointAtEverything = [&] {
    Chart().FBox->SetBounds(0, 0, 600, 400);
    Chart().MnuUpdateClick(Chart().MnuUpdate);
    Chart().GBoxMouseMove({}, 10, 10);
    bool can = true;
    TablOprtWnd->SGTSelectCell(TablOprtWnd->SGT, 2, 1, can);
    Phase(1).SelectCell(ColIn, Grid(1).RowCount() - 1, can);  // O (g)
  };
  pointAtEverything();
  ASSERT_EQ(m->StBar->PanelText(1), "3");
  ASSERT_NE(Chart().StBar->PanelText(1), "");
  ASSERT_EQ(TablOprtWnd->StatusBar1->PanelText(1), "CO2 (g) | out - Gas.1");
  ASSERT_NE(Phase(1).StBar->PanelText(5).find("NASA Glenn O,"), std::string::npos) << Phase(1).StBar->PanelText(5);
  ASSERT_TRUE(Chart().Series[1].checkBox->Visible());

  auto nothingOfMethane = [&](const std::string& elements, const std::string& rows) {
    for (int n = 1; n <= ChartSeriesCount; ++n) {
      const platform::CheckBox* box = Chart().Series[size_t(n)].checkBox;
      EXPECT_FALSE(box && box->Visible()) << n;
    }
    EXPECT_EQ(Chart().Points.count, 0);
    EXPECT_EQ(Chart().StBar->PanelText(0), Chart().Axis[0].name);  // the X of the chart drawn anew
    EXPECT_NE(Chart().Axis[0].name, "T[ C ]");  // the methane records' X
    for (int i = 1; i < Chart().StBar->PanelCount(); ++i) EXPECT_EQ(Chart().StBar->PanelText(i), "") << i;
    EXPECT_EQ(m->StBar->PanelText(0), elements);
    EXPECT_EQ(m->StBar->PanelText(1), "");
    EXPECT_EQ(m->StBar->PanelText(3), "");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(TablOprtWnd->StatusBar1->PanelText(i), "") << i;
    EXPECT_EQ(Phase(1).StBar->PanelText(0), rows);
    EXPECT_EQ(Phase(1).StBar->PanelText(4), "");
    EXPECT_EQ(Phase(1).StBar->PanelText(5), "");
  };
  {
    SCOPED_TRACE("File > Close");
    session.dialogs.QueueMessageAnswer(platform::mrNo);
    m->MnuClose->Click();
    nothingOfMethane("Elements:0", "1");
  }
  {
    SCOPED_TRACE("a system without chart variables opened over the system");
    ASSERT_EQ(m->EqlFileReader(system), 1);
    Calculate("2500");
    ASSERT_TRUE(m->ResultsValidFlag) << Text(1570);
    pointAtEverything();
    ASSERT_EQ(m->EqlFileReader(QUOREL_TEST_DIR "/fixtures/eql/ammonia_without_chart.eql"), 1);
    nothingOfMethane("Elements:2", "3");
    // A row of the new system shows its own dataset.
    bool can = true;
    Phase(1).SelectCell(ColIn, 1, can);  // N2 (g)
    EXPECT_NE(Phase(1).StBar->PanelText(5).find("N2"), std::string::npos) << Phase(1).StBar->PanelText(5);
  }
}

// ---------------------------------------------------------------------------------------------
// The shipped examples show what they compute: the first Calculation of each adds one record
// row and draws it.

class ExampleChartTest : public OrvantoChartTest {
 protected:
  void Open(const std::string& file) {
    ASSERT_EQ(m->EqlFileReader(QUOREL_SOURCE_DIR "/examples/" + file), 1);
  }
  // The grid cell a record named "key | column" reads: the row of the key in the open phase
  // window that holds it, the column of that header.
  bool PhaseCell(const std::string& name, std::string& text) {
    const std::size_t bar = name.find(" | ");
    if (bar == std::string::npos) return false;
    const std::string key = name.substr(0, bar), column = name.substr(bar + 3);
    for (int slot = 1; slot <= 8; ++slot) {
      const platform::StringGrid* g = PhaseSlotTable[slot].Grid;
      if (!PhaseSlotTable[slot].Window || !g) continue;
      for (int r = 1; r < g->RowCount(); ++r) {
        if (g->Cells(ColKey, r) != key) continue;
        for (int c = 1; c < g->ColCount(); ++c)
          if (Trim(g->Cells(c, 0)) == column) {
            text = g->Cells(c, r);
            return true;
          }
      }
    }
    return false;
  }
};

TEST_F(ExampleChartTest, TheFirstCalculationOfEachExampleAddsOneRecordAndDrawsIt) {
  struct Example {
    const char* file;
    std::vector<std::string> series;  // page 1, in its order
  };
  const Example examples[] = {
      {"1_methane_oxygen_3000K.eql", {"CO2 (g) | x", "H2O (g) | x", "CO (g) | x", "H2 (g) | x", "OH (g) | x", "O2 (g) | x"}},
      {"2_methane_air_adiabatic.eql", {"CO2 (g) | x", "H2O (g) | x", "CO (g) | x", "OH (g) | x", "NO (g) | x", "O2 (g) | x"}},
      {"3_ammonia_synthesis.eql", {"NH3 (g) | x"}},
      {"4_calcination.eql", {"CaCO3 (s) | out", "CaO (s) | out", "CO2 (g) | out"}},
  };
  for (const Example& e : examples) {
    SCOPED_TRACE(e.file);
    Open(e.file);
    ASSERT_EQ(Records().RowCount(), 2);
    ASSERT_EQ(Trim(Records().Cells(0, 1)), "");  // no record yet
    ASSERT_EQ(Chart().Points.count, 0);
    log->sink.Clear();
    m->BtnCalc->Click();
    ASSERT_TRUE(m->ResultsValidFlag) << m->StBar->PanelText(3);

    // One row: T as the main window shows it, then every variable read from its phase cell.
    ASSERT_EQ(Records().RowCount(), 2);
    EXPECT_EQ(Records().Cells(0, 1), "1");
    ASSERT_EQ(Records().ColCount(), int(e.series.size()) + 2);
    EXPECT_EQ(Records().Cells(1, 0), m->LabelT->Caption());
    EXPECT_EQ(TextToDouble(Records().Cells(1, 1)), TextToDouble(m->EditTsys->Text()));
    for (int c = 2; c < Records().ColCount(); ++c) {
      const std::string name = Records().Cells(c, 0);
      EXPECT_EQ(name, e.series[size_t(c - 2)]);
      std::string cell;
      ASSERT_TRUE(PhaseCell(name, cell)) << name;
      double value = 0;
      EXPECT_TRUE(TryTextToDouble(Records().Cells(c, 1), value)) << name << ": " << Records().Cells(c, 1);
      EXPECT_EQ(value, TextToDouble(cell)) << name;
    }

    // The chart: X the T column, each variable a series of page 1 with its point inside the
    // fitted axes.
    const SeriesAssignmentTable& a = SeriesAssignment;
    EXPECT_EQ(a.column[0], 1);
    ASSERT_EQ(a.count, int(e.series.size()));
    ASSERT_EQ(Chart().Points.count, 1);
    const ChartAxis& x = Chart().Axis[0];
    const double px = Chart().Points.columns[0][0];
    EXPECT_EQ(px, TextToDouble(Records().Cells(1, 1)));
    EXPECT_GE(px, x.from);
    EXPECT_LE(px, x.to);
    const ChartAxis& y = Chart().Axis[1];
    EXPECT_TRUE(y.include);
    for (int i = 1; i <= a.count; ++i) {
      const int n = a.seriesNumber[size_t(i)];
      SCOPED_TRACE(e.series[size_t(i - 1)]);
      EXPECT_EQ(n, i);
      EXPECT_EQ(a.column[size_t(i)], i + 1);
      const ChartSeries& s = Chart().Series[size_t(n)];
      EXPECT_EQ(s.shown, 1);
      ASSERT_NE(s.checkBox, nullptr);
      EXPECT_TRUE(s.checkBox->Visible());
      EXPECT_EQ(s.checkBox->Caption(), e.series[size_t(i - 1)]);
      const double py = Chart().Points.columns[size_t(n)][0];
      EXPECT_EQ(py, TextToDouble(Records().Cells(i + 1, 1)));
      EXPECT_GE(py, y.from);
      EXPECT_LE(py, y.to);
    }
    // No series beyond those of the file.
    for (int n = a.count + 1; n <= ChartSeriesCount; ++n) {
      const platform::CheckBox* box = Chart().Series[size_t(n)].checkBox;
      EXPECT_FALSE(box && box->Visible()) << n;
    }
  }
}

// Example 4's variation over T crosses the calcination of limestone under its own 1 bar of CO2
// (the gas holds CO2 alone). The decomposition temperature of calcite under 1 atm of CO2 is
// about 1155-1160 K (882-887 C) from the JANAF tables (M. W. Chase, NIST-JANAF Thermochemical
// Tables, 4th ed., 1998: the Gibbs energies of formation of CaCO3, CaO and CO2); 1 bar instead
// of 1 atm lowers it by under 1 K. So no CaO up to 880 C, all lime from 890 C on.
TEST_F(ExampleChartTest, ExampleFoursVariationRecordsTheCalcinationBetween880And890C) {
  Open("4_calcination.eql");
  ASSERT_EQ(Grid(1).RowCount(), 2);
  ASSERT_EQ(Grid(1).Cells(ColKey, 1), "CO2 (g)");
  ASSERT_EQ(m->LabelPV->Caption(), "P [bar]");
  ASSERT_EQ(m->EditPVsys->Text(), "1");
  ASSERT_TRUE(m->TempInCelsius());
  // The memo names the variation.
  std::string memo;
  for (const std::string& line : AplStgsWnd->Memo1->Lines().All()) memo += line + " ";
  EXPECT_NE(memo.find("from 850 to 950 \xB0" "C in steps of 10 \xB0" "C"), std::string::npos) << memo;

  m->BtnCalc->Click();  // the first Calculation, at the file's 900 C
  ASSERT_TRUE(m->ResultsValidFlag) << m->StBar->PanelText(3);
  ASSERT_EQ(Records().RowCount(), 2);
  session.modal.QueueModal([](platform::Form&) {
    TCalcVarDlg& v = *CalcVarDlg;
    // The file's variable, as the dialog opens with it.
    EXPECT_EQ(v.SGV->RowCount(), 2);
    EXPECT_EQ(v.SGV->Cells(VarColName, 1), "T[ C ]");
    EXPECT_EQ(v.SGV->Cells(VarColBegin, 1), "850");
    EXPECT_EQ(v.SGV->Cells(VarColStep, 1), "10");
    EXPECT_EQ(v.SGV->Cells(VarColLimit, 1), "950");
    EXPECT_EQ(v.SGV->Cells(VarColAllocation, 1), "0x 00 00 00 00");
    v.ButtonStart->Click();
  });
  m->MnuCalcVar->Click();
  ASSERT_TRUE(m->ResultsValidFlag) << m->StBar->PanelText(3);

  // 1 + 11 rows, sorted by T; the first Calculation's 900 C among them.
  ASSERT_EQ(Records().RowCount(), 1 + 12);
  ASSERT_EQ(Records().Cells(2, 0), "CaCO3 (s) | out");
  ASSERT_EQ(Records().Cells(3, 0), "CaO (s) | out");
  ASSERT_EQ(Records().Cells(4, 0), "CO2 (g) | out");
  std::vector<double> temperatures;
  for (int r = 1; r < Records().RowCount(); ++r) {
    const double T = TextToDouble(Records().Cells(1, r));
    SCOPED_TRACE(T);
    temperatures.push_back(T);
    const double caco3 = TextToDouble(Records().Cells(2, r)), cao = TextToDouble(Records().Cells(3, r)),
                 co2 = TextToDouble(Records().Cells(4, r));
    if (T <= 880) {
      EXPECT_NEAR(caco3, 1, 1e-6);
      EXPECT_LT(cao, 1e-6);
      EXPECT_LT(co2, 1e-6);
    } else {
      EXPECT_LT(caco3, 1e-6);
      EXPECT_NEAR(cao, 1, 1e-6);
      EXPECT_NEAR(co2, 1, 1e-6);
    }
  }
  const std::vector<double> expected = {850, 860, 870, 880, 890, 900, 900, 910, 920, 930, 940, 950};
  EXPECT_EQ(temperatures, expected);
  // Every row is drawn, on an X axis that covers the run.
  EXPECT_EQ(Chart().Points.count, 12);
  EXPECT_LE(Chart().Axis[0].from, 850);
  EXPECT_GE(Chart().Axis[0].to, 950);
}
