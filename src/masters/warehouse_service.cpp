/*
 * Defines the warehouse master and decides whether a warehouse may be deleted. ufDeleteRefusal
 * passes the current record's id to ufWarehouseDeleteRefusal, which returns the reason, or an
 * empty string when nothing stands in the way.
 */
#include "masters/warehouse_service.h"

#include "common/program_settings.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

TMasterDef WarehouseDef() {
  TMasterDef def;
  def.FormName = "frmWarehouse";
  def.Caption = "Warehouse";
  def.TableName = "WHHD.DB";
  def.IdField = "WHHD_ID";
  def.NoField = "WH_NO";
  def.NoteFields = {"WH_DESC"};
  def.CounterKey = "WHHD_ID";
  def.SortKeyRscName = "WarehouseSortKey";
  def.DefaultSortTitles = "Warehouse No";
  def.DefaultSortFields = "WH_NO";
  def.EmptyNoMessage = "Warehouse No. can not be empty!";
  def.DeleteQuestion = "Are you sure you want to Delete this Record ?";
  return def;
}

}  // namespace

TWarehouseService::TWarehouseService(TMasterEnv Env) : TMasterService(WarehouseDef(), std::move(Env)) {}

std::string TWarehouseService::ufWarehouseDeleteRefusal(const std::string& WhhdId) {
  const std::string& defaultWarehouse = ProgramSettings().gDefaultWarehouse;
  // The setting is compared with the record's id, not its WH_NO. An unset default matches nothing,
  // and a match refuses without reading the stock table.
  if (!defaultWarehouse.empty() && defaultWarehouse == WhhdId) return T("Can not delete Default Warehouse!");
  TCTable whdt(nullptr);
  whdt.SetDatabaseName(Table().DatabaseName());
  whdt.SetTableName("WHDT.DB");
  if (!whdt.Exists()) return "";
  whdt.Open();
  bool stock = false;
  for (whdt.First(); !whdt.Eof() && !stock; whdt.Next()) {
    // Rows are tested one by one, not summed: 5 in one row and -5 in another still refuse the
    // delete. The loop ends at the first such row.
    stock = whdt.FieldByName("WHHD_ID")->AsString() == WhhdId && whdt.FieldByName("QTY_ONHAND")->AsFloat() != 0;
  }
  whdt.Close();
  if (stock) {
    return T("Can not delete this Warehouse, ") + T("because it contains items with non-zero on hand Quantity");
  }
  return "";
}

std::string TWarehouseService::ufDeleteRefusal() {
  return ufWarehouseDeleteRefusal(Table().FieldByName("WHHD_ID")->AsString());
}

}  // namespace norvik
