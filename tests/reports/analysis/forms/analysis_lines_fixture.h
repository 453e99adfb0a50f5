#pragma once

// The fixture of the analyses that read document lines: sales and purchase
// documents written with their lines, and the one set of documents that
// every sold/returned analysis runs over.

#include <memory>
#include <string>
#include <vector>

#include "analysis_report_fixture.h"
#include "engine/query/dataset/program_table.h"
#include "platform/data/field.h"
#include "reporting/forms/print_launcher.h"
#include "support/render_log.h"
#include "support/temp_dir.h"

namespace norvik::test {

struct TAnalysisLine {
  std::string PartNo;
  double Qty = 0;
  double Amount = 0;
  std::string PartType = "I";
  // The line's own type where it differs from its document's.
  std::string LineType = {};
};

class AnalysisLinesTest : public AnalysisReportTest {
 protected:
  // A sales document of the customer with its lines; SubTotal is their sum.
  void SaleLines(const std::string& CustId, const std::string& TranType, const std::vector<TAnalysisLine>& Lines,
                 const std::string& Region = "N", const std::string& SaleId = "S00001") {
    Document(TDocKind::Sales, CustId, TranType, Lines, Region, SaleId);
  }
  void ReceivingLines(const std::string& VendId, const std::string& TranType, const std::vector<TAnalysisLine>& Lines) {
    Document(TDocKind::Purchase, VendId, TranType, Lines, "", "");
  }
  void Document(TDocKind Kind, const std::string& PartyId, const std::string& TranType,
                const std::vector<TAnalysisLine>& Lines, const std::string& Region, const std::string& SaleId) {
    TDocRowSet doc;
    doc.No = "D" + std::to_string(++documents_);
    doc.TranType = TranType;
    doc.Date = AnalysisDay(3, documents_);
    doc.PartyId = PartyId;
    doc.PartyName = PartyName(Kind, PartyId);
    doc.Region = Region;
    doc.SaleId = SaleId;
    for (const TAnalysisLine& line : Lines) {
      TDocLineRow row;
      row.PartNo = line.PartNo;
      row.InventId = company_.ItemId(line.PartNo);
      row.PartDesc = line.PartNo + " desc";
      row.PartType = line.PartType;
      row.Qty = line.Qty;
      row.ExtPrice = Currency::FromDouble(line.Amount);
      row.Extra = {{"UNIT_MEAS", Variant("EA")}};
      if (!line.LineType.empty()) row.Extra.push_back({"TRAN_TYPE", Variant(line.LineType)});
      doc.SubTotal += row.ExtPrice;
      doc.Lines.push_back(row);
    }
    rows_.Document(Kind, doc);
  }

  // The fixture every sold/returned analysis runs over: C001 buys WIDGET 3
  // for 300.00 and INSTALL 1 for 50.00 and returns one WIDGET for -100.00;
  // C002 only returns two WIDGETs for -200.00; C001's "CASHSALE" of 5
  // WIDGETs and its opening balance of 999.00 count nowhere. The vendors
  // mirror it with receivings, debit memos, an "AP EXPENSE" bill and an
  // opening balance.
  void OneFixture() {
    AddArTranType("CASHSALE");
    rows_.Customer("C00002", "C002", "Beta Stores");
    rows_.SalesRep("S00001", "S1", "Sam One");
    rows_.Vendor("V00002", "V002", "Second Vendor");
    const std::string c1 = company_.CustomerId();
    const std::string v1 = company_.VendorId();
    SaleLines(c1, "INVOICE", {{"WIDGET", 3, 300}, {"INSTALL", 1, 50, "S"}});
    SaleLines(c1, "CREDITMEMO", {{"WIDGET", -1, -100}});
    SaleLines("C00002", "CREDITMEMO", {{"WIDGET", -2, -200}});
    SaleLines(c1, "CASHSALE", {{"WIDGET", 5, 500}});
    SaleLines(c1, "BEGBAL", {{"WIDGET", 9, 999}});
    ReceivingLines(v1, "RECEIVE", {{"WIDGET", 3, 300}, {"INSTALL", 1, 50, "S"}});
    ReceivingLines(v1, "DEBITMEMO", {{"WIDGET", -1, -100}});
    ReceivingLines("V00002", "DEBITMEMO", {{"WIDGET", -2, -200}});
    ReceivingLines(v1, "AP EXPENSE", {{"WIDGET", 5, 500}});
    ReceivingLines(v1, "BEGBAL", {{"WIDGET", 9, 999}});
  }

  // The name the party's master holds, as the entry forms copy it onto the header.
  static std::string PartyName(TDocKind Kind, const std::string& Id) {
    const bool sales = Kind == TDocKind::Sales;
    TCTable table(nullptr);
    upOpenCompanyTable(table, sales ? "CUSTOMER.DB" : "VENDOR.DB");
    for (table.First(); !table.Eof(); table.Next()) {
      if (table.FieldByName(sales ? "CUST_ID" : "VEND_ID")->AsString() == Id) {
        return table.FieldByName(sales ? "CUST_NAME" : "VEND_NAME")->AsString();
      }
    }
    return {};
  }
  static void DeleteCustomer(const std::string& Id) {
    TCTable table(nullptr);
    upOpenCompanyTable(table, "CUSTOMER.DB");
    for (table.First(); !table.Eof();) {
      if (table.FieldByName("CUST_ID")->AsString() == Id) {
        table.Delete();
      } else {
        table.Next();
      }
    }
  }
  // The text of the one PDF page of the last report output.
  std::string PdfText(const std::string& Name) {
    TempDir dir;
    recorder_.Outputs.back().WritePdf(dir.file(Name));
    const std::vector<std::string> pages = PdfPageTexts(dir.file(Name));
    EXPECT_EQ(pages.size(), 1U);
    return pages.empty() ? std::string() : pages[0];
  }
  TPageModel PagesOf(const std::string& Key) {
    std::unique_ptr<TForm> form(CreateReportForm("T" + Key + "Rpt", nullptr));
    auto* report = dynamic_cast<TReportForm*>(form.get());
    EXPECT_NE(report, nullptr) << Key;
    return report == nullptr ? TPageModel() : Pages(*report);
  }
};

}  // namespace norvik::test
