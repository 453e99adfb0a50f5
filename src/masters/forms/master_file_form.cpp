/*
 * Builds the window that master cards such as TfrmJob share, and runs it against a TMasterService.
 * A subclass constructor adds its fields and calls AttachService; FormCreate then opens the
 * service, using service_ untested, so the attaching must come first. The service reports a new
 * record through OnRecordChanged to dbedtIDChange, which refreshes the buttons, the search text
 * and a History page in use. Typed text travels the other way: upFlushControls pushes it into the
 * table before a move or a close. Field positions are recorded as controls are added, and
 * upLayoutPage recomputes them when a page is resized.
 */
#include "masters/forms/master_file_form.h"

#include <QApplication>
#include <QEvent>
#include <algorithm>
#include <functional>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTimer>

#include "common/date_text.h"
#include "common/forms/dictionary.h"
#include "common/forms/message_helpers.h"
#include "common/forms/name_form.h"
#include "common/forms/settings_lists.h"
#include "common/forms/translator.h"
#include "common/program_settings.h"
#include "platform/core/conversions.h"
#include "platform/core/date_time.h"
#include "platform/core/exceptions.h"
#include "platform/ui/application.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/qt_text.h"
#include "shell/data_module.h"
#include "shell/main_window.h"
#include "shell/splash_form.h"

namespace norvik {

namespace {

constexpr int kNavigatorWidth = 210;
constexpr int kButtonsWidth = 104;

// Insert counts as editing too, so a new record gets the same flushing and cancelling as a changed
// one.
bool Editing(const TDataSet& Table) { return Table.State() == dsEdit || Table.State() == dsInsert; }

// Tells the form when one of its pages changed size, so the fields follow.
class TPageWatcher : public QObject {
 public:
  TPageWatcher(QObject* Parent, std::function<void(QObject*)> OnResize)
      : QObject(Parent), onResize_(std::move(OnResize)) {}
  // Returning false passes the event on, so the page still does its own resizing. An emptied
  // onResize_ turns the watcher off, which the destructor relies on.
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::Resize && onResize_) onResize_(Watched);
    return false;
  }
  std::function<void(QObject*)> onResize_;
};

constexpr int kFieldMargin = 8;
constexpr int kFieldGap = 24;

}  // namespace

// The service asks, informs and audits through these hooks instead of calling forms directly. None
// of them captures the form, so they hold no pointer to it.
TMasterEnv TfrmMasterFile::FormEnv() {
  TMasterEnv env;
  env.Translate = [](const std::string& Text) { return ufTranslateText(Text); };
  env.Confirm = [](const std::string& Question) { return ufConfirm(Question); };
  env.Inform = [](const std::string& Message) { ufInform(Message); };
  env.Audit = [](const std::string& Form, const std::string& Type, const std::string& Table, const std::string& Id,
                 const std::string& DocNo, const std::string& Note) {
    // Looked up for each entry, not once. When the main form is absent or of another type, the
    // entry is dropped without a message.
    if (auto* main = dynamic_cast<TfrmMain*>(Application->MainForm())) {
      main->DataModule().LogAuditEntry(Form, Type, Table, Id, DocNo, Note);
    }
  };
  return env;
}

// Only builds controls and wires events; no service exists yet, and nothing here may touch
// service_. Subclasses add their own fields to these pages in their constructors, after this one
// has run.
TfrmMasterFile::TfrmMasterFile(TComponent* AOwner, const std::string& Name, const std::string& Caption)
    : TForm(AOwner, fsMDIChild) {
  SetName(Name);
  SetCaption(Caption);
  // Navigator, two field columns at design width, the button column and 24 pixels to spare.
  // Without the column part that is 210 + 104 + 24 = 338.
  SetClientWidth(kNavigatorWidth + 2 * kColumnWidth + kButtonsWidth + 24);
  SetClientHeight(470);
  SetKeyPreview(true);
  // The watcher reports the Qt widget, so the page that belongs to it is searched for here. A
  // widget that is not among watchedPages_ causes no layout.
  pageWatcher_ = new TPageWatcher(this, [this](QObject* Watched) {
    for (TControl* page : watchedPages_) {
      if (page->Widget() == Watched) upLayoutPage(page);
    }
  });
  dbscrMasterSource = new TDataSource(this);
  dbscrMasterSource->SetName("dbscrMasterSource");

  // Left to right, as the tab order goes: navigator, pages, buttons.
  pnlNavigator = MakeControl<TPanel>(this, this, "pnlNavigator", 0, 0, kNavigatorWidth, 470);
  pnlNavigator->SetAlign(alLeft);
  pnlNavigator->SetCaption("");
  // The sort key and the search text above, the list below taking the rest.
  pnlNavTop = MakeControl<TPanel>(this, pnlNavigator, "pnlNavTop", 0, 0, kNavigatorWidth, 62);
  pnlNavTop->SetAlign(alTop);
  pnlNavTop->SetCaption("");
  lblSortKey = MakeControl<TLabel>(this, pnlNavTop, "lblSortKey", 6, 8, 60, 18);
  lblSortKey->SetCaption("Sort &key");
  cboSortKey = MakeControl<TComboBox>(this, pnlNavTop, "cboSortKey", 70, 5, kNavigatorWidth - 76, 22);
  cboSortKey->SetStyle(csDropDownList);
  cboSortKey->SetDropDownCount(6);
  cboSortKey->OnChange = Handler(this, &TfrmMasterFile::cboSortKeyChange);
  lblFind = MakeControl<TLabel>(this, pnlNavTop, "lblFind", 6, 37, 60, 18);
  lblFind->SetCaption("Find");
  edtSearchNav = MakeControl<TEdit>(this, pnlNavTop, "edtSearchNav", 70, 34, kNavigatorWidth - 76, 22);
  edtSearchNav->SetReadOnly(true);
  edtSearchNav->SetTabStop(false);
  dbgrdNavigator = MakeDBControl<TDBGrid>(this, pnlNavigator, "dbgrdNavigator", 0, 62, kNavigatorWidth, 400,
                                          dbscrMasterSource);
  dbgrdNavigator->SetAlign(alClient);
  dbgrdNavigator->SetOptions({dgColumnResize, dgRowLines, dgAlwaysShowSelection, dgRowSelect});
  dbgrdNavigator->SetReadOnly(true);
  dbgrdNavigator->OnEnter = Handler(this, &TfrmMasterFile::dbgrdNavigatorEnter);
  dbgrdNavigator->OnKeyDown = Handler(this, &TfrmMasterFile::dbgrdNavigatorKeyDown);
  dbgrdNavigator->OnKeyPress = Handler(this, &TfrmMasterFile::dbgrdNavigatorKeyPress);
  // The single column is as wide as the grid allows, so it has to follow each change of the grid's
  // size.
  dbgrdNavigator->OnResize = [this](TComponent*) { LayoutNavigator(); };

  pnlButtons = MakeControl<TPanel>(this, this, "pnlButtons", 0, 0, kButtonsWidth, 470);
  pnlButtons->SetAlign(alRight);
  pnlButtons->SetCaption("");
  // The side column: 34 pixels apart, as wide as the panel less its margins.
  upMakeButtonColumn<TfrmMasterFile, TButton>(this, pnlButtons, 12, 10, kButtonsWidth - 24, 34, {
      {&btnNew, "btnNew", "&New", &TfrmMasterFile::btnNewClick},
      {&btnSave, "btnSave", "&Save", &TfrmMasterFile::btnSaveClick},
      {&btnCancel, "btnCancel", "&Cancel", &TfrmMasterFile::btnCancelClick},
      {&btnDelete, "btnDelete", "D&elete", &TfrmMasterFile::btnDeleteClick},
      {&btnPrior, "btnPrior", "P&rior", &TfrmMasterFile::btnPriorClick},
      {&btnNext, "btnNext", "Nex&t", &TfrmMasterFile::btnNextClick},
      {&btnClose, "btnClose", "Cl&ose", &TfrmMasterFile::btnCloseClick},
      {&btnHelp, "btnHelp", "&Help", &TfrmMasterFile::btnHelpClick},
  });

  pctCust = MakeControl<TPageControl>(this, this, "pctCust", kNavigatorWidth, 0, 2 * kColumnWidth + 20, 470);
  pctCust->SetAlign(alClient);
  const std::pair<TTabSheet**, std::pair<const char*, const char*>> pages[] = {
      {&tshCustGen, {"tshCustGen", "General"}},
      {&tshCustMemo, {"tshCustMemo", "Memo"}},
      {&tshCustHist, {"tshCustHist", "History"}},
  };
  // The sheets are attached in array order, which sets the order of the tabs: General, Memo,
  // History.
  for (const auto& [sheet, names] : pages) {
    *sheet = new TTabSheet(this);
    (*sheet)->SetName(names.first);
    (*sheet)->SetCaption(names.second);
    (*sheet)->SetPageControl(pctCust);
  }
  // The history pages come with the masters that have documents to show.
  tshCustHist->SetTabVisible(false);
  // Contacts and phones above the memo, in reading order.
  udbedtCustVendorMemoContact1 = AddField<TDBEdit>(tshCustMemo, "udbedtCustVendorMemoContact1", "Contact", 0, 0);
  udbedtCustVendorMemoPhone1 = AddField<TDBEdit>(tshCustMemo, "udbedtCustVendorMemoPhone1", "Phone", 0, 1);
  udbedtCustVendorMemoContact2 = AddField<TDBEdit>(tshCustMemo, "udbedtCustVendorMemoContact2", "", 1, 0);
  udbedtCustVendorMemoPhone2 = AddField<TDBEdit>(tshCustMemo, "udbedtCustVendorMemoPhone2", "", 1, 1);
  bbnCustVendorNotesStamp = MakeControl<TButton>(this, tshCustMemo, "bbnCustVendorNotesStamp", 8, 8, 90, 27,
                                                 Handler(this, &TfrmMasterFile::bbnCustVendorNotesStampClick));
  bbnCustVendorNotesStamp->SetCaption("Stamp");
  bbnCustVendorNotesMemoSearch = MakeControl<TButton>(
      this, tshCustMemo, "bbnCustVendorNotesMemoSearch", 106, 8, 90, 27,
      Handler(this, &TfrmMasterFile::bbnCustVendorNotesMemoSearchClick));
  bbnCustVendorNotesMemoSearch->SetCaption("Search");
  dbmmoCustVendMemoMemo = MakeControl<TDBMemo>(this, tshCustMemo, "dbmmoCustVendMemoMemo", 8, 42, 2 * kColumnWidth - 16, 360);
  dbmmoCustVendMemoMemo->SetDataSource(dbscrMasterSource);
  // Starts without the contact row. A subclass that has such fields brings it back through
  // SetMemoContactFields.
  LayoutMemoPage(false);
  // Tab order as the eye goes: navigator, pages, buttons.
  pnlButtons->SetTabOrder(2);

  // A subclass may put its own handler here, as TfrmJob does, but must then call FormCreate, since
  // that opens the table and fills the navigator.
  OnCreate = Handler(this, &TfrmMasterFile::FormCreate);
  OnShow = Handler(this, &TfrmMasterFile::FormShow);
  OnActivate = Handler(this, &TfrmMasterFile::FormActivate);
  OnDeactivate = Handler(this, &TfrmMasterFile::FormDeactivate);
  OnClose = Handler(this, &TfrmMasterFile::FormClose);
  // Enter and the arrows move between the fields, as in every form.
  OnKeyPress = [this](TComponent*, char& Key) { upEnterAsTab(this, Key); };
  OnKeyDown = [this](TComponent*, Word& Key, TShiftState) { upArrowAsTab(this, Key); };
}

// Unhooks the callbacks that point into this object before its members are destroyed. Handlers
// added by a subclass are the subclass's to clear, because its part of the object is already gone
// when this runs.
TfrmMasterFile::~TfrmMasterFile() {
  FreeSplash();
  // The pages go with the form: no layout may run on them then.
  static_cast<TPageWatcher*>(pageWatcher_)->onResize_ = nullptr;
  if (CheckNumberOnExit && NumberControl != nullptr) NumberControl->OnExit = nullptr;
  if (historyPage_) pctCust->OnChange = nullptr;
  for (TDBComboBox* combo : boundLists_) {
    combo->OnDropDown = nullptr;
    combo->OnChange = nullptr;
    combo->OnExit = nullptr;
  }
  // The handler goes first, so detaching the dataset cannot queue another scroll check. The
  // dataset is detached while service_, through which it was reached, still exists.
  dbscrMasterSource->OnDataChange = nullptr;
  dbscrMasterSource->SetDataSet(nullptr);
  if (service_) service_->OnRecordChanged = nullptr;
}

// Takes ownership of the service; a subclass that needs the concrete type keeps its own raw
// pointer, as TfrmJob does with jobs_.
void TfrmMasterFile::AttachService(std::unique_ptr<TMasterService> Service) {
  service_ = std::move(Service);
  dbscrMasterSource->SetDataSet(&service_->Table());
  // A row picked in the navigator list moves the table by itself. The check
  // waits until the move is over: the service's own moves (and saves) have
  // shown their record by then, so only a move of the list is left to show.
  dbscrMasterSource->OnDataChange = [this](TDataSource*, TField* Field) {
    // A non-null Field means one field's value changed, not the row. The flag merges
    // notifications: five row moves before the event loop runs again lead to one TableScrolled
    // call.
    if (Field != nullptr || scrollQueued_) return;
    scrollQueued_ = true;
    // The form's widget is the timer's context, so the call is dropped if the widget is destroyed
    // first.
    QTimer::singleShot(0, Widget(), [this] {
      scrollQueued_ = false;
      if (service_) service_->TableScrolled();
    });
  };
}

// An empty name means the master has no note: the page is hidden and the memo stays unbound.
void TfrmMasterFile::SetMemoField(const std::string& Field) {
  if (Field.empty()) {
    tshCustMemo->SetTabVisible(false);
    return;
  }
  dbmmoCustVendMemoMemo->SetDataField(Field);
}

// Mind the order of the arguments: both contacts come first, then both phones, although the page
// shows each contact beside its phone.
void TfrmMasterFile::SetMemoContactFields(const std::string& Contact1, const std::string& Contact2,
                                          const std::string& Phone1, const std::string& Phone2) {
  const std::pair<TDBEdit*, const std::string*> edits[] = {{udbedtCustVendorMemoContact1, &Contact1},
                                                          {udbedtCustVendorMemoContact2, &Contact2},
                                                          {udbedtCustVendorMemoPhone1, &Phone1},
                                                          {udbedtCustVendorMemoPhone2, &Phone2}};
  for (const auto& [edit, field] : edits) {
    edit->SetDataSource(dbscrMasterSource);
    edit->SetDataField(*field);
  }
  LayoutMemoPage(true);
}

// Runs again at each resize of the memo page, with the choice remembered in memoContacts_.
void TfrmMasterFile::LayoutMemoPage(bool Contacts) {
  // Without contact fields the stamp and the memo take their place.
  for (TControl* edit : {static_cast<TControl*>(udbedtCustVendorMemoContact1), static_cast<TControl*>(udbedtCustVendorMemoContact2),
                         static_cast<TControl*>(udbedtCustVendorMemoPhone1), static_cast<TControl*>(udbedtCustVendorMemoPhone2)}) {
    edit->SetVisible(Contacts);
  }
  for (const char* label : {"lblCustVendorMemoContact1", "lblCustVendorMemoPhone1"}) {
    // The labels are found by name, and a missing one is skipped. Only the first row is listed,
    // because the second row's edits were added with empty captions.
    if (auto* control = dynamic_cast<TControl*>(FindComponent(label))) control->SetVisible(Contacts);
  }
  memoContacts_ = Contacts;
  const int top = Contacts ? 10 + 2 * kRowHeight : 8;
  bbnCustVendorNotesStamp->SetTop(top);
  bbnCustVendorNotesMemoSearch->SetTop(top);
  // The memo takes the page below the buttons, whatever the page's size.
  const int pageWidth = tshCustMemo->Width() > 100 ? tshCustMemo->Width() : 2 * kColumnWidth;
  // A size of 100 or less is taken as not laid out yet, and the design size is used. With no
  // contacts and a height of 436 the memo starts at 8 + 34 = 42 and is 436 - 8 - 34 - 8 = 386
  // high. It never gets lower than 60.
  const int pageHeight = tshCustMemo->Height() > 100 ? tshCustMemo->Height() : 436;
  dbmmoCustVendMemoMemo->SetBounds(kFieldMargin, top + 34, pageWidth - 2 * kFieldMargin,
                                   std::max(60, pageHeight - top - 34 - kFieldMargin));
}

// ---- History pages -------------------------------------------------------------------------------

std::string TfrmMasterFile::ufHistoryMoneyText(Currency Value) {
  const TProgramSettings& settings = ProgramSettings();
  return CurrToStrF(Value, TFloatFormat::ffCurrency, settings.gDecimal, settings.FormatSettings);
}

// For figures that are shown but not entered: read-only, skipped by the tab order and
// right-aligned so the amounts line up. The caller keeps the pointer and sets the text in
// upShowHistory.
TEdit* TfrmMasterFile::AddHistoryField(const std::string& Name, const std::string& Caption, int Row, int Col) {
  auto* edit = AddField<TEdit>(tshCustHist, Name, Caption, Row, Col);
  edit->SetReadOnly(true);
  edit->SetTabStop(false);
  edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return edit;
}

// Takes over the page control's OnChange. The destructor clears that handler only when
// historyPage_ is set, so a form that hooks OnChange without this call has to clear it itself.
void TfrmMasterFile::UseHistoryPage() {
  historyPage_ = true;
  tshCustHist->SetTabVisible(true);
  pctCust->OnChange = Handler(this, &TfrmMasterFile::upHistoryPageChange);
}

// Reached from a page change and, with a null sender, from dbedtIDChange. The buttons are set in
// either case, but the figures are worked out only while the History page is showing, so moving
// through records on another page does not compute them.
void TfrmMasterFile::upHistoryPageChange(TComponent*) {
  if (!service_->Table().Active()) return;
  if (upHistoryPageButtons()) upShowHistory();
}

// Sets the buttons and also tells the caller whether the History page is active. Delete needs both
// tests: leaving the page must not enable it for a record still being added.
bool TfrmMasterFile::upHistoryPageButtons() {
  const bool history = pctCust->ActivePage() == tshCustHist;
  btnCancel->SetEnabled(!history);
  btnDelete->SetEnabled(!history && !service_->AddMode());
  btnSave->SetEnabled(!history);
  return history;
}

// ---- Lists over settings rows ----------------------------------------------------------------------

TCTable& TfrmMasterFile::RscTable() {
  // Created on first use and only named here, not opened. The bound lists of the form share this
  // one table, so each user closes it when done.
  if (rsc_ == nullptr) {
    rsc_ = std::make_unique<TCTable>(nullptr);
    rsc_->SetDatabaseName("Norvikdbase");
    rsc_->SetTableName("SYSRSC.DB");
  }
  return *rsc_;
}

// The lambdas keep the raw combo pointer, and boundLists_ lets the destructor clear them. MaxBytes
// is the longest text that may be offered for the list.
void TfrmMasterFile::BindRscList(TDBComboBox* Combo, const std::string& RscName, std::size_t MaxBytes) {
  boundLists_.push_back(Combo);
  // The list's own completion, which takes the item's text.
  Combo->setCompleter(nullptr);
  Combo->OnDropDown = [this, Combo, RscName](TComponent*) { upRscListDropDown(Combo, RscName); };
  Combo->OnChange = [this, Combo](TComponent*) { upRscListChange(Combo); };
  Combo->OnExit = [this, Combo, RscName, MaxBytes](TComponent*) { upRscListExit(Combo, RscName, MaxBytes); };
}

void TfrmMasterFile::upRscListDropDown(TDBComboBox* Combo, const std::string& RscName) {
  if (!RscTable().Exists()) return;
  // Other users' additions show; nothing stays open between drop-downs.
  upLoadRscDBComboText(*Combo, RscTable(), RscName);
  RscTable().Close();
}

// Tells typing from deleting by length: going from 2 to 3 bytes asks for completion, going from 3
// to 2 does not. The new length is stored before the early return, so a text set while the combo
// lacks the focus still becomes the base for the next comparison.
void TfrmMasterFile::upRscListChange(TDBComboBox* Combo) {
  const std::size_t length = Combo->Text().size();
  const std::size_t before = typedLength_[Combo];
  typedLength_[Combo] = length;
  // Only typing is completed; a deletion stays as typed.
  if (!Combo->Focused() || length <= before) return;
  // Once the key is done with: a text changed while its key is handled
  // loses the selection of the completed rest. Keys typed meanwhile make
  // this one stale; the last one completes.
  const std::string typed = Combo->Text();
  QTimer::singleShot(0, Combo, [Combo, typed] {
    if (Combo->Text() == typed && Combo->Focused()) upComboAutoComplete(Combo);
  });
}

void TfrmMasterFile::upRscListExit(TDBComboBox* Combo, const std::string& RscName, std::size_t MaxBytes) {
  // The next visit starts counting from zero, so its first change to a non-empty text counts as
  // typing.
  typedLength_[Combo] = 0;
  // size() counts bytes, not characters, so accented letters may use up the limit sooner. A longer
  // text stays in the field but is not offered for the list.
  if (Combo->Text().size() > MaxBytes || !RscTable().Exists()) return;
  upAddToRscList(*Combo, RscTable(), RscName, "RscMemo");
  RscTable().Close();
}

// ---- Field layout ---------------------------------------------------------------------------------

TfrmMasterFile::TFieldColumns TfrmMasterFile::ufFieldColumns(int PageWidth) {
  TFieldColumns columns;
  // A page not laid out yet gets the designed widths.
  if (PageWidth <= 0) return columns;
  // A page 616 wide leaves (616 - 16) / 2 = 300 for a column before the limits apply.
  const int column = (PageWidth - 2 * kFieldMargin) / 2;
  const int minColumn = kCaptionWidth + kMinControlWidth + kFieldGap;
  // Columns shrink with the page but never grow past the design width. std::clamp needs its lower
  // limit not to exceed the upper one, so a change to the width constants must keep minColumn at
  // or below kColumnWidth.
  columns.ColumnWidth = std::clamp(column, minColumn, kColumnWidth);
  columns.ControlWidth = columns.ColumnWidth - kCaptionWidth - kFieldGap;
  return columns;
}

// Turns a design width into the width for the current columns; zero or less means the ordinary
// control width. If controls have lost 20 pixels, a short field designed at 120 becomes 100, and
// none goes below 40. A field designed as kColumnWidth + kControlWidth becomes ColumnWidth +
// ControlWidth, so it still ends level with the controls of the second column.
int TfrmMasterFile::ufFieldWidth(const TFieldColumns& Columns, int DesignWidth) {
  if (DesignWidth <= 0) return Columns.ControlWidth;
  const int shrink = kControlWidth - Columns.ControlWidth;
  // Narrower than a control: it gives up as much as the control does.
  if (DesignWidth <= kControlWidth) return std::max(40, DesignWidth - shrink);
  // Into the next column: the part beyond the control scales with the columns.
  return Columns.ControlWidth + (DesignWidth - kControlWidth) * Columns.ColumnWidth / kColumnWidth;
}

// The control and its label must already be in place, because their present positions are stored.
// upLayoutPage compares against them to see whether something else has moved the control since.
// Width is the design width, not the actual one.
void TfrmMasterFile::RegisterField(TControl* Page, TControl* Label, TControl* Control, int Row, int Col, int Width,
                                   int Height) {
  fieldPlaces_.push_back({Page, Label, Control, Row, Col, Width, Height, Label != nullptr ? Label->Left() : 0,
                          Control->Left(), Control->Width()});
  WatchPage(Page);
}

// The box must have its position and parent by now: the parent decides which page is watched, and
// upLayoutPage finds the pair again through it.
void TfrmMasterFile::PlaceBeside(TControl* Control, TControl* Box, int Gap) {
  besides_.push_back({Control, Box, Gap});
  Control->SetLeft(Box->Left() + Box->Width() + Gap);
  Control->SetTop(Box->Top());
  if (Box->Parent() != nullptr) WatchPage(Box->Parent());
}

// Returns the button it was given, so the call can wrap the creation, as PersonNameButton does.
TNameButton* TfrmMasterFile::upAsPersonNameButton(TNameButton* Button) {
  Button->rKeyName_1 = "Names";
  Button->rKeyName_2 = "List Names Short";
  Button->rTitle = "Person Name Entry";
  return Button;
}

TNameButton* TfrmMasterFile::PersonNameButton(const std::string& Name, TControl* Box) {
  return upAsPersonNameButton(BesideComposer<TNameButton>(Name, Box));
}

void TfrmMasterFile::WatchPage(TControl* Page) {
  // Called once for each field, so a page comes by many times. A second entry in the list would
  // lay the page out twice for each resize.
  if (std::find(watchedPages_.begin(), watchedPages_.end(), Page) != watchedPages_.end()) return;
  watchedPages_.push_back(Page);
  Page->Widget()->installEventFilter(pageWatcher_);
}

// Recomputes the horizontal places of one page's fields from its current width, then moves the
// controls that stand beside them.
void TfrmMasterFile::upLayoutPage(TControl* Page) {
  const TFieldColumns columns = ufFieldColumns(Page->Width());
  // Only across: the rows stay where they are (a subclass may have moved
  // them for its country).
  for (TFieldPlace& place : fieldPlaces_) {
    if (place.Page != Page) continue;
    const int left = kFieldMargin + place.Col * columns.ColumnWidth;
    // Moved only if it is still where the last layout left it. A label shifted by a subclass keeps
    // its place, and its control is judged separately.
    if (place.Label != nullptr && place.Label->Left() == place.LabelLeft) {
      place.Label->SetLeft(left);
      place.LabelLeft = left;
    }
    // A control whose left edge or width differs from the stored values was placed by other code
    // and is left alone. If it was last laid out at 120 and now stands at 300, it stays at 300.
    if (place.Control->Left() != place.Left || place.Control->Width() != place.ActualWidth) continue;
    const int width = ufFieldWidth(columns, place.Width);
    place.Control->SetBounds(left + kCaptionWidth, place.Control->Top(), width, place.Control->Height());
    // Stored for the next comparison; without this the following resize would take the form's own
    // move for a foreign one.
    place.Left = left + kCaptionWidth;
    place.ActualWidth = width;
  }
  // After the fields, because each of these takes its position from the new bounds of its box.
  for (const TBeside& beside : besides_) {
    if (beside.Box->Parent() != Page) continue;
    beside.Control->SetLeft(beside.Box->Left() + beside.Box->Width() + beside.Gap);
    beside.Control->SetTop(beside.Box->Top());
  }
  if (Page == tshCustMemo) LayoutMemoPage(memoContacts_);
}

void TfrmMasterFile::LayoutNavigator() {
  for (TColumn* column : dbgrdNavigator->VisibleColumns()) column->SetWidth(dbgrdNavigator->Width() - 6);
}

void TfrmMasterFile::ShowSortColumn() {
  // One column: the field the records are ordered and searched by.
  dbgrdNavigator->Columns().Clear();
  TColumn* column = dbgrdNavigator->Columns().Add();
  // Fields and titles are parallel lists read with the same key. A key outside them makes at()
  // throw.
  column->SetFieldName(service_->SortFields().at(service_->SortKey()));
  column->SetTitleCaption(service_->SortTitles().at(service_->SortKey()));
  LayoutNavigator();
}

// ---- Life cycle ----------------------------------------------------------------------------------

void TfrmMasterFile::FormCreate(TComponent*) {
  // A wait window while the tables open; it goes when the form shows.
  if (splash_ == nullptr && Application != nullptr) {
    // Five steps of 20 fill the bar to 100: three in this method and two in FormShow.
    auto* splash = new TfrmSplash(Application);
    splash->ProgressBar->SetStep(20);
    splash->Show();
    splash_ = splash;
    StepSplash();
  }
  upTranslateForm(this);
  pctCust->SetActivePage(tshCustGen);
  // Hooked up before Open, so a record reported during opening already reaches the form. The call
  // is virtual, so a subclass that overrides dbedtIDChange gets it too.
  service_->OnRecordChanged = [this] { dbedtIDChange(); };
  service_->Open();
  cboSortKey->Items().Clear();
  for (const std::string& title : service_->SortTitles()) cboSortKey->Items().Add(ufTranslateText(title));
  // ShowSortColumn reads the key from the service, not from this box. The first entry is the
  // matching one as long as the service starts with key 0.
  cboSortKey->SetItemIndex(0);
  ShowSortColumn();
  if (CheckNumberOnExit && NumberControl != nullptr) {
    // Hooked only now, so setting up the form cannot start a number check. The subclass must have
    // set NumberControl and the flag in its constructor.
    NumberControl->OnExit = Handler(this, &TfrmMasterFile::NumberControlExit);
  }
  StepSplash();
  // Called directly as well, so buttons and search text are right even if opening reported no
  // record.
  dbedtIDChange();
  StepSplash();
}

void TfrmMasterFile::StepSplash() {
  auto* splash = dynamic_cast<TfrmSplash*>(splash_);
  if (splash == nullptr) return;
  splash->ProgressBar->StepIt();
  // Painted now: the form is busy until it shows.
  splash->Widget()->repaint();
}

// Used by both FormShow and the destructor, so a second call must do nothing. The member is
// cleared before the window is hidden and freed, so nothing run by those calls can find the old
// pointer.
void TfrmMasterFile::FreeSplash() {
  if (splash_ == nullptr) return;
  TForm* splash = splash_;
  splash_ = nullptr;
  splash->Hide();
  splash->Free();
}

void TfrmMasterFile::FormShow(TComponent*) {
  StepSplash();
  StepSplash();
  FreeSplash();
  // The child fills the main window's work area.
  if (auto* main = dynamic_cast<TfrmMain*>(Application->MainForm())) {
    if (main->MDIArea() != nullptr && FormStyle() == fsMDIChild) {
      const QSize area = main->MDIArea()->size();
      // An area of 200 or less either way is not used and the form keeps its size. Otherwise 4
      // pixels are held back: an area of 1000 by 700 gives a form of 996 by 696.
      if (area.width() > 200 && area.height() > 200) SetBounds(0, 0, area.width() - 4, area.height() - 4);
    }
  }
}

void TfrmMasterFile::FormActivate(TComponent*) {
  // Other users' changes show when the form comes back.
  TCTable& table = service_->Table();
  // Only while browsing: a record being edited or added is not reread under the user's hands.
  if (table.Active() && table.State() == dsBrowse) {
    table.Refresh();
    dbedtIDChange();
  }
  // After the refresh, so the requested record is looked up in current data.
  upOpenDrillDown();
}

// Picks up a request that another part of the program left in the shared settings. For the text
// "1001", chr(2), "frmJob", the form named frmJob shows record 1001, searched in DrillDownField.
void TfrmMasterFile::upOpenDrillDown() {
  // A request for this form: the number, chr(2), the form's name.
  std::string& request = ProgramSettings().gDrillDownNo;
  // A request that does not contain this form's name is left in place for the form it is meant
  // for.
  if (DrillDownField.empty() || request.find(Name()) == std::string::npos) return;
  const std::string number = request.substr(0, request.find('\x02'));
  // Cleared before the record is shown, so the next activation does not jump there again. The
  // number was copied out first, since request refers to the setting itself.
  request.clear();
  if (!number.empty()) service_->ShowRecord(number, DrillDownField);
}

// Moves text still sitting in the controls into the table's fields. True also covers the case of
// nothing being edited. False means a control refused its text with EAbort, and callers must then
// stop; other exceptions pass through.
bool TfrmMasterFile::upFlushControls() {
  TCTable& table = service_->Table();
  if (!table.Active() || !Editing(table)) return true;
  try {
    table.UpdateRecord();
  } catch (const EAbort&) {
    return false;
  }
  return true;
}

// Tests the number when the user leaves it and brings the focus back if the service finds it
// invalid.
void TfrmMasterFile::NumberControlExit(TComponent*) {
  if (closing_) return;
  TCTable& table = service_->Table();
  if (!table.Active() || !Editing(table) || !service_->ufWriteAllowed()) return;
  // The focus has moved on already: to Cancel or Delete the number needs no test.
  const QWidget* next = QApplication::focusWidget();
  if (next == btnCancel->Widget() || next == btnDelete->Widget()) return;
  // The flush comes first, so that Modified and the number test take in what was just typed. An
  // unchanged record is not tested.
  if (!upFlushControls() || !service_->Modified()) return;
  if (!service_->ufNumberInvalid()) return;
  pctCust->SetActivePage(tshCustGen);
  // Back to the number once the focus change is over.
  QTimer::singleShot(0, NumberControl->Widget(), [this] {
    if (NumberControl->CanFocus()) NumberControl->SetFocus();
  });
}

// Switching to another window saves a changed record without asking, while one still being added
// is left as it is. An edit with no changes is cancelled, so the record does not stay in edit
// state behind another window.
void TfrmMasterFile::FormDeactivate(TComponent*) {
  if (closing_ || service_->AddMode()) return;
  TCTable& table = service_->Table();
  if (!table.Active() || table.State() != dsEdit) return;
  if (!upFlushControls()) return;
  if (service_->Modified()) {
    service_->SaveWithoutQuestion();
  } else {
    table.Cancel();
  }
}

void TfrmMasterFile::FormClose(TComponent*, TCloseAction& Action) {
  // Set before anything else, so the number check and FormDeactivate stand aside while the form
  // closes. It is reset when the close is refused, or both would stay switched off.
  closing_ = true;
  if (!upFlushControls() || (service_->Modified() && !service_->SaveWithoutQuestion())) {
    // A record the rules refuse stays on screen.
    closing_ = false;
    Action = caNone;
    return;
  }
  service_->Cancel();
  Action = caFree;
}

// ---- Record commands ------------------------------------------------------------------------------

void TfrmMasterFile::btnNewClick(TComponent* Sender) {
  // A null Sender marks the call from dbgrdNavigatorEnter on an empty table. New is then told
  // false, and the focus is not pulled to the number.
  if (!service_->New(Sender != nullptr)) return;
  pctCust->SetActivePage(tshCustGen);
  if (Sender != nullptr && NumberControl != nullptr && NumberControl->CanFocus()) NumberControl->SetFocus();
}

void TfrmMasterFile::btnSaveClick(TComponent*) {
  // Goes back to the number only when the save failed and the record is still being edited; a
  // failure that ended the edit leaves page and focus alone.
  if (!service_->Save() && NumberControl != nullptr && Editing(service_->Table())) {
    pctCust->SetActivePage(tshCustGen);
    if (NumberControl->CanFocus()) NumberControl->SetFocus();
  }
}

void TfrmMasterFile::btnCancelClick(TComponent* Sender) {
  // Only a real click is asked about; a call with a null Sender cancels at once.
  if (AskBeforeCancel && Sender != nullptr && !ufConfirm(ufTranslateText("Are you sure you want to cancel?"))) return;
  service_->Cancel();
}

void TfrmMasterFile::upPostRecord() { service_->upPostRecord(); }

void TfrmMasterFile::btnDeleteClick(TComponent*) {
  // On the memo page Delete empties the note, not the record.
  if (pctCust->ActivePage() == tshCustMemo && !dbmmoCustVendMemoMemo->DataField().empty()) {
    service_->ClearNote(dbmmoCustVendMemoMemo->DataField());
    return;
  }
  service_->Delete();
}

void TfrmMasterFile::btnPriorClick(TComponent*) {
  // A refused text keeps the user on the record, as the move would otherwise leave it behind.
  if (upFlushControls()) service_->Prior();
}

void TfrmMasterFile::btnNextClick(TComponent*) {
  if (upFlushControls()) service_->Next();
}

void TfrmMasterFile::btnCloseClick(TComponent*) {
  // Text not yet flushed would be missing from the Modified test below, so it goes into the table
  // first. Close then runs FormClose, which flushes and tests again.
  if (!upFlushControls()) return;
  if (service_->Modified()) {
    if (service_->ufConfirmSave() && !service_->Save()) return;
  } else {
    service_->Cancel();
  }
  Close();
}

// Zero means that a page has no topic of its own and the form's topic is used. The job card gives
// 1111 on the memo page, 1112 on the history page and 1110 elsewhere.
int TfrmMasterFile::PageHelpContext() const {
  const TTabSheet* page = pctCust->ActivePage();
  if (page == tshCustMemo && MemoHelpContext != 0) return MemoHelpContext;
  if (page == tshCustHist && HistoryHelpContext != 0) return HistoryHelpContext;
  return HelpContext();
}

void TfrmMasterFile::btnHelpClick(TComponent*) { upShowHelp("Help/norvik.hlp", PageHelpContext()); }

void TfrmMasterFile::upEnableNavButtons() {
  TCTable& table = service_->Table();
  // The table's own Bof and Eof count only when there are records and none is being inserted.
  const bool records = table.Active() && !table.IsEmpty() && table.State() != dsInsert;
  btnPrior->SetEnabled(records && !table.Bof());
  // Next stays available while a record is being added, although Prior is off during an insert.
  btnNext->SetEnabled(service_->AddMode() || (records && !table.Eof()));
}

// Brings the window in line with the service's current record. The order matters: the buttons are
// enabled first and the History page comes last, because it switches Save, Cancel and Delete off
// again while it is showing.
void TfrmMasterFile::dbedtIDChange() {
  for (TButton* button : {btnNew, btnSave, btnCancel, btnDelete}) button->SetEnabled(true);
  btnDelete->SetEnabled(!service_->AddMode());
  edtSearchNav->SetText(service_->SearchText());
  upEnableNavButtons();
  if (historyPage_) upHistoryPageChange(nullptr);
}

// ---- Navigator ------------------------------------------------------------------------------------

void TfrmMasterFile::cboSortKeyChange(TComponent*) {
  // With nothing selected the index is -1, which becomes key 0.
  service_->SetSortKey(std::max(0, cboSortKey->ItemIndex()));
  ShowSortColumn();
  edtSearchNav->SetText("");
  if (dbgrdNavigator->CanFocus()) dbgrdNavigator->SetFocus();
}

// Entering the list ends any edit. A changed record is offered for saving, and if that save fails
// the method returns with the record still open. Whatever is still being edited after that is
// cancelled, and an empty table starts a new record at once.
void TfrmMasterFile::dbgrdNavigatorEnter(TComponent*) {
  TCTable& table = service_->Table();
  if (service_->Modified()) {
    if (service_->ufConfirmSave() && !service_->Save()) return;
  }
  if (Editing(table)) service_->Cancel();
  if (table.IsEmpty()) btnNewClick(nullptr);
}

void TfrmMasterFile::dbgrdNavigatorKeyDown(TComponent*, Word& Key, TShiftState) {
  // Home and End go through the service so that it makes the move itself. Zeroing the key keeps
  // the grid from handling it a second time.
  if (Key == VK_HOME) {
    service_->First();
    Key = 0;
  } else if (Key == VK_END) {
    service_->Last();
    Key = 0;
  }
}

void TfrmMasterFile::dbgrdNavigatorKeyPress(TComponent*, char& Key) {
  // Tab, Enter and Escape are not search text and keep their usual meaning.
  if (Key == '\t' || Key == '\r' || Key == '\x1b') return;
  if (Key == '\b') {
    service_->SearchBackspace();
  } else {
    service_->SearchKey(std::string(1, Key));
  }
  edtSearchNav->SetText(service_->SearchText());
  // The key is used up here, so the grid does not act on it as well.
  Key = 0;
}

// ---- Memo stamp -----------------------------------------------------------------------------------

void TfrmMasterFile::bbnCustVendorNotesStampClick(TComponent*) {
  if (!service_->ufStampAllowed()) return;
  TCTable& table = service_->Table();
  // Puts the record into edit state before the memo's text is changed from code.
  table.Edit();
  const TProgramSettings& settings = ProgramSettings();
  const TDateTime now = Now();
  const std::string stamp = ufMemoStampText(ufDateToText(settings.gDateFormat, now),
                                            TimeToStr(now, settings.FormatSettings), settings.gUserName);
  // At the caret; the caret ends before the line break.
  QTextCursor cursor = dbmmoCustVendMemoMemo->textCursor();
  // The stamp ends in a two-byte line break, which is cut: 30 bytes insert as 28. The break is
  // added separately below, so the position in front of it can be noted. A passage selected in the
  // memo is replaced by the stamp.
  cursor.insertText(ToQString(stamp.substr(0, stamp.size() - 2)));
  const int end = cursor.position();
  cursor.insertText(QStringLiteral("\n"));
  cursor.setPosition(end);
  dbmmoCustVendMemoMemo->setTextCursor(cursor);
  if (dbmmoCustVendMemoMemo->CanFocus()) dbmmoCustVendMemoMemo->SetFocus();
}

// ---- Memo search ----------------------------------------------------------------------------------

void TfrmMasterFile::bbnCustVendorNotesMemoSearchClick(TComponent*) {
  // Built on first use and then kept. Cancel only hides it, so the text last searched for is still
  // there the next time.
  if (FindMemoText == nullptr) {
    FindMemoText = new TForm(this);
    FindMemoText->SetName("FindMemoText");
    FindMemoText->SetCaption("Find");
    FindMemoText->SetClientWidth(380);
    FindMemoText->SetClientHeight(96);
    auto* label = MakeControl<TLabel>(this, FindMemoText, "lblFindMemoText", 8, 12, 70, 18);
    label->SetCaption("Fi&nd what:");
    edtFindMemoText = MakeControl<TEdit>(this, FindMemoText, "edtFindMemoText", 80, 9, 190, 22);
    rbFindUp = MakeControl<TRadioButton>(this, FindMemoText, "rbFindUp", 80, 44, 80, 20);
    rbFindUp->SetCaption("&Up");
    rbFindDown = MakeControl<TRadioButton>(this, FindMemoText, "rbFindDown", 170, 44, 90, 20);
    rbFindDown->SetCaption("&Down");
    btnFindMemoNext = MakeControl<TButton>(this, FindMemoText, "btnFindMemoNext", 282, 8, 90, 27,
                                           Handler(this, &TfrmMasterFile::FindMemoTextFind));
    btnFindMemoNext->SetCaption("&Find Next");
    auto* cancel = MakeControl<TButton>(this, FindMemoText, "btnFindMemoCancel", 282, 42, 90, 27,
                                        [this](TComponent*) { FindMemoText->Hide(); });
    cancel->SetCaption("Cancel");
    upTranslateForm(FindMemoText);
  }
  // A new search: downwards from the caret.
  rbFindDown->SetChecked(true);
  FindMemoText->Show();
  if (edtFindMemoText->CanFocus()) edtFindMemoText->SetFocus();
}

void TfrmMasterFile::FindMemoTextFind(TComponent*) {
  // Both texts are searched as UTF-16 because QTextCursor counts positions in those units. An
  // index found here can then be used as a cursor position even after accented letters, which take
  // more than one byte in UTF-8.
  const std::u16string text = ToQString(edtFindMemoText->Text()).toStdU16String();
  const std::u16string memo = dbmmoCustVendMemoMemo->toPlainText().toStdU16String();
  QTextCursor cursor = dbmmoCustVendMemoMemo->textCursor();
  const auto caret = static_cast<std::size_t>(cursor.selectionStart());
  // The caret still on the last match: going down starts after it.
  const bool onMatch = cursor.hasSelection() &&
                       static_cast<std::size_t>(cursor.selectionEnd() - cursor.selectionStart()) == text.size() &&
                       ufFindMemoText(memo, text, caret, true, false) == caret;
  const std::size_t found = ufFindMemoText(memo, text, caret, rbFindDown->Checked(), onMatch);
  if (found == std::u16string::npos) {
    ufInform(ufTranslateText("No Match Found"));
    return;
  }
  // Sets the anchor at the end and the caret at the start: a match of 4 units at 10 puts the
  // anchor at 14 and the caret at 10. The selection both shows the match and lets the next search
  // recognize it.
  cursor.setPosition(static_cast<int>(found + text.size()));
  cursor.setPosition(static_cast<int>(found), QTextCursor::KeepAnchor);
  dbmmoCustVendMemoMemo->setTextCursor(cursor);
  if (dbmmoCustVendMemoMemo->CanFocus()) dbmmoCustVendMemoMemo->SetFocus();
}

}  // namespace norvik
