#pragma once

// TfrmMasterFile: the frame of every card form over a master service: the
// navigator (sort-key box, search text, a list of the records) on the left,
// the pages in the middle (General, Memo with its stamp, History), the
// record buttons on the right. The rules (save, cancel, delete in one
// transaction, rights, audit, uniqueness) are the service's; this form turns
// clicks and keys into its calls and shows its questions and messages.

#include <memory>
#include <string>
#include <vector>

#include "masters/master_service.h"
#include "platform/data/data_link.h"
#include "platform/ui/containers.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/form.h"
#include "platform/ui/std_controls.h"

namespace norvik {

class TfrmMasterFile : public TForm {
  Q_OBJECT
 public:
  TfrmMasterFile(TComponent* AOwner, const std::string& Name, const std::string& Caption);
  ~TfrmMasterFile() override;

  TMasterService& Service() { return *service_; }

  // The environment every master service of a form gets: the dictionary,
  // the message boxes and the main window's audit log.
  static TMasterEnv FormEnv();

  // --- Record commands (Sender: the clicked control, or nullptr from code) ---
  virtual void btnNewClick(TComponent* Sender);
  virtual void btnSaveClick(TComponent* Sender);
  virtual void btnCancelClick(TComponent* Sender);
  virtual void upPostRecord();

  void FormCreate(TComponent* Sender);
  void FormShow(TComponent* Sender);
  void FormActivate(TComponent* Sender);
  void FormDeactivate(TComponent* Sender);
  void FormClose(TComponent* Sender, TCloseAction& Action);
  void btnPriorClick(TComponent* Sender);
  void btnNextClick(TComponent* Sender);
  void btnDeleteClick(TComponent* Sender);
  void btnCloseClick(TComponent* Sender);
  void btnHelpClick(TComponent* Sender);
  void cboSortKeyChange(TComponent* Sender);
  void dbgrdNavigatorEnter(TComponent* Sender);
  void dbgrdNavigatorKeyDown(TComponent* Sender, Word& Key, TShiftState Shift);
  void dbgrdNavigatorKeyPress(TComponent* Sender, char& Key);
  void bbnCustVendorNotesStampClick(TComponent* Sender);
  // Search opens the find dialog; Find (its Find Next) looks for its text
  // in the memo from the caret, without regard to case.
  void bbnCustVendorNotesMemoSearchClick(TComponent* Sender);
  void FindMemoTextFind(TComponent* Sender);
  void upEnableNavButtons();
  // Shows the record a drill-down request names (gDrillDownNo: the number,
  // chr(2), the form's name) and clears the request.
  void upOpenDrillDown();

  // The record shown changed (scroll, new, save, cancel).
  virtual void dbedtIDChange();

  // Components (design names).
  TDataSource* dbscrMasterSource;
  TPanel* pnlNavigator;
  TPanel* pnlNavTop;
  TLabel* lblSortKey;
  TComboBox* cboSortKey;
  TLabel* lblFind;
  TEdit* edtSearchNav;
  TDBGrid* dbgrdNavigator;
  TPageControl* pctCust;
  TTabSheet* tshCustGen;
  TTabSheet* tshCustMemo;
  TTabSheet* tshCustHist;
  TDBMemo* dbmmoCustVendMemoMemo;
  TButton* bbnCustVendorNotesStamp;
  TButton* bbnCustVendorNotesMemoSearch;
  // Contact and phone fields above the memo, shown where a subclass binds them.
  TDBEdit* udbedtCustVendorMemoContact1;
  TDBEdit* udbedtCustVendorMemoContact2;
  TDBEdit* udbedtCustVendorMemoPhone1;
  TDBEdit* udbedtCustVendorMemoPhone2;
  // The find dialog of the memo search (made on the first search).
  TForm* FindMemoText = nullptr;
  TEdit* edtFindMemoText = nullptr;
  TRadioButton* rbFindUp = nullptr;
  TRadioButton* rbFindDown = nullptr;
  TButton* btnFindMemoNext = nullptr;
  TPanel* pnlButtons;
  TButton* btnNew;
  TButton* btnSave;
  TButton* btnCancel;
  TButton* btnDelete;
  TButton* btnPrior;
  TButton* btnNext;
  TButton* btnClose;
  TButton* btnHelp;

 protected:
  // The subclass hands over its service (its tables not open yet).
  void AttachService(std::unique_ptr<TMasterService> Service);
  // The memo page shows this field (empty: the page is hidden).
  void SetMemoField(const std::string& Field);
  // The fields of the contact and phone edits above the memo.
  void SetMemoContactFields(const std::string& Contact1, const std::string& Contact2, const std::string& Phone1,
                            const std::string& Phone2);

  // A caption and a control on a page, in rows of two columns: the
  // control's place follows from its row and column. Width 0: the column's
  // width; Height 0: one line.
  template <class T>
  T* AddField(TControl* Page, const std::string& Name, const std::string& Caption, int Row, int Col,
              const std::string& Field = {}, int Width = 0, int Height = 0);
  // The field a drill-down number is looked up in; empty: none.
  std::string DrillDownField;
  // Cancel from the button asks "Are you sure you want to cancel?" first.
  bool AskBeforeCancel = false;
  // The control that gets the focus on New and when the number is refused.
  TControl* NumberControl = nullptr;
  // The help context of the page shown.
  virtual int PageHelpContext() const { return HelpContext(); }

  static constexpr int kRowHeight = 28;
  static constexpr int kCaptionWidth = 156;
  static constexpr int kControlWidth = 200;
  static constexpr int kColumnWidth = kCaptionWidth + kControlWidth + 24;

 private:
  void LayoutNavigator();
  void ShowSortColumn();
  void LayoutMemoPage(bool Contacts);
  std::unique_ptr<TMasterService> service_;
  bool closing_ = false;
};

template <class T>
T* TfrmMasterFile::AddField(TControl* Page, const std::string& Name, const std::string& Caption, int Row, int Col,
                            const std::string& Field, int Width, int Height) {
  const int left = 8 + Col * kColumnWidth;
  const int top = 10 + Row * kRowHeight;
  if (!Caption.empty()) {
    auto* label = new TLabel(this);
    label->SetName("lbl" + Name.substr(Name.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos
                                           ? 0
                                           : Name.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ")));
    label->SetBounds(left, top + 3, kCaptionWidth, 18);
    label->SetParent(Page);
    label->SetCaption(Caption);
  }
  auto* control = new T(this);
  control->SetName(Name);
  control->SetBounds(left + kCaptionWidth, top, Width > 0 ? Width : kControlWidth, Height > 0 ? Height : 22);
  control->SetParent(Page);
  if constexpr (requires { control->SetDataField(Field); }) {
    if (!Field.empty()) {
      control->SetDataSource(dbscrMasterSource);
      control->SetDataField(Field);
    }
  }
  return control;
}

}  // namespace norvik
