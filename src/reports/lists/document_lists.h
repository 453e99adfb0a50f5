#pragma once

// The document detail lists, landscape: every selected document of one kind
// in number order, line by line (date, number and name on its first line
// only), its subtotal after its lines, and report totals: the subtotals, the
// tax (stored on invoices, worked out on the others) and their sum.

#include <string>

#include "platform/core/currency.h"
#include "reports/common/forms/report_form.h"

namespace norvik {

class TCTable;
class TDataSource;
class TQRBand;
class TQRDetailLink;
struct TDocumentListDef;

// The tax of a document where it is worked out: (Subtotal - Discount) x
// Rate / 100 to whole ten-thousandths, then rounded to the amount decimals.
Currency ufWorkedOutTax(Currency Subtotal, Currency Discount, double TaxRate);

class TDocumentListRpt : public TReportForm {
 public:
  TDocumentListRpt(TComponent* AOwner, const TDocumentListDef& Def);
  TCTable* dbtblHeader = nullptr;
  TDataSource* dbsrcHeader = nullptr;
  TCTable* dbtblLines = nullptr;
  TDataSource* dbsrcLines = nullptr;
  TQRBand* qrpDetail = nullptr;
  TQRBand* qrpSubDetail = nullptr;
  TQRBand* qrpGroupFooter = nullptr;
  TQRBand* qrpSummary = nullptr;
  TQRDetailLink* qrpDetailLink = nullptr;
  void qrpQuickReportAfterDetail();

 protected:
  void ResetTotals() override;

 private:
  const TDocumentListDef& def_;
  bool firstLine_ = true;
  Currency subtotal_, tax_;
};

class TInvoiceDetailRpt : public TDocumentListRpt {
 public:
  explicit TInvoiceDetailRpt(TComponent* AOwner);
};
class TCreditMemoDetailRpt : public TDocumentListRpt {
 public:
  explicit TCreditMemoDetailRpt(TComponent* AOwner);
};
class TDebitMemoDetailRpt : public TDocumentListRpt {
 public:
  explicit TDebitMemoDetailRpt(TComponent* AOwner);
};
class TReceivingDetailRpt : public TDocumentListRpt {
 public:
  explicit TReceivingDetailRpt(TComponent* AOwner);
};

void upRegisterDocumentListReports();

}  // namespace norvik
