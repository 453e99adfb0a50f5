#pragma once

// TGeneralLedgerRpt, report key "GeneralLedger", landscape: account by
// account (the chart as the stored criteria select it) the balance brought
// forward, every journal line of the period in date order with its running
// balance, and the account's debit and credit totals; grand totals at the
// end. An account with neither a line nor a balance prints nothing.

#include <string>

#include "reports/common/forms/report_form.h"

namespace norvik {

class TCTable;
class TDataSource;
class TQRBand;
class TQRDetailLink;
class TQRGroup;

inline constexpr const char* kGeneralLedgerKey = "GeneralLedger";

class TGeneralLedgerRpt : public TReportForm {
 public:
  explicit TGeneralLedgerRpt(TComponent* AOwner);

  TCTable* dbtblGlChart = nullptr;
  TDataSource* dbsrcGlChart = nullptr;
  TCTable* dbtblJourdt = nullptr;
  TDataSource* dbsrcJourdt = nullptr;
  TCTable* dbtblJourhd = nullptr;
  TCTable* dbtblPreviousBal = nullptr;
  TDataSource* dbsrcPreviousBal = nullptr;
  TCTable* dbtblData = nullptr;
  TDataSource* dbsrcData = nullptr;
  TQRBand* qrpPageHeader1 = nullptr;
  TQRGroup* qrpGroup = nullptr;
  TQRBand* qrpGroupHeader = nullptr;
  TQRDetailLink* qrpDetailLink = nullptr;
  TQRBand* qrpSubDetail = nullptr;
  TQRBand* qrpGroupFooter = nullptr;
  TQRBand* qrpSummary = nullptr;

  void CalculatePreviousBalance();
  void InsertLines();
  void qrpGroupHeaderBeforePrint(TQRBand* Sender, bool& PrintBand);
  void qrpDetailLinkFilter(bool& PrintRecord);

 protected:
  void InsertData() override;
  void ResetTotals() override;
  void ApplyRunFilters() override;

 private:
  void BuildLayout();
  // The balance as it prints, by the chart's current account's nature.
  std::string BalanceText(Currency Balance) const;

  std::string groupAcctNo_;
};

}  // namespace norvik
