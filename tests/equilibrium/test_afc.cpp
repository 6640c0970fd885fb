// The activity-coefficient window: the ten relation types, the reading of a reference "[n]",
// the section "ActivityCoefficients" of a system file, the window's commands, and one
// calculation whose coefficient comes from a relation.
//
// The expected values are computed here from the formulas as written (van Laar and Margules
// forms in the window's parameterisation), in a different arrangement from the code: powers of
// ten as exp(y ln 10), squares written out, quotients cleared of their fractions.
#include "equilibrium/afc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "equilibrium/EqlMain.h"
#include "orvanto_support.h"
#include "platform/Headless.h"
#include "shared/AplStgs.h"
#include "shared/PTools.h"

using namespace quorel;
namespace fs = std::filesystem;

namespace {

// Multiplying an exponent by this turns a power of ten into a natural exponential, for example
// 10^0.5 = exp(0.5 × 2.302585…) ≈ 3.1623.
const double kLn10 = std::log(10.0);

// The formulas, written independently: 10^y = exp(y ln 10); (1 + A x/(1-x)) = (1 - x + A x)/(1 - x).
double Expected(int type, double A, double B, double x, double T) {
  // Every van Laar and Margules form below is written in u = 1 - x. At x = 1, u = 0 zeroes the
  // numerator of types 0 to 5, so those exponents are 0 and the result is 1.
  const double u = 1 - x;
  // The case numbers are the type indices of the window's menu. Type 0 with A = 0.8, B = 300, x =
  // 0.25 and T = 350 gives u = 0.75 and u + A x = 0.95. The exponent is (300/350) × 0.5625/0.9025
  // ≈ 0.5342, so gamma ≈ 1.706.
  switch (type) {
    case 0: return std::exp(B / T * (u * u) / ((u + A * x) * (u + A * x)));
    case 1: return std::exp(A * B / T * (u * u) / ((A * u + x) * (A * u + x)));
    case 2: return std::exp(kLn10 * A * B * B * u * u / ((B * u + A * x) * (B * u + A * x)));
    case 3: return std::exp(kLn10 * B * A * A * u * u / ((A * u + B * x) * (A * u + B * x)));
    // When A equals B the bracket collapses to B, giving 10^(B u²). With A = B = 0.7 and x = 0.4
    // that is 10^(0.7 × 0.36), the value the documented-values test expects for types 4 and 5.
    case 4: return std::exp(kLn10 * u * u * (B + 2 * x * A - 2 * x * B));
    case 5: return std::exp(kLn10 * u * u * (A + 2 * x * B - 2 * x * A));
    // The linear relation A(1 - x) + B. With A = 2, B = 0.5 and x = 0.25 it gives 1.5 + 0.5 = 2.0.
    case 6: return A - A * x + B;
    // Unlike the van Laar forms, this one is defined for x beyond 1, so the table can use x = 1.5
    // for it.
    case 7: return B * std::exp(A * u / T);
    // This form does not depend on x. With A = 0 it is the constant B.
    case 8: return B * std::exp(A / T);
    // x^A e^B, computed through pow; the cases keep x above 0 so that pow stays real.
    case 9: return std::pow(x, A) * std::exp(B);
  }
  // Any type outside 0 to 9 gives NaN. No case in the formula test uses such a type, so NaN never
  // reaches a comparison.
  return NAN;
}

// Two cases per type, with negative A or B and x on both sides of 0.5. For each case the code
// under test must agree with the independent formula to a relative 1e-12.
TEST(AfcEquation, EachTypeFollowsItsFormula) {
  struct Case { int type; double A, B, x, T; } cases[] = {
      {0, 0.8, 300, 0.25, 350}, {0, -0.4, 1200, 0.6, 500},  {1, 1.5, 900, 0.3, 400},
      {1, 0.7, -250, 0.9, 298.15}, {2, 0.6, 1.1, 0.2, 300}, {2, -0.3, 0.45, 0.75, 300},
      {3, 0.6, 1.1, 0.2, 300},  {3, 2.0, -0.5, 0.4, 300},   {4, 0.9, 0.3, 0.35, 300},
      {4, -0.2, 0.5, 0.8, 300}, {5, 0.9, 0.3, 0.35, 300},   {5, -0.2, 0.5, 0.8, 300},
      {6, 2, 0.5, 0.25, 300},   {6, -1.5, 3, 0.9, 300},     {7, 150, 1.2, 0.4, 600},
      {7, -80, 0.9, 1.5, 250},  {8, 400, 0.7, 0.5, 800},    {8, -120, 2.5, 0.5, 350},
      {9, 0.5, 0.1, 0.3, 300},  {9, -1.2, -0.4, 2.0, 300},
  };
  for (const auto& c : cases) {
    // Each message names the case, so one failing row among the twenty can be found. T is not
    // printed.
    SCOPED_TRACE(testing::Message() << "type " << c.type << " A " << c.A << " B " << c.B << " x " << c.x);
    double gamma = 0;
    // ASSERT rather than EXPECT: when the call refuses, gamma holds no formula value, so the
    // comparison would be meaningless.
    ASSERT_TRUE(EvaluateAfcEquation(c.type, c.A, c.B, c.x, c.T, gamma));
    const double expected = Expected(c.type, c.A, c.B, c.x, c.T);
    // The tolerance scales with the expected value. For gamma ≈ 1.706 it is about 1.7e-12, so even
    // a reordering of the formula's arithmetic has to stay within rounding.
    EXPECT_NEAR(gamma, expected, 1e-12 * std::abs(expected));
  }
}

// These inputs lie where a formula would divide by zero or leave its domain: x ≥ 1 for types 0 and
// 1, T ≤ 0 for types 0, 1, 7 and 8, x ≤ 0 for type 9. For them the call still reports success and
// yields 1.0. Type 2 at x = 0 reduces to ln10 · A · B²/B², that is 10^A.
TEST(AfcEquation, DocumentedValuesAndGuards) {
  struct Case { int type; double A, B, x, T, expected; const char* why; } cases[] = {
      {6, 2, 0.5, 0.25, 300, 2.0, "linear: 2 (1 - 0.25) + 0.5"},
      {0, 3, 500, 1.0, 300, 1.0, "type 0 at x = 1"},
      {0, 3, 500, 1.5, 300, 1.0, "type 0 above x = 1"},
      {0, 3, 500, 0.5, 0, 1.0, "type 0 at T = 0"},
      {1, 3, 500, 1.0, 300, 1.0, "type 1 at x = 1"},
      {1, 3, 500, 0.5, -10, 1.0, "type 1 below T = 0"},
      {9, 2, 1, 0.0, 300, 1.0, "type 9 at x = 0"},
      {9, 2, 1, -0.5, 300, 1.0, "type 9 below x = 0"},
      {7, 100, 2, 0.3, 0, 1.0, "type 7 at T = 0"},
      {8, 100, 2, 0.3, 0, 1.0, "type 8 at T = 0"},
      {8, 100, 2, 0.3, -5, 1.0, "type 8 below T = 0"},
      {4, 0.7, 0.7, 0.4, 300, std::pow(10.0, 0.7 * 0.36), "type 4 with A = B"},
      {5, 0.7, 0.7, 0.4, 300, std::pow(10.0, 0.7 * 0.36), "type 5 with A = B"},
      {2, 0.5, 2, 0.0, 300, std::pow(10.0, 0.5), "type 2 at x = 0: 10^A"},
      {3, 0.5, 2, 0.0, 300, std::pow(10.0, 2.0), "type 3 at x = 0: 10^B"},
      {8, 0, 0.25, 0.5, 300, 0.25, "type 8 with A = 0 is the constant B"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    double gamma = 0;
    EXPECT_TRUE(EvaluateAfcEquation(c.type, c.A, c.B, c.x, c.T, gamma));
    // Every expected value in this table is positive, so the relative tolerance needs no absolute
    // value.
    EXPECT_NEAR(gamma, c.expected, 1e-12 * c.expected);
  }
}

// Each case has no finite value. Type 2 with A = -1, B = 1 and x = 0.5 has B u + A x = 0.5 - 0.5 =
// 0. exp(1e6), 10^500 and (1e-300)^-2 = 1e600 overflow a double.
TEST(AfcEquation, FormulasWithoutAValueAreRefused) {
  struct Case { int type; double A, B, x, T; const char* why; } cases[] = {
      {2, 0.5, 0, 0.3, 300, "type 2 with B = 0 divides by zero"},
      {3, 0, 0.5, 0.3, 300, "type 3 with A = 0 divides by zero"},
      {2, -1, 1, 0.5, 300, "type 2: 1 - x + x A/B is zero"},
      {3, 1, -1, 0.5, 300, "type 3: 1 - x + x B/A is zero"},
      {0, -1, 300, 0.5, 300, "type 0: 1 + A x/(1 - x) is zero"},
      {1, -1, 300, 0.5, 300, "type 1: A + x/(1 - x) is zero"},
      {8, 1e6, 1, 0.5, 1, "type 8 beyond the double range"},
      {4, 500, 500, 0.0, 300, "type 4 beyond the double range"},
      {9, -2, 0, 1e-300, 300, "type 9 beyond the double range"},
      {10, 1, 1, 0.5, 300, "a type beyond 9"},
      {-1, 1, 1, 0.5, 300, "a negative type"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    double gamma = 0;
    EXPECT_FALSE(EvaluateAfcEquation(c.type, c.A, c.B, c.x, c.T, gamma));
    // A refused evaluation still writes 1.0 into gamma. The 0 set before the call is what makes
    // that write visible.
    EXPECT_EQ(gamma, 1.0);
  }
}

// The type menu's captions are indexed by type, with the spelling the code uses.
TEST(AfcEquation, CaptionsOfTheTypeMenu) {
  const std::vector<std::string> expected = {"Van Laar f(T) 1",    "Van Laar f(T) 2", "Van Laar 1",
                                             "Van Laar 2",         "Margulex 3 Index 1", "Margulex 3 Index 2",
                                             "Linear Approx.",     "Exponential Approx.", "Exp. Coeff.",
                                             "log. Approx."};
  // The expected list has ten entries, so this loop requires AfcEquationTypeCount to be at most
  // ten. The next check shows that the index just past the last type gives an empty caption.
  for (int t = 0; t < AfcEquationTypeCount; ++t) EXPECT_EQ(AfcEquationCaption(t), expected[t]) << t;
  EXPECT_STREQ(AfcEquationCaption(10), "");
}

// Only an integer between brackets, with blanks allowed around it and inside, gives a number.
// Anything else reads as 0, including text after the closing bracket, a decimal point or a comma.
// "[-1]" reads as -1, so rejecting numbers below 1 happens later, when a relation is looked up.
TEST(AfcReference, RelationNumbers) {
  struct Case { const char* text; int n; } cases[] = {
      {"[2]", 2}, {"[12]", 12}, {" [3] ", 3}, {"[ 4 ]", 4}, {"[02]", 2}, {"[-1]", -1}, {"[]", 0},
      {"[", 0},   {"", 0},      {"[x]", 0},   {"[2.0]", 0}, {"[2]x", 0}, {"[2", 0},    {"[1,5]", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(RelationNumberOfText(c.text), c.n) << '"' << c.text << '"';
}

// ---------------------------------------------------------------------------------------------
// The window

class AfcWindowTest : public ::testing::Test {
 protected:
  // Each test gets its own folder, named by process id and a per-process counter, so concurrent
  // test processes and successive tests never share files. remove_all first clears a folder left
  // by an earlier run that had the same id.
  void SetUp() override {
    static int counter = 0;
    dir = fs::temp_directory_path() / ("afc_test_" + std::to_string(getpid()) + "_" + std::to_string(++counter));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The settings reader is process-wide, so its cache is emptied here and again in TearDown;
    // otherwise one test could read lines another left behind.
    SettingsStore().ResetSettingsCache();
    // The program's main window is another: closing this one must not end the program.
    mainForm = std::make_unique<platform::Form>(nullptr, "Main");
    platform::Screen::SetMainForm(mainForm.get());
    // Creating the window also sets the global AfcWnd, which other code and the hooks use to reach
    // it. Destroying it clears that pointer, as TheWindowAsCreated checks.
    w = std::make_unique<TAfcWnd>();
  }
  void TearDown() override {
    // Teardown runs in reverse of set-up: the window goes before the main form is unregistered and
    // destroyed.
    w.reset();
    platform::Screen::SetMainForm(nullptr);
    mainForm.reset();
    SettingsStore().ResetSettingsCache();
    fs::remove_all(dir);
  }
  // Types A, B and C into the edits, chooses the type from the type button's menu and adds.
  void Add(int type, const std::string& a, const std::string& b, const std::string& c) {
    // UserSetText acts as typing: the list keeps these texts verbatim, while the numbers are read
    // from them when the relation is added.
    w->EditA->UserSetText(a);
    w->EditB->UserSetText(b);
    w->EditC->UserSetText(c);
    w->BtnSelect->UserDropDown();
    // The menu items can only be reached after the dropdown opens; UserClick reports false when an
    // item could not be clicked.
    ASSERT_TRUE(w->MnuType[type]->UserClick());
    ASSERT_TRUE(w->BtnAdd->UserClick());
  }
  // Gives the item's image index, which equals the relation's type, followed by four sub-items:
  // the reference "[n]", the A text, the B text and the comment.
  std::vector<std::string> ItemRow(int i) const {
    const platform::ListItem* item = w->ListView1->Items(i);
    std::vector<std::string> row = {std::to_string(item->ImageIndex())};
    for (int s = 0; s < 4; ++s) row.push_back(item->SubItem(s));
    return row;
  }
  static std::string ReadFile(const fs::path& path) {
    // Binary mode keeps the "\r\n" line ends as bytes, so the file can be compared with the golden
    // text exactly.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // The headless session is declared first, so among the members it is destroyed last, after the
  // window and forms that live in it.
  platform::HeadlessSession session;
  fs::path dir;
  std::unique_ptr<platform::Form> mainForm;
  std::unique_ptr<TAfcWnd> w;
};

using Row = std::vector<std::string>;

// The freshly created window: default edit texts, the type menu with one image per type, a
// read-only five-column report list, Replace and Del disabled until an item is selected, and no
// relations yet but room for nine.
TEST_F(AfcWindowTest, TheWindowAsCreated) {
  EXPECT_EQ(AfcWnd, w.get());
  EXPECT_EQ(w->Caption(), "Activitiy Coefficients");
  EXPECT_EQ(w->EditA->Text(), "1");
  EXPECT_EQ(w->EditB->Text(), "1");
  EXPECT_EQ(w->EditC->Text(), "info text");
  EXPECT_EQ(w->LabelA->Caption(), "A");
  EXPECT_EQ(w->LabelB->Caption(), "B");
  EXPECT_EQ(w->LabelC->Caption(), "C");
  EXPECT_EQ(w->BtnSelect->Caption(), "afc");
  EXPECT_EQ(w->BtnSelect->DropdownMenu(), w->PopupAfc);
  EXPECT_EQ(w->PopupAfc->Name(), "afc");
  EXPECT_EQ(w->ChosenType(), 0);
  EXPECT_EQ(w->BtnAdd->Caption(), "Add");
  EXPECT_EQ(w->BtnReplace->Caption(), "Replace");
  EXPECT_EQ(w->BtnDelete->Caption(), "Del");
  EXPECT_EQ(w->BtnExit->Caption(), "Exit");
  EXPECT_FALSE(w->BtnReplace->Enabled());
  EXPECT_FALSE(w->BtnDelete->Enabled());
  EXPECT_TRUE(w->BtnAdd->Enabled());
  ASSERT_EQ(w->PopupAfc->Count(), AfcEquationTypeCount);
  for (int t = 0; t < AfcEquationTypeCount; ++t) {
    EXPECT_EQ(w->PopupAfc->Items(t)->Caption(), AfcEquationCaption(t));
    EXPECT_EQ(w->PopupAfc->Items(t)->ImageIndex(), t);
  }
  EXPECT_EQ(w->ImageList1->Count(), AfcEquationTypeCount);
  const std::vector<std::pair<std::string, int>> columns = {
      {"Relation", 200}, {"[Eq.]", 48}, {"A", -1}, {"B", -1}, {"Comment", 256}};
  ASSERT_EQ(w->ListView1->ColumnCount(), 5);
  for (int c = 0; c < 5; ++c) {
    EXPECT_EQ(w->ListView1->Column(c).Caption, columns[c].first);
    // Widths given as -1 in the table are left unchecked.
    if (columns[c].second > 0) {
      EXPECT_EQ(w->ListView1->Column(c).Width, columns[c].second);
    }
  }
  EXPECT_TRUE(w->ListView1->MultiSelect());
  EXPECT_TRUE(w->ListView1->RowSelect());
  EXPECT_TRUE(w->ListView1->ReadOnly());
  EXPECT_EQ(w->ListView1->Style(), platform::ViewStyle::Report);
  EXPECT_EQ(w->StatusBar1->PanelCount(), 4);
  EXPECT_EQ(w->RelationCount(), 0);
  // Capacity is the size of the relation arrays, one more than the eight relations they can take
  // before growing.
  EXPECT_EQ(w->Capacity(), 9);
  w.reset();
  EXPECT_EQ(AfcWnd, nullptr);
}

// Each stored relation keeps the texts exactly as typed ("0,5") but holds their numbers: a comma
// reads as a decimal point, surrounding blanks are skipped and unreadable text reads as 0.
// References are numbered [1], [2], … in the order relations are added.
TEST_F(AfcWindowTest, AddTakesTheChosenTypeAndTheEditsAsTyped) {
  Add(2, "0,5", "1.2", "first");
  EXPECT_EQ(w->BtnSelect->ImageIndex(), 2);
  // A click on the type button itself adds too, with the type it shows.
  w->EditA->UserSetText(" 3 ");
  w->EditB->UserSetText("abc");
  w->EditC->UserSetText("");
  // A click on the button itself adds a relation of the type it currently shows, type 2 from the
  // earlier menu choice.
  ASSERT_TRUE(w->BtnSelect->UserClick());
  ASSERT_EQ(w->RelationCount(), 2);
  EXPECT_EQ(ItemRow(0), (Row{"2", "[1]", "0,5", "1.2", "first"}));
  EXPECT_EQ(ItemRow(1), (Row{"2", "[2]", " 3 ", "abc", ""}));
  EXPECT_EQ(w->ListView1->Items(0)->Caption(), "");
  EXPECT_EQ(w->Relation(1).type, 2);
  EXPECT_EQ(w->Relation(1).A, 0.5);
  EXPECT_EQ(w->Relation(1).B, 1.2);
  EXPECT_EQ(w->Relation(2).A, 3.0);
  EXPECT_EQ(w->Relation(2).B, 0.0);  // an unreadable text reads as 0
}

// The arrays grow by eight whenever a relation would bring the count level with the capacity. The
// ninth add turns 9 into 17 and the seventeenth turns 17 into 25, so the count always stays below
// the capacity.
TEST_F(AfcWindowTest, TheArraysGrowByEightWhenARelationWouldReachTheirEnd) {
  for (int i = 1; i <= 8; ++i) Add(6, std::to_string(i), "0", "");
  EXPECT_EQ(w->Capacity(), 9);
  Add(6, "9", "0", "");
  EXPECT_EQ(w->Capacity(), 17);
  for (int i = 10; i <= 17; ++i) Add(6, std::to_string(i), "0", "");
  EXPECT_EQ(w->Capacity(), 25);
  ASSERT_EQ(w->RelationCount(), 17);
  for (int n = 1; n <= 17; ++n) {
    EXPECT_EQ(w->Relation(n).A, double(n));
    EXPECT_EQ(w->ListView1->Items(n - 1)->SubItem(0), "[" + std::to_string(n) + "]");
  }
}

// Selecting an item makes its type the chosen one, shows the type in the first status panel and
// copies its texts into the edits. Replace then rewrites only the selected relation and keeps its
// reference number.
TEST_F(AfcWindowTest, SelectingAnItemFillsTheEditsAndEnablesReplaceAndDelete) {
  Add(4, "0.7", "0.3", "margules");
  Add(8, "120", "2", "exp");
  w->ListView1->UserSelect(w->ListView1->Items(0));
  EXPECT_TRUE(w->BtnReplace->Enabled());
  EXPECT_TRUE(w->BtnDelete->Enabled());
  EXPECT_EQ(w->ChosenType(), 4);
  EXPECT_EQ(w->StatusBar1->PanelText(0), "4");
  EXPECT_EQ(w->EditA->Text(), "0.7");
  EXPECT_EQ(w->EditB->Text(), "0.3");
  EXPECT_EQ(w->EditC->Text(), "margules");
  // Replace: the chosen type and the three edits.
  w->MnuType[7]->Click();
  w->EditA->UserSetText("-50");
  w->EditB->UserSetText("1,5");
  w->EditC->UserSetText("replaced");
  ASSERT_TRUE(w->BtnReplace->UserClick());
  EXPECT_EQ(ItemRow(0), (Row{"7", "[1]", "-50", "1,5", "replaced"}));
  EXPECT_EQ(w->Relation(1).type, 7);
  EXPECT_EQ(w->Relation(1).A, -50.0);
  EXPECT_EQ(w->Relation(1).B, 1.5);
  EXPECT_EQ(ItemRow(1), (Row{"8", "[2]", "120", "2", "exp"}));
  // A click on empty space clears the selection.
  w->ListView1->UserSelect(nullptr);
  EXPECT_FALSE(w->BtnReplace->Enabled());
  EXPECT_FALSE(w->BtnDelete->Enabled());
}

// Deleting [2] moves the later relation down to [2], both in the list and in the arrays behind the
// references. The selection goes with the deleted item, so Replace and Del become disabled.
TEST_F(AfcWindowTest, DeleteRenumbersTheLaterRelations) {
  Add(6, "2", "0.5", "one");
  Add(8, "100", "3", "two");
  Add(7, "50", "0.25", "three");
  w->ListView1->UserSelect(w->ListView1->Items(1));
  ASSERT_TRUE(w->BtnDelete->UserClick());
  ASSERT_EQ(w->RelationCount(), 2);
  EXPECT_EQ(ItemRow(0), (Row{"6", "[1]", "2", "0.5", "one"}));
  EXPECT_EQ(ItemRow(1), (Row{"7", "[2]", "50", "0.25", "three"}));
  EXPECT_EQ(w->Relation(2).type, 7);
  EXPECT_EQ(w->Relation(2).A, 50.0);
  EXPECT_EQ(w->Relation(2).B, 0.25);
  EXPECT_FALSE(w->BtnDelete->Enabled());
  EXPECT_FALSE(w->BtnReplace->Enabled());
  // [2] is now the former third relation, and [3] names none.
  EXPECT_DOUBLE_EQ(w->ActivityCoefficientOfRelation("[2]", "0.2", 400), Expected(7, 50, 0.25, 0.2, 400));
  EXPECT_EQ(w->ActivityCoefficientOfRelation("[3]", "0.2", 400), 1.0);
  // Without a selection Replace and Del do nothing.
  w->BtnDeleteClick();
  w->BtnReplaceClick();
  EXPECT_EQ(w->RelationCount(), 2);
}

TEST_F(AfcWindowTest, ExitClosesAndTheMainWindowCommandShows) {
  // The command shows the window and makes it active. Exit only hides it, so the same object can
  // be shown again.
  ShowActivityCoefficientWindow();
  EXPECT_TRUE(w->Visible());
  EXPECT_TRUE(w->Active());
  ASSERT_TRUE(w->BtnExit->UserClick());
  EXPECT_FALSE(w->Visible());
  w->Show();
  // Calling the command on a minimized window restores it to the normal state.
  w->SetWindowState(platform::WindowState::Minimized);
  ShowActivityCoefficientWindow();
  EXPECT_EQ(w->GetWindowState(), platform::WindowState::Normal);
  EXPECT_TRUE(w->Visible());
}

// EvaluateRelation reports how the lookup ended and writes gamma; every outcome other than
// Evaluated leaves gamma at 1.0. ActivityCoefficientOfRelation gives the same number without the
// code. An empty x cell counts as x = 1, so [1] gives 2·0 + 0.5 = 0.5. Unreadable x text is
// reported rather than read as 0, unlike the edits.
TEST_F(AfcWindowTest, EvaluationOfAReference) {
  Add(6, "2", "0.5", "");      // [1] linear
  Add(0, "0.8", "300", "");    // [2] van Laar f(T) 1
  Add(2, "0.5", "0", "");      // [3] divides by zero
  struct Case { const char* relation; const char* x; double T; double expected; AfcEvaluation result; } cases[] = {
      {"[1]", "0.25", 300, 2.0, AfcEvaluation::Evaluated},
      {"[1]", " 0,25 ", 300, 2.0, AfcEvaluation::Evaluated},
      {"[1]", "", 300, 0.5, AfcEvaluation::Evaluated},  // an empty x cell is x = 1
      {"[2]", "0.4", 350, Expected(0, 0.8, 300, 0.4, 350), AfcEvaluation::Evaluated},
      {"[2]", "", 350, 1.0, AfcEvaluation::Evaluated},  // x = 1: the guarded value
      {"[3]", "0.4", 350, 1.0, AfcEvaluation::NotEvaluable},
      {"[4]", "0.4", 350, 1.0, AfcEvaluation::NoRelation},
      {"[0]", "0.4", 350, 1.0, AfcEvaluation::NoRelation},
      {"[-1]", "0.4", 350, 1.0, AfcEvaluation::NoRelation},
      {"[x]", "0.4", 350, 1.0, AfcEvaluation::NoRelation},
      {"[1", "0.4", 350, 1.0, AfcEvaluation::NoRelation},
      {"[1]", "abc", 350, 1.0, AfcEvaluation::UnreadableX},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.relation << " x \"" << c.x << "\" T " << c.T);
    double gamma = 0;
    EXPECT_EQ(w->EvaluateRelation(c.relation, c.x, c.T, gamma), c.result);
    EXPECT_NEAR(gamma, c.expected, 1e-12 * c.expected);
    EXPECT_NEAR(w->ActivityCoefficientOfRelation(c.relation, c.x, c.T), c.expected, 1e-12 * c.expected);
    // The temperature of the last call is recorded whatever the outcome, including when no
    // relation exists.
    EXPECT_EQ(w->LastTemperature, c.T);
  }
}

TEST_F(AfcWindowTest, TheMainWindowHookAnswersOnlyForAnEvaluatedRelation) {
  // The hook is process-wide, so its previous value is kept and put back at the end for the tests
  // that follow.
  const auto saved = EqlMainHooks.RelationValue;
  InstallActivityCoefficientHooks();
  ASSERT_TRUE(EqlMainHooks.RelationValue);
  Add(6, "2", "0.5", "");
  Add(3, "0", "1", "");
  // The hook answers true only for an evaluated relation. Otherwise it answers false yet still
  // sets the value to 1.0, which the -7 set beforehand makes visible. [2] is type 3 with A = 0 and
  // divides by zero; [3] does not exist.
  struct Case { const char* relation; const char* x; bool answered; double value; } cases[] = {
      {"[1]", "0.25", true, 2.0}, {"[1]", "", true, 0.5}, {"[2]", "0.5", false, 1.0},
      {"[3]", "0.5", false, 1.0}, {"[1]", "x?", false, 1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.relation);
    double value = -7;
    EXPECT_EQ(EqlMainHooks.RelationValue(c.relation, c.x, 300, value), c.answered);
    EXPECT_EQ(value, c.value);
  }
  // Without the window there is nothing to answer with.
  w.reset();
  double value = -7;
  EXPECT_FALSE(EqlMainHooks.RelationValue("[1]", "0.25", 300, value));
  EqlMainHooks.RelationValue = saved;
}

// The section as the system file carries it, byte for byte.
const char kGolden[] =
    "[System]\r\n"
    "  T=25 ;\xB0" "C\r\n"
    "[ActivityCoefficients]\r\n"
    "  Count=3\r\n"
    "  1=Idx:2;A:0.5;B:1.2;C:info text;\r\n"
    "  2=Idx:6;A:2;B:0.5;C:;\r\n"
    "  3=Idx:9;A:0.333333333333333;B:-1.5E-7;C:a;b;\r\n";

// The other sections are written first and the save appends this one. In the golden bytes, A and B
// come from the stored numbers ("2,0" becomes "2", "-1.5e-7" becomes "-1.5E-7"), not from the
// typed text. The comment is written as is, even when it contains ';'.
TEST_F(AfcWindowTest, SaveAndLoadRoundTrip) {
  Add(2, "0.5", "1.2", "info text");
  Add(6, "2,0", "0.5", "");
  Add(9, "0.333333333333333", "-1.5e-7", "a;b");
  SettingsReader& store = SettingsStore();
  const fs::path file = dir / "system.eql";
  // A system file written from nothing: its other sections first, then this one.
  store.ResetSettingsCache();
  store.SetCachedFileName(file.string());
  store.SelectSection("System");
  store.SetKeyValue("T", "25 ;\xB0" "C");
  store.WriteSection("System");
  w->SaveActivityCoefficients();
  // A return of 1 is taken as a successful write.
  ASSERT_EQ(store.SaveSettingsFile(file.string()), 1);
  EXPECT_EQ(ReadFile(file), kGolden);

  // Read into a fresh list: every relation comes back, the numbers written in full.
  w->BtnAddClick();  // a relation of the old system that the read replaces
  store.ResetSettingsCache();
  ASSERT_EQ(store.OpenSettingsFile(file.string()), 1);
  w->LoadActivityCoefficients();
  ASSERT_EQ(w->RelationCount(), 3);
  EXPECT_EQ(ItemRow(0), (Row{"2", "[1]", "0.5", "1.2", "info text"}));
  EXPECT_EQ(ItemRow(1), (Row{"6", "[2]", "2", "0.5", ""}));
  // After loading, the list shows the numbers as the file writes them, "-1.5E-7", not as they were
  // originally typed.
  EXPECT_EQ(ItemRow(2), (Row{"9", "[3]", "0.333333333333333", "-1.5E-7", "a;b"}));
  EXPECT_EQ(w->Relation(3).type, 9);
  EXPECT_EQ(w->Relation(3).A, 0.333333333333333);
  EXPECT_EQ(w->Relation(3).B, -1.5e-7);
  EXPECT_FALSE(w->BtnDelete->Enabled());

  // Written again, the same bytes.
  const fs::path again = dir / "again.eql";
  store.ResetSettingsCache();
  store.SetCachedFileName(again.string());
  store.SelectSection("System");
  store.SetKeyValue("T", "25 ;\xB0" "C");
  store.WriteSection("System");
  w->SaveActivityCoefficients();
  ASSERT_EQ(store.SaveSettingsFile(again.string()), 1);
  EXPECT_EQ(ReadFile(again), kGolden);
}

// 20,000 relations (once 5.8 s to load: every key was searched through the whole section)
// save and load in one pass each, every number read back bit for bit, the largest doubles
// too (once written as 1.79769313486232E308, which reads back as 0). The timing is the
// readers benchmark's.
TEST_F(AfcWindowTest, ManyRelationsAndTheLargestNumbersRoundTrip) {
  SettingsReader& store = SettingsStore();
  const fs::path file = dir / "many.eql";
  // The lines go straight into the reader's cache without leading blanks. n % 10 cycles through
  // all ten types, with relation 20000 getting type 0.
  std::vector<std::string> lines{"[ActivityCoefficients]", "Count=20000"};
  const double largest = std::numeric_limits<double>::max();
  for (int n = 1; n <= 20000; ++n) {
    // Relation 1 holds the largest double and relation 2 the next double below it; the rest hold
    // 1/n, which mostly need all their digits to read back exactly.
    const double a = n == 1 ? largest : n == 2 ? std::nextafter(largest, 0.0) : 1.0 / n;
    lines.push_back(std::to_string(n) + "=Idx:" + std::to_string(n % 10) + ";A:" + FloatToFullText(a) +
                    ";B:" + FloatToFullText(-a) + ";C:c" + std::to_string(n) + ";");
  }
  store.ResetSettingsCache();
  store.FileLines() = lines;
  w->LoadActivityCoefficients();
  ASSERT_EQ(w->RelationCount(), 20000);
  EXPECT_EQ(w->Relation(1).A, largest);
  EXPECT_EQ(w->Relation(2).B, -std::nextafter(largest, 0.0));
  EXPECT_EQ(w->Relation(3).A, 1.0 / 3);
  // The largest double is shown with seventeen significant digits, which read back to the same
  // value. 1/20000 is shown in plain notation as 0.00005.
  EXPECT_EQ(ItemRow(0), (Row{"1", "[1]", "1.7976931348623157E308", "-1.7976931348623157E308", "c1"}));
  EXPECT_EQ(ItemRow(19999), (Row{"0", "[20000]", "0.00005", "-0.00005", "c20000"}));

  store.ResetSettingsCache();
  store.SetCachedFileName(file.string());
  w->SaveActivityCoefficients();
  ASSERT_EQ(store.SaveSettingsFile(file.string()), 1);
  store.ResetSettingsCache();
  ASSERT_EQ(store.OpenSettingsFile(file.string()), 1);
  w->LoadActivityCoefficients();
  ASSERT_EQ(w->RelationCount(), 20000);
  // A sample after the full save and load: both extremes, 1/3 and 1/7, whose digits never end, and
  // the last two relations.
  for (int n : {1, 2, 3, 7, 19999, 20000}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(w->Relation(n).A, n == 1 ? largest : n == 2 ? std::nextafter(largest, 0.0) : 1.0 / n);
    EXPECT_EQ(w->Relation(n).B, -w->Relation(n).A);
    EXPECT_EQ(w->Relation(n).type, n % 10);
  }
  // A count beyond the section's lines is no count; the count line itself holds no relation.
  store.ResetSettingsCache();
  // The number of relations read is bounded by the lines that follow the count line, so this
  // largest int yields the one relation present.
  store.FileLines() = {"[ActivityCoefficients]", "Count=2147483647", "1=Idx:6;A:2;B:0.5;C:;"};
  w->LoadActivityCoefficients();
  EXPECT_EQ(w->RelationCount(), 1);
  EXPECT_EQ(w->Relation(1).type, 6);
}

// With no relations, saving adds no section and leaves the cached lines exactly as the System
// section wrote them. Loading from lines without the section empties the list, returns the
// capacity to nine, and leaves [1] unresolvable.
TEST_F(AfcWindowTest, AnEmptyListWritesNoSectionAndASystemWithoutOneReadsEmpty) {
  SettingsReader& store = SettingsStore();
  store.ResetSettingsCache();
  store.SelectSection("System");
  store.SetKeyValue("T", "25");
  store.WriteSection("System");
  w->SaveActivityCoefficients();
  EXPECT_EQ(store.FileLines(), (std::vector<std::string>{"[System]", "  T=25"}));
  Add(6, "1", "1", "");
  w->LoadActivityCoefficients();
  EXPECT_EQ(w->RelationCount(), 0);
  EXPECT_EQ(w->Capacity(), 9);
  EXPECT_EQ(w->ActivityCoefficientOfRelation("[1]", "0.5", 300), 1.0);
}

// The older section is replaced whole, its three relations by the one present, and the section
// after it stays where it was.
TEST_F(AfcWindowTest, TheSectionIsWrittenWholeOverAnOlderOne) {
  SettingsReader& store = SettingsStore();
  store.ResetSettingsCache();
  store.FileLines() = {"[ActivityCoefficients]", "  Count=3", "  1=Idx:1;A:1;B:1;C:;", "  2=Idx:1;A:1;B:1;C:;",
                       "  3=Idx:1;A:1;B:1;C:;", "[Memo]", "  #note"};
  Add(8, "10", "2", "only");
  w->SaveActivityCoefficients();
  EXPECT_EQ(store.FileLines(), (std::vector<std::string>{"[ActivityCoefficients]", "  Count=1",
                                                          "  1=Idx:8;A:10;B:2;C:only;", "[Memo]", "  #note"}));
}

// Relation i is read from key i, and the number read is the smaller of the count and the lines
// after the count line. With Count = 2 and keys 1 and 3, that gives two relations: key 2 is
// missing and reads as zeros, and key 3 is never asked for. A negative or unreadable count gives
// none. Tags may come in any order, and a comment may run to the end of its line.
TEST_F(AfcWindowTest, ReadingDoubtfulSections) {
  struct Case {
    std::vector<std::string> lines;
    std::vector<Row> rows;
    const char* why;
  } cases[] = {
      {{"[ActivityCoefficients]", "  Count=2", "  1=Idx:7;A:1,5;B:x;C:c;", "  3=Idx:2;A:1;B:1;C:;"},
       {{"7", "[1]", "1.5", "0", "c"}, {"0", "[2]", "0", "0", ""}},
       "a missing line reads as type 0 with zeros; an unreadable B as 0"},
      {{"[ActivityCoefficients]", "  Count=1000000000", "  1=Idx:3;A:1;B:2;C:;"},
       {{"3", "[1]", "1", "2", ""}},
       "a count beyond the lines of the section"},
      {{"[ActivityCoefficients]", "  Count=3", "  1=Idx:3;A:1;B:2;C:;"},
       {{"3", "[1]", "1", "2", ""}},
       "a section cut after its first relation reads no empty one for its count line"},
      {{"[ActivityCoefficients]", "  Count=1"}, {}, "a count without its relation"},
      {{"[ActivityCoefficients]", "  Count=-4", "  1=Idx:3;A:1;B:2;C:;"}, {}, "a negative count"},
      {{"[ActivityCoefficients]", "  Count=abc"}, {}, "an unreadable count"},
      {{"[ActivityCoefficients]", "  Count=1", "  1=B:2;A:4;Idx:5;C:comment;"},
       {{"5", "[1]", "4", "2", "comment"}},
       "tags in another order"},
      {{"[ActivityCoefficients]", "  Count=1", "  1=Idx:1;A:4;B:2;C:no end"},
       {{"1", "[1]", "4", "2", "no end"}},
       "a comment without its closing ';'"},
  };
  SettingsReader& store = SettingsStore();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    store.ResetSettingsCache();
    store.FileLines() = c.lines;
    w->LoadActivityCoefficients();
    ASSERT_EQ(w->RelationCount(), int(c.rows.size()));
    for (int i = 0; i < w->RelationCount(); ++i) EXPECT_EQ(ItemRow(i), c.rows[i]) << i;
    // After every load, as after every add, the capacity stays above the count.
    EXPECT_GT(w->Capacity(), w->RelationCount());
  }
  // A type beyond the ten has no formula: the reference gives no value.
  store.ResetSettingsCache();
  // A type outside the ten is kept when loading, but it has no formula to evaluate.
  store.FileLines() = {"[ActivityCoefficients]", "  Count=1", "  1=Idx:15;A:1;B:2;C:;"};
  w->LoadActivityCoefficients();
  ASSERT_EQ(w->RelationCount(), 1);
  double gamma = 0;
  EXPECT_EQ(w->EvaluateRelation("[1]", "0.5", 300, gamma), AfcEvaluation::NotEvaluable);
  EXPECT_EQ(gamma, 1.0);
}

// ---------------------------------------------------------------------------------------------
// A calculation whose coefficient comes from a relation

class AfcCalculationTest : public orvtest::OrvantoTest {
 protected:
  void SetUp() override {
    // The base set-up starts the program first. The hook is saved after that start-up, and the
    // relation window is created before the hooks are installed, so the calculation asks this
    // window.
    OrvantoTest::SetUp();
    saved = EqlMainHooks.RelationValue;
    afc = std::make_unique<TAfcWnd>();
    InstallActivityCoefficientHooks();
  }
  void TearDown() override {
    // Put back before the window goes, so no step of the teardown can call a hook that points at a
    // destroyed window.
    EqlMainHooks.RelationValue = saved;
    afc.reset();
    OrvantoTest::TearDown();
  }
  void AddRelation(int type, const std::string& a, const std::string& b) {
    afc->MnuType[type]->Click();
    afc->EditA->UserSetText(a);
    afc->EditB->UserSetText(b);
    afc->BtnAdd->Click();
  }
  // Oxygen over solid iron and carbon, the iron's coefficient from the cell text.
  int RunIron(const std::string& cell, const std::string& ironX = "") {
    // The Fe row takes the start value of x in its fourth column and the coefficient cell in its
    // sixth. The returned index assumes species are numbered slot after slot, so Fe is the first
    // species after those ending in slot 5.
    Fill(1, {{"O2 (g)", "1"}});
    Fill(6, {{"Fe (s)", "1", "", ironX, "", cell}, {"C (s)", "1"}});
    Calculate("1000");
    return PhaseSlotTable.SpeciesEnd[5] + 1;
  }

  decltype(OrvantoHooks::RelationValue) saved;
  std::unique_ptr<TAfcWnd> afc;
};

// The relation's constant 0.5 reaches the solver as Fe's coefficient, unforced, at the 1000 K of
// the run. Typing 0.5 in place of "[1]" must give the same output within 1e-9 absolute plus
// relative.
TEST_F(AfcCalculationTest, TheSolverTakesTheCoefficientOfTheRelation) {
  AddRelation(6, "0", "0.5");  // [1]: the constant 0.5
  const int fe = RunIron("[1]");
  // If the run fails, the message includes the logged text for an unavailable relation.
  ASSERT_TRUE(m->ResultsValidFlag) << Text(RelationUnavailableId);
  ASSERT_EQ(EqlKernel->SpeciesName(fe), "Fe");
  EXPECT_FALSE(EqlKernel->SpeciesForced(fe));
  EXPECT_NEAR(double(EqlKernel->ActivityCoefficient(fe)), 0.5, 1e-12);
  EXPECT_EQ(afc->LastTemperature, 1000.0);
  // The same system with the number in the cell gives the same equilibrium.
  const double outWithRelation = Cell(6, ColOut, 1);
  RunIron("0.5");
  ASSERT_TRUE(m->ResultsValidFlag);
  EXPECT_NEAR(Cell(6, ColOut, 1), outWithRelation, 1e-9 + 1e-9 * std::abs(outWithRelation));
}

TEST_F(AfcCalculationTest, TheRelationSeesTheTemperatureAndTheMoleFraction) {
  // exp(-693.147/1000) = exp(-0.693147) ≈ 0.5 at 1000 K, since ln 2 ≈ 0.693147.
  AddRelation(8, "-693.147", "1");  // [1]: exp(-693.147/T), 0.5 at 1000 K
  AddRelation(6, "0.8", "0.1");     // [2]: 0.8 (1 - x) + 0.1
  int fe = RunIron("[1]");
  ASSERT_TRUE(m->ResultsValidFlag) << Text(RelationUnavailableId);
  EXPECT_NEAR(double(EqlKernel->ActivityCoefficient(fe)), std::exp(-693.147 / 1000), 1e-12);
  // The x cell of the row is where the rounds start: the result's coefficient is the relation at
  // the result's own mole fraction, from whatever start.
  fe = RunIron("[2]", "0.25");
  ASSERT_TRUE(m->ResultsValidFlag) << Text(RelationUnavailableId);
  const double x = double(EqlKernel->MoleFraction(fe));
  // The result's x differs from the 0.25 start by more than 0.01, so a coefficient frozen at the
  // start value would fail the next check.
  EXPECT_GT(std::abs(x - 0.25), 0.01);
  EXPECT_NEAR(double(EqlKernel->ActivityCoefficient(fe)), 0.8 * (1 - x) + 0.1, 1e-8);
  const double out = Cell(6, ColOut, 1);
  // An empty start, 0.9 and 0 must all converge to the same output within a relative 1e-7.
  for (const char* start : {"", "0.9", "0"}) {
    fe = RunIron("[2]", start);
    ASSERT_TRUE(m->ResultsValidFlag) << start;
    EXPECT_NEAR(Cell(6, ColOut, 1), out, 1e-7 * out) << start;
  }
}

// A reference that divides by zero and one that names no relation both stop the run: a message
// naming the cell's reference is logged, the results are not valid, and no message with id 1593 is
// logged. Calculate empties the log before each run, so each pass sees only its own messages.
TEST_F(AfcCalculationTest, AReferenceWithoutAValueStopsTheRun) {
  AddRelation(6, "0", "0.5");
  AddRelation(2, "1", "0");  // [2] divides by zero
  for (const char* cell : {"[2]", "[3]"}) {
    SCOPED_TRACE(cell);
    RunIron(cell);
    EXPECT_TRUE(Logged(RelationUnavailableId));
    EXPECT_NE(Text(RelationUnavailableId).find(cell), std::string::npos) << Text(RelationUnavailableId);
    EXPECT_FALSE(m->ResultsValidFlag);
    EXPECT_FALSE(Logged(1593));
  }
}

}  // namespace
