#pragma once

// An invoice-shaped report over in-memory tables, written the way document
// forms are: invoice headers are the main records, their lines print through
// a detail link and are grouped by category and item type, every document
// starts a new page from AfterDetail, page footers carry the page's line total,
// the document's total on its last page only and the document's own page
// counter, and a summary closes the run.
//
// Invoice 1001 (Acme Ltd) has 24 lines of 1.00 to 24.00: category A type X
// (lines 1-10), A/Y (11-14), B/Y (15-24); invoice 1002 (Bolt Inc) has three
// lines C/Z of 100.00, 200.00 and 300.00. On 816 x 600 paper with 20-pixel
// margins, a 100-pixel page header and a 60-pixel page footer, twenty
// 20-pixel bands fit on a page: invoice 1001 takes pages 1 and 2, invoice
// 1002 page 3.

#include "platform/core/currency.h"
#include "print_test_support.h"

namespace norvik::test {

class InvoiceSample {
 public:
  InvoiceSample();
  ~InvoiceSample();
  InvoiceSample(const InvoiceSample&) = delete;
  InvoiceSample& operator=(const InvoiceSample&) = delete;

  TComponent* Form() { return &form_; }

  TMemoryDataSet* dbtblInvohd;
  TDataSource* dbsrcInvohd;
  TMemoryDataSet* dbtblInvodt;
  TDataSource* dbsrcInvodt;
  TQuickReport* qrpQuickReport;
  TQRBand* qrpPageHeader;
  TQRBand* qrpGroupHeaderCategory;
  TQRBand* qrpSubdetail;
  TQRBand* qrpGroupFooterType;
  TQRBand* qrpGroupFooterCategory;
  TQRBand* qrpPageFooter;
  TQRBand* qrpSummary;
  TQRGroup* qrpGroupCategory;
  TQRGroup* qrpGroupType;
  TQRDetailLink* qrpDetailLink;

  // Events of the run, in order, for tests of the event order.
  std::vector<std::string> Events;

 private:
  void Build();

  TComponent form_{nullptr};
  bool firstDocument_ = true;
  bool documentEnd_ = false;
  int pageCounter_ = 1;
  Currency documentTotal_;
};

}  // namespace norvik::test
