/*
 * Holds the definitions of the two by-product analyses as plain data: query, grouping field, key
 * columns and figure columns. The list is built once on first use and handed out by reference,
 * whole or by key. Each query sorts by the field its report groups on, and the two have to change
 * together.
 */
#include "reports/analysis/product_reports.h"

#include <stdexcept>

namespace norvik {

namespace {

std::vector<TProductReportDef> MakeProductDefs() {
  TProductReportDef sales;
  sales.Key = "SAProduct";
  sales.Title = "Sales Analysis - By Product ";
  sales.CompanyLabel = "qrpLblCompanyName";
  // The line's own Tran_Type is selected ahead of the header's; the row's type is read from the
  // first of the two, so their order matters. A line needs an item number or a quantity other than
  // 0, not both.
  sales.Query = {"dbqryInvohd",
                 {"Select invodt.Part_Desc, invodt.Part_No, invodt.Unit_Meas, ",
                  "invodt.Qty, invodt.Ext_Price, invodt.Tran_Type,invohd.Invo_Date, invohd.Tran_Type",
                  "From invodt , invohd ",
                  "Where ( invodt.Invohd_id = invohd.Invohd_id ) and ( invohd.Tran_Type <> 'BEGBAL' )  and ( ( "
                  "Invodt.Part_No <> '' ) or ( Invodt.Qty <> 0 ) )",
                  "Order By invodt.Part_No "},
                 TSpliceOrder::OrderFirst};
  sales.GroupField = "Part_No";
  sales.Keys = {{"ItemNo", "Item No.", "Part_NO", 110},
                {"DescriptionSfx", "Description", "Part_Desc", 158},
                {"Unit", "Unit", "Unit_Meas", 50}};
  // Each figure names its own data cell, because the names follow no single pattern (DBTxt for
  // quantities, DBCalc for amounts). No width is given here, so the definition's FigureWidth
  // stands for all five.
  sales.Figures = {{"InvoiceQuantity", "Invoice Qty", TFigure::QtySold, "qrpDBTxtInvoiceQuantity"},
                   {"Invoice", "Invoice", TFigure::AmountSold, "qrpDBCalcInvoice"},
                   {"DMQuantity", "CM Qty", TFigure::QtyReturned, "qrpDBTxtDMQuantity"},
                   {"CreditMemo", "Credit Memo", TFigure::AmountReturned, "qrpDBCalcCreditMemo"},
                   {"Total", "Total", TFigure::SignedTotal, "qrpDBCalcTotal"}};

  TProductReportDef receiving;
  receiving.Key = "PAPrSummary";
  receiving.Title = "Receiving Analysis - By Product";
  receiving.CompanyLabel = "qrpLblComanyName";
  // Expense receipts are excluded along with opening balances, both by the header's type.
  receiving.Query = {"dbqryRecedt",
                     {"Select Recedt.Part_No, Recedt.Part_Desc, Recedt.Qty, Recedt.Unit_Meas, ",
                      "Recedt.Ext_Price, Recedt.Tran_Type, Recehd.Rece_Date, Recehd.Tran_Type", "From Recedt, Recehd",
                      "Where ( Recedt.Recehd_Id = Recehd.Recehd_Id ) and (Recehd.Tran_Type <> 'BEGBAL') and "
                      "(Recehd.Tran_Type <> 'AP EXPENSE') and ( (Recedt.part_no <> '' ) or ( Recedt.qty <> 0 ) )",
                      "Order By Recedt.Part_No"},
                     TSpliceOrder::CriteriaFirst};
  receiving.Landscape = true;
  receiving.Side = TClassifier::Purchase;
  receiving.GroupField = "PART_NO";
  receiving.Keys = {{"PartNo", "Item No.", "PART_NO", 130},
                    {"Description", "Description", "PART_DESC", 208},
                    {"Unit", "Unit", "UNIT_MEAS", 50}};
  receiving.Figures = {{"Quantity", "Receiving Quantity", TFigure::QtySold, "qrpDBTxtQuantity"},
                       {"Receiving", "Receiving Amount", TFigure::AmountSold, "qrpDBCalcReceiving"},
                       {"QtyDM", "DM Quantity", TFigure::QtyReturned, "qrpDBTxtQtyDM"},
                       {"DebitMemo", "Debit Memo Amount", TFigure::AmountReturned, "qrpDBCalcDebitMemo"},
                       {"Total", "Total", TFigure::SignedTotal, "qrpDBCalcTotal"}};
  // Five figures of 124 and keys of 130 + 208 + 50 make 1008 for the landscape page. The sales
  // report has 5 x 90 + 318 = 768 in portrait.
  receiving.FigureWidth = 124;
  receiving.AddAfterRow = true;
  return {sales, receiving};
}

}  // namespace

const std::vector<TProductReportDef>& ufProductReportDefs() {
  static const std::vector<TProductReportDef> defs = MakeProductDefs();
  return defs;
}

const TProductReportDef& ufProductReportDef(std::string_view Key) {
  return ufFindReportDef(ufProductReportDefs(), Key, "by-product analysis");
}

}  // namespace norvik
