#pragma once

// TCatalogForm: the catalog window the report catalog and the graph catalog
// share. It lists the categories of a settings row that the user may see,
// the entries of the chosen category (a catalog table with the fields
// Category, ReportName, ProgramName and Desc) with their descriptions, and
// opens one window per chosen entry in one of ten numbered slots. The scope
// dialogs find an open window's criteria through the slots (the caller kind
// of the catalog). A derived catalog names its controls and makes the window
// of an entry.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/form.h"

namespace norvik {

class TButton;
class TCTable;
class TDataSet;
class TDataSource;
class TDBGrid;
class TDBMemo;
class TLabel;
class TListBox;
class TScopeCallerScope;

inline constexpr int kCatalogSlotCount = 10;

// What differs between the catalogs: names, captions, tables and messages.
struct TCatalogFormText {
  const char* FormName;
  const char* Caption;
  const char* EntriesLabelName;    // the label above the grid of entries
  const char* EntriesCaption;
  const char* DescriptionCaption;
  const char* OkName;
  const char* CloseName;
  std::string_view CategoryTable;
  const char* CategoryRsc;         // the settings row listing the categories
  std::string_view CallerKind;     // how the scope dialogs name this catalog
  const char* SlotFormPrefix;      // an open window's name before its slot number
  const char* TooManyMessage;
  bool TranslateTooMany;
  bool ModalOnOk;                  // OK opens the window modal (a double click and Enter never do)
};

class TCatalogForm : public TForm {
 public:
  ~TCatalogForm() override;

  TLabel* lblCategories;
  TListBox* lbxCategory;
  TLabel* lblEntries;
  TDBGrid* dbgrdReportName;
  TLabel* lblDescription;
  TDBMemo* dbmmoDescription;
  TButton* btnOK;
  TButton* btnClose;
  TCTable* tblCategory;
  TCTable* tblSysRsc;
  TDataSource* dsCategory;

  // --- Handlers ---
  void FormShow(TComponent* Sender);
  void FormClose(TComponent* Sender, TCloseAction& Action);
  void lbxCategoryClick(TComponent* Sender);

  // Brings the open window of the entry key to the front.
  void upInstanceSetFocus(const std::string& Key);

  // --- State ---
  // The free slots as a comma list, taken from the front and given back at
  // the end; the used slots, each followed by a comma.
  const std::string& FreeSlots() const { return freeSlots_; }
  const std::string& UsedSlots() const { return usedSlots_; }
  const std::vector<std::string>& OpenKeys() const { return openKeys_; }
  // The chosen entry: its key and the caption text its window takes.
  const std::string& ChosenKey() const { return chosenKey_; }
  const std::string& ChosenCaption() const { return chosenCaption_; }

 protected:
  TCatalogForm(TComponent* AOwner, const TCatalogFormText& Text);

  // Opens the entry of the grid's current row in a free slot, or brings its
  // open window to the front.
  void OpenChosen(bool Modal);
  TForm* SlotWindow(int Slot) const;
  // Closes every open window; the derived destructor calls it while the
  // derived part that closes them still exists.
  void CloseSlotWindows();

  // A new window for an entry; OnFree must run when it gives its slot back.
  virtual TForm* NewSlotWindow(const std::string& Key, const std::string& Caption,
                               std::function<void()> OnFree) = 0;
  virtual const std::string& SlotKey(const TForm& Window) const = 0;
  virtual TDataSet* SlotCriteria(TForm& Window) const = 0;
  // Closes the window; caNone when it could not close itself.
  virtual TCloseAction CloseSlotWindow(TForm& Window) = 0;

 private:
  void FilterCategory(const std::string& Category);
  void SlotFreed(int Slot, const std::string& Key);

  TCatalogFormText text_;
  std::array<TForm*, kCatalogSlotCount> slots_{};
  std::string freeSlots_;
  std::string usedSlots_;
  std::vector<std::string> openKeys_;
  std::string chosenKey_;
  std::string chosenCaption_;
  std::unique_ptr<TScopeCallerScope> callers_;
};

}  // namespace norvik
