#pragma once

// The line entry's reads from the company's tables: items (INVENTOR.DB by
// part number), stock (WHDT.DB), warehouses (WHHD.DB), taxes (TAX.DB) and
// the customer's price history (INVODT.DB on "byHistory": customer, part,
// then newest first; invoices only, credit memos never give a price).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "documents/line_entry.h"

namespace norvik {

class TCTable;
class TComponent;

class TTableLineSource : public TLineEntrySource {
 public:
  // Bind: binds a table to its database; unset: by name, "Norvikdbase".
  explicit TTableLineSource(std::function<void(TCTable&)> Bind = {});
  ~TTableLineSource() override;

  std::optional<TSalesRow> FindItem(const std::string& PartNo) override;
  Currency HistoryPrice(const std::string& CustId, const std::string& PartNo) override;
  double ItemOnHand(const std::string& InventId) override;
  double WarehouseOnHand(const std::string& InventId, const std::string& WhhdId) override;
  std::string WarehouseNo(const std::string& WhhdId) override;
  std::string WarehouseId(const std::string& WhNo) override;
  double TaxRate(const std::string& TaxCode) override;

  // The on-hand rows of an item: (WH_NO, QTY_ONHAND) per warehouse row.
  std::vector<std::pair<std::string, double>> OnHandRows(const std::string& InventId);
  // The item row of a key (the price dialog's item).
  std::optional<TSalesRow> ItemById(const std::string& InventId);
  // The customer's invoice lines of an item, newest first (the history
  // price dialog's rows).
  std::vector<TSalesRow> PriceHistory(const std::string& CustId, const std::string& InventId);
  // The customer's ship-to rows, by description.
  std::vector<TSalesRow> ShipTos(const std::string& CustId);

  // The rows of Table in the order of Index: the trimmed text of each of
  // Fields (empty for a field the table lacks). The grid's drop-downs.
  std::vector<std::vector<std::string>> ListRows(const std::string& Table, const std::string& Index,
                                                 const std::vector<std::string>& Fields);

  // Closes the tables, so the next read sees what others wrote.
  void Refresh();

 private:
  TCTable& Table(const std::string& Name, const std::string& Index);
  std::function<void(TCTable&)> bind_;
  std::unique_ptr<TComponent> owner_;
  std::vector<std::pair<std::string, TCTable*>> tables_;
};

}  // namespace norvik
