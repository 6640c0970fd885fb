// A chemist's session in the main window: the P/V field switched between a pressure and a
// volume, File > Close after a system with notes, the element count of the status bar, the
// folders the file dialogs start in, the keys of the menus and the Window menu.
//
// Reference values used below:
// - R = 8.314462618 J/(mol K) (CODATA 2018) for the volume of an ideal gas, V = n R T / P.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "equilibrium/RcrdDef.h"
#include "orvanto_support.h"
#include "platform/Dialogs.h"
#include "records_charts/Grfx.h"
#include "records_charts/TablOprt.h"
#include "shared/Elements.h"
#include "shared/Info.h"
#include "shared/TDynOprt.h"

using namespace quorel;
using orvtest::OrvantoTest;
namespace fs = std::filesystem;

namespace {

constexpr double kR = 8.314462618;  // J/(mol K), CODATA 2018

// Keeps the equation of state of a test from the tests after it.
struct EosGuard {
  ~EosGuard() { EosType = DefaultEosType; }
};

class SessionTest : public OrvantoTest {
 protected:
  using OrvantoTest::Calculate;
  const std::string examples = QUOREL_SOURCE_DIR "/examples/";
  void Open(const std::string& file) { ASSERT_EQ(m->EqlFileReader(examples + file), 1) << file; }
  void Calculate() {
    m->BtnCalc->Click();
    ASSERT_TRUE(m->ResultsValidFlag) << m->StBar->PanelText(3);
  }
  double PV() const { return TextToDouble(m->EditPVsys->Text()); }
  std::string Status() const { return m->StBar->PanelText(3); }
  std::vector<double> Amounts(int slot) {
    std::vector<double> out;
    for (int r = 1; r < Grid(slot).RowCount(); ++r) out.push_back(Cell(slot, ColOut, r));
    return out;
  }
  static std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  EosGuard eos;
};

// ---------------------------------------------------------------------------------------------
// P Const. and V Const.

// The adiabatic flame of example 2 (1 CH4, 2 O2, 7.52 N2 at 25 C and 1 bar): to V Const. the
// field holds the vessel the inputs fill at their own T(in) and 1 bar, and the constant-volume
// flame from it is the one from that volume typed by hand. Back to P Const., the field holds the
// pressure the vessel reached.
TEST_F(SessionTest, ToConstantVolumeAfterTheAdiabaticFlameTheVesselIsThatOfTheInputs) {
  Open("2_methane_air_adiabatic.eql");
  TDynOprtWnd->RGgrl->UserSelect(EosIdealGas);
  ASSERT_TRUE(m->MnuAdiabatic->Checked());
  Calculate();
  m->CbxPV->UserSelect(1);
  EXPECT_EQ(m->LabelPV->Caption(), "V [m3]");
  const double vessel = 10.52 * kR * 298.15 / 1e5;
  EXPECT_NEAR(PV(), 0.2608, 0.001 * 0.2608);
  EXPECT_NEAR(PV(), vessel, 1e-4 * vessel);
  EXPECT_EQ(Status(), "V [m3] = " + m->EditPVsys->Text() + ": the inputs of Flame at their T(in) and 1 bar");

  Calculate();
  const double filledT = m->T, filledP = m->P;
  // The constant-volume flame temperature the issue names for this vessel under the ideal gas.
  EXPECT_NEAR(filledT, 2584.6, 0.5);
  m->EditPVsys->UserSetText("0.260781");
  Calculate();
  EXPECT_NEAR(m->T, filledT, 0.05);

  // Back to constant pressure: the pressure of the last result, n R T / V of the burnt gas.
  m->CbxPV->UserSelect(0);
  EXPECT_EQ(m->LabelPV->Caption(), "P [bar]");
  EXPECT_EQ(m->EditPVsys->Text(), FloatToShortText(m->P));
  EXPECT_NEAR(m->P, filledP, 1e-4 * filledP);
  EXPECT_GT(m->P, 8.5);
  EXPECT_LT(m->P, 9.0);
  EXPECT_EQ(Status(), "P [bar] = " + m->EditPVsys->Text() + ": the pressure of the last result");
}

// Example 1 held at 3000 K and 1 bar: V Const. at the volume the field takes gives the same
// amounts back at 1 bar, under the equation of state the file names.
TEST_F(SessionTest, ToConstantVolumeAfterAnIsothermalResultTheVesselGivesItBack) {
  Open("1_methane_oxygen_3000K.eql");
  ASSERT_TRUE(m->MnuIsotherm->Checked());
  Calculate();
  const std::vector<double> amounts = Amounts(1);
  m->CbxPV->UserSelect(1);
  const double gas = m->PhaseTotals[1].OutAmount;
  EXPECT_NEAR(PV(), gas * kR * 3000 / 1e5, 1e-3 * gas * kR * 3000 / 1e5);
  EXPECT_EQ(Status(), "V [m3] = " + m->EditPVsys->Text() + ": the gas of Burnt gas in the last result at 3000 K and 1 bar");
  Calculate();
  EXPECT_NEAR(m->P, 1.0, 1e-6);
  const std::vector<double> again = Amounts(1);
  ASSERT_EQ(again.size(), amounts.size());
  for (std::size_t i = 0; i < amounts.size(); ++i)
    EXPECT_NEAR(again[i], amounts[i], 1e-6 * amounts[i] + 1e-12) << Grid(1).Cells(ColKey, int(i) + 1);
  // Settings saved with a volume in the field keep the pressure it gave for the next start.
  ASSERT_EQ(m->MnuSaveNowClick(), 1);
  Stop();
  Start();
  EXPECT_EQ(m->CbxPV->ItemIndex(), 0);
  EXPECT_EQ(m->EditPVsys->Text(), "1");
}

// Before any result: the volume of the inputs at the T and P of the fields; back to P Const. the
// field holds 1 bar. A phase without input gas gives no volume, and the field no number.
TEST_F(SessionTest, BeforeAnyResultTheVesselIsThatOfTheInputsAtTAndP) {
  TDynOprtWnd->RGgrl->UserSelect(EosIdealGas);
  m->MnuTempC->Click();
  m->EditTsys->UserSetText("100");
  m->EditPVsys->UserSetText("2");
  Fill(1, {{"N2 (g)", "1"}, {"O2 (g)", "0.5"}});
  m->CbxPV->UserSelect(1);
  EXPECT_NEAR(PV(), 1.5 * kR * 373.15 / 2e5, 1e-4 * 1.5 * kR * 373.15 / 2e5);
  EXPECT_EQ(Status(), "V [m3] = " + m->EditPVsys->Text() + ": the inputs of Gas.1 at 100 \xB0" "C and 2 bar");
  m->CbxPV->UserSelect(0);
  EXPECT_EQ(m->EditPVsys->Text(), "1");
  EXPECT_EQ(Status(), "P [bar] = 1: no result yet");

  Fill(1, {{"N2 (g)", ""}});
  m->CbxPV->UserSelect(1);
  EXPECT_EQ(m->EditPVsys->Text(), "");
  EXPECT_EQ(Status(), "V [m3]: no volume, Gas.1 holds no input gas that can be converted");
}

// ---------------------------------------------------------------------------------------------
// File > Close

// After example 3 (whose memo talks of ammonia), Close and a new system saved: nothing of the
// system before is shown, and the file's [Memo] is empty.
TEST_F(SessionTest, CloseStartsANewSystemWithoutTheNotesOfTheOneBefore) {
  // The first start's system has no notes either.
  EXPECT_EQ(AplStgsWnd->Memo1->Lines().Count(), 0);
  Open("3_ammonia_synthesis.eql");
  ASSERT_GT(AplStgsWnd->Memo1->Lines().Count(), 0);
  Calculate();
  session.dialogs.QueueMessageAnswer(platform::mrNo);  // the example is not to be saved
  m->MnuClose->Click();
  EXPECT_EQ(session.dialogs.messages.back().caption, "Equilibrium");
  EXPECT_EQ(AplStgsWnd->Memo1->Lines().Count(), 0);
  EXPECT_EQ(TablOprtWnd->SGT->ColCount(), 1);
  EXPECT_EQ(TablOprtWnd->SGT->RowCount(), 2);
  Fill(1, {{"N2 (g)", "1"}});
  const fs::path saved = home / "new.eql";
  session.dialogs.QueueFileName(saved.string(), 1);
  ASSERT_EQ(m->MnuFileSaveAsClick(), 1);
  const std::string text = ReadText(saved);
  const std::size_t memo = text.find("[Memo]");
  ASSERT_NE(memo, std::string::npos);
  EXPECT_EQ(Trim(text.substr(memo + 6)), "") << text.substr(memo);
  EXPECT_EQ(text.find("mmonia"), std::string::npos);

  // A file without records: the Recorder holds none and no column beside the numbers.
  std::string withoutRecords;
  bool skipping = false;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') skipping = line == "[Records]";
    if (!skipping) withoutRecords += line + "\n";
  }
  const fs::path bare = home / "bare.eql";
  std::ofstream(bare, std::ios::binary) << withoutRecords;
  Open("1_methane_oxygen_3000K.eql");
  Calculate();
  ASSERT_EQ(m->EqlFileReader(bare.string()), 1);
  EXPECT_EQ(TablOprtWnd->SGT->ColCount(), 1);
  EXPECT_EQ(Trim(TablOprtWnd->SGT->Cells(0, 1)), "");
}

// ---------------------------------------------------------------------------------------------
// The status bar's element count

TEST_F(SessionTest, TheElementCountFollowsEveryChoiceOfTheElements) {
  m->MnuClose->Click();
  EXPECT_EQ(m->StBar->PanelText(0), "Elements:0");
  for (int e : {1, 6, 8}) ElementsDlg->ElementButton(e)->Click();
  ElementsDlg->BtnAccept->Click();
  EXPECT_EQ(m->StBar->PanelText(0), "Elements:3");
  Fill(1, {{"CH4 (g)", "1"}, {"O2 (g)", "2"}, {"CO2 (g)", ""}, {"H2O (g)", ""}});
  Calculate();
  EXPECT_EQ(m->StBar->PanelText(0), "Elements:3");
  Open("3_ammonia_synthesis.eql");
  EXPECT_EQ(m->StBar->PanelText(0), "Elements:2");
}

// ---------------------------------------------------------------------------------------------
// File dialogs

TEST_F(SessionTest, FileDialogsStartInTheFolderLastUsed) {
  // The first start: among the example systems.
  session.dialogs.QueueFileCancel();
  m->MnuFileOpen->Click();
  ASSERT_FALSE(session.dialogs.file_requests.empty());
  EXPECT_TRUE(fs::equivalent(session.dialogs.file_requests.back().InitialDir, examples));
  // A system saved elsewhere: the Recorder's table and the next Open start there.
  Fill(1, {{"N2 (g)", "1"}});
  const fs::path folder = home / "work";
  fs::create_directories(folder);
  session.dialogs.QueueFileName((folder / "n2.eql").string(), 1);
  ASSERT_EQ(m->MnuFileSaveAsClick(), 1);
  EXPECT_TRUE(fs::equivalent(session.dialogs.file_requests.back().InitialDir, examples));
  session.dialogs.QueueFileCancel();
  TablOprtWnd->SaveAs1->Click();
  EXPECT_TRUE(fs::equivalent(session.dialogs.file_requests.back().InitialDir, folder));
  session.dialogs.QueueFileCancel();
  m->MnuFileOpen->Click();
  EXPECT_TRUE(fs::equivalent(session.dialogs.file_requests.back().InitialDir, folder));
  EXPECT_EQ(session.dialogs.file_requests.back().FileName, (folder / "n2.eql").string());
  // A table saved in another folder: Open starts there and proposes no file of the folder before.
  const fs::path tables = home / "tables";
  fs::create_directories(tables);
  session.dialogs.QueueFileName((tables / "t.asc").string(), 1);
  TablOprtWnd->SaveAs1->Click();
  session.dialogs.QueueFileCancel();
  m->MnuFileOpen->Click();
  EXPECT_TRUE(fs::equivalent(session.dialogs.file_requests.back().InitialDir, tables));
  EXPECT_EQ(session.dialogs.file_requests.back().FileName, "");
  // ... and after the next start, through the user settings.
  ASSERT_EQ(m->MnuSaveNowClick(), 1);
  Stop();
  platform::SetLastDialogFolder("");
  Start();
  EXPECT_EQ(platform::LastDialogFolder(), tables.string());

  // Without the examples the documents folder.
  Stop();
  fs::remove_all(home / ".Quorel");  // no user settings: a first start
  SetProgramFolder(home.string());
  Start();
  EXPECT_EQ(platform::LastDialogFolder(), session.desktop.documents_folder);
}

// ---------------------------------------------------------------------------------------------
// Keys and the Window menu

TEST_F(SessionTest, TheKeysOfTheCommandsWorkFromEveryWindowOfTheFrame) {
  using platform::Key::F1;
  using platform::Key::F9;
  const std::pair<platform::MenuItem*, platform::ShortCutValue> keys[] = {
      {m->MnuFileOpen, platform::ShortCut('O', platform::ssCtrl)},
      {m->MnuFileSave, platform::ShortCut('S', platform::ssCtrl)},
      {m->MnuClose, platform::ShortCut('W', platform::ssCtrl)},
      {m->MnuExit, platform::ShortCut('Q', platform::ssCtrl)},
      {m->MenHelp, platform::ShortCut(F1, 0)},
      {m->Calculation1, platform::ShortCut(F9, 0)}};
  for (const auto& [item, key] : keys) {
    EXPECT_EQ(item->GetShortCut(), key) << item->Caption();
    EXPECT_EQ(m->MainMenu1->FindShortCut(key), item) << item->Caption();
  }
  EXPECT_EQ(platform::ShortCutToText(m->MnuFileOpen->GetShortCut()), "Ctrl+O");
  EXPECT_EQ(platform::ShortCutToText(m->Calculation1->GetShortCut()), "F9");

  // F9 in the T field calculates; in a phase grid too.
  m->MnuTempK->Click();
  m->EditTsys->UserSetText("2000");
  Fill(1, {{"H2 (g)", "2"}, {"O2 (g)", "1"}, {"H2O (g)", ""}});
  m->EditTsys->KeyDown(F9);
  EXPECT_TRUE(m->ResultsValidFlag) << Status();
  m->ResultsValidFlag = false;
  Grid(1).KeyDown(F9);
  EXPECT_TRUE(m->ResultsValidFlag) << Status();
  // F1 opens the help; Ctrl+S of a new system asks for its name.
  session.desktop.opened.clear();
  Grid(1).KeyDown(F1);
  EXPECT_EQ(session.desktop.opened.size(), 1u);
  session.dialogs.QueueFileCancel();
  Grid(1).KeyDown('S', platform::ssCtrl);
  ASSERT_FALSE(session.dialogs.file_requests.empty());
  EXPECT_EQ(session.dialogs.file_requests.back().Title, "Save Equilibrium File as");
  // Ctrl+W closes the system; not while the command is disabled.
  m->MnuClose->SetEnabled(false);
  m->EditTsys->KeyDown('W', platform::ssCtrl);
  EXPECT_EQ(Grid(1).Cells(ColKey, 1), "H2 (g)");
  m->MnuClose->SetEnabled(true);
  m->SystemChangedFlag = false;
  Grid(1).KeyDown('W', platform::ssCtrl);
  EXPECT_EQ(Trim(Grid(1).Cells(ColKey, 1)), "");
}

TEST_F(SessionTest, TheWindowMenuListsEveryOpenWindow) {
  auto shown = [&](const std::string& caption) {
    for (const auto& item : m->MnuWindow->Children()) {
      const auto* mi = dynamic_cast<const platform::MenuItem*>(item.get());
      if (mi && mi->Visible() && mi->Caption() == caption) return true;
    }
    return false;
  };
  m->MnuWindow->Click();
  for (const char* caption : {"Gas.1", "Liq.1", "Sol.1", "Graphic", "Recorder", "Messages"})
    EXPECT_TRUE(shown(caption)) << caption;
  EXPECT_FALSE(shown("Memo: Equilibrium"));
  m->BtnMemo->Click();
  m->MnuExtOptions->Click();
  m->MnuWindow->Click();
  EXPECT_TRUE(shown("Memo: Equilibrium"));
  EXPECT_TRUE(shown(EqlKernel->Caption()));
  // Each item brings its window.
  TablOprtWnd->Hide();
  m->MnuWinRecords->Click();
  EXPECT_TRUE(TablOprtWnd->Visible());
  AplMsgWnd->Hide();
  m->MnuWinMessages->Click();
  EXPECT_TRUE(AplMsgWnd->Visible());
}

}  // namespace
