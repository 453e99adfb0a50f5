// The address and name composers over engine tables: summaries rebuilt from
// the rows, the order parts are inserted in, the marker rows of states
// without cities, and name pick lists that keep their rows in any language.

#include "common/forms/address_form.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/forms/name_form.h"
#include "common/forms/translator.h"
#include "engine/query/dataset/tessel_table.h"
#include "engine/storage/data_session.h"
#include "forms_fixture.h"
#include "platform/data/field.h"
#include "support/temp_dir.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {
namespace {

struct Row {
  std::string field1, field2, memo;
};

class ComposerTest : public FormsTest {
 protected:
  ComposerTest() : session_(std::make_unique<TDataSession>()) {
    session_->LockRetryCount = 1;
    session_->LockWaitTime = 1;
    directory_ = session_->OpenDirectory("DB", dir_.path().string());
  }
  ~ComposerTest() override {
    for (TForm* form : forms_) form->Free();
    tables_.clear();
    session_->CloseDirectory(directory_);
  }

  // A composer table (Field1, Field2, MemoField) holding the rows, open.
  TTesselTable& MakeTable(const std::string& name, const std::vector<Row>& rows) {
    tables_.push_back(std::make_unique<TTesselTable>(nullptr));
    TTesselTable& table = *tables_.back();
    table.SetDataDirectory(directory_);
    table.SetTableName(name);
    table.FieldDefs().Add("Field1", ftString, 40);
    table.FieldDefs().Add("Field2", ftString, 40);
    table.FieldDefs().Add("MemoField", ftMemo, 10);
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
    table.SetIndexName("");
    for (table.First(); !table.Eof(); table.Next()) {
      rows.push_back({table.FieldByName("Field1")->AsString(), table.FieldByName("Field2")->AsString(),
                      table.FieldByName("MemoField")->AsString()});
    }
    return rows;
  }

  TfrmAddress* NewAddressForm(TTesselTable& table, TLanguages language = English) {
    auto* form = new TfrmAddress(nullptr);
    form->srcAddress->SetDataSet(&table);
    form->Language = language;
    forms_.push_back(form);
    ShowFormForTest(form);
    return form;
  }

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
  TempDir dir_;
  std::unique_ptr<TDataSession> session_;
  TDataDirectory* directory_ = nullptr;
  std::vector<std::unique_ptr<TTesselTable>> tables_;

 protected:
  std::vector<TForm*> forms_;
};

std::vector<std::string> Grid(const TStringGrid& grid) {
  std::vector<std::string> cells;
  for (int col = 0; col < grid.ColCount(); ++col) {
    for (int row = 0; row < grid.RowCount(); ++row) {
      if (!grid.Cells(col, row).empty()) cells.push_back(grid.Cells(col, row));
    }
  }
  return cells;
}

TEST_F(ComposerTest, MissingSummariesAreRebuiltFromTheRowsWhateverTheNamesHold) {
  // No summary rows at all; a state name holds both kinds of quote.
  TTesselTable& table = MakeTable("ADDRESS", {{"CA", "Los Angeles", "Main St, Sunset Blvd"},
                                              {"CA", "San Jose", ""},
                                              {"O\"Hare 'State", "Quoteville", "First St"},
                                              {"O\"Hare 'State", "Alpha", ""},
                                              {"NV", "", ""}});
  TfrmAddress* form = NewAddressForm(table);
  form->FormShow(form);
  EXPECT_EQ(Grid(*form->grdState), (std::vector<std::string>{"CA", "NV", "O\"Hare 'State"}));
  Pick(*form, *form->grdState, "O\"Hare 'State");
  EXPECT_EQ(Grid(*form->grdCity), (std::vector<std::string>{"Alpha", "Quoteville"}));
  const auto rows = Rows(table);
  EXPECT_NE(std::find(rows.begin(), rows.end(),
                      std::vector<std::string>{"USA", "StateNames", "CA, NV, O\"Hare 'State"}),
            rows.end());
  EXPECT_NE(std::find(rows.begin(), rows.end(),
                      std::vector<std::string>{"O\"Hare 'State", "CityNames", "Alpha, Quoteville"}),
            rows.end());
  EXPECT_TRUE(answers.Texts().empty());
}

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
    TTesselTable& table = MakeTable("ADDR" + std::to_string(n++), rows);
    TfrmAddress* form = NewAddressForm(table, c.language);
    form->FormShow(form);
    Pick(*form, *form->grdState, "CA");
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
  EXPECT_EQ(form->PageControl->ActivePage(), form->tabRoad);
  EXPECT_EQ(Grid(*form->grdRoad), (std::vector<std::string>{"Strip Rd", "Lake Rd"}));
  EXPECT_EQ(form->pnlStatus->Caption(), " NV - Strip Rd");
  // A state with nothing: Record Error, and back to the states.
  form->PageControl->SetActivePage(form->tabState);
  form->PageControlChange(form->PageControl);
  Pick(*form, *form->grdState, "WY");
  EXPECT_EQ(form->PageControl->ActivePage(), form->tabState);
  EXPECT_EQ(answers.Texts(),
            (std::vector<std::string>{"The current state: NV\rhas no City but Roads...",
                                      "The current state: WY\rhas no record..."}));
  const auto rows = Rows(table);
  EXPECT_NE(std::find(rows.begin(), rows.end(),
                      std::vector<std::string>{"NV", "EmptyCity", "Strip Rd, Lake Rd"}),
            rows.end());
  EXPECT_NE(std::find(rows.begin(), rows.end(), std::vector<std::string>{"WY", "Record Error", ""}),
            rows.end());
}

TEST_F(ComposerTest, NamePickListsKeepTheirRowsWhenTheLanguageChanges) {
  TTesselTable& table = MakeTable("NAME", {{"Names", "List Names Short", "Title, First Name"},
                                           {"Names", "Title", "Mr, Ms"},
                                           {"Names", "First Name", "John"}});
  TMemoryDictionary dictionary({{{"English", "First Name"}, {"French", "Prénom"}},
                                {{"English", "Title"}, {"French", "Titre"}}});
  TTranslator translator(nullptr);
  translator.SetrDataSet(&dictionary);
  for (TLanguages language : {English, French}) {
    translator.SetrLanguage(language);
    auto* form = new TfrmName(nullptr);
    forms_.push_back(form);
    form->srcName->SetDataSet(&table);
    form->rTranslator = &translator;
    form->Language = language;
    ShowFormForTest(form);
    form->FormShow(form);
    ASSERT_EQ(form->tabControl->PageCount(), 2);
    const std::string second = language == French ? "Prénom" : "First Name";
    EXPECT_EQ(form->tabControl->Pages(1)->Caption(), second);
    form->grdMain->SetCol(0);
    form->grdMain->SetRow(0);
    form->GridPick();
    EXPECT_EQ(form->CurrentTab, 1);
    EXPECT_EQ(Grid(*form->grdMain)[0], "John") << language;
    if (language == French) {
      answers.AnswerText("Anne");
      form->btnAddClick(form->btnAdd);
    }
    EXPECT_EQ(form->edtResult->Caption(), "Mr ");
  }
  const auto rows = Rows(table);
  EXPECT_EQ(rows.size(), 3u);
  EXPECT_NE(std::find(rows.begin(), rows.end(), std::vector<std::string>{"Names", "First Name", "John, Anne"}),
            rows.end());
}

}  // namespace
}  // namespace norvik::test
