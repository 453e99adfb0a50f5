#pragma once

// The document forms' grids and header sections come from comma lists in
// settings rows: the items grid's fields and titles, the history grid's, and
// per header section the controls to hide and to show with their captions.
// These routines turn the lists into grid columns and arrange the controls
// a list names, through the small TSectionControls interface the form
// implements, so the rules are tested without widgets.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace norvik {

using TSectionTranslator = std::function<std::string(std::string_view)>;

// Inserts Item where Marker first occurs in List (case-sensitive), or at
// the front when it does not occur.
void upInsertBefore(std::string& List, std::string_view Item, std::string_view Marker);
// Deletes Item and the character after it from List, when it occurs.
void upRemoveItem(std::string& List, std::string_view Item);
// The items of a comma list, trimmed, up to the first empty one.
std::vector<std::string> ufListItems(std::string List);

// A section list with the optional controls before "LeftMostPosition" (or
// at its front): the price level (WithPriceLevel and multiple price levels
// on) and the currency (multiple currencies on). A caption list gets each
// panel followed by its caption; a component list the edits.
struct TOptionalFields {
  bool WithPriceLevel = false;
  bool MultiplePriceLevel = false;
  bool MultipleCurrency = false;
};
std::string ufAddOptionalFields(std::string List, bool IsCaptionList, const TOptionalFields& Options,
                                const TSectionTranslator& Translate = {});

enum class TSectionControlKind {
  Edit,         // data-aware edits, date edits and combo boxes: place, show, tab order
  Captioned,    // check boxes and panels: the same, and the caption
  Label,        // caption, show, place; no tab order
  LookupCombo,  // show, place, tab order
};

class TSectionControl {
 public:
  virtual ~TSectionControl() = default;
  virtual TSectionControlKind Kind() const = 0;
  virtual int Width() const = 0;
  virtual void SetLeft(int Left) = 0;
  virtual void SetVisible(bool Visible) = 0;
  virtual void SetTabOrder(int Order) = 0;
  virtual void SetCaption(const std::string& Caption) = 0;
};

class TSectionControls {
 public:
  virtual ~TSectionControls() = default;
  // The control named Name, or nullptr.
  virtual TSectionControl* Find(const std::string& Name) = 0;
};

// Applies one section list: each named control is shown or hidden, placed
// (Alignment "LeftAlignment" from 0 rightwards, "RightAlignment" from 568
// leftwards, any other text leaves it where it is), given its caption (a
// caption list holds name, caption pairs) and its tab order (its index in
// the list). Returns the messages for names that match no control
// ("<name> not found."); the other controls are arranged all the same.
std::vector<std::string> upArrangeSection(TSectionControls& Controls, const std::string& List, bool Visible,
                                          bool IsCaptionList, bool SetTabOrder, std::string_view Alignment,
                                          const TSectionTranslator& Translate = {});

struct TGridColumn {
  std::string Field;  // upper case
  std::string Title;
  std::string Attr;   // "Default", "NoFormat", "ReadOnlyNoFormat", "EllipsisNoFormat"
  int Width = 10;     // characters
  bool ReadOnly() const { return Attr.rfind("ReadOnly", 0) == 0; }
};

struct TGridSetupOptions {
  bool MultipleWarehouse = false;
  bool MultiplePriceLevel = false;
  std::string FormName;
};

struct TItemsGridSetup {
  std::vector<TGridColumn> Columns;
  // Index of WH_NO among the columns; -1 when there is none.
  int WarehouseColumn = -1;
};

// The items grid's columns from its field and title lists: the warehouse
// column added (before "unit_price", or first) or removed by the multiple
// warehouse switch, the attributes and widths per field.
TItemsGridSetup ufItemsGridSetup(std::string Fields, std::string Titles, const TGridSetupOptions& Options,
                                 const TSectionTranslator& Translate = {});
// The history grid's columns: read-only, PAID_TYPE 20 wide, others 10.
std::vector<TGridColumn> ufHistoryGridSetup(const std::string& Fields, const std::string& Titles);

}  // namespace norvik
