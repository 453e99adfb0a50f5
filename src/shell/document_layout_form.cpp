/*
 * Lets the user edit how one document form's sections are laid out, one tab page per section. The
 * five grids and order edits share one data source, so the filter set by FilterSection decides
 * which rows the active page shows. upShowLayout must run first, because it sets the form name
 * that the filter and the saving depend on. Edits gather in the table's cached updates until
 * btnSaveClick commits them, while leaving an order edit with a new number commits at once.
 */
#include "shell/document_layout_form.h"

#include "common/forms/dictionary.h"
#include "common/forms/translator.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/message_service.h"
#include "shell/document_layout_rules.h"
#include "shell/users_table.h"

namespace norvik {

namespace {

// The order is fixed: the index plus 1 is the section number FilterSection asks for, and
// upShowLayout hides index 4 for some forms.
constexpr const char* kPageNames[TfrmLayout::kPages] = {"Address", "Terms", "Footer",
                                                        "Items Details", "History"};

bool OneOf(std::string_view name, std::initializer_list<std::string_view> names) {
  for (std::string_view n : names) {
    if (n == name) return true;
  }
  return false;
}

}  // namespace

TColor ufLayoutHeaderColor(std::string_view FormName) {
  if (OneOf(FormName, {"frmInvoice", "frmCrMemo", "frmPQ", "frmSO", "frmLend", "frmRLend"})) {
    return clNavy;
  }
  if (OneOf(FormName, {"frmReceive", "frmDbMemo", "frmPO", "frmBills", "frmBorrow", "frmRBorrow"})) {
    return clTeal;
  }
  return clBlack;
}

TfrmLayout::TfrmLayout(TComponent* AOwner) : TForm(AOwner) {
  SetName("frmLayout");
  SetClientWidth(600);
  SetClientHeight(330);
  tblLayout = NewTable(this, "tblLayout", "Norvikdbase", "LAYOUT.DB");
  // Posted rows stay pending until CommitUpdates, which is what gives btnCancelClick something to
  // undo.
  tblLayout->SetCachedUpdates(true);
  tblRsc = NewTable(this, "tblRsc", "Norvikdbase", "SYSRSC.DB");
  srcLayout = new TDataSource(this);
  srcLayout->SetName("srcLayout");
  srcLayout->SetDataSet(tblLayout);
  srcLayout->OnStateChange = Handler(this, &TfrmLayout::srcLayoutStateChange);
  tbsPageControl = MakeControl<TPageControl>(this, this, "tbsPageControl", 0, 0, 500, 330);
  tbsPageControl->OnChange = Handler(this, &TfrmLayout::tbsPageControlChange);
  for (int i = 0; i < kPages; ++i) {
    const std::string n = std::to_string(i + 1);
    auto* page = new TTabSheet(this);
    page->SetName("tsSection" + n);
    page->SetCaption(kPageNames[i]);
    page->SetPageControl(tbsPageControl);
    Pages[i] = page;
    Headers[i] = MakeControl<TPanel>(this, page, "pnlHeader" + n, 0, 0, 490, 20);
    Headers[i]->SetCaption("Name    Show    Heading    Tab Order");
    auto* grid = MakeDBControl<TDBGrid>(this, page, "dbgrdLayout" + n, 0, 20, 490, 240, srcLayout);
    for (const char* field : {"CompDisplay", "RscOption", "CompCaption"}) {
      grid->Columns().Add()->SetFieldName(field);
    }
    grid->Columns()[0]->SetReadOnly(true);
    Grids[i] = grid;
    auto* order = MakeDBControl<TDBEdit>(this, page, "dbedtRscOrder" + n, 0, 265, 60, 21, srcLayout,
                                         "RscOrder");
    order->OnEnter = Handler(this, &TfrmLayout::dbedtRscOrder1Enter);
    order->OnExit = Handler(this, &TfrmLayout::dbedtRscOrder1Exit);
    OrderEdits[i] = order;
  }
  const char* names[] = {"btnNext", "btnPrior", "btnSave", "btnCancel", "btnClose"};
  const char* captions[] = {"&Next", "&Prior", "&Save", "&Cancel", "Cl&ose"};
  // Addresses of the members, so the loop can fill them in. The buttons stand 35 apart, at tops
  // 10, 45, 80, 115 and 150.
  TButton** buttons[] = {&btnNext, &btnPrior, &btnSave, &btnCancel, &btnClose};
  for (int i = 0; i < 5; ++i) {
    *buttons[i] = MakeControl<TButton>(this, this, names[i], 510, 10 + 35 * i, 80, 25);
    (*buttons[i])->SetCaption(captions[i]);
  }
  btnNext->OnClick = Handler(this, &TfrmLayout::btnNextClick);
  btnPrior->OnClick = Handler(this, &TfrmLayout::btnPriorClick);
  btnSave->OnClick = Handler(this, &TfrmLayout::btnSaveClick);
  btnCancel->OnClick = Handler(this, &TfrmLayout::btnCancelClick);
  btnClose->OnClick = Handler(this, &TfrmLayout::btnCloseClick);
  // Nothing is pending yet; srcLayoutStateChange enables both when a row goes into edit.
  btnSave->SetEnabled(false);
  btnCancel->SetEnabled(false);
  OnClose = Handler(this, &TfrmLayout::FormClose);
}

void TfrmLayout::upShowLayout(std::string_view FormName, std::string_view Caption) {
  upTranslateForm(this);
  formName_ = FormName;
  for (TPanel* header : Headers) header->SetColor(ufLayoutHeaderColor(FormName));
  Pages[4]->SetTabVisible(!OneOf(FormName, {"frmDbMemo", "frmCrMemo", "frmPQ", "frmPO"}));
  if (!tblLayout->Active()) tblLayout->Open();
  tbsPageControl->SetActivePageIndex(0);
  // Called directly, so the first section is loaded whether or not setting the page index raises
  // OnChange.
  FilterSection(0);
  SetCaption(ufTranslateText(Caption));
  Show();
}

void TfrmLayout::FilterSection(int Page) {
  // Changing the filter and going to the first row leaves the current record, so an edit in
  // progress is posted first. It remains a cached update and can still be cancelled.
  tblLayout->PostIfEditing();
  // Both values are the program's own names, quoted all the same.
  tblLayout->SetFilter("(RscType=" + QuotedStr(formName_) + ")AND(RscSection = " +
                       QuotedStr(ufLayoutSection(Page + 1)) + ")");
  tblLayout->SetFiltered(true);
  tblLayout->First();
}

void TfrmLayout::tbsPageControlChange(TComponent*) {
  // The index is negative when no page is active; that counts as the first page.
  FilterSection(std::max(0, tbsPageControl->ActivePageIndex()));
}

void TfrmLayout::btnNextClick(TComponent*) {
  tblLayout->Next();
  btnNext->SetEnabled(!tblLayout->Eof());
  btnPrior->SetEnabled(true);
}

void TfrmLayout::btnPriorClick(TComponent*) {
  tblLayout->Prior();
  btnPrior->SetEnabled(!tblLayout->Bof());
  btnNext->SetEnabled(true);
}

void TfrmLayout::srcLayoutStateChange(TDataSource*) {
  if (tblLayout->State() == dsEdit) {
    btnSave->SetEnabled(true);
    btnCancel->SetEnabled(true);
  } else if (tblLayout->State() == dsInsert) {
    tblLayout->Last();  // rows are never added here
  }
}

// Remembers the number before typing starts, for the exit handler to compare with and put back.
void TfrmLayout::dbedtRscOrder1Enter(TComponent*) {
  enteredOrder_ = tblLayout->FieldByName("RscOrder")->AsInteger();
}

void TfrmLayout::dbedtRscOrder1Exit(TComponent*) {
  if (tblLayout->State() != dsEdit) return;
  // Moves the typed text from the control into the field; without it the next line could read the
  // old number.
  tblLayout->UpdateRecord();
  const int wanted = tblLayout->FieldByName("RscOrder")->AsInteger();
  if (wanted == enteredOrder_) return;
  // The row keeps its old order until the section is renumbered around it.
  tblLayout->FieldByName("RscOrder")->SetAsInteger(enteredOrder_);
  tblLayout->Post();
  const int id = tblLayout->FieldByName("RscId")->AsInteger();
  // Changing 5 to 2 posts the row as 5 again, then has upMoveTabOrder move that RscId to 2. The
  // returned order becomes the new base, so a second exit without a change does nothing.
  enteredOrder_ = upMoveTabOrder(*tblLayout, id, wanted);
  tblLayout->CommitUpdates();
  // The commit also wrote edits made earlier on any page, so there is nothing left to cancel. Save
  // stays enabled because the settings rows are still to be written.
  btnCancel->SetEnabled(false);
}

void TfrmLayout::btnSaveClick(TComponent*) {
  tblLayout->PostIfEditing();
  tblLayout->CommitUpdates();
  btnSave->SetEnabled(false);
  btnCancel->SetEnabled(false);
  const bool filtered = tblLayout->Filtered();
  // The filter shows one section only, while the settings are written for the whole form. It is
  // lifted for the write and then put back as it was.
  tblLayout->SetFiltered(false);
  upWriteLayoutSettings(*tblLayout, *tblRsc, formName_);
  tblLayout->SetFiltered(filtered);
  tblLayout->First();
}

void TfrmLayout::btnCancelClick(TComponent*) {
  if (MessageDlg(ufTranslateText("Cancel all changes?"), mtConfirmation, {mbYes, mbNo}, 0) != mrYes) {
    return;
  }
  // Drops whatever was posted since the last commit, on all pages and not just the one showing.
  tblLayout->CancelUpdates();
  btnSave->SetEnabled(false);
  btnCancel->SetEnabled(false);
}

void TfrmLayout::btnCloseClick(TComponent* Sender) {
  // Closing with this button saves without asking, even when Save is disabled. FormClose itself
  // saves nothing.
  btnSaveClick(Sender);
  Close();
}

void TfrmLayout::FormClose(TComponent*, TCloseAction& Action) { Action = caFree; }

}  // namespace norvik
