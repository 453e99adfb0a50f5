// A data grid bound to an engine detail table shows the detail rows of the
// master's current record and follows the master's scrolling.

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <memory>
#include <string>
#include <vector>

#include "engine/query/dataset/tessel_table.h"
#include "engine/storage/data_session.h"
#include "platform/data/data_link.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/form.h"
#include "support/temp_dir.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik {
namespace {

// Builds both tables in a temporary directory, links the detail to the master through one data
// source and feeds the grid through another. The grid's text column is then read with the master
// on ID 1, on ID 2 and on ID 1 again, so both directions of scrolling are covered.
TEST(EngineDatasetGridTest, GridOnADetailTableShowsTheMastersRows) {
  EnsureTestApplication();
  test::TempDir dir;
  TDataSession session;
  TDataDirectory* directory = session.OpenDirectory("DB", dir.path().string());
  {
    auto table = [&](const char* name) {
      auto result = std::make_unique<TTesselTable>(nullptr);
      result->SetDataDirectory(directory);
      result->SetTableName(name);
      return result;
    };
    auto masters = table("MASTER");
    masters->FieldDefs().Add("ID", ftInteger);
    masters->IndexDefs().Add("", "ID", {ixPrimary, ixUnique});
    masters->CreateTable();
    auto details = table("DETAIL");
    details->FieldDefs().Add("MASTERID", ftInteger);
    details->FieldDefs().Add("LINE", ftInteger);
    details->FieldDefs().Add("TEXT", ftString, 10);
    // MASTERID leads the key because the master's ID is matched against it; LINE then orders the
    // rows within one master.
    details->IndexDefs().Add("", "MASTERID;LINE", {ixPrimary, ixUnique});
    details->CreateTable();
    masters->Open();
    details->Open();
    for (int id : {1, 2}) masters->AppendRecord({Variant(id)});
    // The two masters' rows are interleaved: ID 2 gets the second, fourth and fifth, so rows shown
    // in plain insertion order would mix both texts.
    for (auto [id, line, text] : std::vector<std::tuple<int, int, std::string>>{
             {1, 1, "one-a"}, {2, 1, "two-a"}, {1, 2, "one-b"}, {2, 2, "two-b"}, {2, 3, "two-c"}}) {
      details->AppendRecord({Variant(id), Variant(line), Variant(text)});
    }
    details->Close();
    // The first check expects the rows of ID 1, so the master has to stand there before the linked
    // detail opens.
    masters->First();

    TDataSource masterSource(nullptr);
    masterSource.SetDataSet(masters.get());
    details->SetMasterSource(&masterSource);
    details->SetMasterFields("ID");
    details->Open();
    TDataSource detailSource(nullptr);
    detailSource.SetDataSet(details.get());

    auto* form = new TForm(nullptr);
    TDBGrid* grid = MakeDBControl<TDBGrid>(form, form, "grdDetail", 0, 0, 400, 200, &detailSource);
    ShowFormForTest(form);
    // Column 2 counts from zero: MASTERID, LINE, TEXT.
    EXPECT_EQ(GridColumn(grid, 2), (std::vector<std::string>{"one-a", "one-b"}));
    masters->Next();
    ProcessEvents();
    EXPECT_EQ(GridColumn(grid, 2), (std::vector<std::string>{"two-a", "two-b", "two-c"}));
    masters->First();
    ProcessEvents();
    EXPECT_EQ(GridColumn(grid, 2), (std::vector<std::string>{"one-a", "one-b"}));
    // The grid holds a pointer to the local detailSource, so the form goes while that source still
    // exists.
    form->Free();
    ProcessEvents();
    details->Close();
    masters->Close();
  }
  // The inner scope has ended by now, so the tables using this directory are already destroyed.
  session.CloseDirectory(directory);
}

}  // namespace
}  // namespace norvik
