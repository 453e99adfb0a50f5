#pragma once

// TPhyInvRecRPT ("PhyInvRec", document code "Z"): the physical inventory
// reconciliation sheet of a count, printed after the count is saved and
// before the counted quantities reach the stock: per counted item the book
// quantity, the counted quantity, their difference and the unit cost. The
// print launcher names the count table (dbtblPhysCont) and opens it and the
// item table.

#include <memory>
#include <string>

#include "reports/common/forms/report_form.h"

namespace norvik {

class TCTable;
class TDataSource;
class TGrownBandRules;
class TQRBand;
class TQRDetailLink;

class TPhyInvRecRPT : public TReportForm {
 public:
  explicit TPhyInvRecRPT(TComponent* AOwner);
  ~TPhyInvRecRPT() override;

  TCTable* dbtblPhysCont = nullptr;
  TCTable* dbtblInventor = nullptr;
  TDataSource* dbsrcPhysCont = nullptr;
  TDataSource* dbsrcInventor = nullptr;
  TQRBand* qrpblnkPageHeader = nullptr;
  TQRBand* qrpPageHeader1 = nullptr;
  TQRBand* qrpPageHeader2 = nullptr;
  TQRBand* qrpDetail1 = nullptr;
  TQRBand* qrpDetail = nullptr;
  TQRBand* qrpblnkPageFooter = nullptr;
  TQRDetailLink* qrpDetailLink = nullptr;

  void qrpQuickReportBeforePrint(TComponent* Sender, bool& PrintReport);

 private:
  std::unique_ptr<TGrownBandRules> grownRow_;
};

}  // namespace norvik
