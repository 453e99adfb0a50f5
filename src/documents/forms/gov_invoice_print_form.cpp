/*
 * Runs the modal print dialog that ticks off an invoice, a delivery order and a government invoice
 * form, and hands each ticked one to the print launcher by a one-letter code. Ticking the
 * government form opens the document and loads the second page; from then on the exit and click
 * handlers keep date, kind, number and formula in step. They share a small state: the kind in
 * force, the last accepted number, the kind and month found in the document, and a loading flag
 * that silences handlers while code sets controls. OK assigns the entry to the document first and
 * prints the form afterwards.
 */
#include "documents/forms/gov_invoice_print_form.h"

#include <QApplication>
#include <QRect>
#include <QScreen>
#include <algorithm>

#include "common/date_text.h"
#include "common/forms/dictionary.h"
#include "common/forms/message_helpers.h"
#include "common/forms/translator.h"
#include "common/program_settings.h"
#include "documents/gov_invoice_numbers.h"
#include "engine/query/dataset/program_table.h"
#include "platform/data/field.h"
#include "platform/core/conversions.h"
#include "platform/ui/application.h"
#include "platform/ui/containers.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/message_service.h"
#include "platform/ui/std_controls.h"
#include "reporting/forms/print_launcher.h"

namespace norvik {

namespace {

std::string Tr(const std::string& English) { return ufTranslateText(English); }

// Gives Form's client area a new size and centres the window again on the
// main window (on its own centre when there is none), whole on the screen.
void ResizeAroundCentre(TForm& Form, int ClientWidth, int ClientHeight) {
  // The frame is the difference between the decorated and the bare window size. It has to be
  // measured before the resize, as does the old centre.
  QWidget* window = Form.BoundsWidget()->window();
  const QRect before = window->frameGeometry();
  const QSize frame = before.size() - window->size();
  Form.SetClientWidth(ClientWidth);
  Form.SetClientHeight(ClientHeight);
  // A window not yet shown takes just the new size; its place is left to the form's position
  // setting.
  if (!window->isVisible()) return;
  const TForm* main = Application != nullptr ? Application->MainForm() : nullptr;
  const QWidget* mainWindow = main != nullptr && main != &Form ? main->BoundsWidget()->window() : nullptr;
  const QPoint centre =
      mainWindow != nullptr && mainWindow->isVisible() ? mainWindow->frameGeometry().center() : before.center();
  const QSize outer = window->size() + frame;
  // QRect::center() lies at left + (width - 1) / 2, hence the same term here. A frame 300 wide at
  // left 100 has its centre at 249, and 249 - 149 gives 100 again, so an unchanged size does not
  // creep.
  QPoint topLeft = centre - QPoint((outer.width() - 1) / 2, (outer.height() - 1) / 2);
  if (const QScreen* screen = window->screen()) {
    const QRect available = screen->availableGeometry();
    // QRect::right() is the last pixel inside, so the largest left edge is right + 1 - width: on a
    // screen from 0 to 1919 a window 640 wide goes no further than 1280. The outer max wins when
    // the window is larger than the screen, which keeps its top left corner visible.
    topLeft.setX(std::max(available.left(), std::min(topLeft.x(), available.right() + 1 - outer.width())));
    topLeft.setY(std::max(available.top(), std::min(topLeft.y(), available.bottom() + 1 - outer.height())));
  }
  window->move(topLeft);
}

// Either the country or the language is enough to switch government invoices on. The same test
// guards the opening of the dialog and the visibility of its check box.
bool GovInvoicesUsed() {
  const TProgramSettings& settings = ProgramSettings();
  return settings.gCountry == kCountryTaiwan || settings.gLanguage == Taiwanese;
}

}  // namespace

// Trims and uppercases the code, so " i " prints as I. Anything that is not exactly one character
// long is ignored without a message.
void upPrintDocumentByCode(const std::string& Code, const std::string& Key) {
  const std::string code = UpperCase(Trim(Code));
  if (code.size() == 1) PrintDocumentByCode(code[0], Key);
}

namespace {

// The launcher shows this dialog for an invoice under the Taiwanese language.
const bool kGovInvoiceDialogRegistered = [] {
  // The registration runs as the initialiser of a constant; the bool has no other use than to
  // carry it.
  RegisterPrintDialogClass("TfrmPrintIRSInv",
                           [](char Code, const std::string& Key) { ufOpenGovInvoicePrint(std::string(1, Code), Key); });
  return true;
}();

}  // namespace

// The result tells whether the dialog took over, not whether something was printed: it is true
// after Cancel as well. The dialog is freed here once the modal loop has ended.
bool ufOpenGovInvoicePrint(const std::string& Code, const std::string& Key) {
  if (UpperCase(Trim(Code)) != "I" || !GovInvoicesUsed()) return false;
  auto* dialog = new TfrmPrintIRSInv(Application, Code, Key);
  dialog->ShowModal();
  dialog->Free();
  return true;
}

TfrmPrintIRSInv::TfrmPrintIRSInv(TComponent* AOwner, const std::string& Code, const std::string& Key)
    : TForm(AOwner), code_(UpperCase(Trim(Code))), key_(Key) {
  SetName("frmPrintIRSInv");
  SetCaption("Print IRS Invoice Form");
  SetBorderStyle(bsDialog);
  SetPosition(poMainFormCenter);
  SetClientWidth(300);
  SetClientHeight(190);
  SetKeyPreview(true);
  // Creates the document object without opening it. Open() is called in upOpenDocument, when the
  // government form is ticked, so printing only the other two forms never gets that far.
  document_ = std::make_unique<TGovInvoiceDocument>(code_, key_);

  pnlBottom = MakeControl<TPanel>(this, this, "pnlBottom", 0, 0, 300, 44);
  pnlBottom->SetAlign(alBottom);
  bbnOK = MakeControl<TButton>(this, pnlBottom, "bbnOK", 40, 10, 90, 25, Handler(this, &TfrmPrintIRSInv::bbnOKClick));
  bbnOK->SetCaption("OK");
  bbnOK->SetDefault(true);
  bbnCancel = MakeControl<TButton>(this, pnlBottom, "bbnCancel", 170, 10, 90, 25);
  bbnCancel->SetCaption("Cancel");
  bbnCancel->SetCancel(true);
  bbnCancel->SetModalResult(mrCancel);

  pgCtrlPrint = MakeControl<TPageControl>(this, this, "pgCtrlPrint", 0, 0, 300, 150);
  pgCtrlPrint->SetAlign(alClient);
  auto sheet = [&](const char* Name, const char* Caption) {
    auto* page = new TTabSheet(this);
    page->SetName(Name);
    page->SetCaption(Caption);
    page->SetPageControl(pgCtrlPrint);
    return page;
  };
  tshPrintForms = sheet("tshPrintForms", "Print Forms");
  tshIRSInvoice = sheet("tshIRSInvoice", "IRS Invoice");
  auto check = [&](const char* Name, const char* Caption, int Top) {
    auto* box = MakeControl<TCheckBox>(this, tshPrintForms, Name, 20, Top, 220, 22);
    box->SetCaption(Caption);
    return box;
  };
  chkbxInvoice = check("chkbxInvoice", "Invoice", 14);
  chkbxDeliveryOrder = check("chkbxDeliveryOrder", "Delivery Order", 42);
  chkbxIRSInvoice = check("chkbxIRSInvoice", "IRS Invoice", 70);
  chkbxInvoice->SetChecked(true);
  chkbxIRSInvoice->OnClick = Handler(this, &TfrmPrintIRSInv::chkbxIRSInvoiceClick);
  // The government form is offered where government invoices are used.
  chkbxIRSInvoice->SetVisible(GovInvoicesUsed());

  auto label = [&](const char* Name, const char* Caption, int Left, int Top) {
    auto* l = MakeControl<TLabel>(this, tshIRSInvoice, Name, Left, Top + 3, 120, 18);
    l->SetCaption(Caption);
    return l;
  };
  lblIrsDate = label("lblIrsDate", "IRS Date", 12, 12);
  cdtIrsDate = MakeControl<TEdit>(this, tshIRSInvoice, "cdtIrsDate", 136, 12, 120, 22);
  lblIRSNO = label("lblIRSNO", "IRS No.", 12, 40);
  edtIRSNO = MakeControl<TEdit>(this, tshIRSInvoice, "edtIRSNO", 136, 40, 120, 22);
  edtIRSNO->SetMaxLength(10);
  lblSellerTaxID = label("lblSellerTaxID", "Seller's Tax ID", 12, 68);
  edtSellerTaxID = MakeControl<TEdit>(this, tshIRSInvoice, "edtSellerTaxID", 136, 68, 120, 22);
  lblBuyerTaxID = label("lblBuyerTaxID", "Buyer's Tax ID", 12, 96);
  edtBuyerTaxID = MakeControl<TEdit>(this, tshIRSInvoice, "edtBuyerTaxID", 136, 96, 120, 22);
  rgrType = MakeControl<TRadioGroup>(this, tshIRSInvoice, "rgrType", 280, 6, 170, 100);
  rgrType->SetCaption("Kind of Form");
  rgrType->OnClick = Handler(this, &TfrmPrintIRSInv::rgrTypeClick);
  rgrTaxType = MakeControl<TRadioGroup>(this, tshIRSInvoice, "rgrTaxType", 464, 6, 150, 100);
  rgrTaxType->SetCaption("Tax");
  grpInspectNo = MakeControl<TGroupBox>(this, tshIRSInvoice, "grpInspectNo", 12, 128, 602, 290);
  grpInspectNo->SetCaption("Inspect No.");
  // The four formulas stand 66 pixels apart, at 22, 88, 154 and 220; the last label, 60 high, ends
  // at 280 inside the box of 290. Index i holds formula i + 1.
  for (int i = 0; i < 4; ++i) {
    const int top = 22 + i * 66;
    rbtnFormula[i] = MakeControl<TRadioButton>(this, grpInspectNo, "rbtnFormula" + std::to_string(i + 1), 10, top,
                                               40, 20);
    rbtnFormula[i]->SetCaption(std::to_string(i + 1));
    rbtnFormula[i]->OnClick = Handler(this, &TfrmPrintIRSInv::upShowInspNo);
    lblFormula[i] = MakeControl<TLabel>(this, grpInspectNo, "lblFormula" + std::to_string(i + 1), 56, top, 536, 60);
    // With automatic sizing off the label keeps its 536 by 60 area and wraps long translations
    // inside it.
    lblFormula[i]->SetAutoSize(false);
    lblFormula[i]->SetWordWrap(true);
    // The formula's first line stands beside its number.
    lblFormula[i]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  }
  cdtIrsDate->OnExit = Handler(this, &TfrmPrintIRSInv::cdtIrsDateExit);
  edtIRSNO->OnExit = Handler(this, &TfrmPrintIRSInv::edtIRSNOExit);
  auto taxIdExit = [this](TEdit* Edit, const char* Message) {
    return [this, Edit, Message](TComponent*) {
      // Moving to Cancel must not raise a message about a missing ID. Otherwise the handler only
      // informs; it leaves the focus where the user went.
      if (QApplication::focusWidget() == bbnCancel->Widget()) return;
      if (Trim(Edit->Text()).empty()) ufInform(Tr(Message));
    };
  };
  edtSellerTaxID->OnExit = taxIdExit(edtSellerTaxID, "Please Enter Seller's Tax ID!");
  edtBuyerTaxID->OnExit = taxIdExit(edtBuyerTaxID, "Please Enter Buyer's Tax ID!");
  OnKeyPress = [this](TComponent*, char& Key) {
    // Enter acts as Tab in the fields, but on a button it has to stay a press of that button.
    if (dynamic_cast<TButton*>(ActiveControl()) == nullptr) upEnterAsTab(this, Key);
  };
  // The IRS page stays out of reach until its box is ticked and the document could be opened,
  // because its fields are empty before that.
  tshIRSInvoice->SetTabVisible(false);
  pgCtrlPrint->SetActivePage(tshPrintForms);
  upTranslateForm(this);
}

// ---- The IRS page ------------------------------------------------------------------------

void TfrmPrintIRSInv::chkbxIRSInvoiceClick(TComponent*) {
  const bool on = chkbxIRSInvoice->Checked();
  if (on && !upOpenDocument()) {
    chkbxIRSInvoice->SetChecked(false);
    return;
  }
  tshIRSInvoice->SetTabVisible(on);
  if (on) {
    pgCtrlPrint->SetActivePage(tshIRSInvoice);
    // The controls of the IRS page reach to 614 across and 418 down (128 + 290), and the button
    // panel adds 44, which the larger size has to hold.
    ResizeAroundCentre(*this, 640, 520);
  } else {
    pgCtrlPrint->SetActivePage(tshPrintForms);
    ResizeAroundCentre(*this, 300, 190);
  }
}

bool TfrmPrintIRSInv::upOpenDocument() {
  // A refusal converts to true when there is something to refuse, so the branch is the failure
  // path.
  if (TGovRefusal refusal = document_->Open()) {
    ufInform(Tr(refusal.Message));
    return false;
  }
  // Remembered for the life of the page: it decides whether a change of date or kind may bring
  // back the document's own number and whether OK asks about a reprint.
  hadNumber_ = document_->HasNo();
  rgrType->Items().Assign({Tr("Three Copies"), Tr("Two Copies"), Tr("Register")});
  rgrTaxType->Items().Assign({Tr("Is Taxable"), Tr("Zero Tax"), Tr("Exempt")});
  for (int i = 0; i < 4; ++i) {
    std::string text;
    for (const std::string& line : InspectFormulaTexts(i + 1)) text += (text.empty() ? "" : "\n") + Tr(line);
    lblFormula[i]->SetCaption(text);
  }
  upLoadIrsPage();
  return true;
}

// Reads the date from the edit in the program's date format. The callers treat 0 as no usable
// date.
TDateTime TfrmPrintIRSInv::ShownDate() const {
  return ufDateTextToDate(Trim(cdtIrsDate->Text()), ProgramSettings().gDateFormat);
}

// Gives the formula as 1 to 4, or 0 when no button is checked.
int TfrmPrintIRSInv::ChosenFormula() const {
  for (int i = 0; i < 4; ++i) {
    if (rbtnFormula[i]->Checked()) return i + 1;
  }
  return 0;
}

// The flag keeps upShowInspNo from asking its question while the buttons are switched by code. It
// is cleared at the end whatever it was before, so a caller that needs it set must set it again.
void TfrmPrintIRSInv::SetFormula(int Formula) {
  loading_ = true;
  for (int i = 0; i < 4; ++i) rbtnFormula[i]->SetChecked(i + 1 == Formula);
  loading_ = false;
}

// Fills the page in one of two ways. A document without a number gets the invoice date or today,
// the first kind and a proposed number; one with a number gets its stored values. The inspect
// number is worked out last, since it depends on both number and formula.
void TfrmPrintIRSInv::upLoadIrsPage() {
  const TDateFormat format = ProgramSettings().gDateFormat;
  const TGovInvoiceDocument& doc = *document_;
  edtIRSNO->SetText("");
  edtSellerTaxID->SetText("");
  rgrTaxType->SetItemIndex(0);
  SetFormula(1);
  currentFormula_ = 1;
  const std::string companyTaxNo = TGovInvoiceDocument::CompanyTaxNo();
  const std::string docTaxNo = doc.Stored("TAX_NO");
  // The buyer is the customer on a sale and the company on a purchase.
  edtBuyerTaxID->SetText(doc.Sales() ? docTaxNo : companyTaxNo);
  if (!doc.HasNo()) {
    kindInForce_ = 1;
    const TDateTime date = doc.StoredDate("INVO_DATE") != 0 ? doc.StoredDate("INVO_DATE") : Date();
    cdtIrsDate->SetText(ufDateToText(format, date));
    // Without the flag, setting the kind could run rgrTypeClick, which would propose and test a
    // number in the middle of loading.
    loading_ = true;
    rgrType->SetItemIndex(0);
    loading_ = false;
    // On a sale the seller is the company. On a purchase it is the document's tax number, with the
    // company's as the fallback when that is empty.
    edtSellerTaxID->SetText(doc.Sales() || docTaxNo.empty() ? companyTaxNo : docTaxNo);
    // Must follow the setting of date and kind, as the proposal is made from the date shown in the
    // edit and kindInForce_.
    upProposeIrsNo();
  } else {
    TDateTime date = doc.StoredDate("IRS_DATE");
    // A missing IRS date falls back to the invoice date, and then to today.
    if (date == 0) date = doc.StoredDate("INVO_DATE");
    if (date == 0) date = Date();
    cdtIrsDate->SetText(ufDateToText(format, date));
    int year = 0, month = 0, day = 0;
    DecodeDate(date, year, month, day);
    storedMonth_ = month;
    int kind = 0;
    // Stored kinds count from 1 and the radio items from 0, so a stored "2" selects item 1. Text
    // that is no number, or a kind out of range, leaves the selection alone.
    if (TryStrToInt(doc.Stored("IRS_TYPE_ID"), kind) && kind >= 1 && kind <= kIrsKinds) {
      kindInForce_ = storedKind_ = kind;
      loading_ = true;
      rgrType->SetItemIndex(kind - 1);
      loading_ = false;
    }
    int tax = 0;
    if (TryStrToInt(doc.Stored("TAX_TYPE_ID"), tax) && tax >= 1 && tax <= 3) rgrTaxType->SetItemIndex(tax - 1);
    const std::string seller = doc.Sales() ? doc.Stored("SELLER_TAXNO") : docTaxNo;
    edtSellerTaxID->SetText(seller.empty() ? companyTaxNo : seller);
    edtIRSNO->SetText(doc.OwnNo());
    lastAccepted_ = doc.OwnNo();
    // The formula the stored inspect number was made with.
    const std::string inspect = doc.Stored("INSPECT_NO");
    int formula = 1;
    if (!inspect.empty()) {
      int stored = 0;
      if (TryStrToInt(doc.Stored("DOC_TYPE_ID"), stored) && stored >= 1 && stored <= 4) {
        formula = stored;
      } else {
        // Without a usable stored formula, each one is tried on the number until its result equals
        // the stored inspect number. Counting down lets the lowest match win: if 4 and 2 both fit,
        // 2 remains. With no match it stays 1.
        for (int f = 4; f >= 1; --f) {
          if (ufInspectNo(doc.OwnNo(), f) == inspect) formula = f;
        }
      }
    }
    SetFormula(formula);
    currentFormula_ = formula;
  }
  // A null sender means a refresh by code, which never asks about a changed formula.
  upShowInspNo(nullptr);
}

void TfrmPrintIRSInv::upProposeIrsNo() {
  edtIRSNO->SetText(TGovInvoiceDocument::NextNoOfPeriod(ShownDate(), kindInForce_));
  // Taken back from the edit rather than from the call, so that edtIRSNOExit compares with what
  // the field really holds.
  lastAccepted_ = edtIRSNO->Text();
}

bool TfrmPrintIRSInv::ufIrsNoAcceptable(const std::string& Number) {
  if (TGovRefusal refusal = document_->NoRefusal(Number, ShownDate(), kindInForce_)) {
    ufInform(Tr(refusal.Message));
    return false;
  }
  return true;
}

// Serves as the click handler of the formula buttons and, with a null sender, as the refresh after
// a change of number. Only a click on a different formula asks first; answering No puts the former
// button back.
void TfrmPrintIRSInv::upShowInspNo(TComponent* Sender) {
  if (loading_) return;
  const int chosen = ChosenFormula();
  if (Sender != nullptr && chosen != currentFormula_) {
    if (MessageDlg(Tr("Do you want to change Inspect No.?"), mtInformation, {mbYes, mbNo}, 0) == mrYes) {
      currentFormula_ = chosen;
    } else {
      SetFormula(currentFormula_);
    }
  }
  // Reads the buttons again instead of using chosen, because a No has just reset them.
  const std::string value = ufInspectNo(Trim(edtIRSNO->Text()), ChosenFormula());
  grpInspectNo->SetCaption(Tr("Inspect No.") + (value.empty() ? "" : " : " + value));
}

void TfrmPrintIRSInv::cdtIrsDateExit(TComponent*) {
  if (QApplication::focusWidget() == bbnCancel->Widget()) return;
  if (Trim(cdtIrsDate->Text()).empty()) {
    ufInform(Tr("Please Enter IRS Date!"));
    FocusField(TGovField::Date);
    return;
  }
  const TDateTime date = ShownDate();
  if (date == 0) {
    ufInform(Tr("Invalid IRS Date Format!"));
    FocusField(TGovField::Date);
    return;
  }
  int year = 0, month = 0, day = 0;
  DecodeDate(date, year, month, day);
  // Within the stored kind and month the document keeps its own number. For one stored in March,
  // moving the date from 5 March to 20 March brings that number back, while 20 April proposes the
  // next number of that period.
  if (hadNumber_ && rgrType->ItemIndex() + 1 == storedKind_ && month == storedMonth_) {
    edtIRSNO->SetText(document_->OwnNo());
    lastAccepted_ = document_->OwnNo();
  } else {
    upProposeIrsNo();
    // A proposal goes through the same tests as a typed number; when it fails, the user is sent to
    // the number field.
    if (!ufIrsNoAcceptable(edtIRSNO->Text())) {
      FocusField(TGovField::Number);
      return;
    }
  }
  upShowInspNo(nullptr);
}

// A document without a number simply gets a new proposal for the chosen kind. One that has a
// number asks before leaving the kind in force, and returning to the stored kind in the stored
// month restores its own number.
void TfrmPrintIRSInv::rgrTypeClick(TComponent*) {
  if (loading_ || rgrType->ItemIndex() < 0) return;
  if (ShownDate() == 0) {
    ufInform(Tr("Please Enter IRS Date!"));
    FocusField(TGovField::Date);
    return;
  }
  const int chosen = rgrType->ItemIndex() + 1;
  if (!hadNumber_) {
    kindInForce_ = chosen;
    upProposeIrsNo();
    if (!ufIrsNoAcceptable(edtIRSNO->Text())) FocusField(TGovField::Number);
  } else if (chosen == kindInForce_) {
    edtIRSNO->SetText(lastAccepted_);
  } else if (MessageDlg(Tr("Do you want to change the IRS type?"), mtInformation, {mbYes, mbNo}, 0) != mrYes) {
    // The radio group already shows the new choice when the handler runs, so a No has to set it
    // back, with the flag preventing a second run.
    loading_ = true;
    rgrType->SetItemIndex(kindInForce_ - 1);
    loading_ = false;
    edtIRSNO->SetText(lastAccepted_);
  } else {
    kindInForce_ = chosen;
    int year = 0, month = 0, day = 0;
    DecodeDate(ShownDate(), year, month, day);
    if (chosen == storedKind_ && month == storedMonth_) {
      edtIRSNO->SetText(document_->OwnNo());
    } else {
      edtIRSNO->SetText(TGovInvoiceDocument::NextNoOfPeriod(ShownDate(), kindInForce_));
    }
    if (!ufIrsNoAcceptable(edtIRSNO->Text())) FocusField(TGovField::Number);
  }
  // The number now shown becomes the one to compare with, so edtIRSNOExit asks only after further
  // typing.
  lastAccepted_ = edtIRSNO->Text();
  upShowInspNo(nullptr);
}

void TfrmPrintIRSInv::edtIRSNOExit(TComponent*) {
  const QWidget* next = QApplication::focusWidget();
  // Cancel needs no tests, and a change of date or kind may replace the number anyway. The radio
  // group is tested as an ancestor because the focus lands on one of its buttons.
  if (next == bbnCancel->Widget() || next == cdtIrsDate->Widget() ||
      (next != nullptr && rgrType->Widget()->isAncestorOf(next)))
    return;
  const std::string text = Trim(edtIRSNO->Text());
  if (text != Trim(lastAccepted_)) {
    // Typed text counts only after a Yes and after the document's tests; a No restores the last
    // accepted number.
    if (MessageDlg(Tr("Do you want to change IRS Number?"), mtInformation, {mbYes, mbNo}, 0) == mrYes) {
      if (!ufIrsNoAcceptable(text)) {
        FocusField(TGovField::Number);
        return;
      }
      lastAccepted_ = text;
    } else {
      edtIRSNO->SetText(lastAccepted_);
    }
  }
  // The format is tested even when nothing was typed, which also catches an empty or malformed
  // number that was already in the field.
  if (std::string refusal = ufIrsNoFormatRefusal(edtIRSNO->Text()); !refusal.empty()) {
    ufInform(Tr(refusal));
    FocusField(TGovField::Number);
    return;
  }
  upShowInspNo(nullptr);
}

void TfrmPrintIRSInv::FocusField(TGovField Field) {
  TControl* control = nullptr;
  switch (Field) {
    case TGovField::Date: control = cdtIrsDate; break;
    case TGovField::Kind: control = rgrType; break;
    case TGovField::Number: control = edtIRSNO; break;
    case TGovField::Formula: control = rbtnFormula[0]; break;
    case TGovField::SellerTaxId: control = edtSellerTaxID; break;
    case TGovField::BuyerTaxId: control = edtBuyerTaxID; break;
    case TGovField::TaxKind: control = rgrTaxType; break;
    case TGovField::None: break;
  }
  // A control on a hidden page cannot take the focus, so the page has to be active before this is
  // called, as bbnOKClick sees to.
  if (control != nullptr && control->CanFocus()) control->SetFocus();
}

TGovInvoiceEntry TfrmPrintIRSInv::Entry() const {
  TGovInvoiceEntry entry;
  entry.IrsDate = ShownDate();
  // The entry counts kinds from 1, the radio group from 0; with nothing selected, -1 becomes 0.
  entry.Kind = rgrType->ItemIndex() + 1;
  entry.IrsNo = Trim(edtIRSNO->Text());
  entry.Formula = ChosenFormula();
  entry.SellerTaxNo = edtSellerTaxID->Text();
  entry.BuyerTaxNo = edtBuyerTaxID->Text();
  entry.TaxKind = rgrTaxType->ItemIndex() + 1;
  return entry;
}

// ---- OK ----------------------------------------------------------------------------------

void TfrmPrintIRSInv::bbnOKClick(TComponent*) {
  if (chkbxInvoice->Checked()) upPrintDocumentByCode("I", key_);
  if (chkbxDeliveryOrder->Checked()) upPrintDocumentByCode("E", key_);
  if (!chkbxIRSInvoice->Checked()) {
    SetModalResult(mrOk);
    return;
  }
  // Brings the page to the front first, so that FocusField can reach the field a refusal names.
  pgCtrlPrint->SetActivePage(tshIRSInvoice);
  // The assignment precedes the printing of the form. A refusal leaves the modal result unset, so
  // the dialog stays open for a correction.
  if (TGovRefusal refusal = document_->Assign(Entry())) {
    ufInform(Tr(refusal.Message));
    FocusField(refusal.Field);
    return;
  }
  // By now the entry has been assigned. The answer decides only about the print, and a No still
  // closes the dialog as OK.
  if (hadNumber_ &&
      MessageDlg(Tr("Do you want to re-print this IRS Invoice?"), mtInformation, {mbYes, mbNo}, 0) != mrYes) {
    SetModalResult(mrOk);
    return;
  }
  upPrintDocumentByCode("T", key_);
  SetModalResult(mrOk);
}

}  // namespace norvik
