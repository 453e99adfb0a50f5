#include "graphs/forms/graph_catalog_form.h"

#include <algorithm>

#include "common/forms/dictionary.h"
#include "common/forms/translator.h"
#include "common/rights.h"
#include "common/settings_rows.h"
#include "common/text_helpers.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/data/data_link.h"
#include "platform/data/field.h"
#include "platform/ui/application.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/message_service.h"
#include "platform/ui/std_controls.h"
#include "reporting/criteria_store.h"
#include "graphs/forms/graph_setup_form.h"
#include "reporting/forms/scope_callers.h"
#include "shell/shell_services.h"

namespace norvik {

namespace {

constexpr const char* kAllSlots = "0,1,2,3,4,5,6,7,8,9";
// Shown as it stands, as the report catalog shows it.
constexpr const char* kTooManyGraphsMessage = "You can only open 10 reports at one time.";

}  // namespace

TfrmGraph::TfrmGraph(TComponent* AOwner) : TForm(AOwner) {
  SetName("frmGraph");
  SetCaption("Graphs");
  SetClientWidth(480);
  SetClientHeight(350);
  lblCategories = MakeControl<TLabel>(this, this, "lblCategories", 8, 8, 140, 17);
  lblCategories->SetCaption("  Categories");
  lbxCategory = MakeControl<TListBox>(this, this, "lbxCategory", 8, 28, 140, 274,
                                      Handler(this, &TfrmGraph::lbxCategoryClick));
  lbxCategory->OnKeyDown = [this](TComponent*, Word& Key, TShiftState) {
    if (Key == VK_LEFT) Key = 0;
    if (Key != VK_RETURN && Key != VK_RIGHT) return;
    Key = 0;
    if (dbgrdReportName->CanFocus()) dbgrdReportName->SetFocus();
  };
  lblGraphs = MakeControl<TLabel>(this, this, "lblGraphs", 156, 8, 316, 17);
  lblGraphs->SetCaption("Graphs");

  tblCategory = new TCTable(this);
  tblCategory->SetName("tblCategory");
  tblSysRsc = new TCTable(this);
  tblSysRsc->SetName("tblSysRsc");
  dsCategory = new TDataSource(this);
  dsCategory->SetName("dsCategory");
  dsCategory->SetDataSet(tblCategory);

  dbgrdReportName = MakeDBControl<TDBGrid>(this, this, "dbgrdReportName", 156, 28, 316, 160, dsCategory);
  // The heading "Graphs" stands above the grid, which shows no titles.
  dbgrdReportName->SetOptions(dbgrdReportName->Options() - TDBGridOptions{dgEditing, dgIndicator, dgTitles} +
                              TDBGridOptions{dgRowSelect, dgAlwaysShowSelection});
  dbgrdReportName->SetReadOnly(true);
  TColumn* column = dbgrdReportName->Columns().Add();
  column->SetFieldName("ReportName");
  column->SetWidth(315);
  column->SetReadOnly(true);
  dbgrdReportName->OnDblClick = [this](TComponent*) { upOpenGraph(false); };
  dbgrdReportName->OnKeyDown = [this](TComponent*, Word& Key, TShiftState) {
    if (Key == VK_RIGHT) Key = 0;
    if (Key == VK_LEFT) {
      Key = 0;
      if (lbxCategory->CanFocus()) lbxCategory->SetFocus();
    } else if (Key == VK_RETURN) {
      Key = 0;
      upOpenGraph(false);
    }
  };
  lblDescription = MakeControl<TLabel>(this, this, "lblDescription", 156, 194, 316, 17);
  lblDescription->SetCaption("Graph Description");
  dbmmoDescription = MakeDBControl<TDBMemo>(this, this, "dbmmoDescription", 156, 214, 316, 88, dsCategory, "Desc");
  dbmmoDescription->SetReadOnly(true);
  BitBtn1 = MakeControl<TButton>(this, this, "BitBtn1", 300, 314, 80, 27, Handler(this, &TfrmGraph::btnOkClick));
  BitBtn1->SetCaption("&OK");
  BitBtn2 = MakeControl<TButton>(this, this, "BitBtn2", 392, 314, 80, 27, Handler(this, &TfrmGraph::btnExitClick));
  BitBtn2->SetCaption("&Close");
  OnShow = Handler(this, &TfrmGraph::FormShow);
  OnClose = Handler(this, &TfrmGraph::FormClose);

  // Opening.
  freeSlots_ = kAllSlots;
  tblSysRsc->SetDatabaseName(kCompanyDatabase);
  tblSysRsc->SetTableName("SYSRSC.DB");
  tblSysRsc->SetIndexName("byRscName");
  tblSysRsc->Open();
  tblCategory->SetDatabaseName(kCompanyDatabase);
  tblCategory->SetTableName(kGraphCatalogTable);
  tblCategory->SetIndexName("byCategory");
  std::string categories = ufGetRsc(*tblSysRsc, "GraphCategory", "RscMemo");
  while (!categories.empty()) {
    const std::string item = ufGetToken(categories, ',');
    if (!item.empty() && ufHasAccessRight(item)) lbxCategory->Items().Add(item);
  }
  if (lbxCategory->Items().Count() > 0) {
    lbxCategory->SetItemIndex(0);
    FilterCategory(lbxCategory->Items()[0]);
  }
  // No category the user may see: nothing to list and nothing to open.
  BitBtn1->SetEnabled(tblCategory->Active());
  callers_ = std::make_unique<TScopeCallerScope>(std::string(kGraphCaller), [this](int Slot) -> TDataSet* {
    TfrmgphUS* form = SlotForm(Slot);
    return form != nullptr ? form->tblCriteria : nullptr;
  });
  upTranslateForm(this);
}

TfrmGraph::~TfrmGraph() {
  CloseSetupWindows();
  callers_.reset();
}

void TfrmGraph::FilterCategory(const std::string& Category) {
  // The category name reaches the filter only as a quoted literal.
  tblCategory->SetFilter("category = " + QuotedStr(Category));
  tblCategory->SetFiltered(true);
  if (!tblCategory->Active()) tblCategory->Open();
  tblCategory->First();
}

void TfrmGraph::FormShow(TComponent*) {
  if (QWidget* area = BoundsWidget()->parentWidget(); area != nullptr && FormStyle() == fsMDIChild) {
    SetLeft(std::max((area->width() - Width()) / 2, 0));
    SetTop(0);
  }
}

void TfrmGraph::lbxCategoryClick(TComponent*) {
  const int index = lbxCategory->ItemIndex();
  if (index >= 0) FilterCategory(lbxCategory->Items()[index]);
}

void TfrmGraph::btnOkClick(TComponent*) { upOpenGraph(true); }

void TfrmGraph::btnExitClick(TComponent*) { Close(); }

TfrmgphUS* TfrmGraph::SlotForm(int Slot) const {
  if (Slot < 0 || Slot >= kGraphSlotCount) return nullptr;
  return slots_[static_cast<std::size_t>(Slot)];
}

void TfrmGraph::upInstanceSetFocus(const std::string& Key) {
  std::string used = usedSlots_;
  while (!used.empty()) {
    int slot = -1;
    if (!TryStrToInt(ufGetToken(used, ','), slot)) continue;
    TfrmgphUS* form = SlotForm(slot);
    if (form != nullptr && SameText(form->GraphKey(), Key)) form->Show();
  }
}

void TfrmGraph::upOpenGraph(bool Modal) {
  if (!tblCategory->Active() || tblCategory->IsEmpty()) return;
  chosenKey_ = tblCategory->FieldByName("ProgramName")->AsString();
  chosenCaption_ = tblCategory->FieldByName("Category")->AsString() + " - " +
                   tblCategory->FieldByName("ReportName")->AsString();
  const std::string key = chosenKey_;
  if (std::any_of(openGraphs_.begin(), openGraphs_.end(),
                  [&key](const std::string& Open) { return SameText(Open, key); })) {
    upInstanceSetFocus(key);
    return;
  }
  int slot = -1;
  const std::string number = ufGetToken(freeSlots_, ',');
  if (number.empty() || !TryStrToInt(number, slot)) {
    ShowMessage(kTooManyGraphsMessage);
    return;
  }
  usedSlots_ += number + ",";
  openGraphs_.push_back(key);
  TfrmgphUS* form = nullptr;
  try {
    form = new TfrmgphUS(Application, key, chosenCaption_);
  } catch (...) {
    SlotFreed(slot, key);
    throw;
  }
  slots_[static_cast<std::size_t>(slot)] = form;
  form->SetName("frmgphUS" + number);
  form->SetTag(slot);
  form->OnSlotFree = [this, slot, key](TfrmgphUS&) { SlotFreed(slot, key); };
  if (Modal) {
    form->ShowModal();
    return;
  }
  if (FormStyle() == fsMDIChild && Application->MainForm() != nullptr) form->MakeMDIChild(*Application->MainForm());
  form->Show();
}

void TfrmGraph::SlotFreed(int Slot, const std::string& Key) {
  const std::string number = std::to_string(Slot);
  freeSlots_ += (freeSlots_.empty() ? "" : ",") + number;
  std::string used;
  std::string rest = usedSlots_;
  while (!rest.empty()) {
    const std::string item = ufGetToken(rest, ',');
    if (item != number && !item.empty()) used += item + ",";
  }
  usedSlots_ = used;
  const auto open = std::find_if(openGraphs_.begin(), openGraphs_.end(),
                                 [&Key](const std::string& Open) { return SameText(Open, Key); });
  if (open != openGraphs_.end()) openGraphs_.erase(open);
  if (Slot >= 0 && Slot < kGraphSlotCount) slots_[static_cast<std::size_t>(Slot)] = nullptr;
}

void TfrmGraph::CloseSetupWindows() {
  for (TfrmgphUS* form : slots_) {
    if (form == nullptr) continue;
    // Closing gives the slot back and drops the window's copy of its rows.
    if (form->CloseNow() == caNone) form->Free();
  }
}

void TfrmGraph::FormClose(TComponent*, TCloseAction& Action) {
  CloseSetupWindows();
  Action = caFree;
}

void upRegisterGraphForms(TShellServices& Services) {
  Services.Forms.Register("frmGraph", {[](TComponent* Owner) -> TForm* { return new TfrmGraph(Owner); }, {}, {}});
}

}  // namespace norvik
