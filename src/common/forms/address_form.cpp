/*
 * Lets the user compose an address from stored names and puts the line into an edit box or data
 * field. One table, keyed by Field1 and Field2, holds the names; comma lists in MemoField sum up
 * the states ("USA", "StateNames"), a state's cities (state, "CityNames") and a city's roads
 * (state, city). TAddressButton creates TfrmAddress, prepares it, shows it and writes its Result
 * back. In the form, cities depend on the chosen state and roads on the chosen city, and
 * StateChanged and CityChanged tell when a dependent list must be read again.
 */
#include "common/forms/address_form.h"

#include <QWidget>
#include <algorithm>

#include "common/forms/dictionary.h"
#include "common/forms/form_free_guard.h"
#include "common/forms/message_helpers.h"
#include "common/forms/translator.h"
#include "common/program_settings.h"
#include "common/settings_rows.h"
#include "engine/query/dataset/tessel_table.h"
#include "engine/storage/data_session.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/message_service.h"

namespace norvik {

namespace {

// Stands in Field2 for a state whose roads have no city. It is stored in rows and compared with
// grid texts, so a new spelling would no longer match existing data.
constexpr const char* kEmptyCity = "EmptyCity";
// Marks a state with neither cities nor roads; like kEmptyCity it is stored in the table.
constexpr const char* kRecordError = "Record Error";
// Bounds the read-and-rebuild loop in upLoadList, so a summary that stays empty cannot keep it
// running.
constexpr int kMaxSummaryReads = 5;
constexpr int kAddressHelpContext = 1612;
constexpr int kPadWidth = 25;

// Entry i is the numeral for i, from 0 to 10. The texts are also what spbNumberClick gives the
// translator, so they double as dictionary keys.
const char* const kRomanNumerals[] = {"0", "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X"};

// The table on its primary index, on the row (Key1, Key2); false when none.
bool FindRow(TTesselTable& table, const std::string& key1, const std::string& key2) {
  if (!table.Active()) table.Open();
  // FindKey matches its values against the current index, and this search needs the one that
  // starts with both keys.
  if (!table.IndexName().empty()) table.SetIndexName("");
  return table.FindKey({Variant(key1), Variant(key2)});
}

// Brings the table into an editing state and posts nothing itself; the caller sets the fields and
// calls Post. A running edit or insert is left as it is.
void PostEdit(TTesselTable& table) {
  if (table.State() != dsEdit && table.State() != dsInsert) table.Edit();
}

TStringGrid* MakeGrid(TComponent* owner, TControl* parent, const char* name) {
  auto* grid = MakeControl<TStringGrid>(owner, parent, name, 0, 0, 300, 110);
  grid->SetAlign(alClient);
  grid->SetFixedCols(0);
  grid->SetFixedRows(0);
  grid->SetDefaultColWidth(100);
  grid->SetDefaultRowHeight(20);
  grid->SetRowCount(kComposerRows);
  grid->SetColCount(1);
  return grid;
}

// The rows one user action writes reach the table's files together or not
// at all; an action inside a running transaction joins it.
class TRowsTransaction {
 public:
  explicit TRowsTransaction(TTesselTable& table) : table_(table), directory_(table.DataDirectory()) {
    // Only the guard that starts the transaction owns it. When btnAddClick calls
    // upUpdateMemoFields, the inner guard finds one running and leaves commit and rollback to the
    // outer guard.
    if (directory_ && !directory_->InTransaction()) {
      directory_->StartTransaction();
      owned_ = true;
    }
  }
  ~TRowsTransaction() {
    // Reached without a Commit on an early return or an exception. The unfinished edit is
    // cancelled before the rollback, and the catch is needed because an exception leaving a
    // destructor would end the program.
    if (!owned_ || committed_) return;
    try {
      if (table_.State() == dsEdit || table_.State() == dsInsert) table_.Cancel();
      directory_->Rollback();
    } catch (...) {
      // The failure that brought us here is the one reported.
    }
  }
  TRowsTransaction(const TRowsTransaction&) = delete;
  TRowsTransaction& operator=(const TRowsTransaction&) = delete;
  void Commit() {
    // committed_ is set after this returns, so a commit that raises is still followed by the
    // rollback.
    if (owned_) directory_->Commit(true);
    committed_ = true;
  }

 private:
  TTesselTable& table_;
  TDataDirectory* directory_;
  bool owned_ = false;
  bool committed_ = false;
};

// Titles and prompts of Find, Add and Edit for one tab.
struct TTabTexts {
  const char* FindTitle;
  const char* FindPrompt;
  const char* AddTitle;
  const char* AddPrompt;
  const char* EditTitle;
  const char* EditPrompt;
};

constexpr TTabTexts kStateTexts{"Finding a state...",          "Please enter state name:",
                                "Adding new state name",       "Please enter new state name:",
                                "Editing current state name",  "Please enter new state name:"};
constexpr TTabTexts kCityTexts{"Finding a city...",           "Please enter city name:",
                               "Adding new city name",        "Please enter new city name:",
                               "Editing current city name",   "Please enter new city name:"};
constexpr TTabTexts kRoadTexts{"Finding a road...",           "Please enter road name:",
                               "Adding new road address",     "Please enter new road address:",
                               "Editing current road address", "Please enter new road address:"};

}  // namespace

std::string ufGetMemoText(TTesselTable* Table, const std::string& Key1, const std::string& FieldName,
                          const std::string& Key2) {
  if (!Table) {
    ShowMessage("For developer only, ufGetMemoText: Parameter error...");
    return {};
  }
  // A missing row and an empty memo give the same empty text; ufFindMemoRow tells them apart. The
  // table stays on the row found.
  return FindRow(*Table, Key1, Key2) ? Table->FieldByName(FieldName)->AsString() : std::string();
}

bool ufFindMemoRow(TTesselTable* Table, const std::string& Key1, const std::string& Key2) {
  return Table && FindRow(*Table, Key1, Key2);
}

void upComposerBoxEnter(TEdit& Box, int SavedCaret) {
  // A saved position of 0 counts as none, and the caret goes behind the text.
  if (SavedCaret == 0) Box.SetSelStart(static_cast<int>(Box.Caption().size()));
}

// Swallows one key release after SkipKeyUp was set, whatever the key. The Return that opened the
// form can be released over the box, and would otherwise confirm the address at once.
bool ufComposerBoxConfirms(bool& SkipKeyUp, Word Key) {
  if (SkipKeyUp) {
    SkipKeyUp = false;
    return false;
  }
  return Key == VK_RETURN;
}

// Changes an existing row only; a missing one is reported and not created. The row is posted here,
// so a caller with several writes that belong together must hold a transaction around them.
bool ufPutMemoText(TTesselTable* Table, const std::string& Key1, const std::string& Text,
                   const std::string& FieldName, const std::string& Key2) {
  if (!Table) {
    ShowMessage("For developer only, ufPutMemoText: Parameter error...");
    return false;
  }
  if (!FindRow(*Table, Key1, Key2)) {
    ShowMessage("For developer only, Can not find values: " + Key1 + " and " + Key2);
    return false;
  }
  PostEdit(*Table);
  Table->FieldByName(FieldName)->SetAsString(Text);
  Table->Post();
  return true;
}

void upFillComposerGrid(TStringGrid& Grid, const TStringList& List) {
  // Cells are blanked before the column count changes, so no old name can show up when the grid
  // grows again.
  for (int col = 0; col < Grid.ColCount(); ++col) {
    for (int row = 0; row < Grid.RowCount(); ++row) Grid.SetCells(col, row, "");
  }
  // Rounds up to full columns and keeps at least one: if kComposerRows were 5, 11 names would need
  // (11 + 4) / 5 = 3 columns.
  Grid.SetColCount(std::max(1, (List.Count() + kComposerRows - 1) / kComposerRows));
  // Names run down a column before the next one starts. upSelectPosition and upPutInNextCell use
  // the same division and remainder, so the three must change together.
  for (int i = 0; i < List.Count(); ++i) Grid.SetCells(i / kComposerRows, i % kComposerRows, List[i]);
  Grid.SetCol(0);
  Grid.SetRow(0);
}

void upSelectPosition(TStringGrid& Grid, int Position) {
  Grid.SetCol(Position / kComposerRows);
  Grid.SetRow(Position % kComposerRows);
}

void upPutInNextCell(TStringGrid& Grid, int Position, const std::string& Name) {
  const int col = Position / kComposerRows;
  // A name that opens a new column needs the grid widened before its cell can be set.
  if (col >= Grid.ColCount()) Grid.SetColCount(col + 1);
  Grid.SetCells(col, Position % kComposerRows, Name);
  upSelectPosition(Grid, Position);
}

// Compares whole names without regard to case; -1 means not found, which ufNewName and
// ufConfirmDeleteName rely on.
int ufIndexOfName(const TStringList& List, const std::string& Name) {
  for (int i = 0; i < List.Count(); ++i) {
    if (SameText(List[i], Name)) return i;
  }
  return -1;
}

// Gives the first name that contains Text, ignoring case. No match gives 0 as well, so the search
// then lands on the first name; an empty Text also matches there.
int ufFindInList(const TStringList& List, const std::string& Text) {
  const std::string wanted = UpperCase(Text);
  for (int i = 0; i < List.Count(); ++i) {
    if (UpperCase(List[i]).find(wanted) != std::string::npos) return i;
  }
  return 0;
}

bool ufNewName(const TStringList& List, const std::string& Name) {
  if (ufIndexOfName(List, Name) < 0) return true;
  ShowMessage(Name + ufTranslateText(", is already exist!") + "\r\r" +
              ufTranslateText("Please add new item again..."));
  return false;
}

// True only after a Yes. A name that is not in the list is reported, and the question is not
// asked.
bool ufConfirmDeleteName(const TStringList& List, const std::string& Name) {
  if (ufIndexOfName(List, Name) < 0) {
    ShowMessage(Name + ufTranslateText(", is not exist!") + "\r\r" +
                ufTranslateText("Please select again..."));
    return false;
  }
  return MessageDlg("Are you sure you want to delete item: " + Name + " ?", mtConfirmation,
                    {mbYes, mbNo}, 0) == mrYes;
}

std::string ufPartSeparator(TLanguages Language) {
  return Language == Japanese || Language == Taiwanese ? std::string() : std::string(" ");
}

int ufInsertIntoBox(TEdit& Box, int Caret, const std::string& Part, bool CaretAfter) {
  const std::string text = Box.Caption();
  // The saved caret may lie beyond a text that has become shorter since; clamping it keeps substr
  // from throwing.
  const size_t at = std::min<size_t>(std::max(0, Caret), text.size());
  Box.SetCaption(text.substr(0, at) + Part + text.substr(at));
  // The focus comes before the caret, because entering the box can run upComposerBoxEnter, which
  // may move the caret to the end.
  if (Box.CanFocus()) Box.SetFocus();
  // CaretAfter decides the reading order: "A " and then "B " inserted from position 0 give "A B "
  // with it and "B A " without it.
  const int caret = static_cast<int>(at + (CaretAfter ? Part.size() : 0));
  Box.SetSelStart(caret);
  return caret;
}

// ---- TfrmAddress ---------------------------------------------------------------------------

TfrmAddress::TfrmAddress(TComponent* AOwner) : TForm(AOwner) {
  SetName("frmAddress");
  SetCaption("Address components");
  SetPosition(poScreenCenter);
  SetClientWidth(410);
  SetClientHeight(294);
  pnlResult = MakeControl<TPanel>(this, this, "pnlResult", 0, 0, 410, 28);
  pnlResult->SetAlign(alTop);
  edtResult = MakeControl<TEdit>(this, pnlResult, "edtResult", 4, 3, 400, 21);
  // Kept on leaving the box, so that a name picked in a grid goes in where the caret was.
  edtResult->OnExit = [this](TComponent*) { SavedCaret = edtResult->SelStart(); };
  edtResult->OnEnter = Handler(this, &TfrmAddress::edtResultEnter);
  edtResult->OnKeyUp = Handler(this, &TfrmAddress::edtResultKeyUp);

  // The word pad: its captions are dictionary keys, so each language has its
  // own address words; on the right the numerals and their switch.
  pnlHeader = MakeControl<TPanel>(this, this, "pnlHeader", 0, 28, 410, 54);
  pnlHeader->SetAlign(alTop);
  for (int i = 0; i < kPadButtons; ++i) {
    // One pass makes a button in both rows. pad points to the first element of spbX or spbY, so
    // pad[i] fills the member array; the second row at i = 0 gives caption "Y1" and name "spbY1".
    for (auto [row, pad, letter] : {std::tuple{0, spbX, "X"}, {1, spbY, "Y"}}) {
      const std::string caption = letter + IntToStr(i + 1);
      TSpeedButton* button = MakeControl<TSpeedButton>(this, pnlHeader, "spb" + caption,
                                                       2 + i * kPadWidth, 2 + row * 26, kPadWidth, 25);
      button->SetCaption(caption);
      // The caption is read at the click, so a caption translated after this point is what goes
      // into the box.
      button->OnClick = [this, button](TComponent*) { PadClick(*button); };
      pad[i] = button;
    }
  }
  for (int i = 0; i < kNumerals; ++i) {
    // 0 to 5 fill the upper row and the rest the lower one. The switch takes the sixth place of
    // the lower row, so a numeral above 10 would land on it.
    const int row = i < 6 ? 0 : 1;
    const int col = row == 0 ? i : i - 6;
    TSpeedButton* button = MakeControl<TSpeedButton>(this, pnlHeader, "spbN" + IntToStr(i),
                                                     232 + col * kPadWidth, 2 + row * 26, kPadWidth, 25);
    button->SetCaption(kRomanNumerals[i]);
    button->OnClick = [this, button](TComponent*) { PadClick(*button); };
    spbN[i] = button;
  }
  spbNumber = MakeControl<TSpeedButton>(this, pnlHeader, "spbNumber", 232 + 5 * kPadWidth, 28,
                                        kPadWidth, 25, Handler(this, &TfrmAddress::spbNumberClick));
  spbNumber->SetCaption("#");
  // Tag 1 means that the buttons show Roman numerals, as they were just captioned; spbNumberClick
  // flips it.
  spbNumber->SetTag(1);

  pnlButtons = MakeControl<TPanel>(this, this, "pnlButtons", 330, 82, 80, 212);
  pnlButtons->SetAlign(alRight);
  struct ButtonSpec {
    TButton** button;
    const char* name;
    const char* caption;
    void (TfrmAddress::*click)(TComponent*);
  };
  int top = 4;
  for (const ButtonSpec& b :
       {ButtonSpec{&btnOK, "btnOK", "&OK", &TfrmAddress::btnOKClick},
        {&btnCancel, "btnCancel", "&Cancel", nullptr},
        {&btnFind, "btnFind", "&Find", &TfrmAddress::btnFindClick},
        {&btnAdd, "btnAdd", "&Add", &TfrmAddress::btnAddClick},
        {&btnEdit, "btnEdit", "&Edit", &TfrmAddress::btnEditClick},
        {&btnDelete, "btnDelete", "&Delete", &TfrmAddress::btnDeleteClick},
        {&btnHelp, "btnHelp", "&Help", &TfrmAddress::btnHelpClick}}) {
    *b.button = MakeControl<TButton>(this, pnlButtons, b.name, 4, top, 72, 25);
    (*b.button)->SetCaption(b.caption);
    // btnCancel has no handler: its modal result alone closes the form, and Result is not set.
    if (b.click) (*b.button)->OnClick = Handler(this, b.click);
    top += 30;
  }
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(mrCancel);
  pnlStatus = MakeControl<TPanel>(this, this, "pnlStatus", 0, 274, 330, 20);
  pnlStatus->SetAlign(alBottom);
  ProgressBar = MakeControl<TProgressBar>(this, pnlStatus, "ProgressBar", 200, 2, 120, 16);
  ProgressBar->SetVisible(false);
  PageControl = MakeControl<TPageControl>(this, this, "PageControl", 0, 82, 330, 192);
  PageControl->SetAlign(alClient);
  PageControl->OnChange = Handler(this, &TfrmAddress::PageControlChange);
  struct TabSpec {
    TTabSheet** tab;
    TStringGrid** grid;
    const char* name;
    const char* caption;
    const char* gridName;
  };
  for (const TabSpec& t : {TabSpec{&tabState, &grdState, "tabState", "&State", "grdState"},
                           {&tabCity, &grdCity, "tabCity", "C&ity", "grdCity"},
                           {&tabRoad, &grdRoad, "tabRoad", "&Road", "grdRoad"}}) {
    *t.tab = new TTabSheet(this);
    (*t.tab)->SetName(t.name);
    (*t.tab)->SetCaption(t.caption);
    (*t.tab)->SetPageControl(PageControl);
    TStringGrid* grid = MakeGrid(this, *t.tab, t.gridName);
    *t.grid = grid;
    // Col and Row are set first because GridSelect reads the grid's current cell, not the
    // arguments of the event.
    grid->OnSelectCell = [this, grid](TComponent*, int col, int row, bool&) {
      grid->SetCol(col);
      grid->SetRow(row);
      GridSelect(*grid);
    };
    grid->OnDblClick = [this, grid](TComponent*) { GridPick(*grid); };
    grid->OnKeyDown = [this, grid](TComponent*, Word& key, TShiftState shift) {
      GridKeyDown(*grid, key, shift);
    };
  }
  srcAddress = new TDataSource(this);
  srcAddress->SetName("srcAddress");
  OnShow = Handler(this, &TfrmAddress::FormShow);
  SetActiveControl(edtResult);
  // Uses the form's initial counts; ufPrepareForm sets language and counts later and calls it
  // again.
  upShowPad();
}

// Null when no dataset is assigned or when it is of another class.
TTesselTable* TfrmAddress::Table() const { return dynamic_cast<TTesselTable*>(srcAddress->DataSet()); }

// Switches the page and no more; where the new page's list and current name are needed, the caller
// runs PageControlChange itself.
void TfrmAddress::ActivateTab(TTabSheet* Tab) { PageControl->SetActivePage(Tab); }

// Gives the list, grid and current name of the active page as pointers to the form's own members,
// so Find, Add, Edit and Delete can share their code. A page that is neither city nor road counts
// as the state page.
TfrmAddress::TTabParts TfrmAddress::ActiveParts() {
  const TTabSheet* page = PageControl->ActivePage();
  if (page == tabCity) return {&CityList, grdCity, &CurrentCity};
  if (page == tabRoad) return {&RoadList, grdRoad, &CurrentRoad};
  return {&StateList, grdState, &CurrentState};
}

void TfrmAddress::FormShow(TComponent*) {
  for (TStringGrid* grid : {grdState, grdCity, grdRoad}) {
    grid->SetRowCount(kComposerRows);
    grid->SetColCount(1);
  }
  StateChanged = CityChanged = false;
  SkipKeyUp = true;
  // The change handler is run by hand, so the states are loaded and CurrentState is set before the
  // user acts.
  ActivateTab(tabState);
  PageControlChange(PageControl);
}

// Brings the active page up to date: reads its list when it is empty or the name it depends on has
// changed, takes over the selected name and drops the names below it. A page that cannot be used
// hands over to another one and returns.
void TfrmAddress::PageControlChange(TComponent*) {
  TTabSheet* page = PageControl->ActivePage();
  if (page == tabState) {
    if (StateList.Count() == 0) upLoadList(*grdState, StateList, "State");
    std::string state = grdState->Cells(grdState->Col(), grdState->Row());
    // The selected cell may be one of the blank ones after the last name; the first name is taken
    // instead.
    if (state.empty()) state = grdState->Cells(0, 0);
    StateChanged = state != CurrentState;
    CurrentState = state;
    CurrentGrid = grdState;
    // With CurrentCity empty the road page sends the user back, and a city selected on the next
    // visit to the city page counts as a change, so its roads are read again.
    CurrentCity.clear();
    CurrentRoad.clear();
  } else if (page == tabCity) {
    // A loaded list is kept between visits and read again only when it is empty or another state
    // was chosen.
    if (CityList.Count() == 0 || StateChanged) upLoadList(*grdCity, CityList, "City");
    StateChanged = false;
    const std::string city = grdCity->Cells(grdCity->Col(), grdCity->Row());
    CityChanged = city != CurrentCity;
    CurrentCity = city;
    // The marker is then the only entry in the list. CurrentCity keeps it, because upLoadList
    // needs it as the second key of the roads.
    if (CurrentCity == kEmptyCity) {
      ActivateTab(tabRoad);
      ShowMessage(ufTranslateText("The current state: ") + CurrentState + "\r" +
                  ufTranslateText("has no City but Roads..."));
      PageControlChange(PageControl);
      return;
    }
    // Neither cities nor roads exist, so there is no page to go on to. The state page clears
    // CurrentCity, and the marker does not linger.
    if (CurrentCity == kRecordError) {
      ActivateTab(tabState);
      ShowMessage(ufTranslateText("The current state: ") + CurrentState + "\r" +
                  ufTranslateText("has no record..."));
      PageControlChange(PageControl);
      return;
    }
    CurrentGrid = grdCity;
    CurrentRoad.clear();
  } else if (page == tabRoad) {
    if (CurrentCity.empty()) {
      ShowMessage(ufTranslateText("Must select State then City before select roads..."));
      ActivateTab(tabState);
      return;
    }
    // CityChanged is cleared only once the roads of the new city have been read.
    if (RoadList.Count() == 0 || CityChanged) {
      upLoadList(*grdRoad, RoadList, "Road");
      CityChanged = false;
    }
    CurrentRoad = grdRoad->Cells(grdRoad->Col(), grdRoad->Row());
    // An empty road list leads to a question: Yes stays on this page, where Add is at hand, and
    // other answers go back to the states.
    if (CurrentRoad.empty() && RoadList.Count() == 0 &&
        MessageDlg(ufTranslateText("The current city: ") + CurrentCity +
                       ufTranslateText(" has no Roads...") + "\r\r" +
                       ufTranslateText("Do you want to add new roads?"),
                   mtConfirmation, {mbYes, mbNo}, 0) != mrYes) {
      ActivateTab(tabState);
      PageControlChange(PageControl);
      return;
    }
    CurrentGrid = grdRoad;
  }
  upShowStatus();
}

void TfrmAddress::upShowStatus() {
  std::string status = " " + CurrentState;
  // The marker is not shown as a city; the road follows the state directly.
  if (CurrentCity == kEmptyCity) {
    status += " - " + CurrentRoad;
  } else {
    if (!CurrentCity.empty()) status += " - " + CurrentCity;
    if (!CurrentRoad.empty()) status += " - " + CurrentRoad;
  }
  pnlStatus->SetCaption(status);
  const TTabSheet* page = PageControl->ActivePage();
  // States cannot be deleted; btnDeleteClick handles cities and roads alone.
  btnDelete->SetEnabled(page == tabCity || page == tabRoad);
}

void TfrmAddress::upLoadList(TStringGrid& Grid, TStringList& List, const std::string& Kind) {
  // These keys serve Kind "State"; the branches below replace them for cities and roads.
  std::string key1 = "USA", key2 = "StateNames";
  if (Kind == "City") {
    key1 = CurrentState;
    key2 = "CityNames";
  } else if (Kind == "Road") {
    key1 = CurrentState;
    key2 = CurrentCity;
  }
  std::string text;
  // An empty summary of states or cities is rebuilt from the rows and read again. Roads exist only
  // in the memo, so there is nothing to rebuild them from and the first read counts.
  for (int read = 0; read < kMaxSummaryReads; ++read) {
    text = ufGetMemoText(Table(), key1, "MemoField", key2);
    // Without a city summary a marker row takes its place: its name becomes the single entry of
    // the list, and PageControlChange acts on it.
    if (text.empty() && Kind == "City") {
      if (FindRow(*Table(), CurrentState, kEmptyCity)) {
        text = kEmptyCity;
      } else if (FindRow(*Table(), CurrentState, kRecordError)) {
        text = kRecordError;
      }
    }
    if (!text.empty() || Kind == "Road") break;
    upUpdateMemoFields(Kind);
  }
  List.Clear();
  List.AddStrings(CommaListItems(text));
  upFillComposerGrid(Grid, List);
}

// Rebuilds the summary of all states, or of the cities of CurrentState, by walking the whole
// table, and then writes it. It moves the table's current row and leaves the lists and grids
// alone; upLoadList has to be called to show the result.
void TfrmAddress::upUpdateMemoFields(const std::string& Kind) {
  TTesselTable* table = Table();
  if (!table) return;
  const bool states = SameText(Kind, "State");
  if (!states && !SameText(Kind, "City")) {
    ShowMessage("For developer only, upUpdateMemoFields Parametr error");
    return;
  }
  pnlStatus->SetCaption(states ? " Updating states..." : " Updating.. " + CurrentState);
  const std::string key1 = states ? "USA" : CurrentState;
  const std::string key2 = states ? "StateNames" : "CityNames";
  // The summary is gathered by walking the rows on the primary index, so no
  // name of a state or city ever becomes part of an expression.
  std::vector<std::string> values;
  {
    if (!table->Active()) table->Open();
    if (!table->IndexName().empty()) table->SetIndexName("");
    TDataSet::TDisabledControls off(*table);
    // The maximum is kept at 1 or more, so an empty table still gives the bar a valid range.
    ProgressBar->SetMax(std::max(1, table->RecordCount()));
    ProgressBar->SetPosition(0);
    ProgressBar->SetVisible(true);
    for (table->First(); !table->Eof(); table->Next()) {
      ProgressBar->StepBy(1);
      const std::string field1 = table->FieldByName("Field1")->AsString();
      const std::string field2 = table->FieldByName("Field2")->AsString();
      std::string value;
      // The summary rows are passed over by their keys, "USA" in Field1 or "CityNames" in Field2;
      // otherwise a rebuild would list its own key as a name.
      if (states && field1 != "USA") value = field1;
      if (!states && field1 == CurrentState && field2 != "CityNames") value = field2;
      // An empty Field2 belongs to the bare row of a state that has no city yet, so it is not a
      // name.
      if (value.empty()) continue;
      // Looking at the last name is enough, because the primary index brings equal names together:
      // rows CA, CA, NV give CA, NV.
      if (values.empty() || values.back() != value) values.push_back(value);
    }
    ProgressBar->SetVisible(false);
  }
  // Makes values.front() valid below and marks a walk that found no names.
  if (values.empty()) values.push_back(kRecordError);
  TRowsTransaction transaction(*table);
  // A stored kRecordError row was gathered like a city name, so it comes here again on a later
  // rebuild and becomes kEmptyCity once its memo holds roads.
  if (!states && values.front() == kRecordError) {
    // A state without cities: its bare row becomes the marker its roads call for.
    if (FindRow(*table, CurrentState, kRecordError) || FindRow(*table, CurrentState, "")) {
      PostEdit(*table);
      const bool hasRoads = !table->FieldByName("MemoField")->AsString().empty();
      values.front() = hasRoads ? kEmptyCity : kRecordError;
      table->FieldByName("Field2")->SetAsString(values.front());
      table->Post();
    }
  }
  // A state whose roads have no city gets no summary; upLoadList finds its marker row instead.
  if (values.front() != kEmptyCity) {
    std::string joined;
    for (const std::string& v : values) joined += (joined.empty() ? "" : ", ") + v;
    if (FindRow(*table, key1, key2)) {
      PostEdit(*table);
    } else {
      table->Append();
      table->FieldByName("Field1")->SetAsString(key1);
      table->FieldByName("Field2")->SetAsString(key2);
    }
    table->FieldByName("MemoField")->SetAsString(joined);
    table->Post();
  }
  transaction.Commit();
  pnlStatus->SetCaption(" Updating done...");
}

void TfrmAddress::upDeleteCity(const std::string& State, const std::string& City) {
  TTesselTable* table = Table();
  if (!table || !FindRow(*table, State, City)) {
    ShowMessage("For developer only, upDeleteCity error: Key not found...");
    return;
  }
  // The city's roads are in the memo of this same row, so they go with it.
  table->Delete();
}

void TfrmAddress::upInsertPart(const std::string& Part, bool FromGrid) {
  // Picked in state-city-road order, the parts read road first where a blank
  // separates them; elsewhere they read in the order picked.
  const bool caretAfter = !FromGrid || Language == Japanese || Language == Taiwanese;
  // The returned caret is where the next part goes. With blanks as separators, picking "NY ",
  // "Albany " and "Main St " puts each in front of the last and reads "Main St Albany NY ".
  SavedCaret = ufInsertIntoBox(*edtResult, SavedCaret, Part, caretAfter);
}

void TfrmAddress::upShowPad() {
  // With LanguagePad the language decides and overwrites both counts; otherwise the counts set
  // from the button stand. A count above kPadButtons shows all of them.
  if (LanguagePad) {
    const int count = Language == Japanese ? 5 : Language == Taiwanese ? 8 : 9;
    XCount = YCount = count;
  }
  for (int i = 0; i < kPadButtons; ++i) {
    spbX[i]->SetVisible(i < XCount);
    spbY[i]->SetVisible(i < YCount);
  }
}

void TfrmAddress::PadClick(TSpeedButton& Button) {
  // A speed button need not take the focus from the box, so its OnExit may not have run; the caret
  // is read here instead.
  SavedCaret = edtResult->SelStart();
  upInsertPart(Button.Caption(), false);
}

void TfrmAddress::spbNumberClick(TComponent*) {
  // Tag 0 means digits are showing, so this click brings the Roman numerals: button 4 goes from
  // "4" to "IV", or to the translator's text for "IV" when there is a translator.
  const bool roman = spbNumber->Tag() == 0;
  for (int i = 0; i < kNumerals; ++i) {
    if (roman) {
      spbN[i]->SetCaption(rTranslator ? rTranslator->ufTranslate(kRomanNumerals[i])
                                      : std::string(kRomanNumerals[i]));
    } else {
      spbN[i]->SetCaption(IntToStr(i));
    }
  }
  spbNumber->SetTag(roman ? 1 : 0);
}

void TfrmAddress::edtResultEnter(TComponent*) { upComposerBoxEnter(*edtResult, SavedCaret); }

void TfrmAddress::edtResultKeyUp(TComponent*, Word& Key, TShiftState) {
  if (ufComposerBoxConfirms(SkipKeyUp, Key)) btnOKClick(edtResult);
}

void TfrmAddress::GridSelect(TStringGrid& Grid) {
  const std::string text = Grid.Cells(Grid.Col(), Grid.Row());
  if (&Grid == grdState) {
    // A change noted earlier is kept even when the user returns to the former name, until the page
    // that depends on it has read its list.
    StateChanged = text != CurrentState || StateChanged;
    CurrentState = text;
  } else if (&Grid == grdCity) {
    CityChanged = text != CurrentCity || CityChanged;
    CurrentCity = text;
  } else {
    CurrentRoad = text;
  }
  CurrentGrid = &Grid;
  upShowStatus();
}

void TfrmAddress::SelectInGrid(TStringGrid& Grid, int Position) {
  upSelectPosition(Grid, Position);
  // Called directly, so the current name and the status line follow the cell whether or not the
  // grid raises an event.
  GridSelect(Grid);
}

// Puts the chosen name into the box and moves on from state to city and from city to road; after a
// road the page stays.
void TfrmAddress::GridPick(TStringGrid& Grid) {
  // Has to come first, since PageControlChange below decides by the changed flags whether to read
  // the next list.
  GridSelect(Grid);
  const std::string text = Grid.Cells(Grid.Col(), Grid.Row());
  upInsertPart(text + ufPartSeparator(Language), true);
  TTabSheet* next = &Grid == grdState ? tabCity : &Grid == grdCity ? tabRoad : nullptr;
  if (next) {
    ActivateTab(next);
    PageControlChange(PageControl);
  }
}

void TfrmAddress::GridKeyDown(TStringGrid& Grid, Word& Key, TShiftState Shift) {
  if (Key == VK_SPACE || Key == VK_RETURN) {
    // Clearing the key marks it as handled, so the grid does not act on it as well.
    Key = 0;
    GridPick(Grid);
    return;
  }
  if (Key != VK_F5) return;
  // Ctrl+F5 on the states rebuilds the list of states, F5 alone there rebuilds the cities of the
  // selected state, and F5 on the cities rebuilds and shows them. On the roads F5 does nothing.
  if (&Grid == grdState && Shift.Contains(ssCtrl)) {
    upUpdateMemoFields("State");
    upLoadList(*grdState, StateList, "State");
  } else if (&Grid == grdState) {
    const std::string state = grdState->Cells(grdState->Col(), grdState->Row());
    StateChanged = StateChanged || state != CurrentState;
    CurrentState = state;
    upUpdateMemoFields("City");
  } else if (&Grid == grdCity) {
    if (CurrentState.empty()) CurrentState = grdState->Cells(grdState->Col(), grdState->Row());
    upUpdateMemoFields("City");
    upLoadList(*grdCity, CityList, "City");
  }
}

void TfrmAddress::btnOKClick(TComponent*) {
  // TAddressButton::Click writes this back when ShowModal gives mrOk.
  Result = edtResult->Caption();
  SetModalResult(mrOk);
}

void TfrmAddress::btnFindClick(TComponent*) {
  const TTabSheet* page = PageControl->ActivePage();
  const TTabTexts& texts = page == tabCity ? kCityTexts : page == tabRoad ? kRoadTexts : kStateTexts;
  std::string text;
  if (!InputQuery(texts.FindTitle, texts.FindPrompt, text)) return;
  const TTabParts parts = ActiveParts();
  SelectInGrid(*parts.Grid, ufFindInList(*parts.List, text));
}

// Replaces the whole memo of the city's row with RoadList, so callers change the list first.
// CurrentState and CurrentCity must still name that row.
void TfrmAddress::upWriteRoads() {
  ufPutMemoText(Table(), CurrentState, ufListToCommaText(&RoadList), "MemoField", CurrentCity);
}

// Adds a name to the active page. A road only changes the memo of its city's row, while a city or
// state gets a row of its own, and the summary is rebuilt from the rows within the same
// transaction.
void TfrmAddress::btnAddClick(TComponent*) {
  TTesselTable* table = Table();
  if (!table) return;
  const TTabSheet* page = PageControl->ActivePage();
  const TTabTexts& texts = page == tabCity ? kCityTexts : page == tabRoad ? kRoadTexts : kStateTexts;
  std::string name;
  if (!InputQuery(ufTranslateText(texts.AddTitle), ufTranslateText(texts.AddPrompt), name)) return;
  name = Trim(name);
  if (name.empty()) return;
  const TTabParts parts = ActiveParts();
  if (!ufNewName(*parts.List, name)) return;
  // The count before Add is the position the new name will take; with these two lines exchanged it
  // would land one cell too far.
  upPutInNextCell(*parts.Grid, parts.List->Count(), name);
  parts.List->Add(name);
  *parts.Current = name;
  // Opened before the first write; the returns below leave without a Commit, and the guard then
  // undoes what was written.
  TRowsTransaction transaction(*table);
  if (page == tabRoad) {
    upWriteRoads();
  } else if (page == tabCity) {
    // The table is asked as well as the list, because the city summary can lag behind the rows.
    if (FindRow(*table, CurrentState, name)) {
      ShowMessage("This city, " + name + ", is already exist!\r\rPlease add other city...");
      return;
    }
    table->Append();
    table->FieldByName("Field1")->SetAsString(CurrentState);
    table->FieldByName("Field2")->SetAsString(name);
    table->Post();
    CityChanged = true;
    upUpdateMemoFields("City");
  } else {
    // FindRow needs both keys; this index finds a state by name alone, whatever its second key.
    table->SetIndexName("byField1");
    const bool exists = table->FindKey({Variant(name)});
    table->SetIndexName("");
    if (exists) {
      ShowMessage("This state, " + name +
                  ", is already exist!\r\rPlease select it then add new city...");
      return;
    }
    // The row has no Field2 yet. It is the bare row that a later rebuild of the cities turns into
    // a marker.
    table->Append();
    table->FieldByName("Field1")->SetAsString(name);
    table->Post();
    StateChanged = true;
    upUpdateMemoFields("State");
  }
  transaction.Commit();
  upShowStatus();
}

void TfrmAddress::upRenameState(const std::string& OldName, const std::string& NewName) {
  TTesselTable& table = *Table();
  // The second keys of the state's rows, gathered first: renaming moves a row
  // within the index being walked.
  std::vector<std::string> cities;
  if (!table.IndexName().empty()) table.SetIndexName("");
  for (table.First(); !table.Eof(); table.Next()) {
    if (table.FieldByName("Field1")->AsString() == OldName) {
      cities.push_back(table.FieldByName("Field2")->AsString());
    }
  }
  for (const std::string& city : cities) {
    // Each row is looked up again by its old key, since the Post before it may have moved the
    // table's position. Summary and marker rows were gathered too, so they follow the new name.
    if (!FindRow(table, OldName, city)) continue;
    table.Edit();
    table.FieldByName("Field1")->SetAsString(NewName);
    table.Post();
  }
}

void TfrmAddress::btnEditClick(TComponent*) {
  TTesselTable* table = Table();
  if (!table) return;
  const TTabSheet* page = PageControl->ActivePage();
  const TTabTexts& texts = page == tabCity ? kCityTexts : page == tabRoad ? kRoadTexts : kStateTexts;
  const TTabParts parts = ActiveParts();
  // A copy, because *parts.Current is overwritten before the old name is needed to find the rows.
  const std::string oldName = *parts.Current;
  std::string name = oldName;
  if (!InputQuery(ufTranslateText(texts.EditTitle), ufTranslateText(texts.EditPrompt), name)) return;
  // An empty name would leave rows without their key; the same name changes nothing.
  if (name.empty() || name == oldName) return;
  parts.Grid->SetCells(parts.Grid->Col(), parts.Grid->Row(), name);
  // A name that is not in the list gives a negative index, and the list is then left alone.
  const int at = parts.List->IndexOf(oldName);
  if (at >= 0) parts.List->Put(at, name);
  *parts.Current = name;
  TRowsTransaction transaction(*table);
  if (page == tabRoad) {
    upWriteRoads();
  } else if (page == tabCity) {
    // When the old name has no row, the state's bare row is used, and naming the city turns it
    // into a city row.
    if (FindRow(*table, CurrentState, oldName) || FindRow(*table, CurrentState, "")) {
      table->Edit();
      table->FieldByName("Field2")->SetAsString(name);
      table->Post();
    }
    CityChanged = true;
    upUpdateMemoFields("City");
  } else {
    upRenameState(oldName, name);
    StateChanged = true;
    upUpdateMemoFields("State");
  }
  transaction.Commit();
  upShowStatus();
}

// Removes the name from list and grid first and then from the table. The road branch depends on
// this order, since upWriteRoads saves RoadList as it stands.
void TfrmAddress::btnDeleteClick(TComponent*) {
  const TTabSheet* page = PageControl->ActivePage();
  if (page != tabCity && page != tabRoad) return;
  const TTabParts parts = ActiveParts();
  const std::string name = Trim(*parts.Current);
  if (!ufConfirmDeleteName(*parts.List, name)) return;
  const int at = ufIndexOfName(*parts.List, name);
  if (at < 0) {
    ShowMessage("For developer only, lstCurrent error...");
    return;
  }
  parts.List->Delete(at);
  // The names after the removed one move up a cell, so the grid is filled anew.
  upFillComposerGrid(*parts.Grid, *parts.List);
  if (page == tabRoad) {
    upWriteRoads();
  } else {
    // The city summary keeps the name until the next add, edit or F5.
    upDeleteCity(CurrentState, name);
    CityChanged = true;
  }
  // Refilling moved the selection to the first cell; this makes its name the current one.
  GridSelect(*parts.Grid);
}

void TfrmAddress::btnHelpClick(TComponent*) { upShowHelp(kComposerHelpFile, kAddressHelpContext); }

// ---- TComposerButton -----------------------------------------------------------------------

TComposerButton::TComposerButton(TComponent* AOwner) : TBitBtn(AOwner) { SetBounds(0, 0, 21, 21); }

void TComposerButton::Notification(TComponent* AComponent, TOperation Operation) {
  TBitBtn::Notification(AComponent, Operation);
  // On removal the pointers to that component are dropped, so none is left dangling. The tests are
  // separate, since one component may be held in more than one role.
  if (Operation != opRemove) return;
  if (AComponent == rDataSet) rDataSet = nullptr;
  if (AComponent == rTranslator) rTranslator = nullptr;
  if (AComponent == rEditBox) rEditBox = nullptr;
}

namespace {

// Gives the field link of a data-aware box. A plain edit box gives null, and so does a null box,
// because dynamic_cast passes null through.
TFieldDataControl* DataAwareBox(TControl* box) {
  if (auto* edit = dynamic_cast<TDBEdit*>(box)) return edit;
  if (auto* memo = dynamic_cast<TDBMemo*>(box)) return memo;
  return nullptr;
}

}  // namespace

// Checks what the button is connected to and places the form; after false, which follows a
// message, the form must not be shown. The dataset of a data-aware box is put into edit here, so
// that upWriteBack can set the field later.
bool TComposerButton::ufPlaceForm(TForm& Form, TPanel& ResultPanel) {
  // Cleared first, so a source from an earlier click is not used after the box has changed.
  EditSource = nullptr;
  if (TFieldDataControl* dataBox = DataAwareBox(rEditBox)) {
    EditSource = dataBox->DataSource();
    TDataSet* dataSet = EditSource ? EditSource->DataSet() : nullptr;
    if (!dataSet) {
      ShowMessage("Must select table dataset connecting with this button...");
      return false;
    }
    if (!dataSet->Active()) dataSet->Open();
    if (dataSet->State() != dsEdit && dataSet->State() != dsInsert) dataSet->Edit();
  }
  if (!rEditBox) {
    ShowMessage("Must select edit box connecting with this button...");
    return false;
  }
  const QPoint topLeft = rEditBox->Widget()->mapToGlobal(QPoint(0, 0));
  const QPoint bottomRight =
      rEditBox->Widget()->mapToGlobal(QPoint(rEditBox->Width(), rEditBox->Height()));
  if (!rDataSet) {
    ShowMessage("Must assign database table to rDataset...");
    return false;
  }
  if (rFormPosition == TFormPositions::fpCenter) {
    Form.SetPosition(poScreenCenter);
    return true;
  }
  // Read before the border goes and set again afterwards, because a change of border style can
  // alter the client height.
  const int height = Form.ClientHeight();
  Form.SetBorderStyle(bsNone);
  Form.SetPosition(poDesigned);
  Form.SetClientHeight(height);
  if (rFormPosition == TFormPositions::fpAbove) {
    // With the box at y = 500 and a height of 294 the form starts at 204, which leaves a gap of 2.
    // The result panel moves to the bottom, next to the box.
    Form.SetTop(topLeft.y() - height - 2);
    ResultPanel.SetAlign(alBottom);
  } else {
    Form.SetTop(bottomRight.y() + 1);
  }
  Form.SetLeft(topLeft.x() - 1);
  return true;
}

std::string TComposerButton::BoxText() const { return rEditBox ? rEditBox->Caption() : std::string(); }

void TComposerButton::upWriteBack(const std::string& Line) {
  TFieldDataControl* dataBox = DataAwareBox(rEditBox);
  // A data-aware box is written through its field, so the row itself receives the line; it is not
  // posted here. Any other box just gets the new caption.
  if (EditSource && dataBox && EditSource->DataSet()) {
    EditSource->DataSet()->FieldByName(dataBox->DataField())->SetAsString(Line);
  } else if (rEditBox) {
    rEditBox->SetCaption(Line);
  }
}

void TComposerButton::upTranslate(TForm& Form) {
  // Without both a dictionary table and a translator the form keeps the captions it was built
  // with.
  if (!rDictTable || !rTranslator) return;
  rTranslator->SetrDataSet(rDictTable);
  rTranslator->SetrLanguage(rLanguage);
  rTranslator->upTranslateForm(&Form);
}

// ---- TAddressButton ------------------------------------------------------------------------

TAddressButton::TAddressButton(TComponent* AOwner) : TComposerButton(AOwner) {}

bool TAddressButton::ufPrepareForm(TfrmAddress& Form, TFormPositions Position) {
  // Stored first, because ufPlaceForm reads the position from the member.
  rFormPosition = Position;
  Form.srcAddress->SetDataSet(rDataSet);
  Form.Language = rLanguage;
  Form.LanguagePad = rButtonLanguage;
  Form.XCount = rButtonsTop;
  Form.YCount = rButtonsBottom;
  // Needs the language and the counts assigned above.
  Form.upShowPad();
  return ufPlaceForm(Form, *Form.pnlResult);
}

void TAddressButton::Click() {
  TBitBtn::Click();
  rLanguage = ProgramSettings().gLanguage;
  auto* form = new TfrmAddress(this);
  // Declared right after the form is created, so the early return below releases it too.
  TFormFreeGuard release(form);
  if (!ufPrepareForm(*form, rFormPosition)) return;
  // The form gets the translator under the same condition that upTranslate tests, so numerals and
  // captions are translated together or not at all.
  if (rDictTable && rTranslator) form->rTranslator = rTranslator;
  upTranslate(*form);
  // The user works on a copy of the text; the box itself changes only after mrOk.
  form->edtResult->SetCaption(BoxText());
  if (form->ShowModal() == mrOk) upWriteBack(form->Result);
}

}  // namespace norvik
