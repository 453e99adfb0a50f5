// The record lookup component and its window over an engine table: the
// default lists, the start position, the find-text search and what the
// caller's table sees after OK, Cancel and a record it cannot find.

#include "common/forms/lookup_dialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/forms/lookup_form.h"
#include "engine/query/dataset/program_table.h"
#include "engine/storage/data_session.h"
#include "forms_fixture.h"
#include "modal_script.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"
#include "support/temp_dir.h"

namespace norvik::test {
namespace {

// Runs the record lookup component over a CUSTOMER table and checks its window as well as the
// table of the caller. CreateCustomers writes the rows and closes its table; OpenCaller then opens
// another one on the same data, whose position the tests watch. The window browses a data set of
// its own, so moving in it leaves the caller alone until ufExecute carries over a record chosen
// with OK. Some tests only call upPrepareDialog and then the form's handlers directly; others let
// a LookupScript act while a window is modal. The last one drives the text search without the
// dialog.
std::string CustId(int n) { return "C" + std::string(n < 10 ? "00" : n < 100 ? "0" : "") + IntToStr(n); }

// Copies the list into a vector, so a failed comparison prints the items.
std::vector<std::string> Items(const TStringList& list) {
  std::vector<std::string> items;
  for (int i = 0; i < list.Count(); ++i) items.push_back(list[i]);
  return items;
}

// CUSTOMER with a primary key, three named indexes and Rows rows: CUST_ID
// C001.., NAME "Name n", CITY "City n mod 7", NOTE empty, AMOUNT n.
class LookupDialogTest : public FormsTest {
 protected:
  LookupDialogTest() : session_(std::make_unique<TDataSession>()) {
    session_->LockRetryCount = 1;
    session_->LockWaitTime = 1;
    directory_ = session_->OpenDirectory("DB", dir_.path().string());
  }
  // The order matters: the dialog first, then the tables, then their folder. Left to the language,
  // dialog_ would be destroyed last, because it is declared before the session and the tables.
  ~LookupDialogTest() override {
    dialog_.reset();
    tables_.clear();
    session_->CloseDirectory(directory_);
  }

  // Each call adds another table object on the same CUSTOMER data. The vector holds pointers, so
  // references handed out earlier stay valid as it grows.
  TCTable& NewTable() {
    tables_.push_back(std::make_unique<TCTable>(nullptr));
    TCTable& table = *tables_.back();
    table.SetDataDirectory(directory_);
    table.SetTableName("CUSTOMER");
    return table;
  }

  // fill runs after the default values and before Post, so it can replace any of them for chosen
  // rows.
  void CreateCustomers(int rows, const std::function<void(int, TDataSet&)>& fill = {}) {
    TCTable& table = NewTable();
    table.FieldDefs().Add("CUST_ID", ftString, 10);
    table.FieldDefs().Add("NAME", ftString, 30);
    table.FieldDefs().Add("CITY", ftString, 16);
    table.FieldDefs().Add("NOTE", ftString, 40);
    table.FieldDefs().Add("AMOUNT", ftInteger);
    table.IndexDefs().Add("", "CUST_ID", {ixPrimary, ixUnique});
    table.IndexDefs().Add("byName", "NAME", {ixCaseInsensitive});
    table.IndexDefs().Add("byCity", "CITY;CUST_ID", {});
    table.IndexDefs().Add("byAmount", "AMOUNT", {});
    table.CreateTable();
    table.Open();
    // One transaction, so the rows reach the files at once.
    directory_->StartTransaction();
    for (int n = 1; n <= rows; ++n) {
      table.Append();
      // CustId pads to three digits, so 7 gives C007 and key order equals number order up to 999.
      table.FieldByName("CUST_ID")->SetAsString(CustId(n));
      table.FieldByName("NAME")->SetAsString("Name " + IntToStr(n));
      table.FieldByName("CITY")->SetAsString("City " + IntToStr(n % 7));
      table.FieldByName("AMOUNT")->SetAsInteger(n);
      if (fill) fill(n, table);
      table.Post();
    }
    directory_->Commit(true);
    table.Close();
  }

  // The caller's table, open on its primary index.
  TCTable& OpenCaller() {
    TCTable& table = NewTable();
    table.Open();
    return table;
  }

  // Freed before the tables: its working copy is a table of the folder.
  std::optional<TDBLookupDialog> dialog_{std::in_place, nullptr};
  TDBLookupDialog& dialog = *dialog_;

 private:
  TempDir dir_;
  std::unique_ptr<TDataSession> session_;
  TDataDirectory* directory_ = nullptr;
  std::vector<std::unique_ptr<TCTable>> tables_;
};

using LookupScript = ModalScript<TForm>;

// The data set behind the window's grid, not the caller's. It is reached through the form, so
// upPrepareDialog has to run first.
TDataSet& Browsed(TDBLookupDialog& dialog) { return *dialog.LookupForm()->srcMain->DataSet(); }

TEST_F(LookupDialogTest, ListsFallBackToTheFieldsAndIndexesOfTheTable) {
  CreateCustomers(3);
  struct Case {
    const char* fields;
    const char* displays;
    const char* widths;
    std::vector<std::string> fieldList, labelList, widthList;
  };
  // Without lists, every field of the table appears under its own name. Text fields take their
  // size as width; AMOUNT is added without a size and gets 20.
  const std::vector<Case> cases = {
      {"", "", "", {"CUST_ID", "NAME", "CITY", "NOTE", "AMOUNT"},
       {"CUST_ID", "NAME", "CITY", "NOTE", "AMOUNT"}, {"10", "30", "16", "40", "20"}},
      // Unknown fields go with their captions.
      {"NAME,AMOUNT,X", "a,b,x", "", {"NAME", "AMOUNT"}, {"a", "b"}, {"30", "20"}},
      // Too few captions: the names serve; widths of the right count stay.
      {"CITY, NAME", "only one", "5,6", {"CITY", "NAME"}, {"CITY", "NAME"}, {"5", "6"}},
  };
  for (const Case& c : cases) {
    // A new dialog for each case, so no list prepared for one case reaches the next.
    TDBLookupDialog d(nullptr);
    d.strFields = c.fields;
    d.strFieldDisplays = c.displays;
    d.strFieldWidths = c.widths;
    d.strIndexes = "";
    d.SetrDataSet(&OpenCaller());
    d.upPrepareDialog();
    ASSERT_TRUE(d.Prepared()) << c.fields;
    TfrmLookup& form = *d.LookupForm();
    // The first order is byName, so its field goes first.
    std::vector<std::string> fields = c.fieldList, labels = c.labelList, widths = c.widthList;
    // Moves NAME to the front and keeps the rest in order, as the form does. In the last case
    // CITY, NAME with widths 5, 6 becomes NAME, CITY with 6, 5; captions and widths must turn with
    // the fields to stay matched.
    for (size_t i = 0; i < fields.size(); ++i) {
      if (fields[i] != "NAME" || i == 0) continue;
      for (auto* v : {&fields, &labels, &widths}) std::rotate(v->begin(), v->begin() + i, v->begin() + i + 1);
    }
    EXPECT_EQ(Items(form.FieldList), fields) << c.fields;
    EXPECT_EQ(Items(form.FieldLabelList), labels) << c.fields;
    EXPECT_EQ(Items(form.FieldWidthList), widths) << c.fields;
    // With no indexes given, the three named ones are offered; the primary index isn't among them.
    EXPECT_EQ(Items(form.OrderList), (std::vector<std::string>{"byName", "byCity", "byAmount"}));
    EXPECT_EQ(Items(form.OrderLabelList), Items(form.OrderList));
    ASSERT_EQ(form.grdMain->Columns().Count(), static_cast<int>(fields.size()));
    EXPECT_EQ(form.grdMain->Columns()[0]->Title().Caption, labels[0]);
    EXPECT_EQ(form.cbxOrders->Items().Count(), 3);
    EXPECT_EQ(form.SearchField, "NAME");
    EXPECT_TRUE(form.Indexed);
  }
}

TEST_F(LookupDialogTest, ChoosingAnIndexPutsItsFieldsFirstAndTypedKeysSearchIt) {
  CreateCustomers(20);
  dialog.SetrDataSet(&OpenCaller());
  dialog.upPrepareDialog();
  TfrmLookup& form = *dialog.LookupForm();
  // The handler is called by hand after the item is set, and it does the reordering that the
  // checks below look at.
  form.cbxOrders->SetItemIndex(form.cbxOrders->Items().IndexOf("byCity"));
  form.cbxOrdersChange(form.cbxOrders);
  EXPECT_EQ(form.FieldList[0], "CITY");
  EXPECT_EQ(form.FieldList[1], "CUST_ID");
  EXPECT_EQ(form.OrderList[0], "byCity");
  EXPECT_EQ(form.SearchField, "CITY");
  // "City 3" belongs to rows 3, 10 and 17. byCity orders equal cities by CUST_ID, so the search
  // stops at C003.
  for (char key : std::string("City 3")) form.edtSearchKeyPress(key);
  EXPECT_EQ(Browsed(dialog).FieldByName("CITY")->AsString(), "City 3");
  EXPECT_EQ(Browsed(dialog).FieldByName("CUST_ID")->AsString(), "C003");
  // An order naming a field: primary index again, contains-search on the field.
  form.OrderList.Add("NOTE");
  form.OrderLabelList.Add("Note");
  form.cbxOrders->Items().Add("Note");
  form.cbxOrders->SetItemIndex(3);
  form.cbxOrdersChange(form.cbxOrders);
  EXPECT_FALSE(form.Indexed);
  EXPECT_EQ(static_cast<TCTable&>(Browsed(dialog)).IndexName(), "");
  EXPECT_EQ(form.FieldList[0], "NOTE");
}

TEST_F(LookupDialogTest, OpensOnThePrefixAndMovesTheCallerOnlyAfterOK) {
  CreateCustomers(30);
  TCTable& caller = OpenCaller();
  dialog.rFieldName = "CUST_ID";
  // Lower case on purpose: the start value finds C020, the first key beginning with C02, whatever
  // its case.
  dialog.rFieldValue = "c02";
  dialog.SetrDataSet(&caller);
  std::string opened;
  {
    // The script acts while ufExecute waits in the modal window. Its block ends before the second
    // script is set up.
    LookupScript script([&](TForm* form) {
      auto* lookup = static_cast<TfrmLookup*>(form);
      TDataSet& grid = *lookup->srcMain->DataSet();
      opened = grid.FieldByName("CUST_ID")->AsString();
      // Moves the window's own data set from C020 to C021; the caller follows only once OK has
      // closed the window.
      grid.Next();
      form->SetModalResult(mrOk);
    });
    EXPECT_TRUE(dialog.ufExecute());
  }
  EXPECT_EQ(opened, "C020");
  // After OK the value holds the full key of the chosen record, no longer the prefix that was
  // passed in.
  EXPECT_EQ(dialog.rFieldValue, "C021");
  EXPECT_EQ(dialog.rIDFieldName, "CUST_ID");
  EXPECT_EQ(caller.FieldByName("CUST_ID")->AsString(), "C021");

  // Cancel: nothing moves, nothing changes.
  caller.First();
  dialog.rFieldValue = "C02";
  {
    LookupScript script([&](TForm* form) {
      // The window goes to C030, yet after Cancel the caller stays on C001 and the prefix stays as
      // given.
      static_cast<TfrmLookup*>(form)->srcMain->DataSet()->Last();
      form->SetModalResult(mrCancel);
    });
    EXPECT_FALSE(dialog.ufExecute());
  }
  EXPECT_EQ(caller.FieldByName("CUST_ID")->AsString(), "C001");
  EXPECT_EQ(dialog.rFieldValue, "C02");
  EXPECT_TRUE(answers.Texts().empty());
}

TEST_F(LookupDialogTest, ARecordTheCallerCannotSeeIsNotReportedAsChosen) {
  CreateCustomers(10);
  TCTable& caller = OpenCaller();
  dialog.SetrDataSet(&caller);
  dialog.upPrepareDialog();
  // The caller's filter changed after the window was prepared.
  caller.SetFilter("CUST_ID <> 'C005'");
  caller.SetFiltered(true);
  caller.First();
  LookupScript script([&](TForm* form) {
    TDataSet& grid = *static_cast<TfrmLookup*>(form)->srcMain->DataSet();
    grid.Locate("CUST_ID", Variant(std::string("C005")), {});
    form->SetModalResult(mrOk);
  });
  // OK isn't enough for success: the record must also be found in the caller's table. Otherwise
  // the user gets a message and the caller keeps its place.
  EXPECT_FALSE(dialog.ufExecute());
  EXPECT_EQ(answers.Texts(), (std::vector<std::string>{"The selected record can not be found."}));
  EXPECT_EQ(caller.FieldByName("CUST_ID")->AsString(), "C001");
}

TEST_F(LookupDialogTest, FindTextTakesTheFirstColumnThatHoldsTheTextNotTheFirstRecord) {
  // Row 40 holds the text in NOTE and row 90 in NAME, so the earlier record has it in the later
  // column.
  CreateCustomers(100, [](int n, TDataSet& table) {
    if (n == 40) table.FieldByName("NOTE")->SetAsString("zebra crossing");
    if (n == 90) table.FieldByName("NAME")->SetAsString("Zebra Ltd");
  });
  TCTable& caller = OpenCaller();
  // NAME comes before NOTE in this list, which makes the search try all names first and reach C090
  // before it would look at the note of C040.
  dialog.strFields = "NAME,CITY,NOTE";
  dialog.strIndexes = "byAmount";
  dialog.SetrDataSet(&caller);
  std::string chosen;
  LookupScript script([&](TForm* form) {
    // The same script is called for both windows, because clicking btnFindText opens the search
    // window inside the first call. The type is tested first to tell them apart.
    if (auto* search = dynamic_cast<TfrmDBTextSearch*>(form)) {
      search->cbxSearchText->SetCaption("ZEBRA");
      search->cbxSearchTextChange(search->cbxSearchText);
      search->spbSearch->Click();
      return;
    }
    auto* lookup = static_cast<TfrmLookup*>(form);
    lookup->btnFindText->Click();
    chosen = lookup->srcMain->DataSet()->FieldByName("CUST_ID")->AsString();
    EXPECT_EQ(lookup->LastFindText, "ZEBRA");
    EXPECT_EQ(lookup->FieldList[0], "NAME");
    EXPECT_EQ(lookup->SearchField, "NAME");
    form->SetModalResult(mrOk);
  });
  EXPECT_TRUE(dialog.ufExecute());
  // One call for the lookup window and one for the search window nested in it.
  EXPECT_EQ(script.shown, 2);
  EXPECT_EQ(chosen, "C090");
  EXPECT_EQ(caller.FieldByName("CUST_ID")->AsString(), "C090");
}

TEST_F(LookupDialogTest, F3FindsTheLastFoundTextAgainAndWrapsAtTheEnd) {
  // Row 12 is the last one, so the second match leaves nothing further down to search.
  CreateCustomers(12, [](int n, TDataSet& table) {
    if (n == 3 || n == 12) table.FieldByName("NOTE")->SetAsString("zebra crossing");
  });
  dialog.strFields = "NAME,NOTE";
  // AMOUNT equals the row number, so this order visits the records as C001 to C012.
  dialog.strIndexes = "byAmount";
  dialog.SetrDataSet(&OpenCaller());
  dialog.upPrepareDialog();
  TfrmLookup& form = *dialog.LookupForm();
  TDataSet& grid = Browsed(dialog);
  grid.First();
  auto current = [&] { return grid.FieldByName("CUST_ID")->AsString(); };
  // Nothing found yet: F3 does nothing.
  Word key = VK_F3;
  form.grdMainKeyDown(form.grdMain, key, {});
  EXPECT_EQ(current(), "C001");
  {
    LookupScript script([](TForm* f) {
      auto* search = static_cast<TfrmDBTextSearch*>(f);
      search->cbxSearchText->SetCaption("zebra");
      search->cbxSearchTextChange(search->cbxSearchText);
      search->spbSearch->Click();
    });
    form.btnFindText->Click();
  }
  EXPECT_EQ(current(), "C003");
  EXPECT_EQ(form.LastFindText, "zebra");
  // F3 goes on after the current record; starting on it would find C003 again.
  form.grdMainKeyDown(form.grdMain, key, {});
  EXPECT_EQ(current(), "C012");
  // From the last record the search asks to start again from the top.
  answers.Answer(mrYes);
  // F3 works from the button as well as from the grid. Answering yes takes the search past the end
  // and round to C003.
  form.btnFindTextKeyDown(form.btnFindText, key, {});
  EXPECT_EQ(current(), "C003");
  EXPECT_EQ(answers.Texts(),
            (std::vector<std::string>{"End of table.\rDo you want to search from beginning?"}));
}

TEST_F(LookupDialogTest, FindTextOverManyRowsShowsProgressAndStopsAtCancel) {
  // The table must be large enough for 500 progress reports, or Cancel would never be clicked.
  constexpr int kRows = 50000;
  CreateCustomers(kRows);
  TCTable& table = OpenCaller();
  table.MoveBy(9);
  auto* search = new TfrmDBTextSearch(nullptr);
  search->srcFind->SetDataSet(&table);
  // No row holds this text, so the search can't end early on a match.
  search->SearchText = "not there";
  search->SearchFieldList.Add("NAME");
  search->SearchFieldList.Add("NOTE");
  std::vector<int> positions;
  search->OnProgress = [&](TfrmDBTextSearch* sender) {
    positions.push_back(sender->ProgressBar->Position());
    // Clicks Cancel from inside the search's own callback, so the search has to notice it while it
    // runs.
    if (positions.size() == 500) sender->spbCancel->Click();
  };
  EXPECT_LE(search->ufSearchTable(&table, "not there", 0), 0);
  EXPECT_TRUE(search->Cancelled);
  EXPECT_EQ(search->ProgressBar->Max(), kRows);
  // Exactly 500 reports means that none came after Cancel.
  ASSERT_EQ(positions.size(), 500u);
  // Sorted order allows equal neighbours, so a bar that never moved would pass; the next check
  // demands real progress.
  EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
  EXPECT_GT(positions.back(), positions.front());
  // Cancelling gives two messages in this order: the cancellation, then the usual report that the
  // text wasn't found.
  EXPECT_EQ(answers.Texts(), (std::vector<std::string>{"Search text canceled by user.",
                                                       "\"not there\" Search text not found."}));
  // The search gave up, so the table is back where it started.
  EXPECT_EQ(table.FieldByName("CUST_ID")->AsString(), "C001");
  // The search form was made without an owner, so the test frees it.
  search->Free();
}

}  // namespace
}  // namespace norvik::test
