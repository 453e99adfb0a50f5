/*
 * Splits comma lists into items and walks them, either to lay out named controls or to build grid
 * columns. ufListItems does the splitting for both uses, and the insert and remove helpers change
 * a list's text before it is split. No state is kept between calls: results are returned or
 * applied through the TSectionControls passed in. Field and title lists are matched by position,
 * so whatever changes one has to change the other.
 */
#include "documents/section_arranger.h"

#include "common/text_helpers.h"
#include "platform/core/conversions.h"

namespace norvik {

namespace {

constexpr const char* kMarker = "LeftMostPosition";
constexpr int kRightEdge = 568;

std::string Tr(const TSectionTranslator& Translate, std::string_view English) {
  return Translate ? Translate(English) : std::string(English);
}

// Column I of a grid: its field upper-cased and its title (the field when
// the titles run short).
TGridColumn ColumnOf(const std::vector<std::string>& Fields, const std::vector<std::string>& Titles, std::size_t I) {
  TGridColumn column;
  column.Field = UpperCase(Fields[I]);
  column.Title = I < Titles.size() ? Titles[I] : column.Field;
  return column;
}

}  // namespace

// Item goes in exactly as given, so it must bring its own separator: "X, " put before
// LeftMostPosition in "A, LeftMostPosition" gives "A, X, LeftMostPosition".
void upInsertBefore(std::string& List, std::string_view Item, std::string_view Marker) {
  const std::size_t at = Marker.empty() ? std::string::npos : List.find(Marker);
  List.insert(at == std::string::npos ? 0 : at, Item);
}

void upRemoveItem(std::string& List, std::string_view Item) {
  // An empty item would be found at position 0 and cost the list its first character.
  if (Item.empty()) return;
  const std::size_t at = List.find(Item);
  // The extra character is the comma: taking WH_NO out of "QTY,WH_NO,AMOUNT" leaves "QTY,AMOUNT".
  // For the last item there is no such character, and erase simply stops at the end of the string.
  if (at != std::string::npos) List.erase(at, Item.size() + 1);
}

// List is taken by value because ufGetNextItem uses it up. "A,B,,C" gives A and B: the empty item
// ends the list.
std::vector<std::string> ufListItems(std::string List) {
  std::vector<std::string> items;
  while (!List.empty()) {
    std::string item = ufGetNextItem(List, ",");
    if (item.empty()) break;
    items.push_back(std::move(item));
  }
  return items;
}

std::string ufAddOptionalFields(std::string List, bool IsCaptionList, const TOptionalFields& Options,
                                const TSectionTranslator& Translate) {
  auto add = [&](const char* Caption, const char* Panel, const char* Edit) {
    if (IsCaptionList) {
      upInsertBefore(List, Tr(Translate, Caption) + ", ", kMarker);
      upInsertBefore(List, std::string(Panel) + ", ", kMarker);
    } else {
      upInsertBefore(List, std::string(Edit) + ", ", kMarker);
    }
  };
  if (Options.WithPriceLevel && Options.MultiplePriceLevel) add("Price Level", "pnlPRICE_DESC", "dbedtPRICE_DESC");
  if (Options.MultipleCurrency) add("Currency", "pnlCUR_ID", "dbedtCUR_ID");
  return List;
}

std::vector<std::string> upArrangeSection(TSectionControls& Controls, const std::string& List, bool Visible,
                                          bool IsCaptionList, bool SetTabOrder, std::string_view Alignment,
                                          const TSectionTranslator& Translate) {
  std::vector<std::string> missing;
  const std::string alignment = UpperCase(Alignment);
  const bool left = alignment == "LEFTALIGNMENT";
  const bool right = alignment == "RIGHTALIGNMENT";
  // The running edge: the left side of the next control when aligning left, the right side of the
  // next one when aligning right.
  int position = right ? kRightEdge : 0;
  const std::vector<std::string> items = ufListItems(List);
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Remembered before a caption is skipped, so the tab orders in a caption list run 0, 2, 4 and
    // keep their sequence, though not without gaps.
    const std::size_t index = i;
    const std::string& name = items[i];
    std::string caption;
    const bool hasCaption = IsCaptionList && i + 1 < items.size();
    // Takes the caption along with its name. A last name without a partner is still arranged but
    // keeps the caption it has.
    if (IsCaptionList && i + 1 < items.size()) caption = items[++i];
    TSectionControl* control = Controls.Find(name);
    // The caption has already been passed over here, so the next name is read correctly, and a
    // missing control takes up no room.
    if (control == nullptr) {
      missing.push_back(name + " " + Tr(Translate, "not found."));
      continue;
    }
    const TSectionControlKind kind = control->Kind();
    if (hasCaption && (kind == TSectionControlKind::Captioned || kind == TSectionControlKind::Label)) {
      control->SetCaption(caption);
    }
    // Placing goes on for hidden controls too, so they use up their width like visible ones.
    control->SetVisible(Visible);
    if (left) {
      control->SetLeft(position);
      position += control->Width();
    } else if (right) {
      // The width comes off first because SetLeft wants the left side. Widths 100 and 80 give 468
      // and then 388, so the first control in the list stands furthest right.
      position -= control->Width();
      control->SetLeft(position);
    }
    if (SetTabOrder && kind != TSectionControlKind::Label) control->SetTabOrder(static_cast<int>(index));
  }
  return missing;
}

TItemsGridSetup ufItemsGridSetup(std::string Fields, std::string Titles, const TGridSetupOptions& Options,
                                 const TSectionTranslator& Translate) {
  // Field and title are added or removed together to keep the two lists in step. With the switch
  // on, "QTY,unit_price" becomes "QTY,WH_NO,unit_price" and "Qty, Price" becomes "Qty, Warehouse,
  // Price". A list that already names WH_NO is left alone.
  if (!Options.MultipleWarehouse) {
    upRemoveItem(Fields, "WH_NO");
    upRemoveItem(Titles, Tr(Translate, "Warehouse"));
  } else if (Fields.find("WH_NO") == std::string::npos) {
    upInsertBefore(Fields, "WH_NO,", "unit_price");
    upInsertBefore(Titles, Tr(Translate, "Warehouse") + ", ", Tr(Translate, "Price"));
  }
  // Decides whether the unit price gets the ellipsis attribute: the setting must be on and the
  // form one of these four.
  const bool priceLevels = Options.MultiplePriceLevel &&
                           (Options.FormName == "frmInvoice" || Options.FormName == "frmCrMemo" ||
                            Options.FormName == "frmPQ" || Options.FormName == "frmSO");
  TItemsGridSetup setup;
  const std::vector<std::string> fields = ufListItems(Fields);
  const std::vector<std::string> titles = ufListItems(Titles);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    TGridColumn column = ColumnOf(fields, titles, i);
    const std::string& f = column.Field;
    // The attribute also decides editing, since TGridColumn::ReadOnly tests for the ReadOnly
    // prefix. These four columns therefore cannot be typed in.
    if (f == "EXT_PRICE" || f == "QTY_RECE" || f == "QTY_SHIP" || f == "QTY_INVO") {
      column.Attr = "ReadOnlyNoFormat";
    } else if (f == "UNIT_PRICE") {
      column.Attr = priceLevels ? "EllipsisNoFormat" : "NoFormat";
    } else if (f == "PART_NO") {
      column.Attr = "EllipsisNoFormat";
    } else if (f == "QTY_CANCEL" || f == "QTY_ORDER" || f == "QTY" || f == "AMOUNT") {
      column.Attr = "NoFormat";
    } else if (f == "ACCT_NAME") {
      column.Attr = "ReadOnly";  // an expense line shows its account's name
    } else {
      column.Attr = "Default";
    }
    // Fields not named here keep the default width of 10.
    if (f == "DISC_PCT" || f == "WH_NO") {
      column.Width = 8;
    } else if (f == "TAX_CODE") {
      column.Width = 4;
    } else if (f == "UNIT_MEAS") {
      column.Width = 6;
    } else if (f == "PART_NO") {
      column.Width = 12;
    } else if (f == "PART_DESC" || f == "PART_SPEC" || f == "ACCT_DESC") {
      column.Width = 20;
    } else if (f == "ACCT_NAME") {
      column.Width = 24;
    }
    // Must come before the move below, because f refers to the column's own Field. Each field
    // yields one column, so i is also the index in Columns.
    if (f == "WH_NO") setup.WarehouseColumn = static_cast<int>(i);
    setup.Columns.push_back(std::move(column));
  }
  return setup;
}

std::vector<TGridColumn> ufHistoryGridSetup(const std::string& Fields, const std::string& Titles) {
  std::vector<TGridColumn> columns;
  const std::vector<std::string> fields = ufListItems(Fields);
  const std::vector<std::string> titles = ufListItems(Titles);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    TGridColumn column = ColumnOf(fields, titles, i);
    column.Attr = "ReadOnlyNoFormat";
    // Field is already upper case here, so the list may spell PAID_TYPE in any case.
    column.Width = column.Field == "PAID_TYPE" ? 20 : 10;
    columns.push_back(std::move(column));
  }
  return columns;
}

}  // namespace norvik
