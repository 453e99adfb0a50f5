#pragma once

// TfrmTrans: the base form of every sales and purchase document. It shows
// one document (TTransDocument) as its header, its line grid with the
// totals beneath, and the receipt, history and memo pages; the side buttons
// create, save, cancel, delete, find, browse and print documents. What the
// buttons may do in which state, the page rules, the auto-save and the
// drill-down are the presenter's (TTransPresenter); pricing and totals are
// the document's. The sales and purchase forms derive from it and add their
// header controls and dialogs.

#include <memory>
#include <string>
#include <vector>

#include "documents/section_arranger.h"
#include "documents/trans_document.h"
#include "documents/trans_presenter.h"
#include "platform/ui/containers.h"
#include "platform/ui/form.h"
#include "platform/ui/std_controls.h"
#include "platform/ui/string_grid.h"

namespace norvik {

class TCTable;
class TDBLookupDialog;

class TfrmTrans : public TForm {
  Q_OBJECT
 public:
  // Document: the document the form shows, owned by the form.
  TfrmTrans(TComponent* AOwner, std::unique_ptr<TTransDocument> Document);
  ~TfrmTrans() override;

  TTransDocument& Document() { return *document_; }
  TTransPresenter& Presenter() { return presenter_; }

  // Saves (cancels) the document as the Save (Cancel) button does, without
  // a sender.
  virtual void upSaveDocument();
  virtual void upCancelDocument();
  // Whether a save (by the Save button, or when the form moves to another
  // document, loses the focus or closes) may go on; a derived form asks its
  // questions here. A refused save leaves the document pending.
  virtual bool ufSaveAccepted() { return true; }

  // --- Events (Sender: the control, or nullptr from code) ---
  void FormCreate(TComponent* Sender);
  void FormShow(TComponent* Sender);
  void FormActivate(TComponent* Sender);
  void FormDeactivate(TComponent* Sender);
  void FormClose(TComponent* Sender, TCloseAction& Action);
  virtual void btnNewClick(TComponent* Sender);
  virtual void btnSaveClick(TComponent* Sender);
  virtual void btnCancelClick(TComponent* Sender);
  virtual void btnDeleteClick(TComponent* Sender);
  void btnFindClick(TComponent* Sender);
  void btnPriorClick(TComponent* Sender);
  void btnNextClick(TComponent* Sender);
  void btnPrintClick(TComponent* Sender);
  void btnCloseClick(TComponent* Sender);
  void btnHelpClick(TComponent* Sender);
  void tnbTransChanging(TComponent* Sender, bool& AllowChange);
  void tnbTransChange(TComponent* Sender);
  void ItemsGridEnter(TComponent* Sender);
  void ItemsGridExit(TComponent* Sender);
  void ItemsGridSetEditText(TComponent* Sender, int ACol, int ARow, const std::string& Value);
  // The grid's edit button (a double click): the item lookup on the item
  // column, the on-hand dialog on the quantity column.
  virtual void ItemsGridDblClick(TComponent* Sender);
  void dbcboCust_IdChange(TComponent* Sender);
  void chkTax_InclClick(TComponent* Sender);
  // Ctrl + left button on a side button starts dragging it; dropping it on
  // another side button swaps the two buttons' places.
  void btnDeleteMouseDown(TButton* Sender);
  void btnDeleteDragDrop(TButton* Sender, TButton* Source);
  void HeaderEditExit(TComponent* Sender);

  // Shows the document a drill-down request names (gDrillDownNo).
  void upDrillDown();
  // The on-hand dialog for a line's item.
  void upShowItemOnHand(std::size_t Line);
  // The code and key the print launcher takes; printing is not built yet.
  void upPrintDocument();

  // --- Grids and header sections from settings lists ---
  void upSetupGrids(const std::string& ItemsFields, const std::string& ItemsTitles,
                    const std::string& HistoryFields, const std::string& HistoryTitles);
  // Widens the grids' columns that are narrower than their titles in the
  // grids' present font.
  void upFitColumnTitles();
  std::string upAddOptionalFields(const std::string& List, bool IsCaptionList, bool WithPriceLevel);
  // Arranges the controls a section list names; names the form lacks are
  // reported ("<name> not found.") and the rest arranged.
  void upArrangeSection(const std::string& List, bool Visible, bool IsCaptionList, bool SetTabOrder,
                        const std::string& Alignment);

  // The grid's columns and the index of the warehouse column.
  const TItemsGridSetup& ItemsColumns() const { return itemsSetup_; }
  int WarehouseColumn() const { return itemsSetup_.WarehouseColumn; }
  // Shows or hides the footer's discount, tax rate and tax-included switch
  // by the tax mode.
  void upLayoutFooter();
  // Shows the document's values in the controls again.
  virtual void upRefresh();

  // Components, under the names the translation rows and tests use.
  TPanel* pnlHeader;
  TLabel* mmoTitle;
  TLabel* lblCust_Id;
  TComboBox* dbcboCust_Id;
  TButton* btnClient;
  TLabel* lblTRAN_NO;
  TEdit* dbedtTRAN_NO;
  TLabel* lblInvo_date;
  TEdit* dbedtInvo_date;
  TPageControl* tnbTrans;
  TTabSheet* tsInvoice;
  TTabSheet* tsPayment;
  TTabSheet* tsHistory;
  TTabSheet* tsMemo;
  TStringGrid* ItemsGrid;
  TStringGrid* HistoryGrid;
  TMemo* mmoNote;
  TPanel* pnlFooter;
  TEdit* dbedtSUBTOTAL;
  TEdit* dbedtDISC_AMT;
  TEdit* dbedtTAX_RATE;
  TEdit* dbedtTAX_TOTAL;
  TEdit* dbedtCHAR_DESC;
  TEdit* dbedtCHAR_AMT;
  TEdit* dbedtTOTAL;
  TEdit* dbedtBALANCE;
  TCheckBox* chkTax_Incl;
  TLabel* lblTAX_RATE_RET;
  TEdit* dbedtTAX_RATE_RET;
  TEdit* dbedtTAX_TOTAL_RET;
  // The taxable amount (SUBTOTAL - DISC_AMT + Li_Tax_Total); in tax mode 0 of
  // countries 15 and 19 the amount of the taxed lines (TAX_ABLE) instead.
  TEdit* dbedtTAXABLE;
  TPanel* pnlButtons;
  TButton* btnNew;
  TButton* btnSave;
  TButton* btnCancel;
  TButton* btnDelete;
  TButton* btnFind;
  TButton* btnPrior;
  TButton* btnNext;
  TButton* btnPrint;
  TButton* btnHelp;
  TButton* btnClose;
  TDBLookupDialog* lkpItems;

 protected:
  // The header's fields shown in the footer and header edits, by edit.
  void BindHeaderEdit(TEdit* Edit, const std::string& Field, bool ReadOnly);
  // A value of the document changed through the form: the header is edited.
  void DocumentChanged();
  // Applies the presenter's buttons.
  void ShowButtons();
  // Runs a pending document's save or cancel before another is shown;
  // false when the save failed (the document stays).
  bool SettlePending();
  // Picks an item in the lookup, starting at Text; empty when cancelled.
  virtual std::string ufLookupItem(const std::string& Text);
  bool NameEmpty() const;
  // False, after telling the user and with the focus on the party box, when
  // the document has no customer (vendor) chosen: such a document is not saved.
  bool ufPartyGiven();
  std::string T(const std::string& English) const;

 private:
  class TFormSection;
  class TSideButtonDrag;
  // Puts the drop-downs on the grid columns that have one.
  void SetupGridLists();
  // A unit typed that the unit pick list lacks joins the stored list.
  void upUpdatePickList(const std::string& Unit);
  void FillGrid();
  void ShowStored();
  std::unique_ptr<TTransDocument> document_;
  TTransPresenter presenter_;
  TItemsGridSetup itemsSetup_;
  std::vector<TGridColumn> historyColumns_;
  std::vector<std::pair<TEdit*, std::string>> headerEdits_;
  std::unique_ptr<TFormSection> sections_;
  std::vector<QObject*> gridLists_;
  TSideButtonDrag* buttonDrag_ = nullptr;
  TCTable* tblItemsLookup_ = nullptr;
  bool filling_ = false;
  bool closing_ = false;
};

// Captions the number edit with a longer caption than "No." ("Credit No.",
// "Ref. No."): the caption sits clear of the party's button, as wide as its
// text, and the number edit takes the room left before "Date".
void upSetNumberCaption(TfrmTrans& Form, const char* Caption);

}  // namespace norvik
