#pragma once

// "InventoryTransactionRegister" (Inventory Transaction Register): the
// period's receiving, debit-memo, invoice and credit-memo lines and the
// adjustments of stock items, grouped by the translated kind and sorted by
// item number, with each kind's extended-cost total and the grand total, in
// the home currency when several currencies are in use. The lines come from
// the register rules and are written into the work table, which the report
// reads in kind and item order; the stored criteria filter the printed lines.

#include "reports/inventory/forms/work_table_report_form.h"
#include "reports/inventory/transaction_register.h"

namespace norvik {

class TInventoryTransactionRegisterRpt : public TWorkTableReportForm {
 public:
  explicit TInventoryTransactionRegisterRpt(TComponent* AOwner = nullptr);

  // The work table by its component names.
  TCTable* const dbtbl4Tables = dbtblWork;
  TDataSource* const dbsrc4Tables = dbsrcWork;
  TQRBand* qrpPageHeader3 = nullptr;
  TQRGroup* qrpGroup = nullptr;
  TQRBand* qrpGroupHeader = nullptr;
  TQRBand* qrpSubDetail = nullptr;
  TQRBand* qrpGroupFooter = nullptr;
  TQRBand* qrpSummary = nullptr;
  TQRDBText* qrpDBTxtCurr = nullptr;

  void InsertData() override;

 protected:
  void ResetTotals() override;

 private:
  void BuildBands();

  Currency kindTotal_;
  Currency grandTotal_;
  std::string lastPartNo_;
  bool firstLine_ = true;
};

}  // namespace norvik
