/*
 * Runs the window where an assembly is built or taken apart, leaving the stock rules and the
 * writing to TAssemblyBuild. The input handlers form a chain: a new part loads components_, the
 * warehouse step fills in on-hand figures, and the quantity step works out the requirements and
 * redraws the grid. A change of warehouse, quantity or type enters that chain further down and
 * relies on what the earlier steps left in components_. Record turns the control texts into a
 * request, moves the focus to the field of a refusal and offers the printout.
 */
#include "inventory/forms/build_form.h"

#include <exception>


#include "common/date_helpers.h"
#include "common/date_text.h"
#include "common/forms/dictionary.h"
#include "common/forms/message_helpers.h"
#include "common/program_settings.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/code_page.h"
#include "platform/core/conversions.h"
#include "platform/core/exceptions.h"
#include "platform/data/field.h"
#include "platform/ui/application.h"
#include "platform/ui/control_builders.h"

namespace norvik {

namespace {

constexpr int kCaptionLeft = 8;
constexpr int kControlLeft = 130;
constexpr int kSecondCaption = 400;
constexpr int kSecondControl = 520;

std::string QtyText(double Qty) { return FormatFloat("0.##", Qty, ProgramSettings().FormatSettings); }

}  // namespace

TfrmBuild::TfrmBuild(TComponent* AOwner) : TForm(AOwner, fsMDIChild), service_(ufInventoryFormEnv()) {
  SetName("frmBuild");
  SetCaption("Build/UnBuild Assembly");
  SetHelpContext(3001);
  SetClientWidth(780);
  SetClientHeight(440);
  SetKeyPreview(true);
  auto caption = [this](TLabel*& Label, const char* Name, const char* Text, int Left, int Top) {
    Label = MakeControl<TLabel>(this, this, Name, Left, Top + 3, 118, 20);
    Label->SetCaption(Text);
  };
  caption(lblPartNo, "lblPartNo", "Part No", kCaptionLeft, 10);
  dblkpcboPlusPartNo = MakeControl<TComboBox>(this, this, "dblkpcboPlusPartNo", kControlLeft, 10, 220, 24);
  dblkpcboPlusPartNo->OnExit = Handler(this, &TfrmBuild::dblkpcboPlusPartNoExit);
  // Typing and picking from the list both run the exit handler, so the grid follows each change. A
  // half-typed number that matches no part gives an empty component list and an empty grid.
  dblkpcboPlusPartNo->OnChange = Handler(this, &TfrmBuild::dblkpcboPlusPartNoExit);
  mmoPartDesc = MakeControl<TMemo>(this, this, "mmoPartDesc", kControlLeft, 40, 220, 52);
  mmoPartDesc->SetReadOnly(true);
  caption(lblBuildDate, "lblBuildDate", "Date", kSecondCaption, 10);
  edtBuildDate = MakeControl<TEdit>(this, this, "edtBuildDate", kSecondControl, 10, 120, 24);
  caption(lblRefNo, "lblRefNo", "Ref No", kSecondCaption, 40);
  uedtRefNo = MakeControl<TEdit>(this, this, "uedtRefNo", kSecondControl, 40, 120, 24);
  uedtRefNo->SetMaxLength(10);
  caption(lblWarehouseNo, "lblWarehouseNo", "Warehouse No", kCaptionLeft, 100);
  dblkpcboPlusWarehouseNo = MakeControl<TComboBox>(this, this, "dblkpcboPlusWarehouseNo", kControlLeft, 100, 220, 24);
  dblkpcboPlusWarehouseNo->SetStyle(csDropDownList);
  dblkpcboPlusWarehouseNo->OnChange = Handler(this, &TfrmBuild::dblkpcboPlusWarehouseNoChange);
  caption(lblQtyOnHand, "lblQtyOnHand", "Qty On Hand", kSecondCaption, 70);
  lblQtyOnHandDisplay = MakeControl<TLabel>(this, this, "lblQtyOnHandDisplay", kSecondControl, 73, 120, 20);
  caption(lblQtyToBuild, "lblQtyToBuild", "Qty To Build", kSecondCaption, 100);
  uedtQtyToBuild = MakeControl<TEdit>(this, this, "uedtQtyToBuild", kSecondControl, 100, 120, 24);
  uedtQtyToBuild->OnExit = Handler(this, &TfrmBuild::uedtQtyToBuildExit);
  uedtQtyToBuild->OnChange = Handler(this, &TfrmBuild::uedtQtyToBuildExit);
  rgpBuildUnbuild = MakeControl<TRadioGroup>(this, this, "rgpBuildUnbuild", 660, 4, 110, 76);
  rgpBuildUnbuild->SetCaption("Type");
  // The order matters: Type() takes index 1 as Unbuild.
  rgpBuildUnbuild->Items().Add("Build");
  rgpBuildUnbuild->Items().Add("Unbuild");
  rgpBuildUnbuild->SetItemIndex(0);
  rgpBuildUnbuild->OnClick = Handler(this, &TfrmBuild::rgpBuildUnbuildClick);

  grdBuildTemp = MakeControl<TStringGrid>(this, this, "grdBuildTemp", kCaptionLeft, 136, 764, 250);
  grdBuildTemp->SetColCount(6);
  grdBuildTemp->SetRowCount(1);
  grdBuildTemp->SetFixedRows(1);
  grdBuildTemp->SetFixedCols(0);

  // The lambda holds left by reference and moves it on by 110 each time, so the buttons stand at
  // 300, 410, 520 and 630 in the order of the calls.
  int left = 300;
  auto button = [&](TButton*& Button, const char* Name, const char* Text, void (TfrmBuild::*Click)(TComponent*)) {
    Button = MakeControl<TButton>(this, this, Name, left, 400, 100, 28, Handler(this, Click));
    Button->SetCaption(Text);
    left += 110;
  };
  button(btnBuildUnbuild, "btnBuildUnbuild", "&Build", &TfrmBuild::btnBuildUnbuildClick);
  button(btnCancel, "btnCancel", "&Cancel", &TfrmBuild::btnCancelClick);
  button(btnClose, "btnClose", "C&lose", &TfrmBuild::btnCloseClick);
  button(btnHelp, "btnHelp", "&Help", &TfrmBuild::btnHelpClick);
  // Enter builds (after its question), Esc closes as Close does.
  btnBuildUnbuild->SetDefault(true);
  btnClose->SetCancel(true);

  // The assemblies and the warehouses to choose from.
  TCTable items(nullptr);
  items.SetDatabaseName("Norvikdbase");
  items.SetTableName("INVENTOR.DB");
  items.SetIndexName("byPART_NO");
  items.Open();
  for (items.First(); !items.Eof(); items.Next()) {
    if (items.FieldByName("ASSEMBLY")->AsString() == "Y" && items.FieldByName("PART_TYPE")->AsString() != "B") {
      dblkpcboPlusPartNo->Items().Add(items.FieldByName("PART_NO")->AsString());
    }
  }
  items.Close();
  TCTable warehouses(nullptr);
  warehouses.SetDatabaseName("Norvikdbase");
  warehouses.SetTableName("WHHD.DB");
  warehouses.SetIndexName("byWH_NO");
  warehouses.Open();
  // The blank entry takes index 0, which upReset selects to mean that no warehouse is chosen. The
  // box is a fixed list, so without it the user could not go back to none.
  dblkpcboPlusWarehouseNo->Items().Add("");
  for (warehouses.First(); !warehouses.Eof(); warehouses.Next()) {
    dblkpcboPlusWarehouseNo->Items().Add(warehouses.FieldByName("WH_NO")->AsString());
  }
  warehouses.Close();
  dblkpcboPlusPartNo->SetText("");
  upReset();
  OnShow = Handler(this, &TfrmBuild::FormShow);
  OnClose = Handler(this, &TfrmBuild::FormClose);
}

TBuildType TfrmBuild::Type() const {
  // Anything but index 1 counts as a build, including -1 when no button is selected.
  return rgpBuildUnbuild->ItemIndex() == 1 ? TBuildType::Unbuild : TBuildType::Build;
}

void TfrmBuild::FormShow(TComponent*) {
  upFitToWorkArea(*this);
  upShowComponents();
}

void TfrmBuild::FormClose(TComponent*, TCloseAction& Action) { upInventoryChildClose(*this, Action); }

void TfrmBuild::upShowComponents() {
  const bool build = Type() == TBuildType::Build;
  const char* titles[] = {"Components", "Description", "U/M", "On Hand", "Required", "New On Hand"};
  // One row more than the components, for the fixed titles: 3 components give 4 rows, and
  // component i goes to row i + 1. An empty list leaves just the titles.
  grdBuildTemp->SetRowCount(static_cast<int>(components_.size()) + 1);
  for (int c = 0; c < 6; ++c) {
    grdBuildTemp->SetCells(c, 0, ufTranslateText(c == 4 && !build ? "Returned" : titles[c]));
    grdBuildTemp->SetColWidths(c, c == 1 ? 220 : 100);
  }
  for (std::size_t i = 0; i < components_.size(); ++i) {
    const TBuildComponent& k = components_[i];
    const int row = static_cast<int>(i) + 1;
    grdBuildTemp->SetCells(0, row, k.PartNo);
    grdBuildTemp->SetCells(1, row, k.PartDesc);
    grdBuildTemp->SetCells(2, row, k.UnitMeas);
    grdBuildTemp->SetCells(3, row, QtyText(k.QtyOnHand));
    grdBuildTemp->SetCells(4, row, QtyText(k.QtyReq));
    grdBuildTemp->SetCells(5, row, QtyText(k.QtyTotal));
  }
}

// Reloads the components for the text in the box, then runs the warehouse and quantity steps
// itself, since the new rows still need their figures. Sender can be nullptr there because those
// handlers ignore it.
void TfrmBuild::dblkpcboPlusPartNoExit(TComponent*) {
  const std::string part = dblkpcboPlusPartNo->Text();
  components_ = service_.ufLoadComponents(part);
  mmoPartDesc->SetText("");
  if (!components_.empty()) {
    TCTable items(nullptr);
    items.SetDatabaseName("Norvikdbase");
    items.SetTableName("INVENTOR.DB");
    items.SetIndexName("byPART_NO");
    items.Open();
    // The key is looked up trimmed and in upper case, so ab-1 finds AB-1. When nothing is found,
    // the description stays blank as set above.
    if (items.FindKey({Variant(UpperCaseText(Trim(part)))})) mmoPartDesc->SetText(items.FieldByName("PART_DESC")->AsString());
    items.Close();
  }
  dblkpcboPlusWarehouseNoChange(nullptr);
}

void TfrmBuild::dblkpcboPlusWarehouseNoChange(TComponent*) {
  const std::string wh = dblkpcboPlusWarehouseNo->Text();
  if (Trim(wh).empty()) {
    lblQtyOnHandDisplay->SetCaption("");
  } else {
    // One call does two jobs: it returns the assembly's own stock for the label and writes each
    // component's stock into components_, which the quantity step then uses.
    const double onHand = service_.upFillOnHand(dblkpcboPlusPartNo->Text(), wh, components_);
    lblQtyOnHandDisplay->SetCaption(QtyText(onHand));
  }
  uedtQtyToBuildExit(nullptr);
}

void TfrmBuild::uedtQtyToBuildExit(TComponent*) {
  double n = 0;
  // Text that is empty or not yet a number counts as 0, whatever the failed parse left in n, so no
  // message interrupts the typing; Record is where it is reported. With 2 per assembly, typing 5
  // gives a required 10.
  if (!TryStrToFloat(Trim(uedtQtyToBuild->Text()), n, ProgramSettings().FormatSettings)) n = 0;
  TAssemblyBuild::upRequirements(Type(), n, components_);
  upShowComponents();
}

// A change of type alters the captions, the help topic and the direction of the figures but not
// the loaded components, so the chain is entered at the quantity step.
void TfrmBuild::rgpBuildUnbuildClick(TComponent*) {
  const bool build = Type() == TBuildType::Build;
  btnBuildUnbuild->SetCaption(ufTranslateText(build ? "&Build" : "&UnBuild"));
  lblQtyToBuild->SetCaption(ufTranslateText(build ? "Qty To Build" : "Qty To UnBuild"));
  SetHelpContext(build ? 3001 : 3003);
  uedtQtyToBuildExit(nullptr);
}

// Returns true only once the service has recorded the request; a refusal or a No to the question
// returns false with the input left in place. FromClose skips the question because btnCloseClick
// has already asked one.
bool TfrmBuild::Record(bool FromClose) {
  const bool build = Type() == TBuildType::Build;
  TBuildRequest request;
  request.Type = Type();
  request.PartNo = dblkpcboPlusPartNo->Text();
  request.WhNo = dblkpcboPlusWarehouseNo->Text();
  request.RefNo = uedtRefNo->Text();
  const std::string dateText = Trim(edtBuildDate->Text());
  // An empty date goes on as 0 and is left to the service to judge; text that cannot be read as a
  // date is stopped here.
  request.Date = dateText.empty() ? 0 : ufDateTextToDate(dateText, ProgramSettings().gDateFormat);
  if (!dateText.empty() && request.Date <= 0) {
    ufInform(ufTranslateText("Date is not valid, please enter again!"));
    edtBuildDate->SetFocus();
    return false;
  }
  // An empty quantity passes this test and is left to the service, while unreadable text such as
  // 1x is reported before the user is asked to confirm.
  if (!TryStrToFloat(Trim(uedtQtyToBuild->Text()), request.Qty, ProgramSettings().FormatSettings) &&
      !Trim(uedtQtyToBuild->Text()).empty()) {
    ufInform(ufTranslateText("Qty To Build/UnBuild is not a valid number,") + " " +
             ufTranslateText("please enter again!"));
    return false;
  }
  // With the part or the warehouse blank there is nothing worth confirming, so the request goes
  // straight to the service and its checks.
  if (!FromClose && !Trim(request.PartNo).empty() && !Trim(request.WhNo).empty() &&
      !ufConfirm(ufTranslateText(build ? "Are you sure you want to build?" : "Are you sure you want to unbuild?"))) {
    return false;
  }
  std::string headerId;
  const TInventoryResult result = service_.Record(request, &headerId);
  if (!result) {
    ufInform(result.Message);
    // The quantity box is the fallback, used for QTY and for a field name not matched below.
    TControl* focus = uedtQtyToBuild;
    if (result.Field == "PART_NO") focus = dblkpcboPlusPartNo;
    if (result.Field == "WH_NO") focus = dblkpcboPlusWarehouseNo;
    if (result.Field == "REF_NO") focus = uedtRefNo;
    if (result.Field == "DATE") focus = edtBuildDate;
    if (focus->CanFocus()) focus->SetFocus();
    return false;
  }
  if (ufConfirm(ufTranslateText(build ? "Do you want to print Pick List?" : "Do you want to print Bin Ticket?"))) {
    // A failed print never undoes the build; it is told, so that it does not
    // pass for a printed document. An abort has already said why.
    try {
      if (PrintDocument) PrintDocument(build ? '2' : '1', headerId);
    } catch (const EAbort&) {
    } catch (const std::exception& error) {
      ufInform(ufTranslateText("Print Report Error...") + "\r" + error.what());
    } catch (...) {
      ufInform(ufTranslateText("Print Report Error..."));
    }
  }
  upReset();
  return true;
}

void TfrmBuild::btnBuildUnbuildClick(TComponent*) { Record(false); }

void TfrmBuild::upReset() {
  dblkpcboPlusWarehouseNo->SetItemIndex(0);
  uedtQtyToBuild->SetText("");
  lblQtyOnHandDisplay->SetCaption("");
  uedtRefNo->SetText("");
  mmoPartDesc->SetText("");
  edtBuildDate->SetText(ufDateToText(ProgramSettings().gDateFormat, ufDefaultDocumentDate()));
  for (TBuildComponent& c : components_) c.QtyOnHand = c.QtyReq = c.QtyTotal = 0;
  components_.clear();
  upShowComponents();
}

void TfrmBuild::btnCancelClick(TComponent*) {
  if (ufConfirm(ufTranslateText("Are you sure you want to cancel?"))) upReset();
}

// Closing with input left offers to record it first. No closes without recording; Yes closes only
// if Record succeeds, so a refused request stays on screen to be corrected.
void TfrmBuild::btnCloseClick(TComponent*) {
  // The date is not tested, because upReset fills it in and it would make an untouched form look
  // used.
  const bool empty = Trim(dblkpcboPlusPartNo->Text()).empty() && Trim(dblkpcboPlusWarehouseNo->Text()).empty() &&
                     Trim(uedtQtyToBuild->Text()).empty() && Trim(uedtRefNo->Text()).empty();
  if (!empty) {
    const bool build = Type() == TBuildType::Build;
    if (ufConfirm(ufTranslateText(build ? "Do you want to Build before close?" : "Do you want to UnBuild before close?")) &&
        !Record(true)) {
      return;
    }
  }
  Close();
}

void TfrmBuild::btnHelpClick(TComponent*) { Application->HelpContext(HelpContext()); }

}  // namespace norvik
