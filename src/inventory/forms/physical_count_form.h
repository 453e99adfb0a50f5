#pragma once

// TfrmPhyCont: counted quantities per item and warehouse typed into the
// grid; Save may print the reconciliation sheet (print code "Z", showing
// the books before the count) and then applies the count through the rules.

#include <functional>

#include "inventory/forms/stock_batch_form.h"
#include "inventory/physical_count.h"

namespace norvik {

// Hands a document print code and its key (a table name or a record key) to
// the document print launcher.
using TPrintDocumentEvent = std::function<void(char Code, const std::string& Key)>;
// The print launcher of the inventory forms: until the document printing is
// built it says so.
void upInventoryPrintDocument(char Code, const std::string& Key);

class TfrmPhyCont : public TfrmStockBatch {
  Q_OBJECT
 public:
  explicit TfrmPhyCont(TComponent* AOwner);

  // The print launcher; tests set their own.
  TPrintDocumentEvent PrintDocument = upInventoryPrintDocument;
  // The count table's name, which the reconciliation sheet reads.
  std::string CountTableName() const;

 protected:
  TInventoryResult SaveLines() override;
  void SetupColumns() override;

 private:
  void PartNoChange(TField* Sender);
  void WhNoChange(TField* Sender);
  TPhysicalCount service_;
  bool filling_ = false;
};

}  // namespace norvik
