/*
 * Builds a dialog of twelve document kinds, each with a three-way layout choice, and moves those
 * choices between the radio groups and the settings table. PreferenceRows drives it all: one row
 * index picks the group, its button, the settings name and the layout form. Creation loads the
 * stored choices, OK writes them back, Cancel reloads them before writing, and Default loads the
 * other field into the groups without storing it.
 */
#include "shell/form_preferences_form.h"

#include "common/forms/translator.h"
#include "common/settings_rows.h"
#include "platform/core/conversions.h"
#include "platform/ui/control_builders.h"
#include "shell/admin_forms.h"
#include "shell/main_window.h"
#include "shell/users_table.h"

namespace norvik {

namespace {

// The position is the radio item index, so the order has to match the items Product, Service and
// Custom that the constructor assigns.
constexpr std::string_view kChoices[] = {"RscProduct", "RscService", "RscMemo"};

}  // namespace

const std::array<TPreferenceRow, kPreferenceRows>& PreferenceRows() {
  // Built on the first call and shared from then on; the views point at string literals, so they
  // stay valid. The order also places the groups: even indexes go to the left column, odd ones to
  // the right.
  static const std::array<TPreferenceRow, kPreferenceRows> rows = {{
      {"rgrInvoice", "Invoice", "InvoiceFormat", "frmInvoice", "Layout for form Invoice"},
      {"rgrCrMemo", "Credit Memo", "CrMemoFormat", "frmCrMemo", "Layout for form Credit Memo"},
      {"rgrPQ", "Quotation", "PQFormat", "frmPQ", "Layout for form Quotation"},
      {"rgrSO", "Sales Order", "SOFormat", "frmSO", "Layout for form Sale Order"},
      {"rgrReceive", "Receive", "ReceiveFormat", "frmReceive", "Layout for form Receiving"},
      {"rgrDbMemo", "Debit Memo", "DbMemoFormat", "frmDbMemo", "Layout for form Debit Memo"},
      {"rgrPO", "Purchase Order", "POFormat", "frmPO", "Layout for form Purchase Order"},
      {"rgrBills", "Bill", "BillsFormat", "frmBills", "Layout for form Bills"},
      {"rgrLend", "Lend", "LendFormat", "frmLend", "Layout for form Lend"},
      {"rgrRLend", "Return Lend", "RLendFormat", "frmRLend", "Layout for form Return Lending"},
      {"rgrBorrow", "Borrow", "BorrowFormat", "frmBorrow", "Layout for form Borrow"},
      {"rgrRBorrow", "Return Borrow", "RBorrowFormat", "frmRBorrow",
       "Layout for form Return Borrowing"},
  }};
  return rows;
}

int ufPreferenceIndex(std::string_view Stored) {
  // Blanks around the stored text are dropped, but case counts: " RscMemo " gives 2, "rscmemo"
  // falls through to 0.
  const std::string text = Trim(Stored);
  for (int i = 0; i < 3; ++i) {
    if (text == kChoices[i]) return i;
  }
  return 0;
}

std::string_view ufPreferenceText(int ItemIndex) {
  return ItemIndex >= 0 && ItemIndex < 3 ? kChoices[ItemIndex] : kChoices[0];
}

TfrmPrefer::TfrmPrefer(TComponent* AOwner) : TForm(AOwner) {
  SetName("frmPrefer");
  SetCaption("Form Preferences");
  SetBorderStyle(bsDialog);
  SetHelpContext(1605);
  // Two columns of six documents: each group shows its three choices side
  // by side in one row, its "Customize..." button beside it.
  constexpr int kGroupWidth = 270;
  constexpr int kGroupHeight = 46;
  constexpr int kColumnWidth = kGroupWidth + 100;
  for (int i = 0; i < kPreferenceRows; ++i) {
    const TPreferenceRow& row = PreferenceRows()[i];
    // Rows run left to right, then down. Row 5 lands in the right column on the third line: left
    // is 8 + 370 = 378, top is 8 + 2 * 52 = 112.
    const int left = 8 + (i % 2) * kColumnWidth;
    const int top = 8 + (i / 2) * (kGroupHeight + 6);
    TRadioGroup* group = MakeControl<TRadioGroup>(this, this, row.Group, left, top, kGroupWidth, kGroupHeight);
    group->SetCaption(std::string(row.Caption));
    group->SetColumns(3);
    group->Items().Assign({"Product", "Service", "Custom"});
    // The index is captured by value, so each handler keeps its own row after the loop has moved
    // on.
    group->OnClick = [this, i](TComponent*) { rgrClick(i); };
    Groups[i] = group;
    // Cuts the three-letter prefix, so "rgrPQ" gives "btnPQCustomize". A new row needs a group
    // name with such a prefix.
    const std::string button = "btn" + std::string(row.Group.substr(3)) + "Customize";
    CustomizeButtons[i] = MakeControl<TButton>(this, this, button, left + kGroupWidth + 5, top + 16, 85, 25,
                                               [this, i](TComponent*) { btnCustomizeClick(i); });
    CustomizeButtons[i]->SetCaption("Customize...");
  }
  SetClientWidth(8 + 2 * kColumnWidth);
  // Six lines of 52 with a margin of 8, plus 44 for the bottom panel, make 364.
  SetClientHeight(8 + 6 * (kGroupHeight + 6) + 44);
  // OK, Cancel and Default stay at the bottom whatever the window's size.
  pnlBottom = MakeControl<TPanel>(this, this, "pnlBottom", 0, 370, 530, 40);
  pnlBottom->SetAlign(alBottom);
  btnOK = MakeControl<TButton>(this, pnlBottom, "btnOK", 200, 8, 75, 25,
                               Handler(this, &TfrmPrefer::btnOKClick));
  btnOK->SetCaption("OK");
  btnCancel = MakeControl<TButton>(this, pnlBottom, "btnCancel", 285, 8, 75, 25,
                                   Handler(this, &TfrmPrefer::btnCancelClick));
  btnCancel->SetCaption("Cancel");
  btnDefault = MakeControl<TButton>(this, pnlBottom, "btnDefault", 370, 8, 75, 25,
                                    Handler(this, &TfrmPrefer::btnDefaultClick));
  btnDefault->SetCaption("&Default");
  tblRsc = NewTable(this, "tblRsc", "Norvikdbase", "SYSRSC.DB");
  OnCreate = Handler(this, &TfrmPrefer::FormCreate);
  OnShow = Handler(this, &TfrmPrefer::FormShow);
  OnClose = Handler(this, &TfrmPrefer::FormClose);
}

void TfrmPrefer::FormShow(TComponent*) {
  // The main window's work area, as the document forms it arranges.
  if (TfrmMain* main = ufMainWindow()) upPlaceInMainClient(this, *main);
}

void TfrmPrefer::FormClose(TComponent*, TCloseAction& Action) {
  // The name goes out while the form still exists; caFree then asks for its destruction.
  if (OnChildFormClose) OnChildFormClose(Name());
  Action = caFree;
}

void TfrmPrefer::FormCreate(TComponent*) {
  upTranslateForm(this);
  upLoadPreferences("RscMemo");
}

void TfrmPrefer::upLoadPreferences(std::string_view FieldName) {
  for (int i = 0; i < kPreferenceRows; ++i) {
    Groups[i]->SetItemIndex(
        ufPreferenceIndex(ufGetRsc(*tblRsc, PreferenceRows()[i].RscName, FieldName)));
    // Called directly, so that the button fits the loaded choice whether or not setting the index
    // raises a click.
    rgrClick(i);
  }
}

// Item 2 is the custom layout, the one choice with something to customize; no selection disables
// the button too.
void TfrmPrefer::rgrClick(int Row) { CustomizeButtons[Row]->SetEnabled(Groups[Row]->ItemIndex() == 2); }

void TfrmPrefer::btnCustomizeClick(int Row) {
  const TPreferenceRow& row = PreferenceRows()[Row];
  if (OnShowLayout) OnShowLayout(row.LayoutForm, row.LayoutCaption);
}

void TfrmPrefer::StoreAndClose() {
  // Every row is written, changed or not, and always to RscMemo, so the defaults in RscData stay
  // as they are.
  for (int i = 0; i < kPreferenceRows; ++i) {
    upSetRsc(*tblRsc, PreferenceRows()[i].RscName, "RscMemo",
             ufPreferenceText(Groups[i]->ItemIndex()));
  }
  Close();
}

void TfrmPrefer::btnOKClick(TComponent*) { StoreAndClose(); }

void TfrmPrefer::btnCancelClick(TComponent*) {
  // Replaces the selections on screen with the stored ones before the shared store step runs;
  // without it, Cancel would save what the user just picked.
  upLoadPreferences("RscMemo");
  StoreAndClose();
}

// Changes only the groups: OK makes the defaults the stored choice, Cancel drops them again.
void TfrmPrefer::btnDefaultClick(TComponent*) { upLoadPreferences("RscData"); }

}  // namespace norvik
