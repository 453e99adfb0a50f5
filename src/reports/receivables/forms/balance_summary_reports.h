#pragma once

// "Accounts Receivable Summary", "Accounts Payable Summary" and "Accounts
// Receivable Summary by Sales Rep": one line per customer or vendor with the
// balance brought forward, the prepayments, the period's movement and the
// total balance, with report totals; the sales-rep report groups the
// customers under their sales rep with subtotals.

#include <array>
#include <string>
#include <string_view>

#include "reports/common/forms/report_form.h"
#include "reports/receivables/party_balances.h"

namespace norvik {

class TCTable;
class TDataSet;
class TDataSource;
class TQRBand;
class TQRGroup;
class TTesselQuery;

enum class TBalanceSummaryKind : std::uint8_t { Receivable, Payable, SalesRep };

class TBalanceSummaryReportForm : public TReportForm {
 public:
  TBalanceSummaryReportForm(TComponent* AOwner, std::string_view Caption, TBalanceSummaryKind Kind,
                            std::string_view Title);

  // The master: the customer or vendor table, or the sales-rep query.
  TCTable* dbtblMaster = nullptr;
  TTesselQuery* dbqrySalesman = nullptr;
  TDataSource* dbsrcMaster = nullptr;
  TCTable* dbtblSummary = nullptr;
  TDataSource* dbsrcSummary = nullptr;

  TQRBand* qrpPageHeader = nullptr;
  TQRBand* qrpPageHeader1 = nullptr;
  TQRGroup* qrpgroup = nullptr;  // sales rep only
  TQRBand* qrpGroupHeader = nullptr;
  TQRBand* qrpGroupFooter = nullptr;
  TQRBand* qrpDetail = nullptr;
  TQRBand* qrpSummary = nullptr;

  void ParseTable();

  void qrpDetailBeforePrint(TQRBand* Sender, bool& PrintBand);
  void qrpGroupFooterAfterPrint(TQRBand* Sender, bool BandPrinted);

 protected:
  void InsertData() override;
  void ResetTotals() override;

 private:
  using TAmounts = std::array<Currency, 4>;
  void BuildBands(std::string_view Title);
  TDataSet& Master() const;
  TPartyKind PartyKind() const;
  const char* MovementField() const;

  TBalanceSummaryKind kind_;
  TAmounts rep_{};
  TAmounts report_{};
};

class TAccountsReceivableSummaryRpt : public TBalanceSummaryReportForm {
 public:
  explicit TAccountsReceivableSummaryRpt(TComponent* AOwner = nullptr);
};

class TAccountsPayableSummaryRpt : public TBalanceSummaryReportForm {
 public:
  explicit TAccountsPayableSummaryRpt(TComponent* AOwner = nullptr);
};

class TAcctsReceivableSumSalesRepRpt : public TBalanceSummaryReportForm {
 public:
  explicit TAcctsReceivableSumSalesRepRpt(TComponent* AOwner = nullptr);
};

}  // namespace norvik
