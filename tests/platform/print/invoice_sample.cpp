/*
 * Builds an invoice report over two in-memory tables, a header table and a line table, laid out in
 * bands that check paging, grouping and totals. The report walks the headers, while a detail link
 * prints the lines that a filter ties to the current header. Event handlers share a page counter,
 * a document total and two flags, which carry a document's state across page breaks. BeforePrint
 * resets the counter and flags, AfterDetail ends the previous document, and the page footer's
 * handlers read the state and then advance it. Events records the order in which those handlers
 * ran.
 */
#include "invoice_sample.h"

#include "platform/core/conversions.h"

namespace norvik::test {

namespace {

std::vector<std::vector<Variant>> InvoiceLines() {
  std::vector<std::vector<Variant>> rows;
  for (int i = 1; i <= 24; ++i) {
    const char* category = i <= 14 ? "A" : "B";
    const char* type = i <= 10 ? "X" : "Y";
    rows.push_back({i, 1, category, type, "P" + std::to_string(i), 1.0, Currency(i)});
  }
  for (int i = 1; i <= 3; ++i) {
    rows.push_back({24 + i, 2, "C", "Z", "Q" + std::to_string(i), 2.0, Currency(100 * i)});
  }
  return rows;
}

}  // namespace

InvoiceSample::InvoiceSample() {
  Build();
}

InvoiceSample::~InvoiceSample() = default;

void InvoiceSample::Build() {
  TComponent* f = &form_;
  // The TOTAL values are typed in, not computed, so they must be kept equal to the line sums: 1 to
  // 24 gives 300, and 100 + 200 + 300 gives 600.
  dbtblInvohd =
      MakeTable(f, "dbtblInvohd",
                {{"INVOHD_ID", ftInteger},
                 {"INVO_NO", ftString, 10},
                 {"CUST_NAME", ftString, 30},
                 {"TOTAL", ftCurrency}},
                {{1, "1001", "Acme Ltd", Currency(300)}, {2, "1002", "Bolt Inc", Currency(600)}});
  dbsrcInvohd = MakeSource(f, "dbsrcInvohd", dbtblInvohd);
  dbtblInvodt = MakeTable(f, "dbtblInvodt",
                          {{"INVODT_ID", ftInteger},
                           {"INVOHD_ID", ftInteger},
                           {"CATEGORY", ftString, 4},
                           {"ITEM_TYPE", ftString, 4},
                           {"PART_NO", ftString, 10},
                           {"QTY", ftFloat},
                           {"EXT_PRICE", ftCurrency}},
                          InvoiceLines());
  // The lines follow the current header, as a master-detail link would.
  dbtblInvodt->SetOnFilterRecord([this](TDataSet* lines, bool& accept) {
    // The header is read each time the filter runs, so the visible lines depend on where
    // dbtblInvohd stands: 24 for the first header, 3 for the second.
    accept = lines->FieldByName("INVOHD_ID")->AsInteger() ==
             dbtblInvohd->FieldByName("INVOHD_ID")->AsInteger();
  });
  dbtblInvodt->SetFiltered(true);
  dbsrcInvodt = MakeSource(f, "dbsrcInvodt", dbtblInvodt);

  qrpQuickReport = new TQuickReport(f);
  qrpQuickReport->SetName("qrpQuickReport");
  qrpQuickReport->SetDataSource(dbsrcInvohd);
  qrpQuickReport->SetFormatSettings(ReportFormats());
  qrpQuickReport->SetDisplayPrintDialog(false);
  TQRPage& page = qrpQuickReport->Page();
  page.PaperSize = qrpsCustom;
  page.PaperWidth = 816;
  // Margins of 20 each, the 100 header and the 60 footer leave 400 for the body, which is twenty
  // bands of 20. Page 1 fills this exactly with 15 lines, two category headers and three group
  // footers, so changing any of these heights moves the page breaks.
  page.PaperHeight = 600;
  page.TopMargin = 20;
  page.BottomMargin = 20;

  qrpPageHeader = AddBand(f, qrpQuickReport, "qrpPageHeader", rbPageHeader, 100);
  AddSysData(f, qrpPageHeader, "qrpSysPageNumber", qrsPageNumber, "Page : ", 600, 10)
      ->SetWidth(150);
  AddSysData(f, qrpPageHeader, "qrpSysDate", qrsDate, "Date : ", 600, 30)->SetWidth(150);
  auto* title = AddLabel(f, qrpPageHeader, "qrpLblReportTitle", "INVOICE", 300, 10);
  title->SetAlignment(taCenter);
  title->Font().Size = 14;
  title->Font().Style.Include(fsBold);
  title->SetWidth(200);
  title->SetHeight(24);
  AddLabel(f, qrpPageHeader, "qrpLblPage", "Page ", 600, 50);
  auto* counter = AddLabel(f, qrpPageHeader, "qrpLblNo", "", 640, 50);
  // Read at print time, so it shows the page within the document, unlike qrpSysPageNumber, which
  // runs on through the report.
  counter->OnPrint = [this](TComponent*, std::string& value) { value = IntToStr(pageCounter_); };
  AddDBText(f, qrpPageHeader, "qrpDBTxtInvoiceNo", dbsrcInvohd, "INVO_NO", 10, 50);
  AddDBText(f, qrpPageHeader, "qrpDBTxtCompany", dbsrcInvohd, "CUST_NAME", 10, 70)->SetWidth(200);
  AddShape(f, qrpPageHeader, "qrpHrzPageHeader", qrsHorLine, 0, 95, 768, 5);

  qrpDetailLink = new TQRDetailLink(f, qrpQuickReport);
  qrpDetailLink->SetName("qrpDetailLink");
  qrpDetailLink->SetDataSource(dbsrcInvodt);

  qrpGroupHeaderCategory = AddBand(f, qrpQuickReport, "qrpGroupHeaderCategory", rbGroupHeader, 20);
  AddDBText(f, qrpGroupHeaderCategory, "qrpDBTxtCategory", dbsrcInvodt, "CATEGORY", 10, 2);

  qrpSubdetail = AddBand(f, qrpQuickReport, "qrpSubdetail", rbSubDetail, 20);
  qrpDetailLink->SetDetailBand(qrpSubdetail);
  AddShape(f, qrpSubdetail, "qrpRecSubdetail", qrsRectangle, 0, 0, 768, 21)
      ->SetStretchWithBand(true);
  AddDBText(f, qrpSubdetail, "qrpDBTxtPartNo", dbsrcInvodt, "PART_NO", 30, 2);
  AddDBText(f, qrpSubdetail, "qrpDBTxtQty", dbsrcInvodt, "QTY", 200, 2);
  auto* amount = AddDBText(f, qrpSubdetail, "qrpDBTxtAmount", dbsrcInvodt, "EXT_PRICE", 600, 2);
  amount->SetAlignment(taRightJustify);
  amount->SetWidth(150);

  qrpGroupFooterType = AddBand(f, qrpQuickReport, "qrpGroupFooterType", rbGroupFooter, 20);
  auto* typeText =
      AddDBText(f, qrpGroupFooterType, "qrpDBTxtTypeSfx", dbsrcInvodt, "ITEM_TYPE", 30, 2);
  // The value arrives holding the field's text, so X prints as "<< X >>".
  typeText->OnPrint = [](TComponent*, std::string& value) { value = "<< " + value + " >>"; };
  AddDBCalc(f, qrpGroupFooterType, "qrpDBCalcTypeSfx", dbsrcInvodt, "EXT_PRICE", qrpGroupFooterType,
            600, 2);

  qrpGroupFooterCategory = AddBand(f, qrpQuickReport, "qrpGroupFooterCategory", rbGroupFooter, 20);
  AddDBText(f, qrpGroupFooterCategory, "qrpDBTxtCategorySfx", dbsrcInvodt, "CATEGORY", 10, 2);
  AddDBCalc(f, qrpGroupFooterCategory, "qrpDBCalcCategorySfx", dbsrcInvodt, "EXT_PRICE",
            qrpGroupFooterCategory, 600, 2);

  qrpGroupCategory = new TQRGroup(f, qrpQuickReport);
  qrpGroupCategory->SetName("qrpGroupCategory");
  qrpGroupCategory->SetMaster(qrpDetailLink);
  qrpGroupCategory->SetDataField("CATEGORY");
  qrpGroupCategory->SetHeaderBand(qrpGroupHeaderCategory);
  qrpGroupCategory->SetFooterBand(qrpGroupFooterCategory);
  qrpGroupType = new TQRGroup(f, qrpQuickReport);
  qrpGroupType->SetName("qrpGroupType");
  qrpGroupType->SetMaster(qrpDetailLink);
  // Nests the type inside the category, so a category change also closes the type group, and its
  // footer prints first even when the type stays Y.
  qrpGroupType->SetLevel(1);
  qrpGroupType->SetDataField("ITEM_TYPE");
  qrpGroupType->SetFooterBand(qrpGroupFooterType);

  qrpPageFooter = AddBand(f, qrpQuickReport, "qrpPageFooter", rbPageFooter, 60);
  AddLabel(f, qrpPageFooter, "qrpLblPageTotal", "Page Total", 400, 5);
  AddDBCalc(f, qrpPageFooter, "qrpDBCalcPageTotal", dbsrcInvodt, "EXT_PRICE", qrpPageFooter, 600,
            5);
  auto* totalCaption = AddLabel(f, qrpPageFooter, "qrpLblTotal", "Total", 400, 25);
  // Not bound to a field, because page 2's footer prints when the header table already stands on
  // 1002. A bound TOTAL would show 600.00 there instead of 300.00.
  auto* total = AddDBText(f, qrpPageFooter, "qrpDBTxtTotal", nullptr, "", 600, 25);
  total->OnPrint = [this](TComponent*, std::string& value) {
    value =
        CurrToStrF(documentTotal_, TFloatFormat::ffCurrency, 2, qrpQuickReport->FormatSettings());
  };
  auto* end = AddLabel(f, qrpPageFooter, "qrpLblEnd", "", 10, 40);
  end->OnPrint = [this](TComponent*, std::string& value) {
    value = dbtblInvohd->Eof() ? "end of data" : "";
  };
  // Runs before the footer's controls print, so the visibility set here applies to this same
  // footer; pages in the middle of a document show no total.
  qrpPageFooter->BeforePrint = [this, totalCaption, total](TQRBand*, bool&) {
    const bool lastPage = documentEnd_ || dbtblInvohd->Eof();
    Events.push_back("PageFooter " + std::string(lastPage ? "last" : "middle"));
    totalCaption->SetVisible(lastPage);
    total->SetVisible(lastPage);
  };
  qrpPageFooter->AfterPrint = [this](TQRBand*, bool) {
    // The counter shows on the next page: 1 after a document's last page.
    const bool lastPage = documentEnd_ || dbtblInvohd->Eof();
    pageCounter_ = lastPage ? 1 : pageCounter_ + 1;
    // Cleared only after lastPage has been worked out, and before the next footer, which would
    // otherwise count as a document's last page too.
    documentEnd_ = false;
  };

  qrpSummary = AddBand(f, qrpQuickReport, "qrpSummary", rbSummary, 30);
  AddLabel(f, qrpSummary, "qrpLblTotalSfx", "Grand Total", 400, 5);
  // With no reset band the sum runs over both documents: 300 + 600 = 900.00.
  AddDBCalc(f, qrpSummary, "qrpDBCalcGrandTotal", dbsrcInvodt, "EXT_PRICE", nullptr, 600, 5);

  qrpQuickReport->BeforePrint = [this](TComponent*, bool& printReport) {
    // An empty header table cancels the report, so no pages are prepared and no preview opens.
    printReport = !dbtblInvohd->IsEmpty();
    firstDocument_ = true;
    documentEnd_ = false;
    pageCounter_ = 1;
    Events.clear();
  };
  qrpQuickReport->BeforeDetail = [this](TComponent*) {
    Events.push_back("BeforeDetail " + dbtblInvohd->FieldByName("INVO_NO")->AsString());
  };
  // Fires for a header before that header's first page footer, so the break for the previous
  // document is made here. The first document has nothing to close and skips it.
  qrpQuickReport->AfterDetail = [this](TComponent*) {
    Events.push_back("AfterDetail " + dbtblInvohd->FieldByName("INVO_NO")->AsString());
    if (!firstDocument_) {
      documentEnd_ = true;
      // Prints the previous document's last footer at once, so documentEnd_ must be set before
      // this call and documentTotal_ replaced only after it. For 1002 the footer still shows
      // 300.00, and then the total becomes 600.
      qrpQuickReport->NewPage();
    }
    firstDocument_ = false;
    documentTotal_ = dbtblInvohd->FieldByName("TOTAL")->AsCurrency();
  };
}

}  // namespace norvik::test
