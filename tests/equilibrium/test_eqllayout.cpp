// The workspace of Orvanto's main window: where the phase windows, the chart and the Recorder go,
// and how the arrangement follows the frame until the user changes it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "equilibrium/EqlMain.h"
#include "orvanto_support.h"
#include "records_charts/Grfx.h"
#include "records_charts/TablOprt.h"

using namespace quorel;

namespace {

bool Overlap(const WorkspacePlace& a, const WorkspacePlace& b) {
  return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height && b.top < a.top + a.height;
}

const WorkspacePlace* Find(const std::vector<WorkspacePlace>& places, int key) {
  for (const WorkspacePlace& p : places)
    if (p.key == key) return &p;
  return nullptr;
}

// Phase grids of the start: 110 + 9 x 52 wide, the substance and result columns 110 + 5 x 52.
WorkspacePlan Plan(int width, int height, std::vector<int> slots, bool chart, bool recorder) {
  WorkspacePlan p;
  p.width = width;
  p.height = height;
  p.phaseMinHeights.assign(slots.size(), 150);
  p.phaseSlots = std::move(slots);
  p.phaseFullWidth = 110 + 9 * 52 + WorkspacePhaseFrame;
  p.phaseMinWidth = 110 + 5 * 52 + WorkspacePhaseFrame;
  p.chart = chart;
  p.recorder = recorder;
  return p;
}

TEST(WorkspacePlanTest, EveryWindowHasItsOwnPartOfTheWorkspace) {
  struct Case {
    const char* what;
    WorkspacePlan plan;
    int phaseWidth;  // of every phase window
  } cases[] = {
      // 1366 x 768 maximised (the frame's area in designed units): the phase windows whole,
      // the chart beside them.
      {"first start at 1366x768", Plan(1106, 582, {1, 3, 6}, true, false), 608},
      {"a file at 1600x1000", Plan(1297, 790, {1}, true, false), 608},
      {"the Recorder shown", Plan(1106, 582, {1, 3, 6}, true, true), 608},
      // A narrow frame: the phase windows give way down to half of it.
      {"a frame 600 wide", Plan(600, 400, {1, 3, 6}, true, false), 300},
      {"a frame 900 wide", Plan(900, 400, {1, 3}, true, false), 500},
      {"the chart minimised", Plan(1106, 582, {1, 3, 6}, false, false), 1106},
      {"eight phases", Plan(1106, 582, {1, 2, 3, 4, 5, 6, 7, 8}, true, false), 608},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<WorkspacePlace> places = PlanWorkspace(c.plan);
    ASSERT_EQ(places.size(), c.plan.phaseSlots.size() + (c.plan.chart ? 1 : 0) + (c.plan.recorder ? 1 : 0));
    int area = 0;
    for (std::size_t i = 0; i < places.size(); ++i) {
      const WorkspacePlace& p = places[i];
      EXPECT_GE(p.left, 0);
      EXPECT_GE(p.top, 0);
      EXPECT_LE(p.left + p.width, c.plan.width) << p.key;
      EXPECT_LE(p.top + p.height, c.plan.height) << p.key;
      EXPECT_GT(p.height, 0) << p.key;
      area += p.width * p.height;
      for (std::size_t j = i + 1; j < places.size(); ++j) EXPECT_FALSE(Overlap(p, places[j])) << p.key << " " << places[j].key;
      if (p.key > 0) {
        EXPECT_EQ(p.width, c.phaseWidth) << p.key;
      }
    }
    // Nothing of the area is left empty.
    EXPECT_EQ(area, c.plan.width * c.plan.height);
    // The phase windows one above the other in slot order, each as high as it needs where the
    // column has room; gas phases higher than the others.
    int top = 0;
    for (int slot : c.plan.phaseSlots) {
      const WorkspacePlace* p = Find(places, slot);
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->left, 0);
      EXPECT_EQ(p->top, top);
      top += p->height;
      if (150 * int(c.plan.phaseSlots.size()) <= c.plan.height) {
        EXPECT_GE(p->height, 150) << slot;
      }
    }
    if (const WorkspacePlace* gas = Find(places, 1); gas && Find(places, 3)) {
      EXPECT_GE(gas->height, Find(places, 3)->height);
    }
    const WorkspacePlace* chart = Find(places, WorkspaceChartKey);
    const WorkspacePlace* recorder = Find(places, WorkspaceRecorderKey);
    if (chart) {
      EXPECT_EQ(chart->left, c.phaseWidth);
      EXPECT_EQ(chart->top, 0);
      EXPECT_GE(chart->width, std::min(WorkspaceChartMinWidth, c.plan.width / 2));
    }
    if (recorder) {
      ASSERT_NE(chart, nullptr);
      EXPECT_EQ(recorder->left, chart->left);
      EXPECT_EQ(recorder->top, chart->height);  // below the chart
      EXPECT_EQ(recorder->width, chart->width);
      EXPECT_GT(chart->height, recorder->height);
    }
  }
}

class WorkspaceTest : public orvtest::OrvantoTest {
 protected:
  void SetUp() override {
    OrvantoTest::SetUp();
    Resize(1106, 582);  // the frame as the GUI reports its area
  }
  void Resize(int width, int height) {
    m->SetMDIClientSize(width, height);
    width_ = width;
    height_ = height;
  }
  // The shown phase windows stacked on the left from the top to the bottom of the area in slot
  // order, the chart on the right (the Recorder below it when shown), none over another.
  void ExpectArranged(bool recorder) {
    std::vector<platform::Form*> all;
    int top = 0, phaseWidth = -1;
    for (int s = 1; s <= PhaseSlotCount; ++s) {
      TPhaseWnd* w = PhaseSlotTable[s].Window;
      if (!w || !w->Visible()) continue;
      SCOPED_TRACE(s);
      EXPECT_EQ(w->GetWindowState(), platform::WindowState::Normal);
      EXPECT_EQ(w->Left(), 0);
      EXPECT_EQ(w->Top(), top);
      if (phaseWidth >= 0) {
        EXPECT_EQ(w->Width(), phaseWidth);
      }
      phaseWidth = w->Width();
      top += w->Height();
      all.push_back(w);
    }
    EXPECT_EQ(top, height_);
    TGrfWnd& chart = *windows->Chart;
    EXPECT_TRUE(chart.Visible());
    EXPECT_EQ(chart.Left(), phaseWidth);
    EXPECT_EQ(chart.Top(), 0);
    EXPECT_EQ(chart.Left() + chart.Width(), width_);
    all.push_back(&chart);
    TTablOprtWnd& rec = *windows->Records;
    if (recorder) {
      EXPECT_TRUE(rec.Visible());
      EXPECT_EQ(rec.Left(), chart.Left());
      EXPECT_EQ(rec.Top(), chart.Height());
      EXPECT_EQ(rec.Width(), chart.Width());
      EXPECT_EQ(rec.Top() + rec.Height(), height_);
      all.push_back(&rec);
    } else {
      EXPECT_EQ(chart.Height(), height_);
    }
    for (std::size_t i = 0; i < all.size(); ++i)
      for (std::size_t j = i + 1; j < all.size(); ++j) {
        const platform::Form& a = *all[i];
        const platform::Form& b = *all[j];
        EXPECT_FALSE(a.Left() < b.Left() + b.Width() && b.Left() < a.Left() + a.Width() &&
                     a.Top() < b.Top() + b.Height() && b.Top() < a.Top() + a.Height())
            << a.Name() << " " << b.Name();
      }
    EXPECT_TRUE(m->WorkspaceArranged());
  }
  int width_ = 0, height_ = 0;
};

TEST_F(WorkspaceTest, TheStartFileAndCloseArrangeTheWorkspace) {
  // The start: Gas.1, Liq.1, Sol.1 and the chart, following the frame's size.
  ExpectArranged(false);
  Resize(1297, 790);
  ExpectArranged(false);
  const int gasWidth = Phase(1).Width();

  // Once the user moves a window, the frame's size no longer moves the others.
  Phase(3).SetBounds(40, 40, 500, 200);
  EXPECT_FALSE(m->WorkspaceArranged());
  Resize(1106, 582);
  EXPECT_EQ(Phase(3).Left(), 40);
  EXPECT_EQ(Phase(1).Width(), gasWidth);

  // A system file read: its one phase (the gas) beside the chart, arranged anew.
  ASSERT_GE(m->EqlFileReader(QUOREL_SOURCE_DIR "/examples/1_methane_oxygen_3000K.eql"), 1);
  EXPECT_EQ(PhaseSlotTable[3].Window, nullptr);
  ExpectArranged(false);
  EXPECT_EQ(Phase(1).Height(), 582);

  // File > Close: the three phases of a new system come back, arranged.
  Phase(1).SetBounds(10, 10, 300, 300);
  m->MnuClose->Click();
  ASSERT_NE(PhaseSlotTable[3].Window, nullptr);
  ExpectArranged(false);
}

TEST_F(WorkspaceTest, TheRecorderTakesItsPlaceBelowTheChart) {
  TTablOprtWnd& rec = *windows->Records;
  EXPECT_EQ(rec.GetFormStyle(), platform::FormStyle::MDIChild);
  EXPECT_FALSE(rec.Visible());
  m->BtnRecords->Click();
  ExpectArranged(true);
  Resize(1297, 790);
  ExpectArranged(true);
  // Closed, it hides; shown again, it comes back where the user left it.
  rec.SetBounds(100, 100, 400, 200);
  rec.Close();
  EXPECT_FALSE(rec.Visible());
  m->MnuRecords->Click();
  EXPECT_TRUE(rec.Visible());
  EXPECT_EQ(rec.Left(), 100);
  EXPECT_EQ(rec.Width(), 400);
}

TEST_F(WorkspaceTest, ARecorderFirstShownInAChangedWorkspaceStillGetsItsPlace) {
  Phase(1).SetBounds(0, 0, 300, 200);  // the user's own arrangement
  m->MnuRecords->Click();
  TTablOprtWnd& rec = *windows->Records;
  TGrfWnd& chart = *windows->Chart;
  EXPECT_TRUE(rec.Visible());
  // Below the chart, which stood where it was put and gives it that part.
  EXPECT_EQ(rec.Left(), chart.Left());
  EXPECT_EQ(rec.Top(), chart.Top() + chart.Height());
  EXPECT_EQ(rec.Top() + rec.Height(), height_);
  EXPECT_EQ(rec.Left() + rec.Width(), width_);
  EXPECT_EQ(Phase(1).Width(), 300);  // the phase windows stay where the user put them
}

TEST_F(WorkspaceTest, AChartTheUserPlacedKeepsItsPlaceWhenTheRecorderComes) {
  windows->Chart->SetBounds(700, 20, 300, 300);
  m->MnuRecords->Click();
  EXPECT_TRUE(windows->Records->Visible());
  EXPECT_EQ(windows->Chart->Left(), 700);
  EXPECT_EQ(windows->Chart->Height(), 300);
  EXPECT_EQ(windows->Records->Left() + windows->Records->Width(), width_);
}

}  // namespace
