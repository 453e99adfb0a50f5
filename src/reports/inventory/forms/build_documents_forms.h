#pragma once

// "BillOfMaterialReport" (the launcher name "BillofMaterialReport"): per
// assembly item its components with the quantity required and their unit
// cost, and the assembly's total cost.
//
// The build documents "PickList" (document code "2", builds) and "BinTicket"
// (code "1", unbuilds): the print launcher limits dbtblBuildHD to one build
// (or a range of them); each build prints on pages of its own under a title
// band that shows its assembly, warehouse and quantity, with one line per
// component and an empty column for the quantity pulled or returned.

#include "reports/inventory/build_documents.h"
#include "reports/inventory/forms/inventory_lists_forms.h"

namespace norvik {

class TBillOfMaterialReportRpt : public TInventoryWorkReportForm {
 public:
  explicit TBillOfMaterialReportRpt(TComponent* AOwner = nullptr);
  TQRGroup* qrpGroup = nullptr;
  TQRBand* qrpGroupHeader = nullptr;
  TQRBand* qrpSubdetail = nullptr;
  TQRBand* qrpGroupFooter = nullptr;

 protected:
  void Fill() override;
};

class TBuildDocumentRpt : public TAnalysisReportForm {
 public:
  TCTable* dbtblBuildHD = nullptr;
  TDataSource* dbsrcBuildHD = nullptr;
  TCTable* dbtblBuildDT = nullptr;
  TDataSource* dbsrcBuildDT = nullptr;
  TCTable* dbtblInventory = nullptr;
  TDataSource* dbsrcInventory = nullptr;
  TCTable* dbtblWhHD = nullptr;
  TDataSource* dbsrcWhHD = nullptr;
  TQRDetailLink* qrpDetailLink = nullptr;
  TQRBand* qrpSubDetail = nullptr;

  void qrpQuickReportAfterDetail();

 protected:
  TBuildDocumentRpt(TComponent* AOwner, TBuildDocumentKind Kind);
  void ResetTotals() override { firstDocument_ = true; }

 private:
  bool firstDocument_ = true;
};

class TPickListRpt : public TBuildDocumentRpt {
 public:
  explicit TPickListRpt(TComponent* AOwner = nullptr) : TBuildDocumentRpt(AOwner, TBuildDocumentKind::PickList) {}
};

class TBinTicketRpt : public TBuildDocumentRpt {
 public:
  explicit TBinTicketRpt(TComponent* AOwner = nullptr) : TBuildDocumentRpt(AOwner, TBuildDocumentKind::BinTicket) {}
};

}  // namespace norvik
