/*
 * Asks the last questions before an invoice prints, then hands the document to
 * PrintDocumentByCode. The two run functions at the end create a dialog, show it modally and free
 * it through TFormRelease. The Chile dialog works while it is still open: FormShow looks the
 * document up and leaves its type in docType_, and OK relies on that type to store the number on
 * header and lines and then print. The other dialog merely records two choices, and its run
 * function prints once the dialog is gone.
 */
#include "reporting/forms/print_dialogs.h"

#include <exception>

#include "common/forms/dictionary.h"
#include "common/forms/message_helpers.h"
#include "common/forms/translator.h"
#include "common/locale.h"
#include "common/program_settings.h"
#include "common/table_utils.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"
#include "platform/ui/application.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/std_controls.h"
#include "reporting/forms/print_launcher.h"

namespace norvik {

namespace {

std::string Tr(const std::string& English) {
  return ufTranslateText(English);
}

// Longest number the edit field accepts, without the prefix: 12345678 on an invoice gives the ten
// characters F-12345678.
constexpr int kIrsNoLength = 8;

// The table comes back closed, so the caller can still choose an index before opening it; Owner
// frees it.
TCTable* CompanyTable(TComponent* Owner, const char* Name, const char* TableName) {
  auto* table = new TCTable(Owner);
  table->SetName(Name);
  table->SetDatabaseName("Norvikdbase");
  table->SetTableName(TableName);
  return table;
}

// The document number of a government number by the document's type.
std::string NumberPrefix(const std::string& Type) {
  // FormShow lets just I, V and S through, so the last return serves S: number 1234 becomes
  // G-1234.
  if (Type == "I") return "F-";
  if (Type == "V") return "B-";
  return "G-";
}

}  // namespace

// ---- Chile ------------------------------------------------------------------------------------

TfrmPrintSVInv::TfrmPrintSVInv(TComponent* AOwner) : TForm(AOwner) {
  SetName("frmPrintSVInv");
  SetCaption("Report Print Form");
  SetBorderStyle(bsDialog);
  SetPosition(poMainFormCenter);
  SetClientWidth(300);
  SetClientHeight(130);
  lblDocType = MakeControl<TLabel>(this, this, "lblDocType", 20, 14, 260, 18);
  lblIRSNO = MakeControl<TLabel>(this, this, "lblIRSNO", 20, 47, 80, 18);
  lblIRSNO->SetCaption("IRS No.");
  edtIRSNO = MakeControl<TEdit>(this, this, "edtIRSNO", 110, 44, 120, 22);
  edtIRSNO->OnExit = Handler(this, &TfrmPrintSVInv::edtIRSNOExit);
  edtIRSNO->OnKeyDown = [this](TComponent* Sender, Word& Key, TShiftState Shift) {
    edtIRSNOKeyDown(Sender, Key, Shift);
  };
  bbnOK = MakeControl<TButton>(this, this, "bbnOK", 50, 88, 90, 27,
                               Handler(this, &TfrmPrintSVInv::bbnOKClick));
  bbnOK->SetCaption("&OK");
  bbnOK->SetDefault(true);
  bbnCancel = MakeControl<TButton>(this, this, "bbnCancel", 160, 88, 90, 27);
  bbnCancel->SetCaption("&Cancel");
  bbnCancel->SetCancel(true);
  bbnCancel->SetModalResult(mrCancel);
  tblInvohd = CompanyTable(this, "tblInvohd", "INVOHD.DB");
  tblInvodt = CompanyTable(this, "tblInvodt", "INVODT.DB");
  OnCreate = Handler(this, &TfrmPrintSVInv::FormCreate);
  OnShow = Handler(this, &TfrmPrintSVInv::FormShow);
}

TfrmPrintSVInv::~TfrmPrintSVInv() = default;

void TfrmPrintSVInv::FormCreate(TComponent*) {
  upTranslateForm(this);
  tblInvohd->Open();
  // The lines are ordered by their document's id so that ufStoreNumber can limit them to one
  // document with a range.
  tblInvodt->SetIndexName("INVOHD_ID");
  tblInvodt->Open();
  edtIRSNO->SetMaxLength(kIrsNoLength);
}

// docType_ is cleared first and set again after both checks pass, so an early return leaves it
// empty and bbnOKClick refuses to store anything.
void TfrmPrintSVInv::FormShow(TComponent*) {
  docType_.clear();
  lblDocType->SetCaption("");
  edtIRSNO->SetText("");
  // Document ids are looked up on this index; ufStoreNumber searches the same table later and
  // relies on it still being selected.
  tblInvohd->SetIndexName("");
  if (!tblInvohd->FindKey({Variant(DocumentId)})) {
    ufInform(Tr("This record does not exist!"));
    edtIRSNO->SetVisible(false);
    return;
  }
  const std::string type = UpperCase(tblInvohd->FieldByName("DOC_TYPE_ID")->AsString());
  if (type != "I" && type != "V" && type != "S") {
    ufInform(Tr("Invalid Documentation type!"));
    edtIRSNO->SetVisible(false);
    return;
  }
  docType_ = type;
  lblDocType->SetCaption(tblInvohd->FieldByName("DOC_TYPE")->AsString());
  SetActiveControl(edtIRSNO);
}

void TfrmPrintSVInv::edtIRSNOExit(TComponent*) {
  // The way to Cancel stays open with an empty field; otherwise the message would pull the focus
  // back and the user could not give up.
  if (bbnCancel->Focused() || ActiveControl() == bbnCancel) return;
  if (!Trim(edtIRSNO->Text()).empty()) return;
  ufInform(Tr("Please Enter IRS No!"));
  edtIRSNO->SetFocus();
}

void TfrmPrintSVInv::edtIRSNOKeyDown(TComponent*, Word& Key, TShiftState) {
  if (Key == VK_RETURN || Key == VK_DOWN) SelectNext(edtIRSNO, true, true);
}

// Returns false when the number is taken, which the user has then been told, and true once header
// and lines are stored. Other failures leave as exceptions for bbnOKClick to show.
bool TfrmPrintSVInv::ufStoreNumber(const std::string& Number) {
  const std::string documentNo = NumberPrefix(docType_) + Number;
  // The search for a used number needs the INVO_NO index. A table of its own keeps tblInvohd on
  // its index and record.
  TCTable used(nullptr);
  used.SetDatabaseName("Norvikdbase");
  used.SetTableName("INVOHD.DB");
  used.SetIndexName("INVO_NO");
  used.Open();
  if (used.FindKey({Variant(documentNo)})) {
    ufInform(Tr("This IRS No. has been used before!"));
    return false;
  }
  used.Close();
  // Header and lines take the number together or not at all.
  upRunInTransaction(*tblInvohd->Database(), [&] {
    // The header is found again inside the transaction, because the record may have gone since
    // FormShow; throwing here abandons the whole renumbering.
    if (!tblInvohd->FindKey({Variant(DocumentId)}))
      throw Exception(Tr("This record does not exist!"));
    tblInvohd->Edit();
    tblInvohd->FieldByName("INVO_NO")->SetAsString(documentNo);
    tblInvohd->FieldByName("IRS_NO")->SetAsString(Number);
    tblInvohd->Post();
    if (AfterHeaderStored) AfterHeaderStored();
    // Limits the loop to this document's lines. The edit changes INVO_NO and not the id the range
    // is built on, so a posted line keeps its place and Next moves on to the following one.
    tblInvodt->SetRange({Variant(DocumentId)}, {Variant(DocumentId)});
    for (tblInvodt->First(); !tblInvodt->Eof(); tblInvodt->Next()) {
      tblInvodt->Edit();
      tblInvodt->FieldByName("INVO_NO")->SetAsString(documentNo);
      tblInvodt->Post();
    }
    tblInvodt->CancelRange();
  });
  return true;
}

void TfrmPrintSVInv::bbnOKClick(TComponent*) {
  if (docType_.empty()) {
    ufInform(Tr("Invalid Documentation Type!"));
  } else if (Trim(edtIRSNO->Text()).empty()) {
    ufInform(Tr("Please Enter IRS No!"));
  } else {
    try {
      // A refused number skips the print. The print sits inside this try as well, so its errors
      // are shown here too, but by then the number is already committed.
      if (ufStoreNumber(Trim(edtIRSNO->Text()))) {
        upRefreshTbl();
        upPrintDoc();
      }
    } catch (const std::exception& e) {
      // The transaction has put header and lines back; the user learns why.
      try {
        // A second failure while refreshing is swallowed so that the first error is the one shown.
        upRefreshTbl();
      } catch (...) {
      }
      ufInform(e.what());
    }
  }
  SetModalResult(mrOk);
}

void TfrmPrintSVInv::upPrintDoc() {
  // Type "V" has no form of its own: it prints as an invoice.
  PrintDocumentByCode(docType_ == "S" ? 'E' : 'I', DocumentId);
}

void TfrmPrintSVInv::upRefreshTbl() {
  // An exception in the middle of the lines skips the CancelRange in ufStoreNumber, so the range
  // is lifted here before both tables are read again.
  tblInvodt->CancelRange();
  tblInvohd->Refresh();
  tblInvodt->Refresh();
}

// ---- Invoice and delivery order ----------------------------------------------------------------

TfrmPrintDO_Invo::TfrmPrintDO_Invo(TComponent* AOwner) : TForm(AOwner) {
  SetName("frmPrintDO_Invo");
  SetCaption("Print Invoice and Delivery Order");
  SetBorderStyle(bsDialog);
  SetPosition(poMainFormCenter);
  SetClientWidth(300);
  SetClientHeight(150);
  gboChkBox = MakeControl<TGroupBox>(this, this, "gboChkBox", 20, 10, 260, 84);
  chkTopChkBox = MakeControl<TCheckBox>(this, gboChkBox, "chkTopChkBox", 20, 20, 220, 22);
  chkTopChkBox->SetCaption("Invoice");
  chkTopChkBox->SetChecked(true);
  chkTopChkBox->OnClick = Handler(this, &TfrmPrintDO_Invo::chkTopChkBoxClick);
  chkBottomChkBox = MakeControl<TCheckBox>(this, gboChkBox, "chkBottomChkBox", 20, 48, 220, 22);
  chkBottomChkBox->SetCaption("Delivery Order");
  chkBottomChkBox->OnClick = Handler(this, &TfrmPrintDO_Invo::chkBottomChkBoxClick);
  btnOK = MakeControl<TButton>(this, this, "btnOK", 50, 108, 90, 27,
                               Handler(this, &TfrmPrintDO_Invo::btnOKClick));
  btnOK->SetCaption("&OK");
  btnOK->SetDefault(true);
  btnCancel = MakeControl<TButton>(this, this, "btnCancel", 160, 108, 90, 27,
                                   Handler(this, &TfrmPrintDO_Invo::btnCancelClick));
  btnCancel->SetCaption("&Cancel");
  btnCancel->SetCancel(true);
  OnCreate = Handler(this, &TfrmPrintDO_Invo::FormCreate);
  OnClose = [this](TComponent* Sender, TCloseAction& Action) { FormClose(Sender, Action); };
}

void TfrmPrintDO_Invo::FormCreate(TComponent*) {
  Invoice = chkTopChkBox->Checked();
  DeliveryOrder = chkBottomChkBox->Checked();
}

// Runs on each click, so the two flags match the boxes at whatever moment the dialog closes and OK
// has nothing left to copy.
void TfrmPrintDO_Invo::upCopyChoices() {
  Invoice = chkTopChkBox->Checked();
  DeliveryOrder = chkBottomChkBox->Checked();
}

void TfrmPrintDO_Invo::chkTopChkBoxClick(TComponent*) {
  upCopyChoices();
}

void TfrmPrintDO_Invo::chkBottomChkBoxClick(TComponent*) {
  upCopyChoices();
}

void TfrmPrintDO_Invo::btnOKClick(TComponent*) {
  SetModalResult(mrOk);
}

void TfrmPrintDO_Invo::btnCancelClick(TComponent*) {
  // The run function looks at these flags and not at the modal result, so cancelling has to clear
  // both to stop the print.
  Invoice = false;
  DeliveryOrder = false;
  SetModalResult(mrCancel);
}

// Closing by the window's own button keeps the choices as they are.
void TfrmPrintDO_Invo::FormClose(TComponent*, TCloseAction& Action) {
  // Hiding keeps the object alive after ShowModal, so the run function can still read the flags
  // and TFormRelease does the freeing.
  Action = caHide;
}

// ---- The runs
// ---------------------------------------------------------------------------------------

void upRunChileInvoicePrint(const std::string& DocumentId) {
  auto* dialog = new TfrmPrintSVInv(Application);
  TFormRelease release(dialog);
  // Must be set before ShowModal, because FormShow looks the document up by it. The print happens
  // inside ShowModal, from the OK button.
  dialog->DocumentId = DocumentId;
  dialog->ShowModal();
}

void upRunInvoiceOrDeliveryPrint(const std::string& DocumentId) {
  auto* dialog = new TfrmPrintDO_Invo(Application);
  const bool usa = ProgramSettings().gCountry == kCountryUSA;
  dialog->SetCaption(
      Tr(usa ? "Print Invoice and Packing List" : "Print Invoice and Delivery Order"));
  dialog->gboChkBox->SetCaption("");
  dialog->chkTopChkBox->SetCaption(Tr("Invoice"));
  dialog->chkBottomChkBox->SetCaption(Tr(usa ? "Packing List" : "Delivery Order"));
  bool invoice = false;
  bool delivery = false;
  {
    // The choices are copied out before the release frees the dialog at the end of this block;
    // printing starts after that. With both boxes checked the invoice goes first.
    TFormRelease release(dialog);
    dialog->ShowModal();
    invoice = dialog->Invoice;
    delivery = dialog->DeliveryOrder;
  }
  if (invoice) PrintDocumentByCode('I', DocumentId);
  if (delivery) PrintDocumentByCode('E', DocumentId);
}

}  // namespace norvik
