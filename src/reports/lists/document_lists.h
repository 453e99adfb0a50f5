#pragma once

// The document detail lists, landscape: every selected document of one kind
// in number order, line by line (date, number and name on its first line
// only), its subtotal after its lines, and report totals: the subtotals, the
// tax (stored on invoices, worked out on the others) and their sum.

#include <string>
#include <vector>

#include "platform/core/currency.h"
#include "reports/common/forms/report_form.h"

namespace norvik {

class TCTable;
class TDataSource;
class TQRBand;
class TQRDetailLink;
class TQRShape;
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

// ---- Customer document lists ---------------------------------------------------------

// Pages numbered per customer: each customer's documents start on a page of
// their own, and its pages count from 1.
class TCustomerPages {
 public:
  // At the start of a generation: the first document's customer is on page 1.
  void Start(const std::string& FirstCustomer);
  // The report moves on to a document of Customer: true when it belongs to
  // another customer than the page's, which then needs a new page.
  bool NextDocument(const std::string& Customer);
  // A page footer prints (AtEnd: the documents are done): the next page is 1
  // after a customer's last page, else one more.
  void PageFooter(bool AtEnd);
  int Page() const { return page_; }

 private:
  std::string customer_;
  bool passedFirst_ = false;
  bool pageBreak_ = false;
  int page_ = 1;
};

struct TCustomerDocListDef;

// Invoices or credit memos customer by customer, upright: the lines of each
// document (its date and number on the first line only; lines without an
// item and quantity left out) and the document's footer of subtotal,
// discount, charges, tax and total. No report totals.
class TCustomerDocListRpt : public TReportForm {
 public:
  TCustomerDocListRpt(TComponent* AOwner, const TCustomerDocListDef& Def);
  TCTable* dbtblInvohd = nullptr;
  TDataSource* dbsrcInvohd = nullptr;
  TCTable* dbtblInvodt = nullptr;
  TDataSource* dbsrcInvodt = nullptr;
  TQRBand* qrpPageHeader = nullptr;
  TQRBand* qrpPageHeader2 = nullptr;
  TQRBand* qrpSubDetail = nullptr;
  TQRBand* qrpGroupFooter = nullptr;
  TQRBand* qrpPageFooter = nullptr;
  TQRDetailLink* qrpDetailLink = nullptr;
  std::vector<TQRShape*> ColumnRules;

  void qrpDetailLinkFilter(bool& PrintRecord);
  void qrpQuickReportBeforeDetail();
  void qrpPageFooterBeforePrint();

 protected:
  void ResetTotals() override;

 private:
  TCustomerPages pages_;
};

class TCustomerInvoDetailRpt : public TCustomerDocListRpt {
 public:
  explicit TCustomerInvoDetailRpt(TComponent* AOwner);
};
class TCustomerCredMemoDetailRpt : public TCustomerDocListRpt {
 public:
  explicit TCustomerCredMemoDetailRpt(TComponent* AOwner);
};

void upRegisterDocumentListReports();

}  // namespace norvik
