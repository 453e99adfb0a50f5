#pragma once

// The gross-profit analyses over document headers: "GPACustomer",
// "GPARegion" and "GPASalesRep" fold the headers of the period into one
// work-table line per key (sales, cost, gross profit, margin and, for the
// first two, the share of the total gross profit), and "GPAInvoice" prints
// the documents themselves with each one's gross profit and margin.
//
// TGrossProfitReportForm is the base of every gross-profit report (and of
// the commission report's cells): cells that print a field in one of the
// analysis value formats, engine sums in a format, empty cells, and the work
// table that is the report's data source. The query is spliced with the
// stored criteria only: the fills rely on its designed sort.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "reports/analysis/gross_profit.h"
#include "reports/analysis/forms/analysis_report_form.h"

namespace norvik {

class TCTable;
class TQRGroup;

// ---- Keyed reports ------------------------------------------------------------------------

// What a cell of the summary line under a column holds.
// KeyMark: the group's key between "<<" and ">>"; Average: total amount /
// total quantity of the group.
enum class TSummaryCell : std::uint8_t { Empty, TotalLabel, Sum, KeyMark, Average };

struct TGrossProfitColumn {
  std::string Word;
  std::string Caption;
  std::string Field;
  bool Text = false;  // printed as stored; otherwise in Format
  TValueFormat Format = TValueFormat::Amount;
  int Width = 90;
  TSummaryCell Summary = TSummaryCell::Empty;
  TValueFormat SumFormat = TValueFormat::Total;
  // Grouped reports: the group footer's cell under the column.
  TSummaryCell Footer = TSummaryCell::Empty;
  TValueFormat FooterFormat = TValueFormat::Amount;
  // The field is one of the master table read beside the work table.
  bool Master = false;
};

class TGrossProfitReportForm : public TAnalysisReportForm {
 public:
  TGrossProfitReportForm(TComponent* AOwner, std::string_view Key, std::string_view Title);

 protected:
  // A work table component Name over the data source SourceName.
  TCTable* upAddWorkTable(std::string_view Name, std::string_view SourceName, TDataSource*& Source);
  // Translate, splice the stored criteria (Order: then the stored sort field)
  // into the query and open it.
  void upPrepareFill(bool OrderSplice = false);

  // A field printed as stored.
  TQRDBText* upAddTextCell(TQRBand* Band, std::string_view Name, TDataSource* Source, std::string_view Field,
                           int Left, int Width);
  // A field printed in Format: a currency field as money, any other as a float.
  TQRDBText* upAddValueCell(TQRBand* Band, std::string_view Name, TDataSource* Source, std::string_view Field,
                            TValueFormat Format, int Left, int Width);
  // The engine's sum of a field since ResetBand last printed, in Format.
  TQRDBCalc* upAddSumCell(TQRBand* Band, std::string_view Name, TDataSource* Source, std::string_view Field,
                          TValueFormat Format, int Left, int Width, TQRBand* ResetBand);
  // The cells of Columns under their titles: the line on Detail, the group
  // footer's cells on Footer (when there is one; its key marks frame the
  // work table's GroupField) and the summary's cells on Summary. Master
  // serves the columns read from the master table.
  struct TColumnBands {
    TQRBand* Detail = nullptr;
    TQRBand* Footer = nullptr;
    TQRBand* Summary = nullptr;
    TDataSource* Work = nullptr;
    TDataSource* Master = nullptr;
    std::string GroupField;
    int KeyMarkBlanks = 1;
  };
  void upAddColumnCells(const std::vector<TGrossProfitColumn>& Columns, const std::vector<int>& Lefts,
                        const TColumnBands& Bands);
  // The group's key between "<<" and ">>" on a group footer.
  TQRDBText* upAddKeyMarkCell(TQRBand* Footer, std::string_view Name, TDataSource* Source, std::string_view Field,
                              int Blanks, int Left, int Width);
  // A cell whose text a handler gives (Value), shaded on totals.
  TQRDBCalc* upAddComputedCell(TQRBand* Band, std::string_view Name, int Left, int Width, bool Shaded,
                               std::function<std::string()> Value);
};

// A column printed as stored, and one printed in Format.
TGrossProfitColumn ufTextColumn(std::string Word, std::string Caption, std::string Field, int Width,
                                TSummaryCell Summary = TSummaryCell::Empty);
TGrossProfitColumn ufValueColumn(std::string Word, std::string Caption, std::string Field, TValueFormat Format,
                                 int Width, TSummaryCell Summary = TSummaryCell::Empty,
                                 TValueFormat SumFormat = TValueFormat::Total);

struct TGrossProfitKeyDef {
  std::string Key;    // "GPACustomer"
  std::string Title;  // " Gross Profit Analysis By Customer"
  TReportQueryDef Query;
  std::string TableName;   // "dbtblGPANCust"
  std::string SourceName;  // "dbsrcGPANCust"
  TWorkTableDef Table;
  std::string DefaultIndex;  // "byCust_Name"
  TGrossProfitKeyFill Fill;
  std::vector<TGrossProfitColumn> Columns;
};

const TGrossProfitKeyDef& ufGrossProfitKeyDef(std::string_view Key);

class TGrossProfitKeyReportForm : public TGrossProfitReportForm {
 public:
  TGrossProfitKeyReportForm(TComponent* AOwner, const TGrossProfitKeyDef& Def);

  TCTable* dbtblWork = nullptr;
  TDataSource* dbsrcWork = nullptr;
  TQRBand* qrpDetail = nullptr;
  TQRBand* qrpSummary = nullptr;

  void ParseTable();

 protected:
  void InsertData() override;

 private:
  void BuildBands();
  const TGrossProfitKeyDef& def_;
};

class TGPACustomerRpt : public TGrossProfitKeyReportForm {
 public:
  explicit TGPACustomerRpt(TComponent* AOwner = nullptr)
      : TGrossProfitKeyReportForm(AOwner, ufGrossProfitKeyDef("GPACustomer")) {}
};

class TGPARegionRpt : public TGrossProfitKeyReportForm {
 public:
  explicit TGPARegionRpt(TComponent* AOwner = nullptr)
      : TGrossProfitKeyReportForm(AOwner, ufGrossProfitKeyDef("GPARegion")) {}
};

class TGPASalesRepRpt : public TGrossProfitKeyReportForm {
 public:
  explicit TGPASalesRepRpt(TComponent* AOwner = nullptr)
      : TGrossProfitKeyReportForm(AOwner, ufGrossProfitKeyDef("GPASalesRep")) {}
};

// ---- One line per document ------------------------------------------------------------------

class TGPAInvoiceRpt : public TGrossProfitReportForm {
 public:
  explicit TGPAInvoiceRpt(TComponent* AOwner = nullptr);

  TQRBand* qrpDetail = nullptr;
  TQRBand* qrpSummary = nullptr;

  void qrpDetailBeforePrint(TQRBand* Sender, bool& PrintBand);

 protected:
  void ResetTotals() override;

 private:
  Currency grossProfitTotal_;
  Currency grossProfit_;
  double margin_ = 0;
};

}  // namespace norvik
