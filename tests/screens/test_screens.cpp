// Both programs from a first start (an empty home) on the screens their users have: 1366 x 768
// and 1600 x 1000 pixels (the offscreen platform with a screen of that size). Orvanto's main
// window opens maximised and on the screen; in its workspace the phase windows, the chart and
// the Recorder lie side by side, none covering another's tool bar, grid header or legend, at the
// first start with and without a file and after File > Close; the Recorder shows its numbers
// whole; tool bars and status panels of narrow windows keep every button and text; Lunetta's
// table shows ten rows at the first start and after Window > Tile. Pictures of every case go to
// build/shots/.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScreen>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "../support/gui_settle.h"
#include "equilibrium/EqlMain.h"
#include "equilibrium/Phase.h"
#include "gui/Gui.h"
#include "platform/Components.h"
#include "platform/System.h"
#include "pure_substance/MdiMain.h"
#include "pure_substance/SubstMain.h"
#include "records_charts/Grfx.h"
#include "records_charts/TablOprt.h"
#include "shared/AplMsg.h"
#include "shared/Periodica.h"
#include "shared/PTools.h"
#include "shared/QuorelDatabase.h"

namespace fs = std::filesystem;
using namespace quorel;
using platform::Form;

namespace {

struct ScreenSize {
  int width, height;
};
std::string Name(const ScreenSize& s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }
void PrintTo(const ScreenSize& s, std::ostream* os) { *os << Name(s); }

std::string Text(const QRect& r) {
  std::ostringstream s;
  s << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
  return s.str();
}

std::string Lines(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& l : v) s += l + "\n";
  return s;
}

QRect OnScreen(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

using guitest::Settle;

fs::path ShotFolder() { return guitest::PictureFolder("shots"); }

void Shot(QWidget* w, const std::string& name) {
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->grab().save(QString::fromStdString((ShotFolder() / (name + ".png")).string()), "PNG")) << name;
}

// A first start of a program: an empty home, the shipped database, and a screen of the given
// size with the program's arguments.
class ScreenTest : public ::testing::TestWithParam<ScreenSize> {
 protected:
  void Start(std::vector<std::string> args = {}) {
    home_ = fs::temp_directory_path() / ("quorel_screens_" + std::to_string(getpid()));
    fs::remove_all(home_);
    fs::create_directories(home_);
    const ScreenSize s = GetParam();
    const fs::path config = home_ / "screen.json";
    {
      std::ofstream out(config);
      out << "{\"screens\": [{\"name\": \"Screen0\", \"x\": 0, \"y\": 0, \"width\": " << s.width
          << ", \"height\": " << s.height << ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}";
    }
    Keep("HOME", home_.string());
    Keep("XDG_CONFIG_HOME", (home_ / ".config").string());
    Keep("QT_QPA_PLATFORM", "offscreen:configfile=" + config.string());
    saved_folder_ = ProgramFolder();
    SetProgramFolder(QUOREL_SOURCE_DIR "/data");
    InitElementTable();
    args_ = {"quorel"};
    for (std::string& a : args) args_.push_back(std::move(a));
    for (std::string& a : args_) argv_.push_back(a.data());
    argv_.push_back(nullptr);
    argc_ = int(args_.size());
    app_ = std::make_unique<gui::Application>(argc_, argv_.data());
  }
  void TearDown() override {
    app_.reset();
    InitElementTable();
    ClearDatabase();
    if (!saved_folder_.empty()) SetProgramFolder(saved_folder_);
    for (auto it = saved_env_.rbegin(); it != saved_env_.rend(); ++it) {
      if (it->second.first) setenv(it->first.c_str(), it->second.second.c_str(), 1);
      else unsetenv(it->first.c_str());
    }
    if (!home_.empty()) fs::remove_all(home_);
  }
  void Keep(const std::string& name, const std::string& value) {
    const char* v = std::getenv(name.c_str());
    saved_env_.push_back({name, {v != nullptr, v ? v : ""}});
    setenv(name.c_str(), value.c_str(), 1);
  }
  QRect ScreenArea() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
  std::string Case(const std::string& what) const { return what + "_" + Name(GetParam()); }

  fs::path home_;
  std::string saved_folder_;
  std::vector<std::pair<std::string, std::pair<bool, std::string>>> saved_env_;
  std::vector<std::string> args_;
  std::vector<char*> argv_;
  int argc_ = 0;
  std::unique_ptr<gui::Application> app_;
};

// --- Orvanto ---

// The MDI sub-window of a child form (nullptr while it has none).
QMdiSubWindow* SubWindow(const Form* f) {
  QWidget* w = gui::WidgetOf(f);
  return w ? qobject_cast<QMdiSubWindow*>(w->parentWidget()) : nullptr;
}

// The parts of a workspace window that no other window may cover: its tool bars, its grid's
// column titles, the chart's series list.
std::vector<std::pair<std::string, QWidget*>> KeyParts(Form* f) {
  std::vector<std::pair<std::string, QWidget*>> parts;
  auto add = [&](const std::string& name, QWidget* w) {
    if (w && w->isVisible()) parts.push_back({name, w});
  };
  auto header = [](platform::StringGrid* g) -> QWidget* {
    auto* t = qobject_cast<QTableView*>(gui::WidgetOf(g));
    return t ? t->horizontalHeader() : nullptr;
  };
  if (auto* p = dynamic_cast<TPhaseWnd*>(f)) {
    add("tool bar", gui::WidgetOf(p->ToolBar1));
    add("grid header", header(p->SGPhase));
  } else if (auto* c = dynamic_cast<TGrfWnd*>(f)) {
    add("tool bar", gui::WidgetOf(c->ToolBar1));
    add("legend", gui::WidgetOf(c->PnlVarbox));
  } else if (auto* r = dynamic_cast<TTablOprtWnd*>(f)) {
    add("tool bar", gui::WidgetOf(r->ToolBar1));
    add("grid header", header(r->SGT));
  }
  return parts;
}

// What is wrong with the workspace: a window outside it, a key part cut by its own window or
// covered by a window above it.
std::vector<std::string> WorkspaceProblems(TEqlMainWnd& m, const std::vector<Form*>& expected) {
  std::vector<std::string> problems;
  QWidget* main = gui::WidgetOf(&m);
  auto* area = main ? main->findChild<QMdiArea*>() : nullptr;
  if (!area) return {"no workspace"};
  const QRect inside = OnScreen(area->viewport());
  const QList<QMdiSubWindow*> stack = area->subWindowList(QMdiArea::StackingOrder);  // bottom first
  for (Form* f : expected) {
    QMdiSubWindow* sub = SubWindow(f);
    if (!sub || !sub->isVisible() || sub->isMinimized()) {
      problems.push_back(f->Name() + " is not shown in the workspace");
      continue;
    }
    const QRect r = OnScreen(sub);
    if (!inside.contains(r)) problems.push_back(f->Name() + " " + Text(r) + " lies outside the workspace " + Text(inside));
    const auto parts = KeyParts(f);
    if (parts.empty()) problems.push_back(f->Name() + " shows no tool bar");
    for (const auto& [name, w] : parts) {
      const QRect pr = OnScreen(w);
      if (!r.contains(pr)) problems.push_back(f->Name() + "'s " + name + " " + Text(pr) + " is cut by its window " + Text(r));
      for (qsizetype above = stack.indexOf(sub) + 1; above < stack.size(); ++above) {
        QMdiSubWindow* o = stack[above];
        if (o->isVisible() && !o->isMinimized() && OnScreen(o).intersects(pr))
          problems.push_back(f->Name() + "'s " + name + " " + Text(pr) + " is covered by \"" +
                             o->windowTitle().toStdString() + "\" " + Text(OnScreen(o)));
      }
    }
  }
  return problems;
}

std::vector<Form*> PhaseWindows() {
  std::vector<Form*> v;
  for (int s = 1; s <= PhaseSlotCount; ++s)
    if (PhaseSlotTable[s].Window) v.push_back(PhaseSlotTable[s].Window);
  return v;
}

// The main window maximised, its frame on the screen.
void ExpectMaximisedOnScreen(TEqlMainWnd& m, const QRect& screen) {
  QWidget* w = gui::WidgetOf(&m);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->windowState() & Qt::WindowMaximized);
  EXPECT_EQ(m.GetWindowState(), platform::WindowState::Maximized);
  EXPECT_TRUE(screen.contains(w->frameGeometry())) << Text(w->frameGeometry()) << " on " << Text(screen);
  EXPECT_GE(w->frameGeometry().top(), screen.top());
  EXPECT_GE(w->width(), screen.width() - 16);
  EXPECT_GE(w->height(), screen.height() - 64);
}

class OrvantoScreenTest : public ScreenTest {
 protected:
  void Open(std::vector<std::string> args = {}) {
    Start(std::move(args));
    windows_ = std::make_unique<OrvantoWindows>();
    Main().StartUp();
    Main().MnuSaveByExit->SetChecked(false);
    gui::Show(&Main());
    for (int i = 0; i < 3; ++i) Settle();
  }
  void TearDown() override {
    gui::UnbindAll();
    windows_.reset();
    ScreenTest::TearDown();
  }
  TEqlMainWnd& Main() { return *windows_->Main; }
  std::vector<Form*> Workspace(bool recorder = false) {
    std::vector<Form*> v = PhaseWindows();
    v.push_back(windows_->Chart.get());
    if (recorder) v.push_back(windows_->Records.get());
    return v;
  }
  std::unique_ptr<OrvantoWindows> windows_;
};

const std::string kExample = QUOREL_SOURCE_DIR "/examples/1_methane_oxygen_3000K.eql";

TEST_P(OrvantoScreenTest, FirstStartWithoutAFile) {
  Open();
  ExpectMaximisedOnScreen(Main(), ScreenArea());
  EXPECT_EQ(PhaseWindows().size(), 3u);
  EXPECT_EQ(Lines(WorkspaceProblems(Main(), Workspace())), "");
  EXPECT_TRUE(Main().WorkspaceArranged());
  // Every column of the empty phase windows in view beside the chart.
  for (Form* f : PhaseWindows()) {
    auto* grid = qobject_cast<QTableView*>(gui::WidgetOf(static_cast<TPhaseWnd*>(f)->SGPhase));
    ASSERT_NE(grid, nullptr);
    EXPECT_GE(grid->viewport()->height(), 2 * grid->verticalHeader()->defaultSectionSize()) << f->Name();
    const int last = grid->horizontalHeader()->count() - 1;
    EXPECT_LE(grid->horizontalHeader()->sectionViewportPosition(last) + grid->horizontalHeader()->sectionSize(last),
              grid->viewport()->width())
        << f->Name();
  }
  Shot(gui::WidgetOf(&Main()), Case("orvanto_first_start"));
}

TEST_P(OrvantoScreenTest, FirstStartWithAFile) {
  Open({kExample});
  ExpectMaximisedOnScreen(Main(), ScreenArea());
  ASSERT_EQ(PhaseWindows().size(), 1u);  // the system holds its gas phase only
  EXPECT_EQ(PhaseSlotTable[1].Window->Caption(), "Burnt gas");
  EXPECT_EQ(Lines(WorkspaceProblems(Main(), Workspace())), "");
  // The gas window shows every substance of the system.
  auto* grid = qobject_cast<QTableView*>(gui::WidgetOf(PhaseSlotTable[1].Window->SGPhase));
  ASSERT_NE(grid, nullptr);
  EXPECT_GE(grid->viewport()->height(), 10 * grid->verticalHeader()->defaultSectionSize());
  Shot(gui::WidgetOf(&Main()), Case("orvanto_first_start_with_file"));

  // A calculation: the chart and the results, the workspace as it was.
  Main().BtnCalc->UserClick();
  for (int i = 0; i < 3; ++i) Settle();
  EXPECT_EQ(Lines(WorkspaceProblems(Main(), Workspace())), "");
  Shot(gui::WidgetOf(&Main()), Case("orvanto_calculated"));
}

TEST_P(OrvantoScreenTest, AfterFileCloseTheNewPhasesLieBesideTheChart) {
  Open({kExample});
  Main().MnuClose->UserClick();
  for (int i = 0; i < 3; ++i) Settle();
  ASSERT_EQ(PhaseWindows().size(), 3u);
  EXPECT_EQ(Lines(WorkspaceProblems(Main(), Workspace())), "");
  EXPECT_TRUE(Main().WorkspaceArranged());
  Shot(gui::WidgetOf(&Main()), Case("orvanto_after_close"));
}

// The Recorder opens in the workspace below the chart, clear of the main window's menu and tool
// bar; its numbers and titles show whole, and a title wider than a third of the table, which its
// column is cut to, shows whole as its tip.
TEST_P(OrvantoScreenTest, TheRecorderOpensInTheWorkspaceWithItsNumbersWhole) {
  Open({kExample});
  TTablOprtWnd& rec = *windows_->Records;
  platform::StringGrid& g = *rec.SGT;
  g.SetColCount(4);
  g.SetRowCount(3);
  const char* titles[] = {"C", "T",
                          "H2O (g) | x - with a title so long that no third of the table holds it whole, "
                          "not even on the wider of the two screens",
                          "CaCO3 (s) | out"};
  for (int c = 0; c < 4; ++c) g.SetCells(c, 0, titles[c]);
  const char* values[][4] = {{"1", "3000", "0.0321634226", "0.09191067"}, {"2", "3100", "0.4160972322", "7.7050942E-14"}};
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 4; ++c) g.SetCells(c, r + 1, values[r][c]);
  Main().BtnRecords->UserClick();
  for (int i = 0; i < 3; ++i) Settle();
  EXPECT_TRUE(rec.Visible());
  EXPECT_EQ(Lines(WorkspaceProblems(Main(), Workspace(true))), "");
  QWidget* main = gui::WidgetOf(&Main());
  const QRect bars = OnScreen(gui::WidgetOf(Main().CoolBar1)).united(OnScreen(gui::WidgetOf(Main().Panel1)));
  EXPECT_FALSE(OnScreen(SubWindow(&rec)).intersects(bars)) << Text(OnScreen(SubWindow(&rec)));
  EXPECT_FALSE(gui::WidgetOf(&rec)->isWindow());
  for (int r = 1; r <= 2; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(gui::GridCellShownText(&g, c, r), values[r - 1][c]) << c << "," << r;
  auto* table = qobject_cast<QTableView*>(gui::WidgetOf(&g));
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->model()->headerData(2, Qt::Horizontal, Qt::ToolTipRole).toString().toStdString(), titles[2]);
  EXPECT_FALSE(table->model()->headerData(1, Qt::Horizontal, Qt::ToolTipRole).isValid());  // "T" shows whole
  EXPECT_FALSE(table->model()->headerData(3, Qt::Horizontal, Qt::ToolTipRole).isValid());  // and so does CaCO3
  Shot(main, Case("orvanto_recorder"));
  Shot(SubWindow(&rec), Case("recorder_numbers_whole"));

  // A value longer than a third of the table is cut; its column stays at that third.
  g.SetCells(3, 2, std::string(120, '7'));
  Settle();
  EXPECT_LE(table->columnWidth(3), table->width() / 3);
  EXPECT_GT(table->columnWidth(3), table->width() / 3 - 4);
  // The user's own width wins over the values.
  table->horizontalHeader()->resizeSection(2, 30);
  g.SetCells(2, 1, "0.0321634226");
  Settle();
  EXPECT_EQ(table->columnWidth(2), 30);
}

// A main window narrower than its tool bar: the buttons without room are in the bar's overflow
// menu, and run from there. A narrow phase window shows its status panels side by side.
TEST_P(OrvantoScreenTest, NarrowWindowsKeepEveryButtonAndStatusText) {
  Open({kExample});
  QWidget* main = gui::WidgetOf(&Main());
  Main().SetWindowState(platform::WindowState::Normal);
  Settle();
  main->resize(700, 560);
  for (int i = 0; i < 3; ++i) Settle();
  ASSERT_LE(main->width(), 700);
  QWidget* bar = gui::WidgetOf(Main().ToolBar1);
  ASSERT_NE(bar, nullptr);
  auto* more = bar->findChild<QToolButton*>("ToolBarOverflow");
  ASSERT_NE(more, nullptr);
  EXPECT_TRUE(more->isVisible());
  EXPECT_TRUE(OnScreen(main).contains(OnScreen(more))) << Text(OnScreen(more));
  ASSERT_NE(more->menu(), nullptr);
  emit more->menu()->aboutToShow();
  std::vector<std::string> inMenu;
  for (QAction* a : more->menu()->actions())
    if (!a->isSeparator()) inMenu.push_back(a->text().toStdString());
  // Every button either on the bar, whole and in the window, or in the menu.
  for (const auto& child : Main().ToolBar1->Children()) {
    auto* b = dynamic_cast<platform::ToolButton*>(child.get());
    if (!b || !b->Visible()) continue;
    QWidget* w = gui::WidgetOf(b);
    const bool shown = w && w->isVisible();
    const bool listed = std::find(inMenu.begin(), inMenu.end(), b->Caption()) != inMenu.end();
    EXPECT_NE(shown, listed) << b->Caption();
    if (shown) {
      EXPECT_TRUE(OnScreen(main).contains(OnScreen(w))) << b->Caption() << " " << Text(OnScreen(w));
    }
  }
  for (const char* name : {"Search", "Memo", "Messages", "Help"})
    EXPECT_NE(std::find(inMenu.begin(), inMenu.end(), name), inMenu.end()) << name;
  Shot(main, Case("orvanto_narrow_tool_bar"));
  // "Messages" from the menu shows the message log.
  for (QAction* a : more->menu()->actions())
    if (a->text() == "Messages") a->trigger();
  Settle();
  EXPECT_TRUE(AplMsgWnd->Visible());
  AplMsgWnd->Hide();
  // Wide again: every button on the bar, no overflow.
  Main().SetWindowState(platform::WindowState::Maximized);
  for (int i = 0; i < 3; ++i) Settle();
  EXPECT_FALSE(more->isVisible());

  // The gas window narrowed to 300 pixels after a calculation: its status panels lie side by
  // side within the bar, their texts shortened inside their own panels.
  Main().BtnCalc->UserClick();
  Settle();
  TPhaseWnd& gas = *PhaseSlotTable[1].Window;
  QMdiSubWindow* sub = SubWindow(&gas);
  ASSERT_NE(sub, nullptr);
  sub->resize(300, sub->height());
  for (int i = 0; i < 3; ++i) Settle();
  auto* status = qobject_cast<QStatusBar*>(gui::WidgetOf(gas.StBar));
  ASSERT_NE(status, nullptr);
  std::vector<QRect> panels;
  for (QLabel* l : status->findChildren<QLabel*>())
    if (l->isVisible()) panels.push_back(l->geometry());
  ASSERT_EQ(panels.size(), 6u);
  for (std::size_t i = 0; i < panels.size(); ++i) {
    EXPECT_TRUE(status->rect().contains(panels[i])) << Text(panels[i]) << " in " << Text(status->rect());
    for (std::size_t j = i + 1; j < panels.size(); ++j)
      EXPECT_FALSE(panels[i].intersects(panels[j])) << Text(panels[i]) << " " << Text(panels[j]);
  }
  Shot(sub, Case("phase_window_narrow"));
  // The phase window's own tool bar has its overflow button too.
  auto* phaseMore = gui::WidgetOf(gas.ToolBar1)->findChild<QToolButton*>("ToolBarOverflow");
  ASSERT_NE(phaseMore, nullptr);
  EXPECT_TRUE(phaseMore->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Screens, OrvantoScreenTest, ::testing::Values(ScreenSize{1366, 768}, ScreenSize{1600, 1000}),
                         [](const ::testing::TestParamInfo<ScreenSize>& i) { return "Screen" + Name(i.param); });

// --- Lunetta ---

class LunettaScreenTest : public ScreenTest {
 protected:
  void TearDown() override {
    gui::UnbindAll();
    windows_.reset();
    ScreenTest::TearDown();
  }
  std::unique_ptr<LunettaWindows> windows_;
};

// The rows the table window has room for below its column titles.
int TableRows(TPSubstWnd& w) {
  auto* grid = qobject_cast<QTableView*>(gui::WidgetOf(w.SGT));
  if (!grid) return 0;
  return grid->viewport()->height() / std::max(1, grid->verticalHeader()->defaultSectionSize());
}

TEST_P(LunettaScreenTest, TheTableShowsTenRowsAtTheFirstStartAndAfterTile) {
  Start();
  windows_ = std::make_unique<LunettaWindows>();
  StartSubstanceWindow(*windows_->Substance);
  gui::Show(windows_->Frame.get());
  for (int i = 0; i < 5; ++i) Settle();
  TPSubstWnd& table = *windows_->Substance;
  QWidget* frame = gui::WidgetOf(windows_->Frame.get());
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->windowState() & Qt::WindowMaximized);
  EXPECT_TRUE(ScreenArea().contains(frame->frameGeometry())) << Text(frame->frameGeometry());
  EXPECT_GE(TableRows(table), 10);
  // The chart below the table, both whole in the frame.
  const QRect t = OnScreen(SubWindow(&table)), c = OnScreen(SubWindow(windows_->Chart.get()));
  EXPECT_FALSE(t.intersects(c)) << Text(t) << " " << Text(c);
  EXPECT_GE(c.height(), 200);
  Shot(frame, Case("lunetta_first_start"));

  // After an Update of water the ten rows show filled.
  table.CbxSubst->UserSetText("H2O");
  table.EditV1->UserSetText("0");
  table.EditdV->UserSetText("25");
  table.EditV2->UserSetText("300");
  ASSERT_TRUE(table.ButtonUpdate->UserClick());
  Settle();
  EXPECT_GE(TableRows(table), 10);

  windows_->Frame->Tile1Click(windows_->Frame->Tile1);
  for (int i = 0; i < 3; ++i) Settle();
  EXPECT_GE(TableRows(table), 10);
  Shot(frame, Case("lunetta_after_tile"));
}

INSTANTIATE_TEST_SUITE_P(Screens, LunettaScreenTest, ::testing::Values(ScreenSize{1366, 768}, ScreenSize{1600, 1000}),
                         [](const ::testing::TestParamInfo<ScreenSize>& i) { return "Screen" + Name(i.param); });

}  // namespace
