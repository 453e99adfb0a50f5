/*
 * Lists the report categories the user has rights to, shows the entries of the selected one, and
 * opens a chosen entry in its own window. The category list comes from a resource row; picking a
 * category sets a filter on tblCategory, and the grid and the description follow through
 * dsCategory. OpenChosen takes a slot number from freeSlots_ and books it in usedSlots_, openKeys_
 * and slots_; SlotFreed undoes all of that when the window reports its end. Keys are compared
 * without regard to case, and an entry that is already open is brought up again instead of opened
 * twice.
 */
#include "reporting/forms/catalog_form.h"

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
#include "reporting/forms/scope_callers.h"

namespace norvik {

namespace {

// These numbers index slots_, so each must stay below kCatalogSlotCount.
constexpr const char* kAllSlots = "0,1,2,3,4,5,6,7,8,9";

}  // namespace

TCatalogForm::TCatalogForm(TComponent* AOwner, const TCatalogFormText& Text) : TForm(AOwner), text_(Text) {
  SetName(text_.FormName);
  SetCaption(text_.Caption);
  SetClientWidth(480);
  SetClientHeight(350);
  lblCategories = MakeControl<TLabel>(this, this, "lblCategories", 8, 8, 140, 17);
  lblCategories->SetCaption("  Categories");
  lbxCategory = MakeControl<TListBox>(this, this, "lbxCategory", 8, 28, 140, 274,
                                      Handler(this, &TCatalogForm::lbxCategoryClick));
  lbxCategory->OnKeyDown = [this](TComponent*, Word& Key, TShiftState) {
    // A key set to 0 is swallowed. Left would otherwise move the selection in the list; Return and
    // Right go over to the grid.
    if (Key == VK_LEFT) Key = 0;
    if (Key != VK_RETURN && Key != VK_RIGHT) return;
    Key = 0;
    if (dbgrdReportName->CanFocus()) dbgrdReportName->SetFocus();
  };
  lblEntries = MakeControl<TLabel>(this, this, text_.EntriesLabelName, 156, 8, 316, 17);
  lblEntries->SetCaption(text_.EntriesCaption);

  tblCategory = new TCTable(this);
  tblCategory->SetName("tblCategory");
  tblSysRsc = new TCTable(this);
  tblSysRsc->SetName("tblSysRsc");
  dsCategory = new TDataSource(this);
  dsCategory->SetName("dsCategory");
  dsCategory->SetDataSet(tblCategory);

  dbgrdReportName = MakeDBControl<TDBGrid>(this, this, "dbgrdReportName", 156, 28, 316, 160, dsCategory);
  // The heading label stands above the grid, which shows no titles.
  dbgrdReportName->SetOptions(dbgrdReportName->Options() - TDBGridOptions{dgEditing, dgIndicator, dgTitles} +
                              TDBGridOptions{dgRowSelect, dgAlwaysShowSelection});
  dbgrdReportName->SetReadOnly(true);
  TColumn* column = dbgrdReportName->Columns().Add();
  column->SetFieldName("ReportName");
  column->SetWidth(315);
  column->SetReadOnly(true);
  // Double click and Return in the grid open the window non-modal; the OK button follows
  // text_.ModalOnOk.
  dbgrdReportName->OnDblClick = [this](TComponent*) { OpenChosen(false); };
  dbgrdReportName->OnKeyDown = [this](TComponent*, Word& Key, TShiftState) {
    if (Key == VK_RIGHT) Key = 0;
    if (Key == VK_LEFT) {
      Key = 0;
      if (lbxCategory->CanFocus()) lbxCategory->SetFocus();
    } else if (Key == VK_RETURN) {
      Key = 0;
      OpenChosen(false);
    }
  };
  lblDescription = MakeControl<TLabel>(this, this, "lblDescription", 156, 194, 316, 17);
  lblDescription->SetCaption(text_.DescriptionCaption);
  dbmmoDescription = MakeDBControl<TDBMemo>(this, this, "dbmmoDescription", 156, 214, 316, 88, dsCategory, "Desc");
  dbmmoDescription->SetReadOnly(true);
  btnOK = MakeControl<TButton>(this, this, text_.OkName, 300, 314, 80, 27,
                               [this](TComponent*) { OpenChosen(text_.ModalOnOk); });
  btnOK->SetCaption("&OK");
  btnClose = MakeControl<TButton>(this, this, text_.CloseName, 392, 314, 80, 27, [this](TComponent*) { Close(); });
  btnClose->SetCaption("&Close");
  btnOK->SetDefault(true);
  btnClose->SetCancel(true);
  OnShow = Handler(this, &TCatalogForm::FormShow);
  OnClose = Handler(this, &TCatalogForm::FormClose);

  // Opening.
  freeSlots_ = kAllSlots;
  tblSysRsc->SetDatabaseName(kCompanyDatabase);
  tblSysRsc->SetTableName("SYSRSC.DB");
  tblSysRsc->SetIndexName("byRscName");
  tblSysRsc->Open();
  tblCategory->SetDatabaseName(kCompanyDatabase);
  tblCategory->SetTableName(std::string(text_.CategoryTable));
  tblCategory->SetIndexName("byCategory");
  std::string categories = ufGetRsc(*tblSysRsc, text_.CategoryRsc, "RscMemo");
  while (!categories.empty()) {
    const std::string item = ufGetToken(categories, ',');
    // ufGetToken cuts the item off the front of the text, which is what ends this loop. Categories
    // without the access right never reach the list.
    if (!item.empty() && ufHasAccessRight(item)) lbxCategory->Items().Add(item);
  }
  if (lbxCategory->Items().Count() > 0) {
    lbxCategory->SetItemIndex(0);
    // This is where the table is first opened. With no permitted category it stays closed, and the
    // Active tests here and in OpenChosen rely on that.
    FilterCategory(lbxCategory->Items()[0]);
  }
  // No category the user may see: nothing to list and nothing to open.
  btnOK->SetEnabled(tblCategory->Active());
  // Gives out the criteria data set of a slot's window by slot number, or null when the slot is
  // empty.
  callers_ = std::make_unique<TScopeCallerScope>(std::string(text_.CallerKind), [this](int Slot) -> TDataSet* {
    TForm* window = SlotWindow(Slot);
    return window != nullptr ? SlotCriteria(*window) : nullptr;
  });
  upTranslateForm(this);
}

// The function held by callers_ captures this form, so it goes before slots_ and the other members
// do.
TCatalogForm::~TCatalogForm() { callers_.reset(); }

void TCatalogForm::FilterCategory(const std::string& Category) {
  // The category name reaches the filter only as a quoted literal.
  tblCategory->SetFilter("category = " + QuotedStr(Category));
  tblCategory->SetFiltered(true);
  // The filter is already set when the table opens, so rows of other categories are not shown.
  // Later calls just change the filter and go back to the first row.
  if (!tblCategory->Active()) tblCategory->Open();
  tblCategory->First();
}

void TCatalogForm::FormShow(TComponent*) {
  if (QWidget* area = BoundsWidget()->parentWidget(); area != nullptr && FormStyle() == fsMDIChild) {
    // Centres the window in the main form's area; the lower limit of 0 keeps the left edge visible
    // when the area is narrower than the window.
    SetLeft(std::max((area->width() - Width()) / 2, 0));
    SetTop(0);
  }
}

void TCatalogForm::lbxCategoryClick(TComponent*) {
  const int index = lbxCategory->ItemIndex();
  if (index >= 0) FilterCategory(lbxCategory->Items()[index]);
}

TForm* TCatalogForm::SlotWindow(int Slot) const {
  // Null stands for a number out of range, a free slot, and a slot whose window is still being
  // made.
  if (Slot < 0 || Slot >= kCatalogSlotCount) return nullptr;
  return slots_[static_cast<std::size_t>(Slot)];
}

void TCatalogForm::upInstanceSetFocus(const std::string& Key) {
  // Works on a copy, because reading the items with ufGetToken uses up the text.
  std::string used = usedSlots_;
  while (!used.empty()) {
    int slot = -1;
    if (!TryStrToInt(ufGetToken(used, ','), slot)) continue;
    TForm* window = SlotWindow(slot);
    if (window != nullptr && SameText(SlotKey(*window), Key)) window->Show();
  }
}

void TCatalogForm::OpenChosen(bool Modal) {
  if (!tblCategory->Active() || tblCategory->IsEmpty()) return;
  chosenKey_ = tblCategory->FieldByName("ProgramName")->AsString();
  chosenCaption_ = tblCategory->FieldByName("Category")->AsString() + " - " +
                   tblCategory->FieldByName("ReportName")->AsString();
  // A copy of its own, since chosenKey_ changes with the next choice while the window's callback
  // still needs the key it was opened with.
  const std::string key = chosenKey_;
  // Checked before a slot is taken, so showing an open window again uses none.
  if (std::any_of(openKeys_.begin(), openKeys_.end(),
                  [&key](const std::string& Open) { return SameText(Open, key); })) {
    upInstanceSetFocus(key);
    return;
  }
  int slot = -1;
  // Numbers are taken from the front and given back at the end. After slot 0 is closed the next
  // window gets 1, and 0 comes round again last.
  const std::string number = ufGetToken(freeSlots_, ',');
  if (number.empty() || !TryStrToInt(number, slot)) {
    ShowMessage(text_.TranslateTooMany ? ufTranslateText(text_.TooManyMessage) : std::string(text_.TooManyMessage));
    return;
  }
  // The slot is booked before the window is made. If making it throws, SlotFreed puts the lists
  // back and the error passes on.
  usedSlots_ += number + ",";
  openKeys_.push_back(key);
  TForm* window = nullptr;
  try {
    window = NewSlotWindow(key, chosenCaption_, [this, slot, key] { SlotFreed(slot, key); });
  } catch (...) {
    SlotFreed(slot, key);
    throw;
  }
  slots_[static_cast<std::size_t>(slot)] = window;
  window->SetName(text_.SlotFormPrefix + number);
  window->SetTag(slot);
  if (Modal) {
    // The window is not touched after ShowModal returns, as it may be gone by then.
    window->ShowModal();
    return;
  }
  if (FormStyle() == fsMDIChild && Application->MainForm() != nullptr) window->MakeMDIChild(*Application->MainForm());
  window->Show();
}

void TCatalogForm::SlotFreed(int Slot, const std::string& Key) {
  const std::string number = std::to_string(Slot);
  // A comma in front of the first number would make an empty item, which OpenChosen takes to mean
  // that no slot is left.
  freeSlots_ += (freeSlots_.empty() ? "" : ",") + number;
  std::string used;
  std::string rest = usedSlots_;
  while (!rest.empty()) {
    const std::string item = ufGetToken(rest, ',');
    // Freeing slot 3 turns "0,3,5," into "0,5,"; the final comma stays so that OpenChosen can
    // append the next number directly.
    if (item != number && !item.empty()) used += item + ",";
  }
  usedSlots_ = used;
  const auto open = std::find_if(openKeys_.begin(), openKeys_.end(),
                                 [&Key](const std::string& Open) { return SameText(Open, Key); });
  if (open != openKeys_.end()) openKeys_.erase(open);
  if (Slot >= 0 && Slot < kCatalogSlotCount) slots_[static_cast<std::size_t>(Slot)] = nullptr;
}

void TCatalogForm::CloseSlotWindows() {
  // SlotFreed may clear an entry while this loop runs; it moves no other entry, so the loop still
  // reaches them all.
  for (TForm* window : slots_) {
    if (window == nullptr) continue;
    // Closing gives the slot back and drops the window's copy of its values.
    if (CloseSlotWindow(*window) == caNone) window->Free();
  }
}

void TCatalogForm::FormClose(TComponent*, TCloseAction& Action) {
  // Slot windows go before the form is released, because their callbacks work on its slot lists.
  CloseSlotWindows();
  Action = caFree;
}

}  // namespace norvik
