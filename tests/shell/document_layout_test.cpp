// The layout of document forms: tab-order moves renumber the section, and
// saving writes the settings rows the document forms read.

#include "shell/document_layout_rules.h"

#include "shell/document_layout_form.h"

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "common/settings_rows.h"
#include "users_fixture.h"

namespace norvik::test {
namespace {

// Fills a layout table with rows for several forms and sections, moves tab orders or saves, and
// compares the outcome with expected lists. Rows go in through Add, which numbers them per form
// and section, and come back through ByOrder, which also checks that the numbers have no gap or
// duplicate. The rule functions are called directly on the fixture's tables, while the last test
// drives the form and then reads the same stored rows. ByOrder and IdOf walk the layout table, so
// it must be open and its cursor is moved by them.
class DocumentLayoutTest : public ShellDataTest {
 protected:
  TCTable& layout = CreateTable("LAYOUT.DB", "Norvikdbase");
  TCTable& rsc = CreateTable("SYSRSC.DB", "Norvikdbase", TRows::Delivered);

  struct Row {
    const char* form;
    int section;
    const char* caption;  // heading control
    const char* heading;
    const char* component;
    bool shown;
  };
  // Appends rows with tab orders 1.. per form and section, in the order given.
  void Add(const std::vector<Row>& rows) {
    layout.Open();
    // Lives for one call, so a second Add for the same form and section would number from 1 again
    // and create duplicate orders.
    std::map<std::string, int> orders;
    for (const Row& r : rows) {
      layout.Append();
      layout.FieldByName("RscType")->SetAsString(r.form);
      layout.FieldByName("RscSection")->SetAsString(ufLayoutSection(r.section));
      // The name is stored with a blank on both sides, yet the saved settings are looked up as
      // "InvoiceSection1..." without them, so saving has to cope with the padding.
      layout.FieldByName("RscName")->SetAsString(std::string(" Invoice") + "Section" + std::to_string(r.section) + " ");
      layout.FieldByName("CompDisplay")->SetAsString(r.component);
      layout.FieldByName("CompCaption")->SetAsString(r.heading);
      layout.FieldByName("Caption")->SetAsString(r.caption);
      layout.FieldByName("Component")->SetAsString(r.component);
      layout.FieldByName("RscOption")->SetAsBoolean(r.shown);
      // A new map entry starts at 0 and is incremented before use, so the first row of a form and
      // section gets 1. In SixRows, c1 to c6 get 1 to 6, while so1 and t1 each get 1.
      layout.FieldByName("RscOrder")->SetAsInteger(++orders[std::string(r.form) + ufLayoutSection(r.section)]);
      layout.Post();
    }
  }
  // Component names of a section by tab order.
  std::vector<std::string> ByOrder(const char* form, int section) {
    // The order comes first in the pair so that the sort below goes by it; the name decides only
    // between equal orders.
    std::vector<std::pair<int, std::string>> rows;
    for (layout.First(); !layout.Eof(); layout.Next()) {
      if (layout.FieldByName("RscType")->AsString() == form &&
          layout.FieldByName("RscSection")->AsString() == ufLayoutSection(section)) {
        rows.emplace_back(layout.FieldByName("RscOrder")->AsInteger(),
                          layout.FieldByName("Component")->AsString());
      }
    }
    std::sort(rows.begin(), rows.end());
    std::vector<std::string> names;
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
      // After sorting, row i must hold i + 1. Orders 1, 2, 2 or 1, 3 both fail here. EXPECT is
      // used because an ASSERT can't return from a function that yields a value.
      EXPECT_EQ(rows[i].first, i + 1) << "orders stay 1..n";
      names.push_back(rows[i].second);
    }
    return names;
  }
  // Searches by component name alone, across forms and sections, and takes the first hit. Test
  // rows therefore need distinct component names; -1 means there is no such row.
  int IdOf(const char* component) {
    for (layout.First(); !layout.Eof(); layout.Next()) {
      if (layout.FieldByName("Component")->AsString() == component) {
        return layout.FieldByName("RscId")->AsInteger();
      }
    }
    return -1;
  }
  // Besides the six rows to be moved, it adds one row of another form and one of another section,
  // which show whether a move reaches too far.
  void SixRows() {
    std::vector<Row> rows;
    for (const char* c : {"c1", "c2", "c3", "c4", "c5", "c6"}) rows.push_back({"frmInvoice", 1, "lbl", "H", c, true});
    rows.push_back({"frmSO", 1, "lbl", "H", "so1", true});  // another form, untouched
    rows.push_back({"frmInvoice", 2, "lbl", "H", "t1", true});
    Add(rows);
  }
};

// The cases build on each other: each starts from the order the previous one left. Moving c2 from
// 2 to 5 shifts c3, c4 and c5 down by one, and entries outside 1 to 6 are pulled to the nearest
// end, so 0 is stored as 1 and 99 as 6.
TEST_F(DocumentLayoutTest, MovingATabOrderRenumbersTheRowsBetween) {
  SixRows();
  struct Case {
    const char* component;
    int entered, stored;
    std::vector<std::string> after;
  } const cases[] = {
      {"c2", 5, 5, {"c1", "c3", "c4", "c5", "c2", "c6"}},
      {"c2", 5, 5, {"c1", "c3", "c4", "c5", "c2", "c6"}},  // the same order: nothing
      {"c6", 0, 1, {"c6", "c1", "c3", "c4", "c5", "c2"}},
      {"c1", 99, 6, {"c6", "c3", "c4", "c5", "c2", "c1"}},
      {"c5", 2, 2, {"c6", "c5", "c3", "c4", "c2", "c1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.component + std::string(" -> ") + std::to_string(c.entered));
    EXPECT_EQ(upMoveTabOrder(layout, IdOf(c.component), c.entered), c.stored);
    EXPECT_EQ(ByOrder("frmInvoice", 1), c.after);
  }
  EXPECT_EQ(ByOrder("frmSO", 1), std::vector<std::string>{"so1"});
  EXPECT_EQ(ByOrder("frmInvoice", 2), std::vector<std::string>{"t1"});
}

TEST_F(DocumentLayoutTest, RandomMovesMatchAListModel) {
  SixRows();
  std::vector<std::string> model = {"c1", "c2", "c3", "c4", "c5", "c6"};
  // The fixed seed gives the same moves on each run, so a failing step can be repeated.
  std::mt19937 random(29);
  for (int step = 0; step < 40; ++step) {
    // Copied, not referenced, because the erase below changes the vector the name comes from.
    const std::string moved = model[random() % model.size()];
    // Gives -1 to 7, so entries below 1 and above 6 occur too. The cast comes before the
    // subtraction, which would wrap around in unsigned arithmetic.
    const int entered = static_cast<int>(random() % 9) - 1;
    const int target = std::clamp(entered, 1, 6);
    model.erase(std::find(model.begin(), model.end(), moved));
    // Inserting after the erase makes target the final position. Moving to 6 inserts at offset 5,
    // the end of the five names left, which is still valid.
    model.insert(model.begin() + (target - 1), moved);
    upMoveTabOrder(layout, IdOf(moved.c_str()), entered);
    ASSERT_EQ(ByOrder("frmInvoice", 1), model) << "step " << step;
  }
}

TEST_F(DocumentLayoutTest, SavingWritesTheSectionListsInTabOrder) {
  Add({{"frmInvoice", 1, "lblShip", "Ship To", "dbedtShip", true},
       {"frmInvoice", 1, "lblBill", "Bill To", "dbedtBill", false},
       {"frmInvoice", 1, "lblPhone", "Phone", "dbedtPhone", true},
       {"frmInvoice", 3, "lblMemo", "Memo", "dbmmoMemo", false},
       {"frmInvoice", 4, "x", "Item", "ItemNo", true},
       {"frmInvoice", 4, "x", "Qty", "Qty", false},
       {"frmInvoice", 4, "x", "Price", "Price", true},
       {"frmSO", 1, "lblOther", "Other", "dbedtOther", true}});
  // Phone was added third; moved to 1 it precedes Ship To in the expected lists, which shows that
  // they follow the tab order and not the order of entry.
  upMoveTabOrder(layout, IdOf("dbedtPhone"), 1);
  // An old value is planted so that the check below also proves that saving replaces an existing
  // text instead of adding to it.
  upSetRsc(rsc, "InvoiceSection1ComponentOn", "RscMemo", "stale");
  upWriteLayoutSettings(layout, rsc, "frmInvoice");
  // Items end in ", ", the last one included. The list of shown captions alternates control and
  // heading, while the hidden one names the control alone. Section 4 lists its shown columns by
  // heading and by field, so Qty appears in neither.
  const std::pair<const char*, const char*> rows[] = {
      {"InvoiceSection1CaptionOn", "lblPhone, Phone, lblShip, Ship To, "},
      {"InvoiceSection1CaptionOff", "lblBill, "},
      {"InvoiceSection1ComponentOn", "dbedtPhone, dbedtShip, "},
      {"InvoiceSection1ComponentOff", "dbedtBill, "},
      {"InvoiceSection3CaptionOn", ""},  // every row hidden
      {"InvoiceSection3ComponentOn", ""},
      {"InvoiceSection3ComponentOff", "dbmmoMemo, "},
      {"InvoiceSection4Title", "Item, Price, "},
      {"InvoiceSection4FieldList", "ItemNo, Price, "},
  };
  for (const auto& [name, value] : rows) EXPECT_EQ(ufGetRsc(rsc, name, "RscMemo"), value) << name;
  EXPECT_EQ(ufGetRsc(rsc, "InvoiceSection4Title", "RscType"), "frmInvoice") << "appended for the form";
  EXPECT_EQ(ufGetRsc(rsc, "InvoiceSection2CaptionOn", "RscType"), "") << "a section without rows";
  EXPECT_EQ(ufGetRsc(rsc, "InvoiceSection5Title", "RscType"), "");
}

// Covers names from both sides, and an unknown and an empty name, which fall back to black.
TEST(DocumentLayoutFormTest, HeaderColoursBySideOfTheDocument) {
  const std::pair<const char*, TColor> cases[] = {
      {"frmInvoice", clNavy}, {"frmRLend", clNavy}, {"frmReceive", clTeal},
      {"frmRBorrow", clTeal}, {"frmOther", clBlack}, {"", clBlack}};
  for (const auto& [name, colour] : cases) EXPECT_EQ(ufLayoutHeaderColor(name), colour) << name;
}

TEST_F(DocumentLayoutTest, TheFormCancelsHeadingsButNotTabOrdersAndSaveWritesTheRows) {
  SixRows();
  layout.Close();
  auto* form = new TfrmLayout(nullptr);
  form->upShowLayout("frmInvoice", "Layout for form Invoice");
  EXPECT_EQ(form->Caption(), "Layout for form Invoice");
  EXPECT_TRUE(form->Pages[4]->TabVisible());
  // Refers to a table held by the form, so it must not be used after the form is freed.
  TCTable& t = *form->tblLayout;
  EXPECT_EQ(t.RecordCount(), 6) << "the section's rows only";

  t.First();
  t.Edit();
  t.FieldByName("CompCaption")->SetAsString("Changed");
  t.Post();
  EXPECT_TRUE(form->btnCancel->Enabled());
  // The answer is set before the click, because cancelling asks for confirmation while the click
  // is being handled.
  answers.Answer(mrYes);
  form->btnCancel->Click();
  t.First();
  EXPECT_EQ(t.FieldByName("CompCaption")->AsString(), "H");

  t.Next();  // c2, order 2
  // The enter and exit handlers are called by hand around the edit, standing in for the focus
  // moving into and out of the order box.
  form->dbedtRscOrder1Enter(form->OrderEdits[0]);
  t.Edit();
  t.FieldByName("RscOrder")->SetAsInteger(5);
  form->dbedtRscOrder1Exit(form->OrderEdits[0]);
  EXPECT_FALSE(form->btnCancel->Enabled()) << "a renumbering cannot be cancelled";
  form->btnSaveClick(form->btnSave);
  EXPECT_EQ(ufGetRsc(rsc, "InvoiceSection1ComponentOn", "RscMemo"), "c1, c3, c4, c5, c2, c6, ");
  form->Free();
  // Reopened after the form is gone, so the order read here is what was stored and not the form's
  // own view.
  layout.Open();
  EXPECT_EQ(ByOrder("frmInvoice", 1), (std::vector<std::string>{"c1", "c3", "c4", "c5", "c2", "c6"}));

  auto* memo = new TfrmLayout(nullptr);
  memo->upShowLayout("frmCrMemo", "Layout for form Credit Memo");
  EXPECT_FALSE(memo->Pages[4]->TabVisible()) << "no history for credit memos";
  EXPECT_EQ(memo->Headers[0]->Color(), clNavy);
  memo->Free();
}

}  // namespace
}  // namespace norvik::test
