/*
 * Keeps a short list of texts in one settings row and edits it in a grid. Showing a list reads the
 * row, splits it into cells and remembers its normalized text; saving normalizes the cells again
 * and writes them back. That same normalized text decides whether there are unsaved changes, so
 * loading, saving and the close question all depend on one conversion. Typing, adding and deleting
 * touch only the grid until a save.
 */
#include "shell/pick_list_form.h"

#include <algorithm>

#include "common/forms/dictionary.h"
#include "common/forms/translator.h"
#include "common/settings_rows.h"
#include "platform/core/code_page.h"
#include "platform/core/conversions.h"
#include "platform/ui/control_builders.h"
#include "shell/users_table.h"
#include "platform/ui/application.h"
#include "platform/ui/message_service.h"

namespace norvik {

// The vector is built on the first call and lives until the program ends, so references to it and
// the pointers ufFindPickList returns stay valid. Its string views point at literals, which last
// as long.
const std::vector<TPickList>& PickLists() {
  static const std::vector<TPickList> lists = {
      {"mnuArTerm", "ArTerm", "Account Receivable Terms", 20},
      {"mnuApTerm", "ApTerm", "Account Payable Terms", 20},
      {"mnuArShipVia", "ArShipVia", "Account Receivable Ship Via", 20},
      {"mnuApShipVia", "ApShipVia", "Account Payable Ship Via", 20},
      {"mnuArPaidType", "ArPaidType", "Account Receivable Pay By", 20},
      {"mnuApPaidType", "ApPaidType", "Account Payable Pay By", 20},
      {"mnuCustomerType", "CustType", "Customer Type", 20},
      {"mnuVendorType", "VendType", "Vendor Type", 10},
      {"mnuInventoryCategory", "InvtCategory", "Inventory Category", 16},
      {"mnuCustomerArea", "CustRegion", "Customer Area", 6},
      {"mnuSalesRepArea", "SalesManRegion", "Sales Rep Area", 6},
      {"mnuUnitofMeasure", "InvtUnit_Meas", "Unit of Measure", 4},
      {"mnuClosingDate", "CustClosingDate", "Closing Date", 6},
  };
  return lists;
}

const TPickList* ufFindPickList(std::string_view MenuItem) {
  for (const TPickList& list : PickLists()) {
    if (list.MenuItem == MenuItem) return &list;
  }
  return nullptr;
}

// For example "Net 30", "", "cod", "COD" drops the blank, sorts to "cod", "COD", "Net 30", and
// becomes "cod, Net 30, ". An empty list gives an empty string.
std::string ufPickListText(const std::vector<std::string>& Entries) {
  std::vector<std::string> sorted;
  for (const std::string& entry : Entries) {
    if (!entry.empty()) sorted.push_back(entry);
  }
  // Stable, so of entries equal without case the first one typed is kept.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
  // unique() drops only neighbours, so this relies on the sort above bringing entries that differ
  // only in case next to each other.
  sorted.erase(std::unique(sorted.begin(), sorted.end(),
                           [](const std::string& a, const std::string& b) { return SameText(a, b); }),
               sorted.end());
  std::string text;
  for (const std::string& entry : sorted) text += entry + ", ";
  return text;
}

// The comparison is exact, so the name must already be in upper case; upShowList passes ListName
// for that reason. Any other list gets 1501.
int ufPickListHelpContext(std::string_view ListName) {
  static const std::pair<std::string_view, int> contexts[] = {
      {"ARTERM", 1501},    {"APTERM", 1505},     {"ARSHIPVIA", 1506},
      {"APSHIPVIA", 1502}, {"ARPAIDTYPE", 1507}, {"APPAIDTYPE", 1503}};
  for (const auto& [name, context] : contexts) {
    if (name == ListName) return context;
  }
  return 1501;
}

// Counts characters but moves by bytes, so a multi-byte character is never split. With a limit of
// 3, one single-byte and two double-byte characters move pos to 1, 3 and 5, and five bytes are
// kept. The min() covers a text that ends inside a character, where pos could pass the end. A
// limit of zero or less gives an empty string.
std::string ufLeftChars(std::string_view Text, int MaxLength) {
  std::size_t pos = 0;
  for (int n = 0; n < MaxLength && pos < Text.size(); ++n) pos += CharLength(Text, pos);
  return std::string(Text.substr(0, std::min(pos, Text.size())));
}

TfrmDefault::TfrmDefault(TComponent* AOwner) : TForm(AOwner) {
  SetName("frmDefault");
  SetCaption("Maintain");
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientWidth(306);
  SetClientHeight(189);
  SetHelpContext(1501);
  pnlControls = MakeControl<TPanel>(this, this, "pnlControls", 216, 0, 90, 189);
  btnNew = MakeControl<TButton>(this, pnlControls, "btnNew", 8, 10, 75, 25,
                                Handler(this, &TfrmDefault::btnNewClick));
  btnNew->SetCaption("&New");
  btnDelete = MakeControl<TButton>(this, pnlControls, "btnDelete", 8, 45, 75, 25,
                                   Handler(this, &TfrmDefault::btnDeleteClick));
  btnDelete->SetCaption("D&elete");
  btnDelete->SetTabStop(false);
  btnSave = MakeControl<TButton>(this, pnlControls, "btnSave", 8, 80, 75, 25,
                                 Handler(this, &TfrmDefault::btnSaveClick));
  btnSave->SetCaption("&Save");
  btnClose = MakeControl<TButton>(this, pnlControls, "btnClose", 8, 115, 75, 25,
                                  Handler(this, &TfrmDefault::btnCloseClick));
  btnClose->SetCaption("Cl&ose");
  pnlBackGround = MakeControl<TPanel>(this, this, "pnlBackGround", 0, 0, 216, 189);
  pnlHeading = MakeControl<TPanel>(this, pnlBackGround, "pnlHeading", 8, 10, 200, 20);
  sgrDefault = MakeControl<TStringGrid>(this, pnlBackGround, "sgrDefault", 8, 30, 200, 127);
  // With no fixed rows or columns, row 0 is already an entry, so grid rows and list indexes match
  // one to one.
  sgrDefault->SetFixedRows(0);
  sgrDefault->SetFixedCols(0);
  sgrDefault->SetColCount(1);
  sgrDefault->SetRowCount(1);
  sgrDefault->SetDefaultRowHeight(20);
  sgrDefault->SetColWidths(0, 200);
  sgrDefault->SetOptions({goVertLine, goHorzLine, goEditing, goAlwaysShowEditor});
  sgrDefault->OnKeyDown = Handler(this, &TfrmDefault::sgrDefaultKeyDown);
  sgrDefault->OnSetEditText = Handler(this, &TfrmDefault::sgrDefaultSetEditText);
  tblRsc = NewTable(this, "tblRsc", "Norvikdbase", "SYSRSC.DB");
  OnCreate = Handler(this, &TfrmDefault::FormCreate);
  OnCloseQuery = Handler(this, &TfrmDefault::FormCloseQuery);
}

void TfrmDefault::FormCreate(TComponent*) {}

void TfrmDefault::upShowList(std::string_view RscName, std::string_view Heading, int Longest) {
  upTranslateForm(this);
  rscName_ = RscName;
  ListName = UpperCase(RscName);
  MaxLength = Longest;
  const std::vector<std::string> items = CommaListItems(ufGetRsc(*tblRsc, rscName_, "RscMemo"));
  sgrDefault->SetColCount(1);
  // An empty list still gets one row, so there is a cell to type in. That cell is cleared below
  // because the loop then writes nothing and text from an earlier list could remain.
  sgrDefault->SetRowCount(std::max<int>(1, static_cast<int>(items.size())));
  sgrDefault->SetCells(0, 0, "");
  for (std::size_t i = 0; i < items.size(); ++i) {
    sgrDefault->SetCells(0, static_cast<int>(i), items[i]);
  }
  // The starting point is taken from the grid, not from the stored text. A row saved unsorted or
  // with duplicates therefore doesn't count as changed as soon as it is opened.
  savedText_ = ufGridText();
  pnlHeading->SetCaption(ufTranslateText(Heading));
  SetHelpContext(ufPickListHelpContext(ListName));
  ShowModal();
}

void TfrmDefault::SelectRow(int Row) {
  sgrDefault->SetRow(Row);
  sgrDefault->SetCol(0);
  sgrDefault->SetFocus();
}

void TfrmDefault::sgrDefaultSetEditText(TComponent*, int ACol, int ARow, const std::string& Value) {
  const std::string cut = ufLeftChars(Value, MaxLength);
  // The cell is rewritten only when something was cut off, so text within the limit is left as
  // typed.
  if (cut.size() < Value.size()) sgrDefault->SetCells(ACol, ARow, cut);
}

void TfrmDefault::sgrDefaultKeyDown(TComponent*, Word& Key, TShiftState) {
  const int last = sgrDefault->RowCount() - 1;
  // Down on the last row adds a row only if that row has text, so repeated presses don't pile up
  // blanks. With three rows, last is 2, the count becomes 4 and row 3 is selected.
  if (Key == VK_DOWN && sgrDefault->Row() == last && !sgrDefault->Cells(0, last).empty()) {
    sgrDefault->SetRowCount(last + 2);
    SelectRow(last + 1);
  }
}

void TfrmDefault::btnNewClick(TComponent*) {
  const int row = sgrDefault->RowCount();
  sgrDefault->SetRowCount(row + 1);
  sgrDefault->SetCells(0, row, "");
  SelectRow(row);
}

void TfrmDefault::btnDeleteClick(TComponent*) {
  if (MessageDlg(ufTranslateText("Do you want to delete this entry?"), mtConfirmation,
                 {mbYes, mbNo}, 0) != mrYes) {
    return;
  }
  const int selected = std::max(0, sgrDefault->Row());
  const int count = sgrDefault->RowCount();
  // Later rows move up by one over the deleted one. Deleting row 1 of A, B, C gives A, C, C, then
  // the last cell is blanked and the count drops to 2, with row 0 selected. A single row is only
  // blanked, so the grid never falls below one row.
  for (int row = selected; row + 1 < count; ++row) {
    sgrDefault->SetCells(0, row, sgrDefault->Cells(0, row + 1));
  }
  sgrDefault->SetCells(0, count - 1, "");
  if (count > 1) sgrDefault->SetRowCount(count - 1);
  SelectRow(selected > 0 ? selected - 1 : 0);
}

std::string TfrmDefault::ufGridText() const {
  std::vector<std::string> entries;
  for (int row = 0; row < sgrDefault->RowCount(); ++row) {
    entries.push_back(Trim(sgrDefault->Cells(0, row)));
  }
  return ufPickListText(entries);
}

bool TfrmDefault::Changed() const { return ufGridText() != savedText_; }

void TfrmDefault::btnSaveClick(TComponent*) {
  TBusyCursor busy;
  const std::string text = ufGridText();
  upSetRsc(*tblRsc, rscName_, "RscMemo", text);
  // Updated only after the write succeeded; if the write raises, Changed() still reports the list
  // as unsaved.
  savedText_ = text;
}

void TfrmDefault::btnCloseClick(TComponent*) { Close(); }

void TfrmDefault::FormCloseQuery(TComponent*, bool& CanClose) {
  if (!Changed()) return;
  switch (MessageDlg(ufTranslateText("Save changes?"), mtConfirmation, {mbYes, mbNo, mbCancel}, 0)) {
    case mrYes:
      btnSaveClick(btnSave);  // a failed save raises and keeps the form open
      break;
    case mrNo:
      break;
    // Cancel, or any answer other than Yes and No, keeps the form open, so edits aren't lost by
    // dismissing the question.
    default:
      CanClose = false;
      break;
  }
}

}  // namespace norvik
