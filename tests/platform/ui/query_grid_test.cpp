// A data grid shows the result of a query: the result columns as its
// columns, the rows a parameter selects, and new rows when the master record
// that feeds the parameter moves.

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/query/dataset/tessel_query.h"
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

// Reads the captions through the grid's Qt model, one horizontal header per model column and in
// model order, so the test sees what the view is given and not the query's own field list. A model
// without columns gives an empty vector.
std::vector<std::string> GridTitles(TDBGrid* grid) {
  std::vector<std::string> titles;
  QAbstractItemModel* model = grid->model();
  for (int column = 0; column < model->columnCount(); ++column) {
    titles.push_back(model->headerData(column, Qt::Horizontal).toString().toStdString());
  }
  return titles;
}

TEST(QueryGridTest, AGridShowsTheRowsTheMastersRecordSelects) {
  EnsureTestApplication();
  test::TempDir dir;
  TDataSession session;
  TDataDirectory* directory = session.OpenDirectory("DB", dir.path().string());
  {
    // The tables, data sources and query live in this inner block, so they are destroyed before
    // the directory they refer to is closed.
    TTesselTable customers(nullptr);
    customers.SetDataDirectory(directory);
    customers.SetTableName("CUST");
    customers.FieldDefs().Add("CUSTNO", ftInteger);
    customers.IndexDefs().Add("", "CUSTNO", {ixPrimary, ixUnique});
    customers.CreateTable();
    TTesselTable orders(nullptr);
    orders.SetDataDirectory(directory);
    orders.SetTableName("ORDERS");
    orders.FieldDefs().Add("ORDNO", ftInteger);
    orders.FieldDefs().Add("CUSTNO", ftInteger);
    orders.FieldDefs().Add("ITEM", ftString, 12);
    orders.IndexDefs().Add("", "ORDNO", {ixPrimary, ixUnique});
    orders.CreateTable();
    customers.Open();
    for (int number : {1, 2}) customers.AppendRecord({Variant(number)});
    orders.Open();
    // Orders 10 and 12 belong to customer 1, and 11, 13 and 14 to customer 2, so the two masters
    // select different items and a different number of rows.
    for (auto [ordNo, custNo, item] : std::vector<std::tuple<int, int, std::string>>{
             {10, 1, "chair"}, {11, 2, "desk"}, {12, 1, "lamp"}, {13, 2, "shelf"}, {14, 2, "rug"}}) {
      orders.AppendRecord({Variant(ordNo), Variant(custNo), Variant(item)});
    }
    orders.Close();
    customers.First();

    TDataSource customerSource(nullptr);
    customerSource.SetDataSet(&customers);
    TTesselQuery query(nullptr);
    query.SetDataDirectory(directory);
    // The parameter bears the name of the master's field, which lets the data source feed it. The
    // alias contains a space and must arrive unchanged as the column title.
    query.SetSQL("SELECT ORDNO, ITEM AS [Item name] FROM ORDERS WHERE CUSTNO = :CUSTNO");
    query.SetDataSource(&customerSource);
    query.Open();
    TDataSource querySource(nullptr);
    querySource.SetDataSet(&query);

    auto* form = new TForm(nullptr);
    TDBGrid* grid = MakeDBControl<TDBGrid>(form, form, "grdOrders", 0, 0, 400, 200, &querySource);
    ShowFormForTest(form);
    EXPECT_EQ(GridTitles(grid), (std::vector<std::string>{"ORDNO", "Item name"}));
    EXPECT_EQ(GridColumn(grid, 1), (std::vector<std::string>{"chair", "lamp"}));
    // Only the master is moved here. The query is not touched, so the three new rows must follow
    // from the link through customerSource.
    customers.Next();
    ProcessEvents();
    EXPECT_EQ(GridColumn(grid, 0), (std::vector<std::string>{"11", "13", "14"}));
    EXPECT_EQ(GridColumn(grid, 1), (std::vector<std::string>{"desk", "shelf", "rug"}));

    // A parameter the program sets holds while the master moves.
    query.ParamByName("CUSTNO").SetAsInteger(1);
    query.Close();
    query.Open();
    // The master stands on customer 2 before and after this call, so chair and lamp can only come
    // from the value 1 set above.
    customers.Last();
    ProcessEvents();
    EXPECT_EQ(GridColumn(grid, 1), (std::vector<std::string>{"chair", "lamp"}));
    // The form goes first, while the source its grid is bound to still exists. The query is then
    // closed and unlinked before its master closes.
    form->Free();
    ProcessEvents();
    query.Close();
    query.SetDataSource(nullptr);
    customers.Close();
  }
  session.CloseDirectory(directory);
}

}  // namespace
}  // namespace norvik
