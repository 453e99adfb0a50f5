#pragma once

// Documents of any kind written straight into the fixture company for the
// document form tests: a header row and its lines, each line numbered under
// the header's id, and the run of a form over them.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "invoice_rows.h"
#include "platform/print/page_model.h"
#include "platform/print/quick_report.h"
#include "reports/documents/forms/document_form.h"

namespace norvik::test {

// Where a kind of document is stored.
struct TDocumentTables {
  const char* Header;      // "SOHD.DB"
  const char* Lines;       // "SODT.DB"
  const char* KeyField;    // "SOHD_ID"
  const char* LineKey;     // "SODT_ID"
  const char* TranType;    // "SO"
  const char* NumberField; // "SO_NO"
};

inline constexpr TDocumentTables kSalesOrders = {"SOHD.DB", "SODT.DB", "SOHD_ID", "SODT_ID", "SO", "SO_NO"};
inline constexpr TDocumentTables kQuotations = {"SOHD.DB", "SODT.DB", "SOHD_ID", "SODT_ID", "PQ", "SO_NO"};
inline constexpr TDocumentTables kInvoices = {"INVOHD.DB", "INVODT.DB", "INVOHD_ID", "INVODT_ID", "INVOICE", "INVO_NO"};
inline constexpr TDocumentTables kCreditMemos = {"INVOHD.DB", "INVODT.DB", "INVOHD_ID", "INVODT_ID", "CREDITMEMO",
                                                 "INVO_NO"};
inline constexpr TDocumentTables kDebitMemos = {"RECEHD.DB", "RECEDT.DB", "RECEHD_ID", "RECEDT_ID", "DEBITMEMO",
                                                "RECE_NO"};
inline constexpr TDocumentTables kReceivings = {"RECEHD.DB", "RECEDT.DB", "RECEHD_ID", "RECEDT_ID", "RECEIVE", "RECE_NO"};
inline constexpr TDocumentTables kPurchaseOrders = {"POHD.DB", "PODT.DB", "POHD_ID", "PODT_ID", "PO", "PO_NO"};
inline constexpr TDocumentTables kLendings = {"SOHDLB.DB", "SODTLB.DB", "SOHD_ID", "SODT_ID", "LEND", "SO_NO"};
inline constexpr TDocumentTables kLendReturns = {"INVOHDLB.DB", "INVODTLB.DB", "INVOHD_ID", "INVODT_ID", "RLEND",
                                                 "INVO_NO"};
inline constexpr TDocumentTables kBorrowings = {"POHDLB.DB", "PODTLB.DB", "POHD_ID", "PODT_ID", "BORROW", "PO_NO"};
inline constexpr TDocumentTables kBorrowReturns = {"RECEHDLB.DB", "RECEDTLB.DB", "RECEHD_ID", "RECEDT_ID", "RBORROW",
                                                   "RECE_NO"};

// One line: the item by part number and further fields.
struct TDocumentLine {
  std::string PartNo;
  TFieldValues Fields;
};

// A document (Id, No) of the kind with its lines; the item's id and
// description come from the part number.
inline void upAddDocument(const TFixtureCompany& Company, const TDocumentTables& Tables, const std::string& Id,
                          const std::string& No, const TFieldValues& Header, const std::vector<TDocumentLine>& Lines) {
  TFieldValues header = {{Tables.KeyField, Variant(Id)},
                         {"TRAN_TYPE", Variant(Tables.TranType)},
                         {Tables.NumberField, Variant(No)}};
  header.insert(header.end(), Header.begin(), Header.end());
  upAppendCompanyRow(Tables.Header, header);
  int n = 0;
  for (const TDocumentLine& line : Lines) {
    ++n;
    const std::string lineId = Id.substr(0, 4) + (n < 10 ? "0" : "") + std::to_string(n);
    TFieldValues values = {{Tables.KeyField, Variant(Id)},
                           {Tables.LineKey, Variant(lineId)},
                           {"TRAN_TYPE", Variant(Tables.TranType)},
                           {"INVENT_ID", Variant(Company.ItemId(line.PartNo))},
                           {"PART_NO", Variant(line.PartNo)},
                           {"PART_DESC", Variant(line.PartNo + " description")},
                           {"UNIT_MEAS", Variant("EA")}};
    values.insert(values.end(), line.Fields.begin(), line.Fields.end());
    upAppendCompanyRow(Tables.Lines, values);
  }
}

// A new form of type Form and its pages: every document, or only the one of
// OnlyId (limited as the print launcher limits it).
template <typename Form>
class TDocumentRun {
 public:
  const TPageModel& Run(const std::string& OnlyId = "") {
    form_ = std::make_unique<Form>(nullptr);
    if (!OnlyId.empty()) {
      form_->HeaderTable()->SetIndexName("");
      form_->HeaderTable()->SetRange({Variant(OnlyId)}, {Variant(OnlyId)});
    }
    EXPECT_TRUE(form_->qrpQuickReport->Prepare());
    const TPageModel* pages = form_->qrpQuickReport->PageModel();
    static const TPageModel none;
    return pages == nullptr ? none : *pages;
  }
  Form& form() { return *form_; }
  void Reset() { form_.reset(); }

 private:
  std::unique_ptr<Form> form_;
};

// A printed control's top within its band on page 1.
inline double ufTopInBand(const TPageModel& Pages, const char* Band, const char* Control) {
  const TPrintedBand* band = Pages.Page(1).Band(Band);
  if (band == nullptr) return -1;
  const TPrintedControl* control = band->Control(Control);
  EXPECT_NE(control, nullptr) << Control;
  return control == nullptr ? -1 : control->Rect.Top - band->Rect.Top;
}

}  // namespace norvik::test
