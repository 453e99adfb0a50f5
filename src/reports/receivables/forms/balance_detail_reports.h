#pragma once

// "Accounts Receivable Detail" and "Accounts Payable Detail": per customer
// or vendor, the balance brought forward from before the period and the
// prepayments up to its end, then every document and application of the
// period (with a discount line for an adjustment) and the balance after
// each line, with totals per customer or vendor and for the report.

#include <array>
#include <string>
#include <string_view>

#include "reports/common/forms/report_form.h"
#include "reports/receivables/party_balances.h"

namespace norvik {

class TCTable;
class TDataSource;
class TQRBand;
class TQRDetailLink;
class TQRGroup;
class TQRLabel;

class TBalanceDetailReportForm : public TReportForm {
 public:
  TBalanceDetailReportForm(TComponent* AOwner, std::string_view Caption, TPartyKind Kind,
                           std::string_view Title);

  TCTable* dbtblMaster = nullptr;  // DbtblCustomer or dbtblVendor
  TDataSource* dbsrcMaster = nullptr;
  TCTable* dbtblPrevious = nullptr;  // prev.DB / vprev.DB
  TDataSource* dbsrcPrevious = nullptr;
  TCTable* dbtblLines = nullptr;  // ReDetail.DB
  TDataSource* dbsrcLines = nullptr;

  TQRBand* qrpPageHeader = nullptr;
  TQRBand* qrpPageHeader1 = nullptr;
  TQRBand* qrpPageHeader2 = nullptr;
  TQRGroup* qrpgroup = nullptr;
  TQRBand* qrpGroupHeader = nullptr;
  TQRDetailLink* qrpDetailLink = nullptr;
  TQRBand* qrpSubDetail = nullptr;
  TQRBand* qrpGroupFooter = nullptr;
  TQRBand* qrpSummary = nullptr;

  void CalculatePreviousBalance();
  void InsertData() override;

  void qrpGroupHeaderBeforePrint(TQRBand* Sender, bool& PrintBand);
  void qrpGroupFooterBeforePrint(TQRBand* Sender, bool& PrintBand);
  void qrpGroupFooterAfterPrint(TQRBand* Sender, bool BandPrinted);
  void qrpSubDetailBeforePrint(TQRBand* Sender, bool& PrintBand);

 protected:
  void ResetTotals() override;

 private:
  // The six amount columns of a line, in print order.
  struct TSums {
    std::array<Currency, 6> Amounts{};
    void Add(const TSums& Other) {
      for (std::size_t i = 0; i < Amounts.size(); ++i) Amounts[i] += Other.Amounts[i];
    }
  };
  void BuildBands(std::string_view Title);
  void WriteLines(const std::string& PartyId, const std::vector<TBalanceLine>& Lines);
  TSums LineSums() const;
  bool Customer() const { return kind_ == TPartyKind::Customer; }

  TPartyKind kind_;
  bool groupPrinted_ = false;
  std::string groupNumber_;
  Currency running_;
  Currency reportBalance_;
  TSums party_;
  TSums report_;
};

class TAccountsReceivableDetailRpt : public TBalanceDetailReportForm {
 public:
  explicit TAccountsReceivableDetailRpt(TComponent* AOwner = nullptr);
};

class TAccountsPayableDetailRpt : public TBalanceDetailReportForm {
 public:
  explicit TAccountsPayableDetailRpt(TComponent* AOwner = nullptr);
};

}  // namespace norvik
