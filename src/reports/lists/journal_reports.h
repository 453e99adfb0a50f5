#pragma once

// The cash journal ("CashJournal"): the lines of the cash account in the
// period with receipts, disbursements and a running balance from the balance
// brought forward, "Previous Balance" at the top of every page. The journal
// list ("ListCashReceiptJournal"): every selected journal with its header,
// its lines and the header's stored totals.

#include <string>

#include "platform/core/currency.h"
#include "platform/core/date_time.h"
#include "reports/common/forms/report_form.h"

namespace norvik {

class TCTable;
class TDataSource;
class TQRBand;
class TQRDetailLink;

// The cash account's lines before the period and within it, dates as ISO
// text so no locale can misread them.
std::string ufCashBeforeFilter(const std::string& AcctCash, TDateTime FromDate);
std::string ufCashPeriodFilter(const std::string& AcctCash, TDateTime FromDate, TDateTime ToDate);

class TCashJournalRpt : public TReportForm {
 public:
  explicit TCashJournalRpt(TComponent* AOwner);
  TCTable* dbtblJourdt = nullptr;
  TDataSource* dbsrcJourdt = nullptr;
  TQRBand* qrpPreviousBalance = nullptr;
  TQRBand* qrpSubDetail = nullptr;
  TQRBand* qrpSummary = nullptr;
  Currency BroughtForward() const { return broughtForward_; }
  void qrpSubDetailBeforePrint(TQRBand* Sender, bool& PrintBand);

 protected:
  void ResetTotals() override;
  void ApplyRunFilters() override;

 private:
  Currency broughtForward_;
  Currency running_;
  Currency carried_;  // the balance carried into the page being laid out
};

class TListCashReceiptJournalRpt : public TReportForm {
 public:
  explicit TListCashReceiptJournalRpt(TComponent* AOwner);
  TCTable* dbtblJourhd = nullptr;
  TDataSource* dbsrcJourhd = nullptr;
  TCTable* dbtblJourdt = nullptr;
  TDataSource* dbsrcJourdt = nullptr;
  TQRBand* qrpGroupHeader = nullptr;
  TQRBand* qrpSubDetail = nullptr;
  TQRBand* qrpGroupFooter = nullptr;
  TQRDetailLink* qrpDetailLink = nullptr;
  void qrpQuickReportFilter(bool& PrintRecord);
};

void upRegisterJournalReports();

}  // namespace norvik
