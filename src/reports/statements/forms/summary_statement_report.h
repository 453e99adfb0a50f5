#pragma once

// TSummaryCustStatementRpt ("SummaryCustStatement"): the period summary
// statement of every selected customer, portrait: the balance brought
// forward, the period's documents, and on each statement's last page the
// reconciliation from the previous balance to the total.
//
//   qrpPageHeader1  company block, title, date, the customer's name, bill
//                   address as stored and phone, period, page, criteria
//   qrpPageHeader2  column headings
//   qrpPageHeader3  "Balance from previous period"
//   qrpDetail       one empty line for a customer without documents
//   qrpSubDetail    one document (through qrpDetailLink over the line table)
//   qrpPageFooter   the two remarks and the nine reconciliation amounts
//
// Unlike the open-item statement it has no no-data test: with no customer
// selected it prints one page of headers and footer.

#include <vector>

#include "reports/statements/forms/statement_form.h"
#include "reports/statements/summary_statement.h"

namespace norvik {

class TQRDetailLink;
class TQRPrintable;

class TSummaryCustStatementRpt : public TStatementReportForm {
 public:
  explicit TSummaryCustStatementRpt(TComponent* AOwner = nullptr);

  TCTable* dbtblPrevBal = nullptr;
  TDataSource* dbsrcPrevBal = nullptr;
  TCTable* dbtblCustStat = nullptr;
  TDataSource* dbsrcCustStat = nullptr;
  TQRBand* qrpPageHeader2 = nullptr;
  TQRBand* qrpPageHeader3 = nullptr;
  TQRBand* qrpSubDetail = nullptr;
  TQRDetailLink* qrpDetailLink = nullptr;

  void ParseTable();

  void qrpQuickReportBeforePrint(TComponent* Sender, bool& PrintReport);
  void qrpPageHeader3AfterPrint(TQRBand* Sender, bool BandPrinted);

 protected:
  void InsertData() override;
  void upClosingPage(bool LastPage) override;
  void upStatementEnded() override;

 private:
  void BuildPageHeader();
  void BuildLines();
  void BuildFooter();
  void CreateTempTable();
  void WriteStatement(const std::string& CustId, const TSummaryStatement& Statement);
  bool HasLines() const;

  // The amounts the footer prints: the balance row of the statement on the page.
  TSummaryBalance shown_;
  std::vector<TQRPrintable*> amounts_;
};

}  // namespace norvik
