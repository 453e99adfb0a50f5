/*
 * Prints A/P checks, each with a stub of the invoices it pays, and has their numbers recorded
 * after output. The report's BeforePrint asks for the first number and creates the run;
 * BeforeDetail begins a page per payment and calls upStartCheck, which settles the number and
 * fills the members that the footer prints. The band handlers consult printing_ to leave out a
 * skipped payment. AfterOutput passes the run to upRecordCheckRun. The number dialog returns its
 * entry through the shared setting gCheckNo, where an empty text means cancelled.
 */
#include "reports/checks/check_print.h"

#include "common/amount_words.h"
#include "common/forms/dictionary.h"
#include "common/program_settings.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/data/data_link.h"
#include "platform/data/field.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_builders.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/message_service.h"
#include "platform/ui/std_controls.h"
#include "reporting/criteria_filter.h"
#include "reporting/forms/form_layout.h"
#include "reports/checks/payment_voucher.h"
#include "reports/common/forms/print_rules.h"
#include "reports/documents/forms/slip_layout.h"

namespace norvik {

namespace {

constexpr const char* kNoActionTaken = "  -->  No Action Taken !! ";

std::string Phrase(std::string_view English) { return ufTranslateText(English); }

TCTable* NewCheckTable(TComponent* Owner, const char* Name, const char* TableName, const char* IndexFields) {
  TCTable* table = NewVoucherTable(Owner, Name, TableName);
  // With nullptr no index fields are set, and the caller names an index instead, as for the
  // payments and the bank.
  if (IndexFields != nullptr) table->SetIndexFieldNames(IndexFields);
  return table;
}

// Limits Table to the rows matching the master's current row, with Field named alike on both
// sides. Moving to another payment thus moves its lines, vendor and bank too, and each line brings
// up its own invoice header.
void upFollow(TCTable& Table, TDataSource& Master, const char* Field) {
  Table.SetMasterFields(Field);
  Table.SetMasterSource(&Master);
}

// Columns of the stub's lines.
const std::vector<TSlipColumn> kStubColumns = {
    {"Invoice", 150}, {"Date", 150}, {"Invoice Total", 156}, {"Amount Applied", 156}, {"Balance", 156}};

}  // namespace

std::string ufCheckAmountWords(TDataSet& Apphd) {
  TField* field = Apphd.FieldByName("PAID_AMT");
  // At the end of the table or with no amount stored, the words stay blank. A negative amount is
  // worded like its positive counterpart, so -25 reads as 25.
  if (Apphd.Eof() || field->IsNull()) return {};
  return ufAmountToWords(Abs(field->AsCurrency()), Phrase);
}

// ---- Check number dialog ---------------------------------------------------------------------

TfrmGetBankCheckNo::TfrmGetBankCheckNo(TComponent* AOwner) : TForm(AOwner) {
  SetName("frmGetBankCheckNo");
  SetCaption("Enter Check No.");
  SetBorderStyle(bsDialog);
  SetPosition(poMainFormCenter);
  SetWidth(350);
  SetHeight(180);
  lblCheckNo = MakeControl<TLabel>(this, this, "lblCheckNo", 30, 34, 90, 20);
  edtBCheckNo = MakeControl<TEdit>(this, this, "edtBCheckNo", 130, 30, 170, 24);
  edtBCheckNo->OnKeyDown = [this](TComponent* Sender, Word& Key, TShiftState Shift) {
    edtBCheckNoKeyDown(Sender, Key, Shift);
  };
  btnDone = MakeControl<TButton>(this, this, "btnDone", 70, 90, 90, 28,
                                 Handler(this, &TfrmGetBankCheckNo::btnDoneClick));
  btnDone->SetCaption("Done");
  btnDone->SetDefault(true);
  btnCancel = MakeControl<TButton>(this, this, "btnCancel", 180, 90, 90, 28,
                                   Handler(this, &TfrmGetBankCheckNo::btnCancelClick));
  btnCancel->SetCaption("Cancel");
  btnCancel->SetCancel(true);
  OnCreate = Handler(this, &TfrmGetBankCheckNo::FormCreate);
  OnShow = Handler(this, &TfrmGetBankCheckNo::FormShow);
}

// Replaces the English captions of the constructor with translated ones; lblCheckNo gets its first
// caption here. ufAskCheckNumber triggers it through DoCreate before showing the dialog.
void TfrmGetBankCheckNo::FormCreate(TComponent*) {
  SetCaption(Phrase("Enter Check No."));
  lblCheckNo->SetCaption(Phrase("Check No."));
  btnDone->SetCaption(Phrase("Done"));
  btnCancel->SetCaption(Phrase("Cancel"));
}

void TfrmGetBankCheckNo::FormShow(TComponent*) {
  // BankCheckNo has to be set before the dialog is shown; pressing Done without typing accepts
  // that proposal.
  edtBCheckNo->SetCaption(BankCheckNo);
  edtBCheckNo->SetFocus();
}

void TfrmGetBankCheckNo::btnDoneClick(TComponent*) {
  const std::string number = Trim(edtBCheckNo->Caption());
  const std::string problem = CheckNumeric(number);
  // An empty entry passes the check and closes with mrOk, leaving gCheckNo empty. Callers treat
  // that exactly like Cancel.
  if (!problem.empty()) {
    ShowMessage(problem);
    edtBCheckNo->SetFocus();
    return;
  }
  ProgramSettings().gCheckNo = number;
  SetModalResult(mrOk);
}

void TfrmGetBankCheckNo::btnCancelClick(TComponent*) {
  ProgramSettings().gCheckNo.clear();
  SetModalResult(mrCancel);
}

void TfrmGetBankCheckNo::edtBCheckNoKeyDown(TComponent* Sender, Word& Key, TShiftState) {
  if (Key != VK_RETURN) return;
  // Marks the key as handled, because btnDone is also the default button and the entry is to be
  // taken once.
  Key = 0;
  btnDoneClick(Sender);
}

std::string TfrmGetBankCheckNo::CheckNumeric(const std::string& Text) {
  return ufCheckNumberValid(Text) ? std::string() : Phrase(kInvalidCheckNumberMessage);
}

std::string ufAskCheckNumber(const std::string& Shown) {
  TfrmGetBankCheckNo dialog(nullptr);
  dialog.BankCheckNo = Shown;
  dialog.DoCreate();
  // Closing the window is Cancel: printing on with the number of an earlier
  // run would give two checks one number.
  if (dialog.ShowModal() != mrOk) ProgramSettings().gCheckNo.clear();
  // The result is either empty or a text that passed ufCheckNumberValid, which is why callers hand
  // a non-empty one straight to ufCheckNumberValue.
  return Trim(ProgramSettings().gCheckNo);
}

// ---- Check form -------------------------------------------------------------------------------

TPrintCheckCMZRpt::TPrintCheckCMZRpt(TComponent* AOwner) : TReportForm(AOwner, "PrintCheckCMZ") {
  SetName("PrintCheckCMZRpt");
  GenerationSteps.ReadPeriod = false;
  GenerationSteps.ApplyColumnLayout = false;
  dbtblApphd = NewCheckTable(this, "dbtblApphd", "APPHD.DB", nullptr);
  // This index sets the order in which payments are visited, and with it the order in which they
  // receive their numbers.
  dbtblApphd->SetIndexName("byVEND_NAME");
  dbsrcApphd = NewVoucherSource(this, "dbsrcApphd", dbtblApphd);
  dbtblAppdt = NewCheckTable(this, "dbtblAppdt", "APPDT.DB", "APPHD_ID;APPDT_ID");
  upFollow(*dbtblAppdt, *dbsrcApphd, "APPHD_ID");
  dbsrcAppdt = NewVoucherSource(this, "dbsrcAppdt", dbtblAppdt);
  dbtblRecehd = NewCheckTable(this, "dbtblRecehd", "RECEHD.DB", "RECEHD_ID");
  // Follows the stub lines, not the payment: each line leads to its own RECEHD row, from which the
  // stub takes number, date, total and balance.
  upFollow(*dbtblRecehd, *dbsrcAppdt, "RECEHD_ID");
  dbsrcRecehd = NewVoucherSource(this, "dbsrcRecehd", dbtblRecehd);
  dbtblVendor = NewCheckTable(this, "dbtblVendor", "VENDOR.DB", "VEND_ID");
  upFollow(*dbtblVendor, *dbsrcApphd, "VEND_ID");
  dbsrcVendor = NewVoucherSource(this, "dbsrcVendor", dbtblVendor);
  dbtblBank = NewCheckTable(this, "dbtblBank", "BANK.DB", nullptr);
  dbtblBank->SetIndexName("byBANK_NO");
  upFollow(*dbtblBank, *dbsrcApphd, "BANK_NO");
  qrpQuickReport->SetDataSource(dbsrcApphd);
  qrpQuickReport->SetReportTitle("PRINT A/P CHECK");
  // Comes after the data sources, to which the bands' controls are bound, and before the band
  // handlers below, which need the bands to exist.
  upBuildBands();

  qrpQuickReport->BeforePrint = [this](TComponent* Sender, bool& PrintReport) {
    qrpQuickReportBeforePrint(Sender, PrintReport);
  };
  qrpQuickReport->BeforeDetail = [this](TComponent* Sender) { qrpQuickReportBeforeDetail(Sender); };
  qrpQuickReport->AfterOutput = [this](TComponent* Sender) { qrpQuickReportAfterOutput(Sender); };
  qrpPageHeader1->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) {
    qrpPageHeader1BeforePrint(Sender, PrintBand);
  };
  qrpSubDetail->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) { qrpSubDetailBeforePrint(Sender, PrintBand); };
  qrpPageFooter->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) {
    qrpPageFooterBeforePrint(Sender, PrintBand);
  };

  // Creation: translation, the stored criteria (payments from a bank only),
  // the tables.
  upTranslate();
  std::string criteria;
  upGetReportCriteria(Caption(), criteria);
  // A plain text search that ignores case: "bank_no" in the criteria is enough. The result is
  // merely noted here; the refusal comes when printing starts.
  criteriaNameBank_ = UpperCase(criteria).find("BANK_NO") != std::string::npos;
  dbtblApphd->SetFilter(ufBankPaymentFilter(criteria));
  dbtblApphd->SetFiltered(true);
  qrpblnkPageHeader->SetHeight(0);
  qrpLblPay->SetVisible(false);
  qrpLblNote->SetVisible(false);
  // Opened once filter and links are set, each master ahead of the tables that follow it.
  for (TCTable* table : {dbtblApphd, dbtblAppdt, dbtblRecehd, dbtblVendor, dbtblBank}) upOpenData(*table);
}

// Lays out the check face, the stub and the footer. The width between the margins places the
// right-hand fields: the date starts at width - 160 and is 160 wide, so it ends at the right
// margin.
void TPrintCheckCMZRpt::upBuildBands() {
  const int width = static_cast<int>(qrpQuickReport->PageWidth() - qrpQuickReport->Page().LeftMargin -
                                     qrpQuickReport->Page().RightMargin);
  qrpblnkPageHeader = AddBand(this, qrpQuickReport, "qrpblnkPageHeader", rbPageHeader, 0);
  qrpPageHeader1 = AddBand(this, qrpQuickReport, "qrpPageHeader1", rbPageHeader, 230);
  TQRBand* band = qrpPageHeader1;
  TQRLabel* title = upSlipLabel(this, band, "qrpLblTitle", "PRINT A/P CHECK", 0, 0, width, taCenter);
  title->SetFont(ufSlipBoldFont(12));
  title->SetHeight(20);
  upSlipText(this, band, "qrpDBTxtDate", dbsrcApphd, "PAID_DATE", width - 160, 30, 160);
  qrpLblPay = upSlipLabel(this, band, "qrpLblPay", "PAY", 0, 56, 70);
  upSlipText(this, band, "qrpDBTxtPayName", dbsrcApphd, "PAY_NAME", 70, 56, 420);
  qrpDBTxtPaidAmt = upSlipText(this, band, "qrpDBTxtPaidAmt", dbsrcApphd, "PAID_AMT", width - 180, 56, 180,
                               taRightJustify);
  qrpDBTxtPaidAmt->OnPrint = [this](TComponent*, std::string& Value) {
    checkAmount_ = dbtblApphd->FieldByName("PAID_AMT")->AsCurrency();
    Value = "**" + ufCurrencyText(checkAmount_, Formats()) + "**";
  };
  upSlipLabel(this, band, "qrpLblPaySfx", "The Sum of", 0, 80, 70);
  qrpLblPaidAmount = upSlipLabel(this, band, "qrpLblPaidAmount", "", 70, 80, width - 70);
  qrpLblPaidAmount->OnPrint = [this](TComponent*, std::string& Value) { Value = ufCheckAmountWords(*dbtblApphd); };
  qrpLblNote = upSlipLabel(this, band, "qrpLblNote", "Note:", 0, 104, 70);
  upSlipText(this, band, "qrpDBTxtNote", dbsrcApphd, "NOTE", 70, 104, 420);
  upSlipText(this, band, "qrpDBTxtVendName", dbsrcVendor, "VEND_NAME", 70, 126, 420);
  for (int i = 1; i <= 4; ++i) {
    const std::string n = std::to_string(i);
    // The address lines land at 142, 158, 174 and 190, between the vendor name at 126 and the
    // column titles at 210.
    upSlipText(this, band, "qrpDBTxtBillAddr" + n, dbsrcVendor, "VEND_ADD" + n, 70, 126 + 16 * i, 420);
  }
  // The column titles at the foot of the check face, over the stub's lines.
  std::vector<int> edges = {0};
  // Indexed together with kStubColumns, so order and count must match it.
  const char* titleNames[] = {"qrpLblInvoice", "qrpLblInvoiceDate", "qrpLblInvoiceTotal", "qrpLblAmountApplied",
                              "qrpLblBalance"};
  for (std::size_t i = 0; i < kStubColumns.size(); ++i) {
    const TSlipColumn& column = kStubColumns[i];
    upSlipLabel(this, band, titleNames[i], column.Title, edges.back() + 4, 210, column.Width - 8,
                i < 2 ? taLeftJustify : taRightJustify);
    // Five widths give six edges: 0, 150, 300, 456, 612 and 768. The sixth lets the last column
    // compute its width from edges[i + 1] like the others.
    edges.push_back(edges.back() + column.Width);
  }

  qrpSubDetail = AddBand(this, qrpQuickReport, "qrpSubDetail", rbSubDetail, 18);
  struct TLine {
    const char* Name;
    TDataSource* Source;
    const char* Field;
    bool Amount;
  };
  // Same order as the stub columns, since entry i is placed between edges i and i + 1. The invoice
  // total, entry 2, starts at 304 and is 456 - 300 - 8 = 148 wide, right under its title.
  const TLine lines[] = {{"qrpDBTxtInvoiceNo", dbsrcRecehd, "RECE_NO", false},
                         {"qrpDBTxtInvoiceDate", dbsrcRecehd, "RECE_DATE", false},
                         {"qrpDBTxtInvoiceAmount", dbsrcRecehd, "TOTAL", true},
                         {"qrpDBTxtAmountPaid", dbsrcAppdt, "APPL_AMT", true},
                         {"qrpDBTxtBalance", dbsrcRecehd, "BALANCE", true}};
  for (int i = 0; i < 5; ++i) {
    TQRDBText* text = upSlipText(this, qrpSubDetail, lines[i].Name, lines[i].Source, lines[i].Field, edges[i] + 4, 2,
                                 edges[i + 1] - edges[i] - 8, lines[i].Amount ? taRightJustify : taLeftJustify);
    if (lines[i].Amount) upPrintAsLineAmount(*text, Formats());
  }
  // Ties the stub band to the payment's lines, so that it repeats for the lines of the current
  // payment.
  qrpDetailLink = new TQRDetailLink(this, qrpQuickReport);
  qrpDetailLink->SetName("qrpDetailLink");
  qrpDetailLink->SetDataSource(dbsrcAppdt);
  qrpDetailLink->SetDetailBand(qrpSubDetail);

  qrpPageFooter = AddBand(this, qrpQuickReport, "qrpPageFooter", rbPageFooter, 130);
  band = qrpPageFooter;
  upSlipLabel(this, band, "qrpLblAppliedTotal", "Applied Total", edges[2], 4, edges[3] - edges[2] - 8, taRightJustify);
  qrpDBCalcAmountPaid = upSlipText(this, band, "qrpDBCalcAmountPaid", nullptr, "", edges[3] + 4, 4,
                                   edges[4] - edges[3] - 8, taRightJustify);
  // Prints the payment's amount, not a sum of the stub lines, so lines dropped by the limit do not
  // lower it.
  qrpDBCalcAmountPaid->OnPrint = [this](TComponent*, std::string& Value) {
    Value = ufTotalText(checkAmount_, Formats());
  };
  upSlipLabel(this, band, "qrpLblCheckNo", "Check No.", 0, 4, 80);
  qrpDBTxtRefNo = upSlipText(this, band, "qrpDBTxtRefNo", nullptr, "", 80, 4, 160);
  // Taken from a member, not from the table. When a further payment ends the previous page, the
  // table already stands on the new payment, and a bound field would show the wrong check. The
  // vendor name and address below are held in members for the same reason.
  qrpDBTxtRefNo->OnPrint = [this](TComponent*, std::string& Value) { Value = refNo_; };
  qrpDBTxtTooMany = upSlipText(this, band, "qrpDBTxtTooMany", nullptr, "", 0, 24, width);
  qrpDBTxtTooMany->OnPrint = [this](TComponent*, std::string& Value) {
    // A payment with exactly kLineLimit lines fits and gets no remark; one line more brings it up.
    Value = linesOfPayment_ > kLineLimit
                ? Phrase("(Only limited entries are printed here. Please see the payer for more detail.)")
                : std::string();
  };
  upSlipLabel(this, band, "qrpLblPaidTo", "Paid To :", 0, 46, 80);
  TQRDBText* name = upSlipText(this, band, "qrpDBTxtVendNamePgFt", nullptr, "", 80, 46, 420);
  name->OnPrint = [this](TComponent*, std::string& Value) { Value = vendorName_; };
  for (int i = 0; i < 4; ++i) {
    TQRDBText* line = upSlipText(this, band, "qrpDBTxtBillAddr" + std::to_string(i + 1) + "PgFt", nullptr, "", 80,
                                 62 + 16 * i, 420);
    line->OnPrint = [this, i](TComponent*, std::string& Value) { Value = vendorAddress_[i]; };
  }
}

// Reads the bank of the current payment, because dbtblBank follows it. A payment without a bank
// row gives an empty text.
std::string TPrintCheckCMZRpt::BankCheckNo() {
  if (dbtblBank->Eof()) return {};
  return Trim(dbtblBank->FieldByName("Check_No")->AsString());
}

void TPrintCheckCMZRpt::qrpQuickReportBeforePrint(TComponent* Sender, bool& PrintReport) {
  // Drops the run of an earlier output first. Should this one be refused below, AfterOutput finds
  // no run and records nothing.
  run_.reset();
  if (!criteriaNameBank_) {
    ShowMessage(Phrase("No Bank No. selection criterion") + Phrase(kNoActionTaken));
    PrintReport = false;
    return;
  }
  // Puts the tables on the first payment, so that the dialog proposes the next number of that
  // payment's bank.
  dbtblApphd->First();
  const std::string entered = ufAskCheckNumber(dbtblApphd->Eof() ? std::string() : BankCheckNo());
  if (entered.empty()) {
    ShowMessage(Phrase("Printing is cancelled by the User and exits"));
    PrintReport = false;
    return;
  }
  TReportForm::qrpQuickReportBeforePrint(Sender, PrintReport);
  if (!PrintReport) return;
  // Created after the last point where printing can be refused. The entry is kept as a number, so
  // "001001" starts the run at 1001 and prints without the zeros.
  run_ = std::make_unique<TCheckRun>(ufCheckNumberValue(entered));
  upApplyFormLayout(*this);
  upApplyCheckPaper(*this);
  // Keeps the check's bands from printing until upStartCheck has accepted a payment.
  printing_ = false;
}

// Once per payment, however many pages its stub takes: a further payment
// starts its check on a new page, then takes its number or its re-print
// answer.
void TPrintCheckCMZRpt::qrpQuickReportBeforeDetail(TComponent* /*Sender*/) {
  // The page break comes before upStartCheck because that call overwrites the number, vendor and
  // printing_ flag which the finished page's footer still uses. The first payment takes the page
  // already open.
  if (qrpQuickReport->RecordNumber() > 1) qrpQuickReport->NewPage();
  upStartCheck();
}

// Ends in one of two ways: with a number noted in the run and printing_ set, or with printing_
// cleared and the run untouched. Needs run_ to exist and the tables to stand on the payment.
void TPrintCheckCMZRpt::upStartCheck() {
  linesPrinted_ = 0;
  linesOfPayment_ = dbtblAppdt->RecordCount();
  printing_ = true;
  checkAmount_ = dbtblApphd->FieldByName("PAID_AMT")->AsCurrency();
  TCheckAssignment check;
  check.PaymentId = dbtblApphd->FieldByName("APPHD_ID")->AsString();
  check.BankNo = dbtblApphd->FieldByName("BANK_NO")->AsString();
  check.ReadPrinted = dbtblApphd->FieldByName("PRINTED")->AsString();
  check.ReadRefNo = dbtblApphd->FieldByName("REF_NO")->AsString();
  if (Trim(check.ReadPrinted) != "Y") {
    // Anything but "Y" counts as unprinted. In a run starting at 1001, an unprinted payment takes
    // 1001, a re-print entered as 950 keeps 950, and the next unprinted one takes 1002.
    check.Number = run_->TakeNext();
  } else {
    if (MessageDlg(Phrase("Check has been printed. Do you want to re-print it?"), mtConfirmation, {mbYes, mbNo},
                   0) != mrYes) {
      // The payment is skipped without being assigned, so its row and its bank's number stay as
      // they are. The footer members keep the previous check's values, but the footer is held back
      // too.
      printing_ = false;
      return;
    }
    // Proposes the number the payment already carries, not the next one of the run.
    const std::string entered = ufAskCheckNumber(check.ReadRefNo);
    if (entered.empty()) {
      ShowMessage(Phrase("Re-printing is cancelled by the User and skips"));
      printing_ = false;
      return;
    }
    check.Number = ufCheckNumberValue(entered);
  }
  refNo_ = std::to_string(check.Number);
  ProgramSettings().gCheckNo = refNo_;
  ShowMessage(Phrase("Printing Check No ") + refNo_);
  vendorName_ = dbtblVendor->FieldByName("VEND_NAME")->AsString();
  for (int i = 0; i < 4; ++i) {
    vendorAddress_[i] = dbtblVendor->FieldByName("VEND_ADD" + std::to_string(i + 1))->AsString();
  }
  // Comes last because it moves check away, after the number has been copied to refNo_. The bank's
  // number is read now, for the comparison made when the run is recorded.
  run_->Assign(std::move(check), BankCheckNo());
}

void TPrintCheckCMZRpt::qrpPageHeader1BeforePrint(TQRBand*, bool& PrintBand) { PrintBand = printing_; }

void TPrintCheckCMZRpt::qrpSubDetailBeforePrint(TQRBand*, bool& PrintBand) {
  // Counts printed lines alone, so exactly the first kLineLimit lines of a payment appear and the
  // rest are left out.
  PrintBand = printing_ && linesPrinted_ < kLineLimit;
  if (PrintBand) ++linesPrinted_;
}

void TPrintCheckCMZRpt::qrpPageFooterBeforePrint(TQRBand*, bool& PrintBand) { PrintBand = printing_; }

void TPrintCheckCMZRpt::qrpQuickReportAfterOutput(TComponent*) {
  // No run exists when printing was refused or cancelled before the numbering began.
  if (!run_) return;
  // Works on a copy, so the default translation added below does not stay in RecordEnv.
  TCheckRecordEnv env = RecordEnv;
  if (!env.Translate) env.Translate = [](const std::string& English) { return Phrase(English); };
  const TCheckRecordResult result = upRecordCheckRun(*run_, env);
  // The message is empty after success and also when nothing was left to record, as on a second
  // output of the same pages; the user then sees nothing.
  if (!result.Message.empty()) ShowMessage(result.Message);
}

}  // namespace norvik
