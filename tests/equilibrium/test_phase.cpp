// The phase slots and the phase window on the headless platform: slots and their windows,
// units and headers, the column commands, removal, closing, the copy-to menu and the import.
#include <gtest/gtest.h>

#include <fstream>

#include "../support/grid_state.h"
#include "equilibrium/Compounds.h"
#include "orvanto_support.h"

using namespace quorel;
using orvtest::OrvantoTest;

namespace {

// Slots 1 and 2 are gases, 3 to 5 liquids and 6 to 8 solids. The grid name numbers a slot within
// its kind, but the settings section uses the slot number. For example, slot 5 is the third
// liquid, so its caption is Liq.3 and its grid is Liquid3, while its section is Liquid5.
TEST(PhaseSlotConstantsTest, CaptionsNamesAndSections) {
  struct Case { int slot; const char* caption; const char* window; const char* grid; const char* tag; const char* section; } cases[] = {
      {1, "Gas.1", "GasWnd1", "Gas1", "(g)", "Gas1"},     {2, "Gas.2", "GasWnd2", "Gas2", "(g)", "Gas2"},
      {3, "Liq.1", "LiqWnd1", "Liquid1", "(l)", "Liquid3"}, {5, "Liq.3", "LiqWnd3", "Liquid3", "(l)", "Liquid5"},
      {6, "Sol.1", "SolWnd1", "Solid1", "(s)", "Solid6"},  {8, "Sol.3", "SolWnd3", "Solid3", "(s)", "Solid8"},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(SlotConstants(c.slot).Caption, c.caption);
    EXPECT_STREQ(SlotConstants(c.slot).WindowName, c.window);
    EXPECT_STREQ(SlotConstants(c.slot).GridName, c.grid);
    EXPECT_EQ(SlotPhaseTag(c.slot), c.tag);
    EXPECT_EQ(PhaseSettingsSection(c.slot), c.section);
  }
  // Index 5 and index 7 give bracketed unit names, and index 8 gives an empty string.
  EXPECT_EQ(DimensionName(5), "[m\xB3]");
  EXPECT_EQ(DimensionName(7), "[Nm\xB3]");
  EXPECT_EQ(DimensionName(8), "");
}

// Slot 1 is already open, so a new gas takes slot 2, the only gas slot left, and the New Gas menu
// item turns off. A new liquid skips the open slot 3 and takes slot 4, which also shows its window
// menu item and popup caption.
TEST_F(OrvantoTest, NewPhasesTakeTheFirstFreeSlotOfTheirKind) {
  m->NewPhaseClick(1);
  EXPECT_NE(PhaseSlotTable[2].Window, nullptr);
  EXPECT_EQ(ActivePhaseSlot, 2);
  EXPECT_FALSE(m->MnuNewGas->Enabled());
  m->NewPhaseClick(3);
  EXPECT_NE(PhaseSlotTable[4].Window, nullptr);
  EXPECT_EQ(Phase(4).Caption(), "Liq.2");
  EXPECT_TRUE(m->MnuWindowPhase[4]->Visible());
  EXPECT_EQ(m->PopPhase[4]->Caption(), "Liq.2");
  EXPECT_FALSE(m->PopPhase[5]->Visible());
  // A RowCount of 0 marks an open slot whose grid is empty, and -1 marks a slot with no window.
  EXPECT_EQ(PhaseSlotTable[4].RowCount, 0);
  EXPECT_EQ(PhaseSlotTable[5].RowCount, -1);
}

// Closing frees the slot (window null, RowCount -1) only when no row holds a substance. The third
// case shows that an empty first cell is not enough, because a substance further down keeps the
// slot. A kept window is minimized instead.
TEST_F(OrvantoTest, ClosingReleasesTheSlotOnlyWithoutSubstances) {
  struct Case { std::vector<std::vector<std::string>> rows; bool released; const char* why; } cases[] = {
      {{{""}}, true, "empty grid"},
      {{{"0"}}, true, "first cell 0"},
      {{{""}, {"N2 (g)", "1"}}, false, "a substance below an empty first row (after a sort)"},
      {{{"N2 (g)"}}, false, "a substance"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // A new window is opened only after the previous case released the slot. A kept window is
    // reused.
    if (!PhaseSlotTable[2].Window) m->NewPhaseClick(1);
    Fill(2, c.rows);
    Phase(2).Close();
    EXPECT_EQ(PhaseSlotTable[2].Window == nullptr, c.released);
    EXPECT_EQ(PhaseSlotTable[2].RowCount == -1, c.released);
    if (!c.released) {
      EXPECT_EQ(Phase(2).GetWindowState(), platform::WindowState::Minimized);
      // Restores a kept window so that the next case starts from a normal window.
      Phase(2).SetWindowState(platform::WindowState::Normal);
    }
  }
}

TEST_F(OrvantoTest, DimensionsCycleWithinTheirKind) {
  // Liquid: [mol] -> [g] -> [kg] -> [lb] -> [mol]; the volume items are hidden.
  const char* liquid[] = {"in [g]", "in [kg]", "in [lb]", "in"};
  // Each click advances one liquid unit and rewrites the header. The fourth click returns to plain
  // "in", which is [mol].
  for (const char* h : liquid) {
    Phase(3).ToolBtnInDim->Click();
    EXPECT_EQ(Grid(3).Cells(ColIn, 0), h);
  }
  EXPECT_FALSE(Phase(3).MnuDimIn[DimLitre]->Visible());
  EXPECT_FALSE(Phase(3).MnuDimOut[DimNormalCubicMetre]->Visible());
  // Gas: all eight.
  for (int i = 1; i <= 8; ++i) Phase(1).ToolBtnOutDim->Click();
  EXPECT_EQ(PhaseDimensionTable.OutDimension[1], 0);
  // Picking a unit from the menu sets the header and checks that item directly, without going
  // through the cycle.
  Phase(1).DimOutClick(DimNormalCubicMetre);
  EXPECT_EQ(Grid(1).Cells(ColOut, 0), "out [Nm\xB3]");
  EXPECT_TRUE(Phase(1).MnuDimOut[DimNormalCubicMetre]->Checked());
  Phase(1).ToolBtnCDim->Click();
  EXPECT_EQ(Grid(1).Cells(ColConc, 0), "w");
  Phase(1).DimInClick(DimMol);
  EXPECT_EQ(Grid(1).Cells(ColIn, 0), "in");
}

// The in and out columns swap values together with their units, and the valid-results flag is
// cleared. After one swap, row 2 "in" is O2's old out value 4, and the status sum of the new in
// column is 2+4=6.
TEST_F(OrvantoTest, InOutTwiceRestoresColumnsAndUnits) {
  Fill(1, {{"N2 (g)", "1", "2"}, {"O2 (g)", "3", "4"}});
  PhaseDimensionTable.InDimension[1] = DimGram;
  PhaseDimensionTable.OutDimension[1] = DimLitre;
  m->ResultsValidFlag = true;
  Phase(1).ToolBtnIOClick();
  EXPECT_FALSE(m->ResultsValidFlag);
  EXPECT_EQ(Grid(1).Cells(ColIn, 2), "4");
  EXPECT_EQ(Grid(1).Cells(ColIn, 0), "in [l]");
  EXPECT_EQ(Grid(1).Cells(ColOut, 0), "out [g]");
  EXPECT_EQ(Phase(1).StBar->PanelText(1), "S(in [l])=6");
  // A second swap puts back the cell values and both dimension table entries.
  Phase(1).ToolBtnIOClick();
  EXPECT_EQ(Grid(1).Cells(ColIn, 1), "1");
  EXPECT_EQ(Grid(1).Cells(ColOut, 1), "2");
  EXPECT_EQ(PhaseDimensionTable.InDimension[1], DimGram);
  EXPECT_EQ(PhaseDimensionTable.OutDimension[1], DimLitre);
}

// Set-all writes the EditRel value into every substance row, but only after a Yes answer. The
// question box carries the window caption.
TEST_F(OrvantoTest, SetAColumnAndUndoTwice) {
  TPhaseWnd& w = Phase(1);
  Fill(1, {{"N2 (g)", "", "", "", "", "", "0.5"}, {"O2 (g)"}});
  w.EditRel->SetText("0.8");
  session.dialogs.QueueMessageAnswer(platform::mrYes);
  w.ToolButtonRel->Click();
  ASSERT_EQ(session.dialogs.messages.size(), 1u);
  EXPECT_EQ(session.dialogs.messages[0].text, "Set all \"Rel.\" =0.8");
  EXPECT_EQ(session.dialogs.messages[0].caption, "Gas.1");
  EXPECT_EQ(Grid(1).Cells(ColRel, 1), "0.8");
  EXPECT_EQ(Grid(1).Cells(ColRel, 2), "0.8");
  w.PopupMenuDefData1->Popup(0, 0);
  EXPECT_TRUE(w.MnuSetUndo->Enabled());
  // The first Undo restores the earlier values (0.5 and empty). A second Undo writes 0.8 again, so
  // the two clicks toggle.
  w.MnuSetUndo->Click();
  EXPECT_EQ(Grid(1).Cells(ColRel, 1), "0.5");
  EXPECT_EQ(Grid(1).Cells(ColRel, 2), "");
  w.MnuSetUndo->Click();
  EXPECT_EQ(Grid(1).Cells(ColRel, 1), "0.8");
  // A row more: Undo is off.
  w.ToolBtnSgeEdit->Click();
  w.ToolBtnAddRow->Click();
  w.PopupMenuDefData1->Popup(0, 0);
  EXPECT_FALSE(w.MnuSetUndo->Enabled());
  // Another column through its item.
  w.PopupMenuDefData1->Items(4)->Click();  // "Temp. (in)"
  EXPECT_EQ(w.LabelRel->Caption(), "Temp. (in)");
  EXPECT_EQ(w.ToolButtonRel->Hint(), "Set all values in the column of \"T(in)\"");
}

TEST_F(OrvantoTest, KeysDoWhatThePopupDoes) {
  TPhaseWnd& w = Phase(1);
  platform::StringGrid& g = Grid(1);
  const std::vector<std::vector<std::string>> rows = {{"N2 (g)", "1"}, {"O2 (g)", "2"}, {"H2 (g)", "3"}};
  // A snapshot of the grid together with the clipboard text, so key and popup results are compared
  // whole.
  auto state = [&] { return gridstate::StateOf(g, session.clipboard.text); };
  struct Case {
    int key;
    platform::MenuItem* item;
    const char* clipboard;
  };
  const Case cases[] = {
      {'A', w.PopSelectAll, ""},
      {'C', w.PopCopy, ""},
      {'V', w.PopPaste, "2\r\n6"},
      {'V', w.PopPaste, "4\t0.5\r\n5\t0.25\r\n7\t0\r\n8\t1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, char(c.key)) + " " + c.clipboard);
    // The same start each time: the rows, a cell clicked, a block selected from it.
    auto start = [&] {
      Fill(1, rows);
      ASSERT_TRUE(g.UserSelectCell(1, 2));
      g.UserSelectRange(1, 2, 2, 3);
      session.clipboard.SetText(c.clipboard);
    };
    start();
    c.item->Click();
    const gridstate::GridState byPopup = state();
    start();
    // A return of 0 means the grid consumed the key.
    EXPECT_EQ(g.KeyDown(c.key, platform::ssCtrl), 0);
    EXPECT_EQ(state(), byPopup);
  }
  // Select all takes every cell below the header; Copy then gives every row.
  Fill(1, rows);
  g.KeyDown('A', platform::ssCtrl);
  g.KeyDown('C', platform::ssCtrl);
  // Copy writes rows tab-separated and includes the key column.
  EXPECT_EQ(session.clipboard.text.substr(0, 9), "N2 (g)\t1\t");
  // "2" and "6" on two lines fill two rows from the current cell; several fields fill the
  // columns beside it; lines beyond the last substance add no row.
  Fill(1, rows);
  ASSERT_TRUE(g.UserSelectCell(1, 1));
  session.clipboard.SetText("2\r\n6");
  w.PopPaste->Click();
  // Pasting at row 1 of "in" fills rows 1 and 2 from the two lines. Row 3 keeps its 3.
  EXPECT_EQ(g.Cols(1), (std::vector<std::string>{"in", "2", "6", "3"}));
  ASSERT_TRUE(g.UserSelectCell(1, 2));
  // The three lines start at row 2. The third would fall on row 4, which does not exist, so the
  // grid stays at header plus three rows.
  session.clipboard.SetText("4\t0.5\r\n5\t0.25\r\n7\t0");
  w.PopPaste->Click();
  EXPECT_EQ(g.RowCount(), 4);
  EXPECT_EQ(g.Rows(2)[1], "4");
  EXPECT_EQ(g.Rows(2)[2], "0.5");
  EXPECT_EQ(g.Rows(3)[1], "5");
  EXPECT_EQ(g.Rows(3)[2], "0.25");
  EXPECT_EQ(g.Rows(3)[0], "H2 (g)");
  // The in sum is 2+4+5=11.
  EXPECT_EQ(w.StBar->PanelText(1), "S(in)=11");
}

// Ctrl+R checks the relation text. Non-numeric text and a value outside 0..1 each raise one
// message box and leave the column empty. "0,25" with a comma is accepted and written into the
// rows as typed.
TEST_F(OrvantoTest, CtrlRChecksTheRelation) {
  TPhaseWnd& w = Phase(1);
  Fill(1, {{"N2 (g)"}, {"O2 (g)"}});
  struct Case { const char* text; const char* box; } cases[] = {
      {"abc", "Irregular effectiv relation"}, {"1.5", "Irregular effectiv relation.  0..1"}, {"0,25", nullptr}};
  for (const auto& c : cases) {
    w.EditRel->SetText(c.text);
    const size_t boxes = session.dialogs.messages.size();
    w.EditRel->KeyDown('R', platform::ssCtrl);
    if (c.box) {
      ASSERT_EQ(session.dialogs.messages.size(), boxes + 1);
      EXPECT_EQ(session.dialogs.messages.back().text, c.box);
      EXPECT_EQ(Grid(1).Cells(ColRel, 1), "");
    } else {
      EXPECT_EQ(Grid(1).Cells(ColRel, 2), "0,25");
    }
  }
}

TEST_F(OrvantoTest, RemoveRowsAndTheOnlyEmptyRow) {
  TPhaseWnd& w = Phase(1);
  Fill(1, {{"N2 (g)", "1"}, {"O2 (g)", "2"}, {"Ar (g)", "3"}});
  Grid(1).SetSelection({1, 1, 1, 2});
  session.dialogs.QueueMessageAnswer(platform::mrYes);
  m->ResultsValidFlag = true;
  // The question names the first and last key of the selected block. After Yes the rows are
  // deleted, the results are marked invalid and the sum is recomputed (3 from Ar alone).
  w.RemoveClick();
  EXPECT_EQ(session.dialogs.messages.back().text, "Remove from system  N2 (g)  .. O2 (g) ?");
  ASSERT_EQ(Grid(1).RowCount(), 2);
  EXPECT_EQ(Grid(1).Cells(ColKey, 1), "Ar (g)");
  EXPECT_FALSE(m->ResultsValidFlag);
  EXPECT_EQ(w.StBar->PanelText(1), "S(in)=3");
  // The only row with an empty key is emptied, not deleted.
  Fill(1, {{"", "5"}});
  Grid(1).SetSelection({1, 1, 1, 1});
  session.dialogs.QueueMessageAnswer(platform::mrYes);
  w.RemoveClick();
  EXPECT_EQ(Grid(1).RowCount(), 2);
  EXPECT_EQ(Grid(1).Cells(ColIn, 1), "");
  // No: nothing changes.
  Fill(1, {{"N2 (g)", "1"}});
  // Answering No leaves the grid untouched.
  session.dialogs.QueueMessageAnswer(platform::mrNo);
  w.RemoveClick();
  EXPECT_EQ(Grid(1).Cells(ColKey, 1), "N2 (g)");
}

// A value pasted into the in column counts in its total at once (N2 = 2 pasted beside H2 = 3).
TEST_F(OrvantoTest, APastedAmountCountsInTheColumnTotal) {
  TPhaseWnd& w = Phase(1);
  Fill(1, {{"H2 (g)", "3"}, {"N2 (g)", "1"}});
  // Sets the starting status text to 3+1=4 before the paste.
  w.RefreshSums({1});
  EXPECT_EQ(w.StBar->PanelText(1), "S(in)=4");
  session.clipboard.SetText("2");
  // The current cell is N2's in cell, so the pasted 2 replaces 1 and the sum becomes 3+2=5.
  Grid(1).SetCurrent(ColIn, 2);
  w.PopPaste->Click();
  EXPECT_EQ(Grid(1).Cells(ColIn, 2), "2");
  EXPECT_EQ(w.StBar->PanelText(1), "S(in)=5");
}

TEST_F(OrvantoTest, SortMarksThePhaseChanged) {
  Fill(1, {{"N2 (g)", "1"}, {"Ar (g)", "3"}, {"O2 (g)", "2"}});
  PhasesChangedFlag = false;
  // Sorting by "in" orders rows by descending amount (3, 2, 1), so Ar comes first and N2 last.
  // Sorting by key is alphabetical. Both set the changed flag.
  Phase(1).SortClick(ColIn);
  EXPECT_EQ(Grid(1).Cells(ColKey, 1), "Ar (g)");
  EXPECT_EQ(Grid(1).Cells(ColKey, 3), "N2 (g)");
  EXPECT_TRUE(PhasesChangedFlag);
  Phase(1).SortClick(ColKey);
  EXPECT_EQ(Grid(1).Cells(ColKey, 1), "Ar (g)");
  EXPECT_EQ(Grid(1).Cells(ColKey, 2), "N2 (g)");
  Phase(1).PMPhase->Popup(0, 0);
  // The sort popup item for column 1 takes that column's header as its caption.
  EXPECT_EQ(Phase(1).PopSort[1]->Caption(), "in");
}

TEST_F(OrvantoTest, CopyToMenuListsTheOtherOpenPhases) {
  // Only the other open slots (3 and 6) appear. The window's own slot is hidden.
  Phase(1).PMnuCopyTo->Popup(0, 0);
  int visible = 0;
  for (int k = 1; k <= 8; ++k) visible += Phase(1).MnuCopyTo[k]->Visible() ? 1 : 0;
  EXPECT_EQ(visible, 2);
  EXPECT_EQ(Phase(1).MnuCopyTo[3]->Caption(), "Add phase compounds also into [Liq.1]");
  EXPECT_EQ(Phase(1).MnuCopyTo[6]->Caption(), "Add phase compounds also into [Sol.1]");
  EXPECT_FALSE(Phase(1).MnuCopyTo[1]->Visible());
}

TEST_F(OrvantoTest, FixedColumnAndRowMoving) {
  TPhaseWnd& w = Phase(1);
  // Row moving is offered only while the key column is fixed. Unfixing it disables the item,
  // unchecks it and removes the grid option.
  w.FixColClick();
  EXPECT_EQ(Grid(1).FixedCols(), 1);
  EXPECT_TRUE(w.PopRowMoving->Enabled());
  w.RowMovingClick();
  EXPECT_TRUE(Grid(1).HasOption(platform::goRowMoving));
  w.FixColClick();
  EXPECT_EQ(Grid(1).FixedCols(), 0);
  EXPECT_FALSE(w.PopRowMoving->Enabled());
  EXPECT_FALSE(w.PopRowMoving->Checked());
  EXPECT_FALSE(Grid(1).HasOption(platform::goRowMoving));
}

TEST_F(OrvantoTest, ImportAddsAndAppends) {
  const std::string file = (home / "other.eql").string();
  // The file's [Gas1] section matches the gas window.
  std::ofstream(file) << "[Gas1]\r\n  Desc=Air\r\n  \tin\tout\r\n  N2 (g)\t4\t1\r\n  CO2 (g)\t2\t0\r\n";
  Fill(1, {{"N2 (g)", "1", "0.5"}});
  session.dialogs.QueueFileName(file);
  // N2, already present, is summed (in 1+4=5, out 0.5+1=1.5) and tagged "add.". CO2, which is new,
  // is appended and tagged "add. ext.". RowCount and the changed flag follow.
  Phase(1).ImportClick(2);
  ASSERT_EQ(Grid(1).RowCount(), 3);
  EXPECT_EQ(Grid(1).Cells(ColIn, 1), "5");
  EXPECT_EQ(Grid(1).Cells(ColOut, 1), "1.5");
  EXPECT_EQ(Grid(1).Cells(ColInfo, 1), "add.");
  EXPECT_EQ(Grid(1).Cells(ColKey, 2), "CO2 (g)");
  EXPECT_EQ(Grid(1).Cells(ColInfo, 2), "add. ext.");
  EXPECT_EQ(PhaseSlotTable[1].RowCount, 2);
  EXPECT_TRUE(PhasesChangedFlag);
  // A liquid window finds no section of its kind.
  session.dialogs.QueueFileName(file);
  // A liquid window finds no liquid section in this file and logs the expected message.
  Phase(3).ImportClick(0);
  EXPECT_TRUE(Logged(1412));
  // A missing file.
  session.dialogs.QueueFileName((home / "missing.eql").string());
  Phase(1).ImportClick(0);
  EXPECT_TRUE(Logged(877));
}

TEST_F(OrvantoTest, PhaseWindowLookIsSavedInItsSection) {
  // The save writes slot 3's grid colour as a decimal string into section Liquid3, along with a
  // font name.
  Grid(3).SetColor(0x123456);
  ASSERT_EQ(m->MnuSaveNowClick(), 1);
  SettingsReader& store = SettingsStore();
  ASSERT_EQ(store.OpenSettingsFile(store.UserSettingsFile), 1);
  store.SelectSection("Liquid3");
  EXPECT_EQ(store.GetKeyValue("Color"), std::to_string(0x123456));
  EXPECT_FALSE(store.GetKeyValue("FontName").empty());
}

TEST_F(OrvantoTest, PropertiesInTheLastColumn) {
  // Argon, a monatomic ideal gas: H(1000 K) = 5/2 R (1000 - 298.15) K = 14.59 kJ/mol;
  // standard atomic weight 39.948 (IUPAC).
  Fill(1, {{"Ar (g)"}, {"Xyzzy (g)"}});
  m->MnuTempK->Click();
  m->EditTsys->SetText("1000");
  // Column option 3 gives enthalpy in kJ/mol at the system temperature. An unknown substance gets
  // an empty cell and a log entry.
  Phase(1).SetLastColumnClick(3);
  EXPECT_EQ(Grid(1).Cells(ColComment, 0), "H [kJ/mol]");
  EXPECT_NEAR(Cell(1, ColComment, 1), 2.5 * 8.3143 * (1000 - 298.15) / 1000, 0.02);
  EXPECT_EQ(Grid(1).Cells(ColComment, 2), "");
  EXPECT_TRUE(Logged(2533));
  // Option 1 gives the molar mass, and option 17 gives the text "Ar1".
  Phase(1).SetLastColumnClick(1);
  EXPECT_NEAR(Cell(1, ColComment, 1), 39.948, 1e-3);
  Phase(1).SetLastColumnClick(17);
  EXPECT_EQ(Grid(1).Cells(ColComment, 1), "Ar1");
}

TEST_F(OrvantoTest, SelectingACellShowsPositionAndDataset) {
  Fill(1, {{"N2 (g)", "1"}});
  bool can = false;
  // The status panel shows [col;row], the key and the column header.
  Phase(1).SelectCell(2, 1, can);
  EXPECT_TRUE(can);
  EXPECT_EQ(Phase(1).StBar->PanelText(0), "[2;1]N2 (g):out");
  EXPECT_FALSE(Phase(1).StBar->PanelText(4).empty());
  Phase(1).SelectCell(0, 1, can);
  EXPECT_FALSE(can);  // the key column only while editing manually
  // In manual edit mode the key column can be selected, and its status text has no header suffix.
  Phase(1).ToolBtnSgeEdit->Click();
  Phase(1).SelectCell(0, 1, can);
  EXPECT_TRUE(can);
  EXPECT_EQ(Phase(1).StBar->PanelText(0), "[0;1]N2 (g)");
}

}  // namespace
