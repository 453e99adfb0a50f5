#pragma once

// TIRSInvoiceRpt ("IRSInvoice", document code "T"): the government invoice
// of one sales invoice, printed after the invoice print dialog stored its
// number, inspect number, buyer's tax number, tax type and date. It prints
// the date split into era year, month and day, at most ten lines (the tenth
// standing for the rest when there are more), the totals on the document's
// last page, the tax-type mark and the total in words, on the paper style of
// the voucher group.

#include <string>
#include <vector>

#include "platform/core/currency.h"
#include "reports/common/forms/report_form.h"
#include "reports/documents/document_anatomy.h"
#include "reports/documents/gov_invoice_rules.h"

namespace norvik {

class TCTable;
class TDataSource;
class TQRBand;
class TQRCustomLabel;
class TQRDetailLink;
class TQRLabel;
class TQRPrintable;
class TQRShape;

class TIRSInvoiceRpt : public TReportForm {
 public:
  explicit TIRSInvoiceRpt(TComponent* AOwner);

  TCTable* dbTblInvohd = nullptr;
  TCTable* TblInvodt = nullptr;
  TDataSource* dbsrcInvohd = nullptr;
  TDataSource* dbsrcInvodt = nullptr;
  TQRBand* qrpblnkPageHeader = nullptr;
  TQRBand* qrpPageHeader1 = nullptr;
  TQRBand* qrpPageHeader4 = nullptr;
  TQRBand* qrpSubDetail = nullptr;
  TQRBand* qrpPageFooter = nullptr;
  TQRDetailLink* qrpDetailLink = nullptr;

  void qrpQuickReportBeforePrint(TComponent* Sender, bool& PrintReport);
  void qrpQuickReportAfterDetail(TComponent* Sender);
  void qrpPageHeader1BeforePrint(TQRBand* Sender, bool& PrintBand);
  void qrpSubDetailBeforePrint(TQRBand* Sender, bool& PrintBand);
  void qrpPageFooterBeforePrint(TQRBand* Sender, bool& PrintBand);

 private:
  void upBuildBands();
  void upAddHeaderFields();
  void upAddLineColumns();
  void upAddFooter();
  int ufDocumentLineCount();

  std::vector<TQRShape*> columnRules_;
  std::vector<TQRPrintable*> lastPageOnly_;
  std::vector<TQRCustomLabel*> alwaysShown_;
  int blankTopHeight_ = 0;
  TPaperStyle style_ = TPaperStyle::Other;
  TDocumentPages pages_;
  // The current document.
  int lineNo_ = 0;
  int lineCount_ = 0;
  Currency firstNine_;
  Currency subtotal_, tax_, total_;
  std::string taxType_;
  TGovInvoiceLine line_;
  TGovDateTexts date_;
};

}  // namespace norvik
