#pragma once

// Profit and loss by item type over the band layer, one form for the three
// members (TProfitandLossRpt, TProfitLossYTDRpt, TYearlyProfitLossRpt): the
// work table grouped on "FirstIndex" with the group caption above its rows
// and the group total below; the gross-profit group prints its figures in a
// shaded header instead, and the summary the net income.

#include <array>
#include <string>
#include <vector>

#include "reports/common/forms/report_form.h"
#include "reports/ledger/item_type_profit.h"

namespace norvik {

class TCTable;
class TDataSource;
class TQRBand;
class TQRCustomLabel;
class TQRGroup;
class TQRLabel;
class TQRShape;
class TTesselQuery;

class TItemTypeProfitRpt : public TReportForm {
 public:
  TItemTypeProfitRpt(TComponent* AOwner, TItemTypeMember Member);

  TTesselQuery* dbqryInvodt = nullptr;
  TTesselQuery* dbqryExpedt = nullptr;
  TCTable* dbtblProfLoss = nullptr;
  TDataSource* dbsrcProfLoss = nullptr;
  TQRBand* qrpPageHeader2 = nullptr;
  TQRGroup* qrpGroup = nullptr;
  TQRBand* qrpGroupHeader = nullptr;
  TQRBand* qrpDetail = nullptr;
  TQRBand* qrpGroupFooter = nullptr;
  TQRBand* qrpSummary = nullptr;
  TQRLabel* qrpLblIncomeExpenseSfx = nullptr;
  TQRLabel* qrpLblIncomeExpenseSfx2 = nullptr;

  TItemTypeMember Member() const { return member_; }
  const TItemTypeFigures& Figures() const { return figures_; }
  TDateTime AsOfDate() const { return asOf_; }

  void ParseTable();
  void qrpGroupHeaderBeforePrint(TQRBand* Sender, bool& PrintBand);
  void qrpGroupHeaderAfterPrint(TQRBand* Sender, bool BandPrinted);
  void qrpGroupFooterBeforePrint(TQRBand* Sender, bool& PrintBand);
  void qrpSummaryBeforePrint(TQRBand* Sender, bool& PrintBand);
  void qrpLblDatePrint(TComponent* Sender, std::string& Value);
  void qrpLblMonthTDPrint(TComponent* Sender, std::string& Value);

 protected:
  void InsertData() override;
  void ResetTotals() override;

 private:
  void BuildLayout();
  int Columns() const { return static_cast<int>(columns_.size()); }
  Currency RowAmount(int Column) const;

  TItemTypeMember member_;
  std::vector<TItemTypeColumn> columns_;
  TDateTime asOf_ = 0;
  TItemTypeFigures figures_;
  int group_ = 0;
  // Per column: the header's, the footer's and the summary's figures.
  std::vector<Currency> headerAmounts_, footerAmounts_, summaryAmounts_;
  std::vector<double> headerPercents_, footerPercents_, summaryPercents_;
  std::vector<TQRCustomLabel*> detailFigures_;
  std::vector<TQRShape*> headerShapes_;
};

class TProfitandLossRpt : public TItemTypeProfitRpt {
 public:
  explicit TProfitandLossRpt(TComponent* AOwner) : TItemTypeProfitRpt(AOwner, TItemTypeMember::ProfitandLoss) {}
};
class TProfitLossYTDRpt : public TItemTypeProfitRpt {
 public:
  explicit TProfitLossYTDRpt(TComponent* AOwner) : TItemTypeProfitRpt(AOwner, TItemTypeMember::ProfitLossYTD) {}
};
class TYearlyProfitLossRpt : public TItemTypeProfitRpt {
 public:
  explicit TYearlyProfitLossRpt(TComponent* AOwner) : TItemTypeProfitRpt(AOwner, TItemTypeMember::YearlyProfitLoss) {}
};

// Registers the profit reports: by job (summary, detail), the job income
// statement and the three by item type.
void upRegisterProfitReports();

}  // namespace norvik
