#pragma once

// The gross-profit analyses by item, from the lines of the sales documents:
// "GPAProductSummary" (one line per item), "GPAProductDetail" (every line,
// grouped by item), "GPAProductCustomer" and "GPAProductSalesRep" (one line
// per item and customer or sales rep, grouped by item). One family form: a
// work table filled from the line query, an optional master table read
// beside it for descriptions or customer numbers, and for the grouped
// reports a group on the item number with a header, a footer of sums and the
// report's summary.

#include <string>
#include <string_view>
#include <vector>

#include "reports/analysis/forms/gross_profit_report_forms.h"

namespace norvik {

enum class TProductFill : std::uint8_t { Summary, Detail, Customer, SalesRep };

struct TProductGrossProfitDef {
  std::string Key;
  std::string Title;
  TReportQueryDef Query;
  std::string TableName;
  std::string SourceName;
  TWorkTableDef Table;
  std::string DefaultIndex;
  TProductFill Fill = TProductFill::Summary;
  // The master table read beside the work table: component, table, the work
  // table's field that links them (and the master's index field).
  std::string MasterName;
  std::string MasterTable;
  std::string MasterLinkField;
  // Grouped reports: the group header's columns (none: no group) and the
  // blanks inside the footer's "<<" ">>" marks.
  std::vector<TGrossProfitColumn> HeaderColumns;
  int KeyMarkBlanks = 1;
  std::vector<TGrossProfitColumn> Columns;
};

const TProductGrossProfitDef& ufProductGrossProfitDef(std::string_view Key);

class TProductGrossProfitForm : public TGrossProfitReportForm {
 public:
  TProductGrossProfitForm(TComponent* AOwner, const TProductGrossProfitDef& Def);

  TCTable* dbtblWork = nullptr;
  TDataSource* dbsrcWork = nullptr;
  TCTable* dbtblStaging = nullptr;  // "GPAProductSalesRep": the lines copied in order
  TDataSource* dbsrcStaging = nullptr;
  TCTable* dbtblMaster = nullptr;
  TDataSource* dbsrcMaster = nullptr;
  TQRBand* qrpPageHeader3 = nullptr;
  TQRGroup* qrpGroup = nullptr;
  TQRBand* qrpGroupHeader = nullptr;
  TQRBand* qrpGroupFooter = nullptr;
  TQRBand* qrpDetail = nullptr;
  TQRBand* qrpSummary = nullptr;

  void ParseTable();

 protected:
  void InsertData() override;

 private:
  void BuildBands();
  void BuildGroupBands(const std::vector<int>& Lefts);
  const TProductGrossProfitDef& def_;
};

class TGPAProductSummaryRpt : public TProductGrossProfitForm {
 public:
  explicit TGPAProductSummaryRpt(TComponent* AOwner = nullptr)
      : TProductGrossProfitForm(AOwner, ufProductGrossProfitDef("GPAProductSummary")) {}
};

class TGPAProductDetailRpt : public TProductGrossProfitForm {
 public:
  explicit TGPAProductDetailRpt(TComponent* AOwner = nullptr)
      : TProductGrossProfitForm(AOwner, ufProductGrossProfitDef("GPAProductDetail")) {}
};

class TGPAProductCustomerRpt : public TProductGrossProfitForm {
 public:
  explicit TGPAProductCustomerRpt(TComponent* AOwner = nullptr)
      : TProductGrossProfitForm(AOwner, ufProductGrossProfitDef("GPAProductCustomer")) {}
};

class TGPAProductSalesRepRpt : public TProductGrossProfitForm {
 public:
  explicit TGPAProductSalesRepRpt(TComponent* AOwner = nullptr)
      : TProductGrossProfitForm(AOwner, ufProductGrossProfitDef("GPAProductSalesRep")) {}
};

}  // namespace norvik
