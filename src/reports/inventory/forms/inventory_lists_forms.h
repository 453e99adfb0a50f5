#pragma once

// The inventory list report forms and the base they share.
//
// TInventoryWorkReportForm: a report whose figures the inventory rules
// compute into plain rows at every generation; the form writes them into its
// work table, the report's data source, and lays the pages out from it. An
// error while the rules read the company's tables is shown and ends the run
// (nothing prints), so a failure never looks like an empty report.
//
// The lists: "InventoryList" (items with their stock per warehouse),
// "MultiLevelPriceList" (the six selling prices under the company's price
// level names), "WarehouseList" (warehouses with their addresses, empty
// address lines squeezed out), "InventoryPhysicalWorkSheet" (book
// quantities per warehouse with an empty column for the count) and
// "InventoryAdjustmentDetail" (stock adjustments by date with their value).

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/core/variant.h"
#include "reports/inventory/forms/work_table_report_form.h"
#include "reports/inventory/inventory_lists.h"

namespace norvik {

class TQRLabel;

// A column of an inventory report: a field printed as stored (Text) or in a
// value format.
struct TInventoryColumn {
  std::string Word;     // the control names: qrpLbl<Word>, qrpDBTxt<Word>
  std::string Caption;  // the column title
  std::string Field;
  int Width = 80;
  bool Text = true;
  TValueFormat Format = TValueFormat::Quantity;
};
TInventoryColumn ufInvText(std::string Word, std::string Caption, std::string Field, int Width);
TInventoryColumn ufInvValue(std::string Word, std::string Caption, std::string Field, TValueFormat Format, int Width);

// Text cut to the size of a work-table field.
std::string ufInvCut(const std::string& Text, std::size_t Size);

class TInventoryWorkReportForm : public TWorkTableReportForm {
 public:
  TInventoryWorkReportForm(TComponent* AOwner, std::string_view Key, std::string_view Title, std::string_view TableName,
                           std::string_view SourceName, const TWorkTableDef& Def);

 protected:
  void InsertData() final;
  // Computes the figures and appends the work rows.
  virtual void Fill() = 0;
  // One work row: (field, value) pairs; null values leave the field empty.
  void upAppendRow(const std::vector<std::pair<const char*, Variant>>& Values);
  // The report prints no period: the period label is hidden and none is read.
  void upNoPeriod();
  // A line band's cells for Columns at Lefts; returns the lefts' right edge.
  void upAddCells(TQRBand* Band, const std::vector<TInventoryColumn>& Columns, const std::vector<int>& Lefts);
  // Column titles of Columns on the band BandName.
  TQRBand* upAddTitles(std::string_view BandName, const std::vector<TInventoryColumn>& Columns);
  static std::vector<int> ufWidths(const std::vector<TInventoryColumn>& Columns);
  // One line per row: Columns' titles on the second page header and their
  // cells on the detail band "qrpDetail", which it returns.
  TQRBand* upAddDetailColumns(const std::vector<TInventoryColumn>& Columns, const std::vector<int>& Lefts);
  // An item with its lines: Item's titles on the second page header and
  // Line's on the third, Item's cells on the group header "qrpGroupHeader"
  // and Line's on the detail band DetailName, both Right wide; returns the
  // header and the detail band.
  std::pair<TQRBand*, TQRBand*> upAddItemLineBands(const std::vector<TInventoryColumn>& Item, const std::vector<int>& ItemLefts,
                                    const std::vector<TInventoryColumn>& Line, const std::vector<int>& Lefts,
                                    int Right, std::string_view DetailName = "qrpSubdetail");
  // A group footer's cell of a figure that every row of the group repeats
  // (an item's total): the value is kept when the group's header prints, since
  // the footer prints when the work table has already moved on.
  void upAddKeptCell(TQRBand* Footer, std::string_view Name, std::string_view Field, TValueFormat Format, int Left,
                     int Width);
  // The group's key as "<<  " key " >>" (two blanks before it, one after).
  void upAddItemMarkCell(TQRBand* Footer, std::string_view Name, TDataSource* Source, std::string_view Field, int Left,
                         int Width);
  // The group "qrpGroup" on Field with its header and footer (either may be null).
  TQRGroup* upAddGroup(std::string_view Field, TQRBand* Header, TQRBand* Footer);
  // Keeps the kept cells' fields of the current row; the group header calls it.
  void upKeepValues();

 private:
  const TWorkTableDef& def_;
  std::vector<std::string> keptFields_;
  std::map<std::string, Variant> kept_;
};

// The group of a report that prints an item (or a warehouse, or a date)
// over its lines, under the names upAddGroup and upAddItemLineBands give
// them; a report without a header or footer leaves it null.
struct TInventoryGroupBands {
  TQRGroup* qrpGroup = nullptr;
  TQRBand* qrpGroupHeader = nullptr;
  TQRBand* qrpGroupFooter = nullptr;
};

class TInventoryListRpt : public TInventoryWorkReportForm, public TInventoryGroupBands {
 public:
  explicit TInventoryListRpt(TComponent* AOwner = nullptr);
  TQRBand* qrpPageHeader3 = nullptr;
  TQRBand* qrpSubdetail = nullptr;

 protected:
  void Fill() override;
  void ResetTotals() override { onHand_ = 0; }

 private:
  double onHand_ = 0;
  std::string partNo_;
};

class TMultiLevelPriceListRpt : public TInventoryWorkReportForm {
 public:
  explicit TMultiLevelPriceListRpt(TComponent* AOwner = nullptr);
  TQRBand* qrpDetail = nullptr;
  std::array<TQRLabel*, 5> PriceLabels{};
  // Captions of the five price levels from the "Price_Desc" settings row.
  void InitPriceCaption();

 protected:
  void Fill() override;
};

class TWarehouseListRpt : public TInventoryWorkReportForm {
 public:
  explicit TWarehouseListRpt(TComponent* AOwner = nullptr);
  TQRBand* qrpDetail = nullptr;
  std::array<TQRDBText*, 4> AddressCells{};
  void qrpQuickReportBeforeDetail();

 protected:
  void Fill() override;
};

class TInventoryPhysicalWorkSheetRpt : public TInventoryWorkReportForm, public TInventoryGroupBands {
 public:
  explicit TInventoryPhysicalWorkSheetRpt(TComponent* AOwner = nullptr);
  TQRBand* qrpPageHeader3 = nullptr;
  TQRBand* qrpSubdetail = nullptr;

 protected:
  void Fill() override;
};

class TInventoryAdjustmentDetailRpt : public TInventoryWorkReportForm, public TInventoryGroupBands {
 public:
  explicit TInventoryAdjustmentDetailRpt(TComponent* AOwner = nullptr);
  TQRBand* qrpDetail = nullptr;
  TQRBand* qrpSummary = nullptr;

 protected:
  void Fill() override;
  void ResetTotals() override;

 private:
  Currency dateSum_, total_;
  TDateTime date_ = 0;
};

}  // namespace norvik
