#pragma once

// TCustomerStatementRpt ("CustomerStatement"): the open-item statement of
// every selected customer, landscape, with the lines of the statement work
// table, a running balance, and on each statement's last page the aging
// boxes "Current", "Overdue" and "Total".
//
//   qrpPageHeader1  company block, title, statement and period-ending dates,
//                   the customer's name, closed-up bill address and number,
//                   the page within the statement, the criteria lines
//   qrpPageHeader2  column headings
//   qrpDetail       empty: every customer gets a page
//   qrpSubDetail    one statement line (through qrpDetailLink)
//   qrpPageFooter   the two remarks and the aging boxes

#include <vector>

#include "reports/statements/forms/statement_form.h"
#include "reports/statements/open_item_statement.h"

namespace norvik {

class TQRDetailLink;
class TQRPrintable;

class TCustomerStatementRpt : public TStatementReportForm {
 public:
  explicit TCustomerStatementRpt(TComponent* AOwner = nullptr);

  TCTable* dbtblCustStat = nullptr;
  TDataSource* dbsrcCustStat = nullptr;
  TQRBand* qrpPageHeader2 = nullptr;
  TQRBand* qrpSubDetail = nullptr;
  TQRDetailLink* qrpDetailLink = nullptr;

  // Fills the work table for the customers that pass the criteria.
  void ParseTable();
  // Shows or hides the aging boxes with their rules, labels and amounts.
  void upShowAgingFooter(bool Show);

  void qrpQuickReportBeforePrint(TComponent* Sender, bool& PrintReport);
  void qrpSubDetailBeforePrint(TQRBand* Sender, bool& PrintBand);

 protected:
  void InsertData() override;
  void upStatementStarts() override;
  void upClosingPage(bool LastPage) override;
  void upStatementEnded() override;

 private:
  void BuildPageHeader();
  void BuildLines();
  void BuildFooter();
  void CreateTempTable();
  bool InvoiceLine() const;

  TStatementSums sums_;
  std::vector<TQRPrintable*> agingFooter_;
  std::vector<TQRPrintable*> billAddress_;
  std::vector<int> billAddressTops_;
};

}  // namespace norvik
