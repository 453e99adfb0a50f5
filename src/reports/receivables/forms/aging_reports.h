#pragma once

// The four aging reports: what customers owe and what is owed to vendors as
// of one date (the report's as-of criterion, else today), in four columns by
// age. The detail reports list every open item under its customer or vendor
// with group and report totals; the summaries give one line per customer or
// vendor and a "Ratio" line under the totals. One form shape serves all four;
// the classes below are its four members.

#include <string>
#include <string_view>

#include "reports/common/forms/report_form.h"
#include "reports/receivables/aging.h"

namespace norvik {

class TCTable;
class TDataSource;
class TQRBand;
class TQRGroup;
class TQRDetailLink;
class TQRLabel;

enum class TAgingShape : std::uint8_t { Detail, Summary };

class TAgingReportForm : public TReportForm {
 public:
  TAgingReportForm(TComponent* AOwner, std::string_view Caption, TPartyKind Kind,
                   TAgingShape Shape, std::string_view Title);

  // The master of the run (dbtblCustomer or dbtblVendor), filtered by the
  // stored criteria, and the work table of the lines or summary rows.
  TCTable* dbtblMaster = nullptr;
  TDataSource* dbsrcMaster = nullptr;
  TCTable* dbtblAging = nullptr;
  TDataSource* dbsrcAging = nullptr;

  TQRBand* qrpPageHeader = nullptr;
  TQRBand* qrpPageHeader1 = nullptr;
  TQRBand* qrpPageHeader2 = nullptr;
  TQRGroup* qrpgroup = nullptr;  // details: one group per customer or vendor
  TQRBand* qrpGroupHeader = nullptr;
  TQRBand* qrpGroupFooter = nullptr;
  TQRDetailLink* qrpDetailLink = nullptr;
  TQRBand* qrpSubDetail = nullptr;
  TQRBand* qrpDetail = nullptr;  // summaries: one line per customer or vendor
  TQRBand* qrpSummary = nullptr;

  TDateTime AsOfDate = 0;

  // Fills the work table from the master's rows that pass the criteria.
  void ParseTable();

  void qrpLblAsofDatePrint(TComponent* Sender, std::string& Value);
  void qrpGroupHeaderBeforePrint(TQRBand* Sender, bool& PrintBand);
  void qrpGroupFooterBeforePrint(TQRBand* Sender, bool& PrintBand);
  void qrpGroupFooterAfterPrint(TQRBand* Sender, bool BandPrinted);
  void qrpSubDetailBeforePrint(TQRBand* Sender, bool& PrintBand);
  void qrpDetailBeforePrint(TQRBand* Sender, bool& PrintBand);
  void qrpSummaryBeforePrint(TQRBand* Sender, bool& PrintBand);

 protected:
  void InsertData() override;
  void ResetTotals() override;

 private:
  void BuildTitle(std::string_view Title);
  void BuildDetailBands();
  void BuildSummaryBands();
  // The bucket and balance labels of a footer or summary line.
  void AddAmountLabels(TQRBand* Band, std::string_view Prefix, int Top,
                       const TAgingAmounts& Amounts, bool BalanceAlways, bool ReportTotals);
  void LinkWorkTable();
  void WriteDetailRows(const std::string& PartyId, const std::vector<TAgingItem>& Items);
  void WriteSummaryRow(const std::string& PartyId, const TAgingAmounts& Amounts);
  TAgingAmounts LineAmounts() const;

  TPartyKind kind_;
  TAgingShape shape_;
  // The party's header printed, so its footer prints too.
  bool groupPrinted_ = false;
  std::string groupNumber_;
  // Totals of the current party's printed lines, and of the report.
  TAgingAmounts party_;
  TAgingAmounts report_;
  std::array<Currency, kAgingBuckets + 1> ratios_{};
};

class TCustomerAgingDetailRpt : public TAgingReportForm {
 public:
  explicit TCustomerAgingDetailRpt(TComponent* AOwner = nullptr);
};

class TCustomerAgingSummaryRpt : public TAgingReportForm {
 public:
  explicit TCustomerAgingSummaryRpt(TComponent* AOwner = nullptr);
};

class TVendorAgingDetailRpt : public TAgingReportForm {
 public:
  explicit TVendorAgingDetailRpt(TComponent* AOwner = nullptr);
};

class TVendorAgingSummaryRpt : public TAgingReportForm {
 public:
  explicit TVendorAgingSummaryRpt(TComponent* AOwner = nullptr);
};

}  // namespace norvik
