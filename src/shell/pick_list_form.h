#pragma once

// Pick-list maintenance: TfrmDefault edits one settings row's comma list (the
// terms, ship-via methods, pay-by methods and default value lists) in a
// one-column grid. The list is read and written under the row name as the
// other forms pass it, so they always see what was saved. Closing a list
// with unsaved changes asks whether to save them.

#include <string>
#include <string_view>
#include <vector>

#include "engine/query/dataset/program_table.h"
#include "platform/ui/form.h"
#include "platform/ui/std_controls.h"
#include "platform/ui/string_grid.h"

namespace norvik {

// One list the main menu opens.
struct TPickList {
  std::string_view MenuItem;
  std::string_view RscName;
  std::string_view Heading;
  int Longest;
};
const std::vector<TPickList>& PickLists();
// The list opened by a menu item; null for any other name.
const TPickList* ufFindPickList(std::string_view MenuItem);

// The stored form of a list: the non-empty entries sorted without regard to
// case, entries equal without regard to case kept once, each followed by ", ".
std::string ufPickListText(const std::vector<std::string>& Entries);

// The help context of a list by its upper-cased row name.
int ufPickListHelpContext(std::string_view ListName);

// Text cut to at most MaxLength characters of the installation's code page.
std::string ufLeftChars(std::string_view Text, int MaxLength);

class TfrmDefault : public TForm {
  Q_OBJECT
 public:
  explicit TfrmDefault(TComponent* AOwner);

  TPanel* pnlControls;
  TButton* btnNew;
  TButton* btnDelete;
  TButton* btnSave;
  TButton* btnClose;
  TPanel* pnlBackGround;
  TPanel* pnlHeading;
  TStringGrid* sgrDefault;
  // The company's settings table (SYSRSC.DB).
  TCTable* tblRsc;

  std::string ListName;  // the row name in upper case
  int MaxLength = 0;

  // Fills the grid from the row and shows the form modally.
  void upShowList(std::string_view RscName, std::string_view Heading, int Longest);
  // The grid holds a list other than the one last read or saved (order and
  // blanks aside: the stored form differs).
  bool Changed() const;

  void FormCreate(TComponent* Sender);
  void btnNewClick(TComponent* Sender);
  void btnDeleteClick(TComponent* Sender);
  void btnSaveClick(TComponent* Sender);
  void btnCloseClick(TComponent* Sender);
  // With changes: "Save changes?" Yes saves and closes, No closes without
  // saving, Cancel keeps the form open.
  void FormCloseQuery(TComponent* Sender, bool& CanClose);
  void sgrDefaultKeyDown(TComponent* Sender, Word& Key, TShiftState Shift);
  void sgrDefaultSetEditText(TComponent* Sender, int ACol, int ARow, const std::string& Value);

 private:
  void SelectRow(int Row);
  // The stored form of the grid's entries.
  std::string ufGridText() const;
  // The row name as passed: the list is read and written under it.
  std::string rscName_;
  // The stored form of the list as last read or saved.
  std::string savedText_;
};

}  // namespace norvik
