#pragma once

// TfrmAPMaster: the base form of the forms that work on vendor payments
// (vendor payment entry, payable selection, debit memo application). It
// holds the window layout with its button panel, the Find dialog over the
// payment headers, the vendor and payment tables, the form state the
// derived forms share, navigation over the active table, and helpers for
// sums, ranges, counts, money texts and typed numbers.

#include <string>
#include <vector>

#include "documents/document_row.h"
#include "platform/core/currency.h"
#include "platform/ui/form.h"
#include "platform/ui/std_controls.h"
#include "platform/ui/string_grid.h"

namespace norvik {

class TCTable;
class TDataSet;
class TDBAddress;
class TDBLookupDialog;

class TfrmAPMaster : public TForm {
  Q_OBJECT
 public:
  TfrmAPMaster(TComponent* AOwner, const char* Name, const char* Caption);
  ~TfrmAPMaster() override;

  // --- Form state ---
  int Mode = 0;  // 0 adding a new payment; 1 an existing payment shown
  bool HasContent = false;
  bool Modified = false;
  bool FirstShow = true;
  bool FindPrepared = false;
  double ScaleFactor = 1.0;
  std::string RightsName;
  int LastTouchedRow = 0;
  std::string LastTouchedId;
  // The table Next, Prior and Find act on (the header unless a derived
  // form points it elsewhere).
  TDataSet* ActiveSet = nullptr;

  // --- Operations for derived forms ---
  void upNextRecord();
  void upPriorRecord();
  void upPrepareFind(const std::string& Name);
  // Runs the Find dialog over the header; true when a record was chosen.
  bool upFind();
  // The Find dialog over the payment headers that pass Filter (set when
  // the table is first opened): true when one was chosen, its key in Key.
  bool upFindPayment(const char* Filter, std::string& Key);
  void upEnterAsTab(char& Key);
  void upDeleteAllRows(TDataSet& Table);
  // Cancels a pending edit or insert of the header table and of DetailSet;
  // HasContent follows the mode (an existing payment has content) and the
  // form is no longer modified.
  void upCancelEdits(TDataSet* DetailSet = nullptr);
  // Posts a pending edit or insert of the header table and of DetailSet,
  // then the same flag changes as upCancelEdits. The payment itself is
  // written by its store's save, never through these tables.
  void upPostEdits(TDataSet* DetailSet = nullptr);
  static int ufCountRecords(TDataSet& Table);
  static Currency ufSumField(const std::string& FieldName, TDataSet* Table);
  void upSetRange(TCTable& Table, const std::string& IndexName, const std::string& FromValue,
                  const std::string& ToValue);
  void upSetRange2(TCTable& Table, const std::string& IndexName, const std::string& From1, const std::string& To1,
                   const std::string& From2, const std::string& To2);
  static std::string ufMoneyText(Currency Value);
  // The typed number, or 0 after showing why the text is not one.
  static Currency ufTextToNumber(const std::string& Text);
  // The trimmed, non-empty items of the settings row RscName.
  static std::vector<std::string> upLoadRscList(const std::string& RscName);
  // The pay-by text of the table's current payment header.
  static std::string ufGetPaidType(TDataSet& Table);
  // Next, Prior and Find enabled while records are stored.
  void upEnableBrowse(bool TableEmpty);
  // The record buttons outside a grid: browsing as TableEmpty says, New,
  // Save, Cancel and Delete on.
  void upShowRecordButtons(bool TableEmpty);
  // Inside a grid the record buttons are off: Next and Prior move its rows.
  void upDisableRecordButtons();
  // Next (Step 1) or Prior (Step -1) inside Grid: the row below or above,
  // kept within the data rows.
  static void upStepGridRow(TStringGrid* Grid, int Step);
  // The column of Field among Fields (a grid's columns) takes the width the
  // grid has to spare.
  static void upStretchColumn(TStringGrid* Grid, const std::vector<std::string>& Fields, const char* Field);
  // Fills Grid below its title row with Count rows of Columns cells;
  // Cell(Column, Row) gives a cell's text (both from 0).
  template <class CellText>
  static void upFillRows(TStringGrid* Grid, int Count, std::size_t Columns, const CellText& Cell) {
    Grid->SetRowCount(Count + 1);
    for (int r = 0; r < Count; ++r) {
      for (std::size_t c = 0; c < Columns; ++c) Grid->SetCells(static_cast<int>(c), r + 1, Cell(c, r));
    }
  }
  // A stored payment is shown: existing mode, nothing changed yet, the
  // vendor panel grey and its lookup locked.
  void upStoredMode(TPanel* VendorPanel, TComboBox* VendorName);
  // The vendors' names, sorted, as the lookup Name lists them.
  static void upListVendorNames(TComboBox* Name, const std::vector<TDocRow>& Vendors);
  // The vendor of Vendors named Name (the last of that name), or null.
  static const TDocRow* ufVendorNamed(const std::vector<TDocRow>& Vendors, const std::string& Name);
  // Without the right to delete the user is told so: false.
  bool ufDeleteAllowed();
  // After a delete: browsing follows whether records are left; with none
  // left (TableEmpty) the user is told so. Gives TableEmpty.
  bool upNoneLeftAfterDelete(bool TableEmpty);
  // Shows the vendor VendId (read afresh) in Address, or clears it when
  // there is no such vendor.
  void upShowVendor(TDBAddress* Address, const std::string& VendId);

  // --- Handlers ---
  void FormCreate(TComponent* Sender);
  void FormShow(TComponent* Sender);
  // Every key released goes to the main window's coach.
  void FormKeyUp(TComponent* Sender, Word& Key, TShiftState Shift);
  virtual void btnNextClick(TComponent* Sender);
  virtual void btnPriorClick(TComponent* Sender);
  virtual void btnFindClick(TComponent* Sender);
  virtual void btnNewClick(TComponent*) {}
  virtual void btnSaveClick(TComponent* Sender);
  virtual void btnCancelClick(TComponent* Sender);
  virtual void btnDeleteClick(TComponent*) {}
  virtual void btnPrintClick(TComponent*) {}
  virtual void btnHelpClick(TComponent*) {}
  void btnCloseClick(TComponent* Sender);

  // --- Components ---
  TPanel* pnlButtons;
  TButton* btnNext;
  TButton* btnPrior;
  TButton* btnFind;
  TButton* btnNew;
  TButton* btnSave;
  TButton* btnCancel;
  TButton* btnDelete;
  TPanel* pnlCloseButton;
  TButton* btnPrint;
  TButton* btnHelp;
  TButton* btnClose;
  TPanel* pnlBack;
  TPanel* pnlHeader;
  TPanel* pnlGrid;
  TStringGrid* grdDetails;
  TPanel* pnlStatus;
  TDBLookupDialog* lkpDialog = nullptr;
  TCTable* tblVendor = nullptr;
  TCTable* tblApphd = nullptr;

 protected:
  std::string T(const std::string& English) const;
  // Next and Prior enabled by the active table's end flags.
  void upEnableMoves();
};

}  // namespace norvik
