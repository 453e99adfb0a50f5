/*
 * Prints two nested groupings of query rows: a line per inner key, a subtotal per outer key and a
 * report total. The constructor sets up the page, query and optional customer table before
 * BuildBands, whose cells refer to them, and prepares the query afterwards. Hidden detail rows add
 * to sums_.Group(0); the inner footer prints that and closes it into Group(1), which the outer
 * footer prints and closes into the total. Each footer closes its level only after printing,
 * because its cells read the sums at print time.
 */
#include "reports/analysis/forms/two_level_report_forms.h"

#include "engine/query/dataset/program_table.h"
#include "engine/query/dataset/tessel_query.h"
#include "platform/data/data_link.h"
#include "platform/data/field.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_builders.h"
#include "reporting/criteria_store.h"

namespace norvik {

// def_ is kept by reference, and print handlers refer to its elements, so the definition has to
// outlive the form unchanged.
TTwoLevelReportForm::TTwoLevelReportForm(TComponent* AOwner, const TTwoLevelReportDef& Def)
    : TAnalysisReportForm(AOwner, Def.Key, Def.Title, Def.TitleLabel), def_(Def) {
  if (Def.Landscape) upSetLandscape();
  if (Def.CentredPeriod) upCentrePeriod();
  upAddQuery(Def.Query);
  // The customer source has to exist before BuildBands, which points the line's key cells at it.
  if (Def.LineKeysFromCustomer) {
    dbtblCustomer = new TCTable(this);
    dbtblCustomer->SetName("dbtblCustomer");
    dbtblCustomer->SetDatabaseName(kCompanyDatabase);
    dbtblCustomer->SetTableName("CUSTOMER.DB");
    dbsrcCustomer = new TDataSource(this);
    dbsrcCustomer->SetName("dbsrcCustomer");
    dbsrcCustomer->SetDataSet(dbtblCustomer);
  }
  BuildBands();
  upPrepareQuery(Def.Query, Def.CriteriaLines);
  // dbtblCustomer stays null unless the definition asks for customer keys, and that null is the
  // test used here.
  if (dbtblCustomer != nullptr) upLinkDetail(*dbtblCustomer, *dbsrcMain, "Cust_ID");
}

void TTwoLevelReportForm::BuildBands() {
  // Titles of the outer key, then of the printed line.
  std::vector<std::string> words, captions;
  // The outer key and the printed line have independent column grids, so the outer widths are kept
  // apart for the group header's cells further down.
  std::vector<int> outerWidths;
  for (const TKeyColumn& key : def_.OuterKeys) {
    words.push_back(key.Word);
    captions.push_back(key.Caption);
    outerWidths.push_back(key.Width);
  }
  upAddColumnTitles(words, captions, outerWidths);
  const std::vector<int> outerLefts = ufColumnLefts(outerWidths);

  // Both lists are reused for the second title row; left uncleared, they would repeat the outer
  // titles and no longer match widths in length.
  words.clear();
  captions.clear();
  std::vector<int> widths;
  for (const TKeyColumn& key : def_.LineKeys) {
    words.push_back(key.Word);
    captions.push_back(key.Caption);
    widths.push_back(key.Width);
  }
  for (const TFigureColumn& figure : def_.Figures) {
    words.push_back(figure.Word);
    captions.push_back(figure.Caption);
    // A figure width of 0 means the definition's common FigureWidth.
    widths.push_back(figure.Width != 0 ? figure.Width : def_.FigureWidth);
  }
  qrpPageHeader3 = upAddColumnTitles("qrpPageHeader3", words, captions, widths);
  const std::vector<int> lefts = ufColumnLefts(widths);
  const int right = lefts.back();

  qrpGroupHeader = upAddLineBand("qrpGroupHeader", rbGroupHeader, outerLefts.back());
  for (std::size_t i = 0; i < def_.OuterKeys.size(); ++i) {
    upAddDataCell(qrpGroupHeader, "qrpDBTxt" + def_.OuterKeys[i].Word, def_.OuterKeys[i].Field, outerLefts[i],
                  outerWidths[i]);
  }

  qrpblnkDetail = AddBand(this, qrpQuickReport, def_.DetailBand, rbDetail, kLineBandHeight);
  qrpblnkDetail->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) {
    qrpblnkDetailBeforePrint(Sender, PrintBand);
  };

  qrpGroupFooter = upAddLineBand("qrpGroupFooter", rbGroupFooter, right);
  qrpGroupFooter1 = upAddLineBand("qrpGroupFooter1", rbGroupFooter, right);
  qrpSummary = upAddLineBand("qrpSummary", rbSummary, right);
  const std::size_t keyCount = def_.LineKeys.size();
  for (std::size_t i = 0; i < keyCount; ++i) {
    TQRDBText* text = upAddDataCell(qrpGroupFooter, "qrpDBTxt" + def_.LineKeys[i].Word, def_.LineKeys[i].Field,
                                    lefts[i], widths[i]);
    // Moves the cell from the main query to the customer table, so LineKeys' field names must
    // exist there in this case.
    if (def_.LineKeysFromCustomer) text->SetDataSource(dbsrcCustomer);
    // Only one key column of the subtotal line carries text, the outer key; the others get empty
    // boxes so that the frame runs on without gaps.
    if (static_cast<int>(i) == def_.SubtotalKeyColumn) {
      // Value arrives holding the field's text and is replaced by its marked form; MarkBlanks is
      // passed on for blank keys.
      upAddDataCell(qrpGroupFooter1, def_.SubtotalKeyName, def_.SubtotalKeyField, lefts[i], widths[i])->OnPrint =
          [this](TComponent*, std::string& Value) { Value = ufKeyMarkText(Value, def_.MarkBlanks); };
    } else {
      upAddCellBox(qrpGroupFooter1, lefts[i], widths[i], false);
    }
    if (static_cast<int>(i) == def_.TotalColumn) {
      upAddLabelCell(qrpSummary, def_.TotalLabel, "Total", lefts[i], widths[i], true);
    } else {
      upAddCellBox(qrpSummary, lefts[i], widths[i], true);
    }
  }
  for (std::size_t c = 0; c < def_.Figures.size(); ++c) {
    // The handlers below capture a reference to this element of def_.Figures, not to a loop
    // variable, so it still refers to the right figure when they run at print time.
    const TFigureColumn& figure = def_.Figures[c];
    const int left = lefts[keyCount + c];
    const int width = widths[keyCount + c];
    upAddCalcCell(qrpGroupFooter, "qrpDBCalc" + figure.Word, left, width, false)->OnPrint =
        [this, &figure](TComponent*, std::string& Value) {
          Value = ufFigureText(figure.Figure, sums_.Group(0), TValueFormat::Amount, Formats());
        };
    // Quantities are printed on each inner line, on the subtotal line only if SubtotalQuantities
    // is set, and not at all in the summary. Where a quantity is left out, an empty box keeps the
    // column's frame.
    const bool quantity = ufIsQuantity(figure.Figure);
    if (!quantity || def_.SubtotalQuantities) {
      upAddCalcCell(qrpGroupFooter1, "qrpDBCalc" + figure.Word + "Sfx", left, width, false)->OnPrint =
          [this, &figure](TComponent*, std::string& Value) {
            Value = ufFigureText(figure.Figure, sums_.Group(1), TValueFormat::Amount, Formats());
          };
    } else {
      upAddCellBox(qrpGroupFooter1, left, width, false);
    }
    if (quantity) {
      upAddCellBox(qrpSummary, left, width, true);
    } else {
      upAddCalcCell(qrpSummary, "qrpDBCalc" + figure.Word + "Sfx1", left, width, true)->OnPrint =
          [this, &figure](TComponent*, std::string& Value) {
            Value = ufFigureText(figure.Figure, sums_.Total(), TValueFormat::Total, Formats());
          };
    }
  }
  qrpGroupFooter->AfterPrint = [this](TQRBand* Sender, bool BandPrinted) {
    qrpGroupFooterAfterPrint(Sender, BandPrinted);
  };
  qrpGroupFooter1->AfterPrint = [this](TQRBand* Sender, bool BandPrinted) {
    qrpGroupFooter1AfterPrint(Sender, BandPrinted);
  };
  // A key's header never ends a page alone, nor a total starts one alone.
  qrpGroupHeader->SetLinkBand(qrpGroupFooter);
  qrpGroupFooter->SetLinkBand(qrpGroupFooter1);
  qrpGroupFooter1->SetLinkBand(qrpSummary);

  // The numbering runs in opposite directions: report level 0 is the outer group and uses
  // qrpGroupFooter1, while sums_ index 0 is the inner group, printed by qrpGroupFooter. Swapping
  // the footers would print and close the wrong sums.
  qrpGroup = new TQRGroup(this, qrpQuickReport);
  qrpGroup->SetName("qrpGroup");
  qrpGroup->SetLevel(0);
  qrpGroup->SetDataField(def_.OuterField);
  qrpGroup->SetHeaderBand(qrpGroupHeader);
  qrpGroup->SetFooterBand(qrpGroupFooter1);
  qrpGroup1 = new TQRGroup(this, qrpQuickReport);
  qrpGroup1->SetName("qrpGroup1");
  qrpGroup1->SetLevel(1);
  qrpGroup1->SetDataField(def_.InnerField);
  qrpGroup1->SetFooterBand(qrpGroupFooter);
  upAddPageFooter(right);
}

void TTwoLevelReportForm::qrpblnkDetailBeforePrint(TQRBand* /*Sender*/, bool& PrintBand) {
  PrintBand = false;
  // The first Tran_Type column is the document line's own.
  const TTranClass tranClass = ufClassifyTranType(def_.Side, dbqryMain->FieldByName(def_.TypeField)->AsString());
  // An empty QtyField means the report has no quantity column to read, and the row counts with
  // quantity 0.
  const double qty = def_.QtyField.empty() ? 0 : dbqryMain->FieldByName(def_.QtyField)->AsFloat();
  sums_.Group(0).Add(tranClass, dbqryMain->FieldByName(def_.AmountField)->AsCurrency(), qty);
}

void TTwoLevelReportForm::qrpGroupFooterAfterPrint(TQRBand* /*Sender*/, bool /*BandPrinted*/) {
  sums_.CloseGroup(0);
  // Closing the inner group has just carried its quantities outward. Without SubtotalQuantities
  // they are cleared again at once: an inner line with 5 sold and 2 returned prints those figures,
  // but the outer sums go back to 0 for all three quantities while the amounts stay.
  if (!def_.SubtotalQuantities) {
    TSoldReturned& outer = sums_.Group(1);
    outer.QtySold = outer.QtyReturned = outer.QtyActual = 0;
  }
}

void TTwoLevelReportForm::qrpGroupFooter1AfterPrint(TQRBand* /*Sender*/, bool /*BandPrinted*/) {
  // Relies on the last inner footer of this key having closed before, otherwise that line's
  // figures would be missing from the subtotal and the total.
  sums_.CloseGroup(1);
}

}  // namespace norvik
