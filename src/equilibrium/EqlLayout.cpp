// The arrangement of the main window's workspace: the phase windows one above the other on the
// left, the chart on the right with the Recorder below it while that is shown.
#include <algorithm>
#include <array>

#include "equilibrium/EqlMain.h"
#include "records_charts/Grfx.h"
#include "records_charts/TablOprt.h"

namespace quorel {

using namespace platform;

std::vector<WorkspacePlace> PlanWorkspace(const WorkspacePlan& plan) {
  std::vector<WorkspacePlace> places;
  const int width = plan.width, height = plan.height;
  if (width <= 0 || height <= 0) return places;
  const bool right = plan.chart || plan.recorder;
  const bool left = !plan.phaseSlots.empty();
  // The phase windows are as wide as all their columns, the chart takes the rest; where that
  // would leave the chart less than its least width, the phase windows give way (down to their
  // substance and result columns, or half the frame).
  int phaseWidth = width;
  if (right && left) {
    phaseWidth = std::min(plan.phaseFullWidth, width - WorkspaceChartMinWidth);
    phaseWidth = std::max(phaseWidth, std::min(plan.phaseMinWidth, width / 2));
  } else if (right) {
    phaseWidth = 0;
  }
  if (left) {
    // Each phase window gets the height its bars and two rows need, where the column has it;
    // the rest goes to gas phases twice as much as to the others.
    const std::size_t n = plan.phaseSlots.size();
    std::vector<int> weights, least(n, 0);
    int total = 0, needed = 0;
    for (std::size_t i = 0; i < n; ++i) {
      weights.push_back(IsGasSlot(plan.phaseSlots[i]) ? 2 : 1);
      total += weights.back();
      if (i < plan.phaseMinHeights.size()) least[i] = std::max(plan.phaseMinHeights[i], 0);
      needed += least[i];
    }
    if (needed > height) least.assign(n, 0);
    const int spare = height - (needed > height ? 0 : needed);
    int sum = 0, top = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const int before = spare * sum / total;
      sum += weights[i];
      const int h = i + 1 == n ? height - top : least[i] + spare * sum / total - before;
      places.push_back({plan.phaseSlots[i], 0, top, phaseWidth, h});
      top += h;
    }
  }
  if (right) {
    const int x = left ? phaseWidth : 0, w = width - x;
    const int recorderHeight = !plan.recorder ? 0 : plan.chart ? height * 2 / 5 : height;
    if (plan.chart) places.push_back({WorkspaceChartKey, x, 0, w, height - recorderHeight});
    if (plan.recorder) places.push_back({WorkspaceRecorderKey, x, height - recorderHeight, w, recorderHeight});
  }
  return places;
}

namespace {

// A window takes part when it is shown and not minimised.
bool Arranged(const Form* f) { return f && f->Visible() && f->GetWindowState() != WindowState::Minimized; }

// A window that takes part and stands where bounds (left, top, width, height) put it.
bool StandsAt(const Form* f, const std::array<int, 4>& bounds) {
  return Arranged(f) && f->Left() == bounds[0] && f->Top() == bounds[1] && f->Width() == bounds[2] &&
         f->Height() == bounds[3];
}

// The widths a phase grid needs: all its columns, or the substance and result columns.
int ColumnsWidth(const StringGrid& g, int last) {
  int w = 0;
  for (int c = 0; c <= last && c < g.ColCount(); ++c) w += g.ColWidths(c);
  return w;
}

// The width a tool bar's shown buttons and controls take side by side (none while hidden).
int ButtonsWidth(const ToolBar& bar) {
  if (!bar.Visible()) return 0;
  int w = 0;
  for (const auto& c : bar.Children())
    if (c->Visible()) w += c->Width();
  return w;
}

// The height a phase window needs to show its bars, its grid's header and rows rows (0 while
// its grid has not been laid out in it).
int RowsHeight(const TPhaseWnd& w, int rows) {
  const StringGrid& g = *w.SGPhase;
  if (g.Height() <= 0 || g.Height() >= w.Height()) return 0;
  return w.Height() - g.Height() + g.RowHeights(0) + rows * g.DefaultRowHeight() + WorkspacePhaseGridFrame;
}

}  // namespace

Form* TEqlMainWnd::WorkspaceWindow(int key) const {
  if (key == WorkspaceChartKey) return GrfWnd;
  if (key == WorkspaceRecorderKey) return TablOprtWnd && TablOprtWnd->GetFormStyle() == FormStyle::MDIChild ? TablOprtWnd : nullptr;
  return PhaseWindow(key);
}

WorkspacePlan TEqlMainWnd::CurrentWorkspacePlan() const {
  WorkspacePlan plan;
  plan.width = MDIClientWidth();
  plan.height = MDIClientHeight();
  // Every phase window has the same bars: the least height measured is the one that holds
  // (a window made just now has not been laid out yet and measures more).
  int least = 0, buttons = 0;
  for (int s = 1; s <= PhaseSlotCount; ++s) {
    TPhaseWnd* w = PhaseWindow(s);
    if (!Arranged(w)) continue;
    plan.phaseSlots.push_back(s);
    if (const int h = RowsHeight(*w, 2); h > 0 && (least == 0 || h < least)) least = h;
    plan.phaseFullWidth = std::max(plan.phaseFullWidth, ColumnsWidth(*w->SGPhase, w->SGPhase->ColCount() - 1));
    buttons = std::max(buttons, ButtonsWidth(*w->ToolBar1));
    plan.phaseMinWidth = std::max(plan.phaseMinWidth, ColumnsWidth(*w->SGPhase, ColCoefficient));
  }
  plan.phaseMinHeights.assign(plan.phaseSlots.size(), least);
  plan.phaseFullWidth = std::max(plan.phaseFullWidth + WorkspacePhaseFrame, buttons + WorkspaceToolBarFrame);
  plan.phaseMinWidth += WorkspacePhaseFrame;
  plan.chart = Arranged(WorkspaceWindow(WorkspaceChartKey));
  plan.recorder = Arranged(WorkspaceWindow(WorkspaceRecorderKey));
  return plan;
}

void TEqlMainWnd::PlaceWorkspaceWindow(const WorkspacePlace& p) {
  Form* f = WorkspaceWindow(p.key);
  if (!f) return;
  f->SetWindowState(WindowState::Normal);
  f->SetBounds(p.left, p.top, p.width, p.height);
  // The windows lay out their status panels by their width.
  if (p.key == WorkspaceChartKey) GrfWnd->FormResize();
  else if (p.key == WorkspaceRecorderKey) TablOprtWnd->FormResize();
  else PhaseWindow(p.key)->FormResize();
}

void TEqlMainWnd::ArrangeWorkspace() {
  const WorkspacePlan plan = CurrentWorkspacePlan();
  // A frame on its way to its size (the GUI lays it out) is not arranged yet.
  if (plan.width < WorkspaceMinArea || plan.height < WorkspaceMinArea) return;
  arrangement_.clear();
  for (const WorkspacePlace& p : PlanWorkspace(plan)) {
    PlaceWorkspaceWindow(p);
    if (Form* f = WorkspaceWindow(p.key)) arrangement_.push_back({p.key, {f->Left(), f->Top(), f->Width(), f->Height()}});
    if (p.key == WorkspaceRecorderKey) recorderPlaced_ = true;
  }
}

bool TEqlMainWnd::WorkspaceArranged() const {
  if (arrangement_.empty()) return false;
  for (const ArrangedWindow& a : arrangement_)
    if (!StandsAt(WorkspaceWindow(a.key), a.bounds)) return false;
  // No window shown since then that the arrangement would place.
  return PlanWorkspace(CurrentWorkspacePlan()).size() == arrangement_.size();
}

void TEqlMainWnd::FollowWorkspace() {
  if (WorkspaceArranged()) ArrangeWorkspace();
}

bool TEqlMainWnd::StandsArranged(int key) const {
  for (const ArrangedWindow& a : arrangement_)
    if (a.key == key) return StandsAt(WorkspaceWindow(key), a.bounds);
  return false;
}

void TEqlMainWnd::ShowRecorder() {
  if (!TablOprtWnd) return;
  const bool arranged = WorkspaceArranged();
  TablOprtWnd->Show();
  if (TablOprtWnd->GetWindowState() == WindowState::Minimized) TablOprtWnd->SetWindowState(WindowState::Normal);
  // Shown for the first time, the Recorder takes its place in the workspace: below the chart,
  // which gives it that part where it still stands as arranged.
  if (arranged) {
    ArrangeWorkspace();
  } else if (!recorderPlaced_ && TablOprtWnd->GetFormStyle() == FormStyle::MDIChild) {
    const bool chart = StandsArranged(WorkspaceChartKey);
    for (const WorkspacePlace& p : PlanWorkspace(CurrentWorkspacePlan()))
      if (p.key == WorkspaceRecorderKey || (chart && p.key == WorkspaceChartKey)) PlaceWorkspaceWindow(p);
    recorderPlaced_ = true;
  }
  TablOprtWnd->BringToFront();
}

}  // namespace quorel
