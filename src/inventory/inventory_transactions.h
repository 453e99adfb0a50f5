#pragma once

// Batches of stock movements that are no documents: receipts, issues,
// quantity adjustments and transfers between warehouses. Saving a batch
// writes one ADJUST.DB row per line, moves the warehouse quantities (a
// missing WHDT row is created) and re-averages the item's unit cost for
// receipts and adjustments. The whole batch is one transaction: a line with
// an unknown item or warehouse refuses the save and names the line, and a
// failure part-way writes nothing, so the caller keeps its lines for another
// try. The posting flag is raised for rows dated in the open fiscal year,
// never for transfers.

#include <string>
#include <vector>

#include "inventory/inventory_store.h"

namespace norvik {

enum class TInvTranType { Receipt, Issue, Adjust, Transfer };

// "RECEIPT", "ISSUE", "ADJUST", "TRANSFER".
const char* ufInvTranTypeText(TInvTranType Type);

// One line of the batch grid, as typed. Empty numbers and dates are absent.
struct TInvTranLine {
  std::string PartNo;
  std::string PartDesc;
  std::string InventId;
  std::string WhNo;
  std::string ToWhNo;
  TDateTime AdjDate = 0;  // 0: empty
  TOptionalNumber QtyAdj;
  TOptionalNumber UnitPrice;
  TOptionalNumber PartCost;
};

// A line without part, warehouses, date, quantity, price and cost.
bool ufInvTranLineBlank(const TInvTranLine& Line);
// The checks of a line that is left, in their order: the first missing value
// as a refusal naming its column (Row = Index); Ok for a complete or blank line.
TInventoryResult ufInvTranLineCheck(TInvTranType Type, const TInvTranLine& Line, int Index,
                                    const TTranslate& Translate = {});

class TInvTranService : public TInventoryStore {
 public:
  explicit TInvTranService(TInventoryEnv Env = {});

  // The defaults of a line whose part number was picked: description, item
  // key, date (today, or the day after the GL closing date), the default
  // warehouse ("DefaultWarehouse") when the line has none, and by type the
  // unit price or cost. False with "Invalid item number." for a part that
  // cannot be entered here (unknown, a service, the beginning-balance item).
  TInventoryResult upLineDefaults(TInvTranType Type, TInvTranLine& Line, int Index = -1);

  // Saves the batch (blank lines skipped) in one transaction. Refused, with
  // nothing written, for an incomplete line or one whose item or warehouse
  // does not exist (Row and Field name it), and for any failure while
  // writing (the message says why).
  TInventoryResult Save(TInvTranType Type, const std::vector<TInvTranLine>& Lines);

 private:
  void ApplyMovement(TInvTranType Type, const TInvTranLine& Line, std::vector<std::vector<std::string>>& Audits);
  void ApplyTransfer(const TInvTranLine& Line, std::vector<std::vector<std::string>>& Audits);
};

}  // namespace norvik
