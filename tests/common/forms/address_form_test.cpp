// The address and name composers over engine tables: summaries rebuilt from
// the rows, the order parts are inserted in, the marker rows of states
// without cities, and name pick lists that keep their rows in any language.

#include "common/forms/address_form.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/forms/name_form.h"
#include "common/forms/translator.h"
#include "engine/query/dataset/tessel_table.h"
#include "engine/storage/data_session.h"
#include "forms_fixture.h"
#include "modal_script.h"
#include "platform/ui/application.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/control_builders.h"
#include "platform/data/field.h"
#include "support/temp_dir.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {
namespace {

// One record of a composer table. The first two fields form its key; the memo holds a list of
// names separated by commas, or nothing.
struct Row {
  std::string field1, field2, memo;
};

// Owns all that a composer needs: a temporary directory, an engine session on it, the tables and
// the forms. The tables are real files, so the tests can check what a form stored and not only
// what it shows.
class ComposerTest : public FormsTest {
 protected:
  ComposerTest() : session_(std::make_unique<TDataSession>()) {
    // A single retry and the shortest wait, so a record lock that cannot be had fails the test
    // soon instead of holding it up.
    session_->LockRetryCount = 1;
    session_->LockWaitTime = 1;
    directory_ = session_->OpenDirectory("DB", dir_.path().string());
  }
  ~ComposerTest() override {
    // The order matters: forms point at the tables through their data sources, and the tables lie
    // in the directory. Each has to go before the thing it uses.
    for (TForm* form : forms_) form->Free();
    tables_.clear();
    session_->CloseDirectory(directory_);
  }

  // A composer table (Field1, Field2, MemoField) holding the rows, open.
  TTesselTable& MakeTable(const std::string& name, const std::vector<Row>& rows) {
    // Held by pointer, so a reference handed out earlier stays good when the vector grows. The
    // button test keeps two tables at once.
    tables_.push_back(std::make_unique<TTesselTable>(nullptr));
    TTesselTable& table = *tables_.back();
    table.SetDataDirectory(directory_);
    table.SetTableName(name);
    table.FieldDefs().Add("Field1", ftString, 40);
    table.FieldDefs().Add("Field2", ftString, 40);
    table.FieldDefs().Add("MemoField", ftMemo, 10);
    // The unnamed primary index makes the pair of fields unique: one state can have many rows but
    // only one for each city. Fields and indexes have to be defined before CreateTable builds the
    // file from them.
    table.IndexDefs().Add("", "Field1;Field2", {ixPrimary, ixUnique});
    table.IndexDefs().Add("byField1", "Field1", {ixCaseInsensitive});
    table.CreateTable();
    table.Open();
    for (const Row& row : rows) {
      table.Append();
      table.FieldByName("Field1")->SetAsString(row.field1);
      table.FieldByName("Field2")->SetAsString(row.field2);
      table.FieldByName("MemoField")->SetAsString(row.memo);
      table.Post();
    }
    return table;
  }

  // Every row as (Field1, Field2, MemoField), on the primary index.
  static std::vector<std::vector<std::string>> Rows(TTesselTable& table) {
    std::vector<std::vector<std::string>> rows;
    // Switches the table itself to the primary index, so rows come back ordered by Field1 and then
    // Field2. A form on the same table shares this: after the call the index has changed and the
    // cursor stands at the end.
    table.SetIndexName("");
    for (table.First(); !table.Eof(); table.Next()) {
      rows.push_back({table.FieldByName("Field1")->AsString(), table.FieldByName("Field2")->AsString(),
                      table.FieldByName("MemoField")->AsString()});
    }
    return rows;
  }

  // The memo of the row (Key1, Key2), or "<no row>".
  static std::string MemoOf(TTesselTable& table, const std::string& key1, const std::string& key2) {
    for (const auto& row : Rows(table)) {
      if (row[0] == key1 && row[1] == key2) return row[2];
    }
    return "<no row>";
  }

  // The table and the language are in place before the form is shown. The tests then call FormShow
  // themselves, which loads the states.
  TfrmAddress* NewAddressForm(TTesselTable& table, TLanguages language = English) {
    auto* form = new TfrmAddress(nullptr);
    form->srcAddress->SetDataSet(&table);
    form->Language = language;
    forms_.push_back(form);
    ShowFormForTest(form);
    return form;
  }

  // Selects the cell and calls GridPick directly, in place of a double click. It returns right
  // after the pick, since picking can move to another tab and refill the grids. A missing name is
  // reported as a failure, but the test goes on.
  static void Pick(TfrmAddress& form, TStringGrid& grid, const std::string& name) {
    for (int col = 0; col < grid.ColCount(); ++col) {
      for (int row = 0; row < grid.RowCount(); ++row) {
        if (grid.Cells(col, row) == name) {
          grid.SetCol(col);
          grid.SetRow(row);
          form.GridPick(grid);
          return;
        }
      }
    }
    ADD_FAILURE() << name << " is not in the grid";
  }

 private:
  // Declared before the session, so it is destroyed after it and the directory is removed only
  // once the engine is done with its files.
  TempDir dir_;
  std::unique_ptr<TDataSession> session_;
  TDataDirectory* directory_ = nullptr;
  std::vector<std::unique_ptr<TTesselTable>> tables_;

 protected:
  // Plain pointers that the destructor frees. Tests that create a form without NewAddressForm have
  // to add it here themselves.
  std::vector<TForm*> forms_;
};

// Lists the cells column by column and skips the empty ones, so an expected list depends on
// neither the grid's shape nor its unused cells.
std::vector<std::string> Grid(const TStringGrid& grid) {
  std::vector<std::string> cells;
  for (int col = 0; col < grid.ColCount(); ++col) {
    for (int row = 0; row < grid.RowCount(); ++row) {
      if (!grid.Cells(col, row).empty()) cells.push_back(grid.Cells(col, row));
    }
  }
  return cells;
}

// The summaries are the StateNames row under USA and a CityNames row under each state. With none
// stored, showing the form has to build the first and picking a state the second.
TEST_F(ComposerTest, MissingSummariesAreRebuiltFromTheRowsWhateverTheNamesHold) {
  // No summary rows at all; a state name holds both kinds of quote.
  TTesselTable& table = MakeTable("ADDRESS", {{"CA", "Los Angeles", "Main St, Sunset Blvd"},
                                              {"CA", "San Jose", ""},
                                              {"O\"Hare 'State", "Quoteville", "First St"},
                                              {"O\"Hare 'State", "Alpha", ""},
                                              {"NV", "", ""}});
  TfrmAddress* form = NewAddressForm(table);
  form->FormShow(form);
  // Two rows for CA give one entry, and the names come out sorted, not in the order the rows were
  // added.
  EXPECT_EQ(Grid(*form->grdState), (std::vector<std::string>{"CA", "NV", "O\"Hare 'State"}));
  Pick(*form, *form->grdState, "O\"Hare 'State");
  // Alpha was added after Quoteville but comes first, because this list was built from the rows
  // and sorted as well.
  EXPECT_EQ(Grid(*form->grdCity), (std::vector<std::string>{"Alpha", "Quoteville"}));
  const auto rows = Rows(table);
  EXPECT_NE(std::find(rows.begin(), rows.end(),
                      std::vector<std::string>{"USA", "StateNames", "CA, NV, O\"Hare 'State"}),
            rows.end());
  EXPECT_NE(std::find(rows.begin(), rows.end(),
                      std::vector<std::string>{"O\"Hare 'State", "CityNames", "Alpha, Quoteville"}),
            rows.end());
  // Rebuilding is silent: no message or question came up on the way.
  EXPECT_TRUE(answers.Texts().empty());
}

// In English each pick goes in front of the earlier ones with a blank after it: "CA ", then "Los
// Angeles CA ", then the road, with the caret left at 0. In Taiwanese each pick is added behind
// without blanks, so the caret ends at 2 + 11 + 7 = 20.
TEST_F(ComposerTest, PartsReadRoadFirstInEnglishAndInPickedOrderInTaiwanese) {
  const std::vector<Row> rows = {{"USA", "StateNames", "CA"},
                                 {"CA", "CityNames", "Los Angeles"},
                                 {"CA", "Los Angeles", "Main St"}};
  struct Case {
    TLanguages language;
    std::string line;
    int caret;
  };
  int n = 0;
  for (const Case& c : {Case{English, "Main St Los Angeles CA ", 0},
                        Case{Taiwanese, "CALos AngelesMain St", 20}}) {
    // A table name for each case, because the first table is still open in the same directory when
    // the second is created.
    TTesselTable& table = MakeTable("ADDR" + std::to_string(n++), rows);
    TfrmAddress* form = NewAddressForm(table, c.language);
    form->FormShow(form);
    Pick(*form, *form->grdState, "CA");
    // Picking a part opens the tab of the next smaller one: state, then city, then road.
    EXPECT_EQ(form->PageControl->ActivePage(), form->tabCity);
    Pick(*form, *form->grdCity, "Los Angeles");
    EXPECT_EQ(form->PageControl->ActivePage(), form->tabRoad);
    Pick(*form, *form->grdRoad, "Main St");
    EXPECT_EQ(form->edtResult->Caption(), c.line);
    EXPECT_EQ(form->edtResult->SelStart(), c.caret);
  }
}

TEST_F(ComposerTest, StatesWithoutCitiesBecomeMarkerRowsAndTheTabsMoveOn) {
  TTesselTable& table = MakeTable("ADDRESS", {{"USA", "StateNames", "NV, WY"},
                                              {"NV", "", "Strip Rd, Lake Rd"},
                                              {"WY", "", ""}});
  TfrmAddress* form = NewAddressForm(table);
  form->FormShow(form);
  // A state whose bare row holds roads: EmptyCity, and on to the roads.
  Pick(*form, *form->grdState, "NV");
  // With no cities to choose from, the city tab is passed over and the roads of the bare row are
  // shown.
  EXPECT_EQ(form->PageControl->ActivePage(), form->tabRoad);
  EXPECT_EQ(Grid(*form->grdRoad), (std::vector<std::string>{"Strip Rd", "Lake Rd"}));
  // The status line leaves the city out and already names the first road, which is selected
  // without a click.
  EXPECT_EQ(form->pnlStatus->Caption(), " NV - Strip Rd");
  // A state with nothing: Record Error, and back to the states.
  form->PageControl->SetActivePage(form->tabState);
  form->PageControlChange(form->PageControl);
  Pick(*form, *form->grdState, "WY");
  EXPECT_EQ(form->PageControl->ActivePage(), form->tabState);
  // One message for each state, raised when it is picked. NV is told apart from WY only by the
  // roads in its bare row.
  EXPECT_EQ(answers.Texts(),
            (std::vector<std::string>{"The current state: NV\rhas no City but Roads...",
                                      "The current state: WY\rhas no record..."}));
  const auto rows = Rows(table);
  // The bare row gets a marker as its second key and keeps its roads in the memo.
  EXPECT_NE(std::find(rows.begin(), rows.end(),
                      std::vector<std::string>{"NV", "EmptyCity", "Strip Rd, Lake Rd"}),
            rows.end());
  EXPECT_NE(std::find(rows.begin(), rows.end(), std::vector<std::string>{"WY", "Record Error", ""}),
            rows.end());
}

// The row "List Names Short" says which tabs the form has, and each tab's list lies in a row named
// after it in English. In another language only the captions may change, not the keys used to read
// and store.
TEST_F(ComposerTest, NamePickListsKeepTheirRowsWhenTheLanguageChanges) {
  TTesselTable& table = MakeTable("NAME", {{"Names", "List Names Short", "Title, First Name"},
                                           {"Names", "Title", "Mr, Ms"},
                                           {"Names", "First Name", "John"}});
  TMemoryDictionary dictionary({{{"English", "First Name"}, {"French", "Prénom"}},
                                {{"English", "Title"}, {"French", "Titre"}}});
  TTranslator translator(nullptr);
  translator.SetrDataSet(&dictionary);
  for (TLanguages language : {English, French}) {
    // Each pass sets up translator and form for one language over the same table, so the French
    // pass works on what the English one left.
    translator.SetrLanguage(language);
    auto* form = new TfrmName(nullptr);
    forms_.push_back(form);
    form->srcName->SetDataSet(&table);
    form->rTranslator = &translator;
    form->Language = language;
    ShowFormForTest(form);
    form->FormShow(form);
    // Asserted, not just expected, because the next lines reach for the second page.
    ASSERT_EQ(form->tabControl->PageCount(), 2);
    const std::string second = language == French ? "Prénom" : "First Name";
    EXPECT_EQ(form->tabControl->Pages(1)->Caption(), second);
    form->grdMain->SetCol(0);
    form->grdMain->SetRow(0);
    // Picks "Mr" on the first tab, which moves the form on to the second.
    form->GridPick();
    EXPECT_EQ(form->CurrentTab, 1);
    EXPECT_EQ(Grid(*form->grdMain)[0], "John") << language;
    if (language == French) {
      answers.AnswerText("Anne");
      // The new name is typed while the tab is captioned "Prénom", yet the last check finds it in
      // the row "First Name". It joins the list but not the composed line, which stays "Mr ".
      form->btnAddClick(form->btnAdd);
    }
    EXPECT_EQ(form->edtResult->Caption(), "Mr ");
  }
  const auto rows = Rows(table);
  // Still three rows, so no row was created under a French name.
  EXPECT_EQ(rows.size(), 3u);
  EXPECT_NE(std::find(rows.begin(), rows.end(), std::vector<std::string>{"Names", "First Name", "John, Anne"}),
            rows.end());
}

// The cell of Name in the grid selected, as a click would.
void Select(TStringGrid& grid, const std::string& name, const std::function<void()>& selected) {
  for (int col = 0; col < grid.ColCount(); ++col) {
    for (int row = 0; row < grid.RowCount(); ++row) {
      if (grid.Cells(col, row) != name) continue;
      grid.SetCol(col);
      grid.SetRow(row);
      selected();
      return;
    }
  }
  ADD_FAILURE() << name << " is not in the grid";
}

// Follows one table through a whole editing session, so each step starts from the rows the last
// one left. Answers are queued before the click that asks for them.
TEST_F(ComposerTest, CitiesAndRoadsAreAddedEditedAndDeletedInTheirRows) {
  TTesselTable& table = MakeTable("ADDRESS", {{"USA", "StateNames", "CA, NV"},
                                              {"CA", "CityNames", "Los Angeles, San Jose"},
                                              {"CA", "Los Angeles", "Main St, Sunset Blvd"},
                                              {"CA", "San Jose", "First St"},
                                              {"NV", "", ""}});
  TfrmAddress* form = NewAddressForm(table);
  form->FormShow(form);
  // There is nothing to delete on the state tab; the button comes alive on the city tab.
  EXPECT_FALSE(form->btnDelete->Enabled());
  Pick(*form, *form->grdState, "CA");
  ASSERT_EQ(form->PageControl->ActivePage(), form->tabCity);
  EXPECT_TRUE(form->btnDelete->Enabled());

  // A name differing only in case is there already.
  answers.AnswerText("los angeles");
  // Asks for the name, finds it taken although the case differs, and says so. Nothing is stored.
  form->btnAddClick(form->btnAdd);
  answers.AnswerText(" Fresno ");
  form->btnAddClick(form->btnAdd);
  // The blanks around the typed name are gone. The grid shows the new city at the end, whereas the
  // stored summary below is sorted and has it first.
  EXPECT_EQ(Grid(*form->grdCity), (std::vector<std::string>{"Los Angeles", "San Jose", "Fresno"}));
  EXPECT_EQ(form->grdCity->Cells(form->grdCity->Col(), form->grdCity->Row()), "Fresno");
  // Empty and not "<no row>": adding a city creates its row, ready for roads.
  EXPECT_EQ(MemoOf(table, "CA", "Fresno"), "");
  EXPECT_EQ(MemoOf(table, "CA", "CityNames"), "Fresno, Los Angeles, San Jose");

  // Renaming a city keeps its roads.
  Select(*form->grdCity, "San Jose", [&] { form->GridSelect(*form->grdCity); });
  answers.AnswerText("Santa Clara");
  form->btnEditClick(form->btnEdit);
  // The row itself got the new key, so its roads came along and the old key is gone. The summary
  // is updated in the same step.
  EXPECT_EQ(MemoOf(table, "CA", "Santa Clara"), "First St");
  EXPECT_EQ(MemoOf(table, "CA", "San Jose"), "<no row>");
  EXPECT_EQ(MemoOf(table, "CA", "CityNames"), "Fresno, Los Angeles, Santa Clara");

  // A deleted city stays in the summary until it is next rebuilt.
  Select(*form->grdCity, "Fresno", [&] { form->GridSelect(*form->grdCity); });
  answers.Answer(mrNo);
  form->btnDeleteClick(form->btnDelete);
  // Answering No leaves the row untouched; the same click with Yes removes it.
  EXPECT_EQ(MemoOf(table, "CA", "Fresno"), "");
  answers.Answer(mrYes);
  form->btnDeleteClick(form->btnDelete);
  EXPECT_EQ(MemoOf(table, "CA", "Fresno"), "<no row>");
  EXPECT_EQ(Grid(*form->grdCity), (std::vector<std::string>{"Los Angeles", "Santa Clara"}));
  EXPECT_EQ(MemoOf(table, "CA", "CityNames"), "Fresno, Los Angeles, Santa Clara");

  // Roads live in their city's row.
  Pick(*form, *form->grdCity, "Los Angeles");
  ASSERT_EQ(form->PageControl->ActivePage(), form->tabRoad);
  answers.AnswerText("Elm St");
  // New roads go to the end of the list in the memo, which is not sorted: Main St, Sunset Blvd,
  // Elm St.
  form->btnAddClick(form->btnAdd);
  answers.AnswerText("sun");
  // Finds "Sunset Blvd" from "sun", so case does not count and part of the name is enough. The
  // edit that follows works on the road found.
  form->btnFindClick(form->btnFind);
  EXPECT_EQ(form->CurrentRoad, "Sunset Blvd");
  answers.AnswerText("Sunset Boulevard");
  form->btnEditClick(form->btnEdit);
  Select(*form->grdRoad, "Main St", [&] { form->GridSelect(*form->grdRoad); });
  answers.Answer(mrYes);
  form->btnDeleteClick(form->btnDelete);
  // All three changes show in one memo: Elm St added at the end, Sunset Blvd renamed in its place
  // and Main St taken out.
  EXPECT_EQ(MemoOf(table, "CA", "Los Angeles"), "Sunset Boulevard, Elm St");
  EXPECT_EQ(form->pnlStatus->Caption(), " CA - Los Angeles - Sunset Boulevard");

  // The full record of prompts in order. The refused name is the one plain message; adding and
  // editing share a wording, and deleting asks each time.
  EXPECT_EQ(answers.Texts(), (std::vector<std::string>{
                                 "Please enter new city name:",
                                 "los angeles, is already exist!\r\rPlease add new item again...",
                                 "Please enter new city name:", "Please enter new city name:",
                                 "Are you sure you want to delete item: Fresno ?",
                                 "Are you sure you want to delete item: Fresno ?",
                                 "Please enter new road address:", "Please enter road name:",
                                 "Please enter new road address:",
                                 "Are you sure you want to delete item: Main St ?"}));
}

// A state's name is part of several rows: the key of each of its cities, the key of its summary
// and an entry in StateNames. A rename has to reach all of them.
TEST_F(ComposerTest, AStateRenameMovesAllItsRowsAndF5RebuildsTheSummaries) {
  TTesselTable& table = MakeTable("ADDRESS", {{"USA", "StateNames", "CA"},
                                              {"CA", "CityNames", "Los Angeles"},
                                              {"CA", "Los Angeles", "Main St"}});
  TfrmAddress* form = NewAddressForm(table);
  form->FormShow(form);
  // Holds both kinds of quote, so the rename must cope with a name that neither kind could simply
  // enclose.
  const std::string quoted = "O'Hare \"State\"";
  answers.AnswerText(quoted);
  form->btnEditClick(form->btnEdit);
  // Compares the whole table, which also shows that no row was left under CA.
  EXPECT_EQ(Rows(table), (std::vector<std::vector<std::string>>{
                             {quoted, "CityNames", "Los Angeles"},
                             {quoted, "Los Angeles", "Main St"},
                             {"USA", "StateNames", quoted}}));
  // Rows added behind the composer's back show after the rebuild keys.
  table.AppendRecord({Variant(std::string("TX")), Variant(std::string("Austin")), Variant(std::string())});
  Word key = VK_F5;
  // Ctrl+F5 rebuilds the list of states only: TX appears, but still has no CityNames row. Plain F5
  // on the state grid then builds that row for the selected state.
  form->GridKeyDown(*form->grdState, key, {ssCtrl});
  EXPECT_EQ(Grid(*form->grdState), (std::vector<std::string>{quoted, "TX"}));
  EXPECT_EQ(MemoOf(table, "TX", "CityNames"), "<no row>");
  Select(*form->grdState, "TX", [&] { form->GridSelect(*form->grdState); });
  key = VK_F5;
  form->GridKeyDown(*form->grdState, key, {});
  EXPECT_EQ(MemoOf(table, "TX", "CityNames"), "Austin");
  table.AppendRecord({Variant(std::string("TX")), Variant(std::string("Dallas")), Variant(std::string())});
  form->PageControl->SetActivePage(form->tabCity);
  form->PageControlChange(form->PageControl);
  // Opening the tab reads the stored summary, so Dallas, added since, is missing until F5 on the
  // city grid rebuilds it.
  EXPECT_EQ(Grid(*form->grdCity), (std::vector<std::string>{"Austin"}));
  // The handler takes the key by reference and can clear it, as the space below shows, so it is
  // set again before each call.
  key = VK_F5;
  form->GridKeyDown(*form->grdCity, key, {});
  EXPECT_EQ(Grid(*form->grdCity), (std::vector<std::string>{"Austin", "Dallas"}));
  // Space picks like a double click.
  answers.Answer(mrYes);
  key = VK_SPACE;
  form->GridKeyDown(*form->grdCity, key, {});
  // Zero marks the key as used up, which keeps the grid from acting on the space as well.
  EXPECT_EQ(key, 0);
  // TX was selected but never picked, so only the city is in the composed line.
  EXPECT_EQ(form->edtResult->Caption(), "Austin ");
  EXPECT_EQ(answers.Texts(), (std::vector<std::string>{"Please enter new state name:",
                                                       "The current city: Austin has no Roads...\r\r"
                                                       "Do you want to add new roads?"}));
}

// The pad has two groups of word buttons, spbX and spbY, and one of numbers, spbN. The cases check
// how many words show, the rest where a click puts its text.
TEST_F(ComposerTest, ThePadShowsWordsByLanguageAndInsertsAtTheCaret) {
  TTesselTable& table = MakeTable("ADDRESS", {{"USA", "StateNames", "CA"}});
  struct Case {
    TLanguages language;
    bool byLanguage;
    int top, bottom, shownX, shownY;
  };
  for (const Case& c : {Case{English, true, 6, 6, 9, 9}, Case{Japanese, true, 6, 6, 5, 5},
                        Case{Taiwanese, true, 6, 6, 8, 8}, Case{Japanese, false, 6, 4, 6, 4}}) {
    auto* form = new TfrmAddress(nullptr);
    forms_.push_back(form);
    form->Language = c.language;
    // When set, the language decides: 9, 5 and 8 words in each group, whatever the counts below
    // say. When clear, XCount and YCount apply, as in the last case with 6 and 4.
    form->LanguagePad = c.byLanguage;
    form->XCount = c.top;
    form->YCount = c.bottom;
    form->upShowPad();
    int x = 0, y = 0;
    for (int i = 0; i < TfrmAddress::kPadButtons; ++i) {
      // Visible is a bool and adds 1 for each button shown.
      x += form->spbX[i]->Visible();
      y += form->spbY[i]->Visible();
    }
    EXPECT_EQ(x, c.shownX) << c.language;
    EXPECT_EQ(y, c.shownY) << c.language;
  }
  // A new form shows no pad words.
  auto* fresh = new TfrmAddress(nullptr);
  forms_.push_back(fresh);
  EXPECT_FALSE(fresh->spbX[0]->Visible());

  TfrmAddress* form = NewAddressForm(table);
  form->edtResult->SetCaption("Main St");
  // Puts the caret just before "St". Each click inserts there and moves the caret past its own
  // text, so the next one follows on.
  form->edtResult->SetSelStart(5);
  form->spbN[4]->Click();
  EXPECT_EQ(form->edtResult->Caption(), "Main IVSt");
  // Switches the number buttons between Roman numerals and digits. Text already inserted stays, so
  // "IV" is still there next to "10".
  form->spbNumber->Click();
  EXPECT_EQ(form->spbN[10]->Caption(), "10");
  form->spbN[10]->Click();
  EXPECT_EQ(form->edtResult->Caption(), "Main IV10St");
  // The caret started at 5 and moved by 2 for "IV" and 2 for "10".
  EXPECT_EQ(form->edtResult->SelStart(), 9);
  form->spbNumber->Click();
  EXPECT_EQ(form->spbN[10]->Caption(), "X");
  form->spbX[0]->Click();
  EXPECT_EQ(form->edtResult->Caption(), "Main IV10X1St");
}

// Covers the way from a database edit box into the composer and back: the box's text opens in the
// form, and OK writes the result to the box's field.
TEST_F(ComposerTest, TheButtonFillsADataAwareBoxAndOpensBelowIt) {
  TTesselTable& addresses = MakeTable("ADDRESS", {{"USA", "StateNames", "CA"}});
  TTesselTable& customers = MakeTable("CUSTOMER", {{"C1", "old address", ""}});
  auto* owner = new TForm(nullptr);
  forms_.push_back(owner);
  owner->SetBounds(100, 100, 400, 200);
  auto* source = new TDataSource(owner);
  source->SetDataSet(&customers);
  auto* box = MakeDBControl<TDBEdit>(owner, owner, "dbedtAddress", 20, 30, 200, 21, source, "Field2");
  auto* button = new TAddressButton(owner);
  button->SetParent(owner);
  button->rEditBox = box;
  button->rFormPosition = TFormPositions::fpBelow;
  ShowFormForTest(owner);
  customers.First();

  // Without its table the button only says so.
  button->Click();
  EXPECT_EQ(answers.Texts(), (std::vector<std::string>{"Must assign database table to rDataset..."}));
  // Forgets the message just checked, so the last check speaks only for the second click.
  answers.Clear();

  button->rDataSet = &addresses;
  // In screen coordinates, because the composer is a window of its own and is placed on the
  // screen, not inside the owner.
  const QPoint boxCorner = box->Widget()->mapToGlobal(QPoint(0, 0));
  {
    // Click does not return until the composer is closed, so what happens inside is handed over
    // beforehand and runs once the form is up.
    ModalScript<TfrmAddress> script([&](TfrmAddress* form) {
      EXPECT_EQ(form->BorderStyle(), bsNone);
      EXPECT_EQ(form->Left(), boxCorner.x() - 1);
      // Just under the box: its top on the screen plus its height, with one pixel between.
      EXPECT_EQ(form->Top(), boxCorner.y() + box->Height() + 1);
      EXPECT_EQ(form->edtResult->Caption(), "old address");
      form->edtResult->SetCaption("12 Main St");
      form->btnOK->Click();
    });
    button->Click();
    EXPECT_EQ(script.shown, 1);
  }
  // The result reaches the field but the record is still being edited; posting it is left to
  // whoever owns the dataset.
  EXPECT_EQ(customers.State(), dsEdit);
  EXPECT_EQ(customers.FieldByName("Field2")->AsString(), "12 Main St");
  EXPECT_TRUE(answers.Texts().empty());
}

// Each tab has its own list and remembers its own pick. The list of tabs names Suffix, but no row
// for it exists.
TEST_F(ComposerTest, NamePickListsAreFoundEditedAndDeletedPerTab) {
  TTesselTable& table = MakeTable("NAME", {{"Names", "List Names Short", "Title, First Name, Last Name, Suffix"},
                                           {"Names", "Title", "Mr, Ms"},
                                           {"Names", "First Name", "John, Anne"},
                                           {"Names", "Last Name", "Smith"}});
  auto* form = new TfrmName(nullptr);
  forms_.push_back(form);
  form->srcName->SetDataSet(&table);
  ShowFormForTest(form);
  form->FormShow(form);
  // Empty keys open the short person-name tabs.
  EXPECT_EQ(form->KindKey, "Names");
  ASSERT_EQ(form->tabControl->PageCount(), 4);
  auto pickAt = [&](int col, int row) {
    form->grdMain->SetCol(col);
    form->grdMain->SetRow(row);
    form->GridPick();
  };
  // Each pick moves to the next tab, so the three calls take "Ms", "John" and "Smith" from three
  // different lists.
  pickAt(0, 1);
  pickAt(0, 0);
  pickAt(0, 0);
  EXPECT_EQ(form->edtResult->Caption(), "Ms John Smith ");
  EXPECT_EQ(form->CurrentTab, 3);
  auto openTab = [&](int tab) {
    form->tabControl->SetActivePageIndex(tab);
    form->tabControlChange(form->tabControl);
  };
  // Back on a tab, its pick is selected again; once gone from the list, the first cell.
  openTab(0);
  // Row 1 is "Ms", the pick made on this tab, and not the first cell.
  EXPECT_EQ(form->grdMain->Row(), 1);
  // Changes the list behind the form's back. "Ms" is gone, so on return there is no pick to find
  // and the first cell is selected.
  ufPutMemoText(&table, "Names", "Dr, Mr", "MemoField", "Title");
  openTab(1);
  openTab(0);
  EXPECT_EQ(form->grdMain->Row(), 0);
  form->grdMain->SetRow(1);
  form->GridSelect();
  answers.Answer(mrYes);
  form->btnDeleteClick(form->btnDelete);
  // Row 1 of the new list is "Mr", which leaves only "Dr".
  EXPECT_EQ(MemoOf(table, "Names", "Title"), "Dr");

  openTab(1);
  answers.AnswerText("NN");
  form->btnFindClick(form->btnFind);
  // "NN" is found inside "Anne", so the search ignores case and is not tied to the start of a
  // name.
  EXPECT_EQ(form->grdMain->Row(), 1);
  answers.AnswerText("Annie");
  form->btnEditClick(form->btnEdit);
  EXPECT_EQ(MemoOf(table, "Names", "First Name"), "John, Annie");

  // A tab without its row stores nothing.
  openTab(3);
  answers.AnswerText("Jr");
  form->btnAddClick(form->btnAdd);
  // The name was typed in but has no row to go to. The form reports the missing key and does not
  // create it, so the table keeps its four rows.
  EXPECT_EQ(MemoOf(table, "Names", "Suffix"), "<no row>");
  EXPECT_EQ(Rows(table).size(), 4u);
  EXPECT_EQ(answers.Texts(), (std::vector<std::string>{"Are you sure you want to delete item: Mr ?",
                                                       "Please enter  First Name:",
                                                       "Please enter  First Name:",
                                                       "Please enter new  Suffix:",
                                                       "Can not find values: Names and Suffix"}));
}

TEST_F(ComposerTest, HelpOpensTheComposerTopicWhenTheFileIsThere) {
  TempDir root;
  Settings().gExeDir = root.path().string();
  std::filesystem::create_directories(root.path() / "Help");
  // The stream is a temporary and closes at the end of this line, so the file is complete on disk
  // before a button looks for it.
  std::ofstream(root.path() / kComposerHelpFile) << "help";
  std::vector<int> contexts;
  // Kept and put back at the end, because the replacement refers to a local vector that is gone
  // once the test returns.
  THelpEvent previous = Application->OnHelp;
  Application->OnHelp = [&contexts](const std::string&, int context) {
    contexts.push_back(context);
    return true;
  };
  auto* address = new TfrmAddress(nullptr);
  auto* name = new TfrmName(nullptr);
  forms_.push_back(address);
  forms_.push_back(name);
  address->btnHelp->Click();
  name->btnHelp->Click();
  name->HelpIndex = 1614;
  name->btnHelp->Click();
  Application->OnHelp = previous;
  // Three clicks make two calls, so one of the first two opens no topic. The last entry is the
  // HelpIndex set just before the final click.
  EXPECT_EQ(contexts, (std::vector<int>{1612, 1614}));
}

}  // namespace
}  // namespace norvik::test
