#pragma once

// What the two customer statements share: a statement per selected customer
// on pages of its own, its pages counted from 1, the company block and the
// remark lines on every page, the closing amounts on the statement's last
// page only, and the customer's last-statement date stamped with today for
// every statement laid out, once its pages have gone to a printer or a PDF
// file (printing from the preview counts; a preview alone stamps nothing).
//
// A customer after the first begins with a page break, taken before its
// first band prints: the page footer of that break closes the previous
// customer's statement, so the form keeps the key of the statement on the
// page apart from the customer table's cursor.

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/print/print_types.h"
#include "reports/common/forms/report_form.h"
#include "reports/documents/document_anatomy.h"
#include "reports/statements/statement_stamp.h"

namespace norvik {

class TCTable;
class TDataSource;
class TQRBand;
class TQRDBText;
class TQRDetailLink;
class TQRLabel;

// A column of a statement's lines: its heading over a text of the line table.
struct TCustomerStatementColumn {
  const char* Name;  // "Date": qrpLblDateTitle over qrpDBTxtDate
  const char* Heading;
  const char* Field;  // empty: the form sets the text
  int Left;
  int Width;
  bool Right;
};

class TStatementReportForm : public TReportForm {
 public:
  TCTable* dbtblCustomer = nullptr;
  TDataSource* dbsrcCustomer = nullptr;
  TQRBand* qrpPageHeader1 = nullptr;
  // An empty band per customer, so that a customer without lines still gets
  // its page.
  TQRBand* qrpDetail = nullptr;
  TQRBand* qrpPageFooter = nullptr;

  // How a stamp meets a row that another workstation holds.
  TStampRetry StampRetry;
  // Customers whose statements were laid out and are stamped at the next output.
  const std::vector<std::string>& PendingStamps() const { return pendingStamps_; }

  void qrpQuickReportBeforeDetail(TComponent* Sender);
  void qrpPageFooterBeforePrint(TQRBand* Sender, bool& PrintBand);
  void qrpPageFooterAfterPrint(TQRBand* Sender, bool BandPrinted);
  // The pages went to a printer or a PDF file.
  void qrpQuickReportAfterOutput(TComponent* Sender);

 protected:
  TStatementReportForm(TComponent* AOwner, std::string_view Caption, std::string_view Title,
                       TQRPrinterOrientation Orientation);

  // Width between the margins.
  int BodyWidth() const;
  // qrpPageHeader1: the company name and address lines 1 to 4 at the left,
  // the title at the right.
  TQRBand* upAddStatementHeader(int Height, std::string_view Title, int CompanyWidth);
  // A work table component under its placeholder name (the run gives it a
  // generated one) and its data source: "dbtbl" + Name and "dbsrc" + Name.
  TCTable* upAddWorkTable(const std::string& Name, const std::string& Placeholder, TDataSource*& Source);
  // A caption followed by its value text on qrpPageHeader1.
  TQRDBText* upAddCaptionedValue(const char* CaptionName, const char* Caption, const char* ValueName, int CaptionLeft,
                                 int CaptionWidth, TAlignment CaptionAlignment, int ValueLeft, int ValueWidth, int Top);
  // A shaded band of the columns' headings.
  TQRBand* upAddColumnHeadings(const char* BandName, std::span<const TCustomerStatementColumn> Columns);
  // The line band with a text per column over Source, printed through
  // qrpDetailLink while Printable says so.
  TQRBand* upAddLines(TDataSource* Source, std::span<const TCustomerStatementColumn> Columns, std::function<bool()> Printable,
                      TQRDetailLink*& Link);
  // "StatementRemark1" and "StatementRemark2", one below the other.
  void upAddRemarks(TQRBand* Band, int Left, int Top, int Width);
  // A caption and its value text (a data text without a field, so that
  // blanking the captions for pre-printed paper leaves the value).
  TQRDBText* upAddValue(TQRBand* Band, std::string_view Name, int Left, int Top, int Width,
                        TAlignment Alignment = taLeftJustify);

  // Steps A: the stored order, else the name index; the stored criteria as
  // the customer table's filter; the table opened.
  void upOpenCustomers();
  // Start of a generation, after the fill: the customer table at its first
  // record, the page state and the statement on the page set, nothing
  // pending to stamp.
  void upStartStatements();

  int StatementPage() const { return pages_.Page(); }
  const std::string& StatementCustomer() const { return statementCust_; }
  bool CustomersEmptyAtStart() const { return emptyAtStart_; }
  // The current customer's key.
  std::string CustomerId() const;

  // A customer's statement begins (its first band is about to print).
  virtual void upStatementStarts() {}
  // A page footer prints: the statement's last page or a middle page.
  virtual void upClosingPage(bool /*LastPage*/) {}
  // The last page's footer of a statement has printed.
  virtual void upStatementEnded() {}

 private:
  TDocumentPages pages_;
  std::string statementCust_;
  bool emptyAtStart_ = false;
  bool lastPage_ = false;
  std::vector<std::string> pendingStamps_;
};

}  // namespace norvik
