#pragma once

// TfrmMasterFile: the frame of every card form over a master service: the
// navigator (sort-key box, search text, a list of the records) on the left,
// the pages in the middle (General, Memo with its stamp, History), the
// record buttons on the right. The rules (save, cancel, delete in one
// transaction, rights, audit, uniqueness) are the service's; this form turns
// clicks and keys into its calls and shows its questions and messages.

#include <map>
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

class TNameButton;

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
  // Another page was chosen (a card with a History page).
  void upHistoryPageChange(TComponent* Sender);

  // Components, under the names the translation rows and tests use.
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
  // Leaving the number control with a changed record tests the number
  // (empty, or another record's), unless the focus goes to Cancel or Delete.
  bool CheckNumberOnExit = false;
  // The help context of the page shown: the Memo and History pages' own
  // when set, else the form's.
  virtual int PageHelpContext() const;
  int MemoHelpContext = 0;
  int HistoryHelpContext = 0;

  // A list box over a settings row's comma list: the list is reloaded on
  // drop-down, typed text is completed from it, and a new text is offered
  // for the list on exit (one longer than MaxBytes, which the field
  // refuses, is not). BindRscList wires the three to the box's events.
  void BindRscList(TDBComboBox* Combo, const std::string& RscName, std::size_t MaxBytes);
  void upRscListDropDown(TDBComboBox* Combo, const std::string& RscName);
  void upRscListChange(TDBComboBox* Combo);
  void upRscListExit(TDBComboBox* Combo, const std::string& RscName, std::size_t MaxBytes);
  // The company's settings table (opened when used).
  TCTable& RscTable();

  // The History page's figures show read-only in a row of its columns.
  TEdit* AddHistoryField(const std::string& Name, const std::string& Caption, int Row, int Col);
  // On the History page its figures are shown and Save, Cancel and Delete
  // are off; elsewhere Cancel and Delete follow the record. True on History.
  bool upHistoryPageButtons();
  // Shows the History page; its figures are filled (upShowHistory) whenever
  // it is chosen or another record is shown on it.
  void UseHistoryPage();
  // Fills the History page's figures.
  virtual void upShowHistory() {}

  // Places Control just right of Box (a button that writes the box); it
  // follows the box when the page lays its fields out anew.
  void PlaceBeside(TControl* Control, TControl* Box, int Gap = 4);
  // A composer button ("...") just right of the box it writes, on the box's
  // page, following the box.
  template <class T>
  T* BesideComposer(const std::string& Name, TControl* Box);
  // A person-name composer beside its box (short name list).
  TNameButton* PersonNameButton(const std::string& Name, TControl* Box);
  // Makes Button compose a person's name from the short name list.
  static TNameButton* upAsPersonNameButton(TNameButton* Button);

  static constexpr int kRowHeight = 28;
  static constexpr int kCaptionWidth = 156;
  static constexpr int kControlWidth = 200;
  static constexpr int kColumnWidth = kCaptionWidth + kControlWidth + 24;

 public:
  // How the two field columns of a page share its width: the controls give
  // up width before the captions do, down to kMinControlWidth; a wide page
  // keeps the designed widths.
  struct TFieldColumns {
    int ColumnWidth = kColumnWidth;
    int ControlWidth = kControlWidth;
  };
  static constexpr int kMinControlWidth = 110;
  static TFieldColumns ufFieldColumns(int PageWidth);
  // The width of a control designed DesignWidth wide (0: one column's
  // control; wider than a control: it reaches into the next column).
  static int ufFieldWidth(const TFieldColumns& Columns, int DesignWidth);
  // An amount of a History page: the currency format with the program's
  // decimals.
  static std::string ufHistoryMoneyText(Currency Value);
  // The splash window shown while the form is made (gone once it shows).
  TForm* Splash() const { return splash_; }

 private:
  struct TFieldPlace {
    TControl* Page;
    TControl* Label;
    TControl* Control;
    int Row, Col, Width, Height;
    // Where the layout last put them; a control placed elsewhere since (by
    // a subclass) is left where it is.
    int LabelLeft, Left, ActualWidth;
  };
  void RegisterField(TControl* Page, TControl* Label, TControl* Control, int Row, int Col, int Width, int Height);
  void WatchPage(TControl* Page);
  void upLayoutPage(TControl* Page);
  void LayoutNavigator();
  void ShowSortColumn();
  void LayoutMemoPage(bool Contacts);
  // What the focused control still holds goes into its field, so that the
  // saves the form starts itself (deactivation, closing, a key for Prior or
  // Next) see it. False when the field refused it (its message was shown).
  bool upFlushControls();
  void NumberControlExit(TComponent* Sender);
  void StepSplash();
  void FreeSplash();
  std::unique_ptr<TMasterService> service_;
  // A check of the shown record waits for the end of the current move.
  bool scrollQueued_ = false;
  bool closing_ = false;
  bool memoContacts_ = false;
  bool historyPage_ = false;
  std::vector<TFieldPlace> fieldPlaces_;
  struct TBeside {
    TControl* Control;
    TControl* Box;
    int Gap;
  };
  std::vector<TBeside> besides_;
  std::vector<TControl*> watchedPages_;
  QObject* pageWatcher_ = nullptr;
  TForm* splash_ = nullptr;
  std::unique_ptr<TCTable> rsc_;
  // The text each list box held after the last key: shorter now is a
  // deletion, which is not completed again.
  std::map<TComboBox*, std::size_t> typedLength_;
  std::vector<TDBComboBox*> boundLists_;
};

template <class T>
T* TfrmMasterFile::BesideComposer(const std::string& Name, TControl* Box) {
  auto* button = new T(this);
  button->SetName(Name);
  button->SetParent(Box->Parent());
  button->SetBounds(Box->Left() + Box->Width() + 4, Box->Top(), 24, 22);
  PlaceBeside(button, Box);
  button->SetCaption("...");
  button->rEditBox = Box;
  return button;
}

template <class T>
T* TfrmMasterFile::AddField(TControl* Page, const std::string& Name, const std::string& Caption, int Row, int Col,
                            const std::string& Field, int Width, int Height) {
  const int left = 8 + Col * kColumnWidth;
  const int top = 10 + Row * kRowHeight;
  TControl* captionLabel = nullptr;
  if (!Caption.empty()) {
    auto* label = new TLabel(this);
    label->SetName("lbl" + Name.substr(Name.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos
                                           ? 0
                                           : Name.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ")));
    label->SetBounds(left, top + 3, kCaptionWidth, 18);
    label->SetParent(Page);
    label->SetCaption(Caption);
    captionLabel = label;
  }
  auto* control = new T(this);
  control->SetName(Name);
  control->SetBounds(left + kCaptionWidth, top, Width > 0 ? Width : kControlWidth, Height > 0 ? Height : 22);
  control->SetParent(Page);
  RegisterField(Page, captionLabel, control, Row, Col, Width, Height);
  if constexpr (requires { control->SetDataField(Field); }) {
    if (!Field.empty()) {
      control->SetDataSource(dbscrMasterSource);
      control->SetDataField(Field);
    }
  }
  return control;
}

}  // namespace norvik
