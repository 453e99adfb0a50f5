#include "common/forms/address_form.h"

#include "common/forms/dictionary.h"
#include "common/forms/form_free_guard.h"
#include "common/forms/message_helpers.h"
#include "common/program_settings.h"
#include "common/settings_rows.h"
#include "engine/query/dataset/tessel_table.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/message_service.h"

namespace norvik {

namespace {

constexpr const char* kEmptyCity = "EmptyCity";
constexpr const char* kRecordError = "Record Error";
constexpr int kMaxSummaryReads = 5;

// The table on its primary index, on the row (Key1, Key2); false when none.
bool FindRow(TTesselTable& table, const std::string& key1, const std::string& key2) {
  if (!table.Active()) table.Open();
  if (!table.IndexName().empty()) table.SetIndexName("");
  return table.FindKey({Variant(key1), Variant(key2)});
}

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

}  // namespace

std::string ufGetMemoText(TTesselTable* Table, const std::string& Key1, const std::string& FieldName,
                          const std::string& Key2) {
  if (!Table) {
    ShowMessage("For developer only, ufGetMemoText: Parameter error...");
    return {};
  }
  return FindRow(*Table, Key1, Key2) ? Table->FieldByName(FieldName)->AsString() : std::string();
}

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
  for (int col = 0; col < Grid.ColCount(); ++col) {
    for (int row = 0; row < Grid.RowCount(); ++row) Grid.SetCells(col, row, "");
  }
  Grid.SetColCount(std::max(1, (List.Count() + kComposerRows - 1) / kComposerRows));
  for (int i = 0; i < List.Count(); ++i) Grid.SetCells(i / kComposerRows, i % kComposerRows, List[i]);
  Grid.SetCol(0);
  Grid.SetRow(0);
}

bool ufComposerReady(const TEdit* EditBox, const TTesselTable* DataSet) {
  if (!EditBox) {
    ShowMessage("Must select edit box connecting with this button...");
    return false;
  }
  if (!DataSet) {
    ShowMessage("Must assign database table to rDataset...");
    return false;
  }
  return true;
}

std::string ufPartSeparator(TLanguages Language) {
  return Language == Japanese || Language == Taiwanese ? std::string() : std::string(" ");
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
  edtResult->OnExit = [this](TComponent*) { SavedCaret = edtResult->SelStart(); };
  pnlButtons = MakeControl<TPanel>(this, this, "pnlButtons", 330, 28, 80, 266);
  pnlButtons->SetAlign(alRight);
  struct ButtonSpec {
    TButton** button;
    const char* name;
    const char* caption;
  };
  int top = 4;
  for (const ButtonSpec& b : {ButtonSpec{&btnOK, "btnOK", "&OK"}, {&btnCancel, "btnCancel", "&Cancel"},
                              {&btnFind, "btnFind", "&Find"}, {&btnAdd, "btnAdd", "&Add"},
                              {&btnEdit, "btnEdit", "&Edit"}, {&btnDelete, "btnDelete", "&Delete"},
                              {&btnHelp, "btnHelp", "&Help"}}) {
    *b.button = MakeControl<TButton>(this, pnlButtons, b.name, 4, top, 72, 25);
    (*b.button)->SetCaption(b.caption);
    top += 30;
  }
  btnOK->OnClick = Handler(this, &TfrmAddress::btnOKClick);
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(mrCancel);
  pnlStatus = MakeControl<TPanel>(this, this, "pnlStatus", 0, 274, 330, 20);
  pnlStatus->SetAlign(alBottom);
  ProgressBar = MakeControl<TProgressBar>(this, pnlStatus, "ProgressBar", 200, 2, 120, 16);
  ProgressBar->SetVisible(false);
  PageControl = MakeControl<TPageControl>(this, this, "PageControl", 0, 28, 330, 246);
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
    grid->OnSelectCell = [this, grid](TComponent*, int col, int row, bool&) {
      grid->SetCol(col);
      grid->SetRow(row);
      GridSelect(*grid);
    };
    grid->OnDblClick = [this, grid](TComponent*) { GridPick(*grid); };
  }
  srcAddress = new TDataSource(this);
  srcAddress->SetName("srcAddress");
  OnShow = Handler(this, &TfrmAddress::FormShow);
  SetActiveControl(edtResult);
}

TTesselTable* TfrmAddress::Table() const { return dynamic_cast<TTesselTable*>(srcAddress->DataSet()); }

void TfrmAddress::ActivateTab(TTabSheet* Tab) { PageControl->SetActivePage(Tab); }

void TfrmAddress::FormShow(TComponent*) {
  for (TStringGrid* grid : {grdState, grdCity, grdRoad}) {
    grid->SetRowCount(kComposerRows);
    grid->SetColCount(1);
  }
  StateChanged = CityChanged = false;
  ActivateTab(tabState);
  PageControlChange(PageControl);
}

void TfrmAddress::PageControlChange(TComponent*) {
  TTabSheet* page = PageControl->ActivePage();
  if (page == tabState) {
    if (StateList.Count() == 0) upLoadList(*grdState, StateList, "State");
    std::string state = grdState->Cells(grdState->Col(), grdState->Row());
    if (state.empty()) state = grdState->Cells(0, 0);
    StateChanged = state != CurrentState;
    CurrentState = state;
    CurrentGrid = grdState;
    CurrentCity.clear();
    CurrentRoad.clear();
  } else if (page == tabCity) {
    if (CityList.Count() == 0 || StateChanged) upLoadList(*grdCity, CityList, "City");
    StateChanged = false;
    const std::string city = grdCity->Cells(grdCity->Col(), grdCity->Row());
    CityChanged = city != CurrentCity;
    CurrentCity = city;
    if (CurrentCity == kEmptyCity) {
      ActivateTab(tabRoad);
      ShowMessage(ufTranslateText("The current state: ") + CurrentState + "\r" +
                  ufTranslateText("has no City but Roads..."));
      PageControlChange(PageControl);
      return;
    }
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
    if (RoadList.Count() == 0 || CityChanged) {
      upLoadList(*grdRoad, RoadList, "Road");
      CityChanged = false;
    }
    CurrentRoad = grdRoad->Cells(grdRoad->Col(), grdRoad->Row());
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
  if (CurrentCity == kEmptyCity) {
    status += " - " + CurrentRoad;
  } else {
    if (!CurrentCity.empty()) status += " - " + CurrentCity;
    if (!CurrentRoad.empty()) status += " - " + CurrentRoad;
  }
  pnlStatus->SetCaption(status);
  const TTabSheet* page = PageControl->ActivePage();
  btnDelete->SetEnabled(page == tabCity || page == tabRoad);
}

void TfrmAddress::upLoadList(TStringGrid& Grid, TStringList& List, const std::string& Kind) {
  std::string key1 = "USA", key2 = "StateNames";
  if (Kind == "City") {
    key1 = CurrentState;
    key2 = "CityNames";
  } else if (Kind == "Road") {
    key1 = CurrentState;
    key2 = CurrentCity;
  }
  std::string text;
  for (int read = 0; read < kMaxSummaryReads; ++read) {
    text = ufGetMemoText(Table(), key1, "MemoField", key2);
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
    ProgressBar->SetMax(std::max(1, table->RecordCount()));
    ProgressBar->SetPosition(0);
    ProgressBar->SetVisible(true);
    for (table->First(); !table->Eof(); table->Next()) {
      ProgressBar->StepBy(1);
      const std::string field1 = table->FieldByName("Field1")->AsString();
      const std::string field2 = table->FieldByName("Field2")->AsString();
      std::string value;
      if (states && field1 != "USA") value = field1;
      if (!states && field1 == CurrentState && field2 != "CityNames") value = field2;
      if (value.empty()) continue;
      if (values.empty() || values.back() != value) values.push_back(value);
    }
    ProgressBar->SetVisible(false);
  }
  if (values.empty()) values.push_back(kRecordError);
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
  pnlStatus->SetCaption(" Updating done...");
}

void TfrmAddress::upInsertPart(const std::string& Part, bool FromGrid) {
  const std::string text = edtResult->Caption();
  const size_t at = std::min<size_t>(std::max(0, SavedCaret), text.size());
  edtResult->SetCaption(text.substr(0, at) + Part + text.substr(at));
  edtResult->SetFocus();
  // Picked in state-city-road order, the parts read road first where a blank
  // separates them; elsewhere they read in the order picked.
  const bool caretAfter = !FromGrid || Language == Japanese || Language == Taiwanese;
  const int caret = static_cast<int>(at + (caretAfter ? Part.size() : 0));
  edtResult->SetSelStart(caret);
  SavedCaret = caret;
}

void TfrmAddress::GridSelect(TStringGrid& Grid) {
  const std::string text = Grid.Cells(Grid.Col(), Grid.Row());
  if (&Grid == grdState) {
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

void TfrmAddress::GridPick(TStringGrid& Grid) {
  GridSelect(Grid);
  const std::string text = Grid.Cells(Grid.Col(), Grid.Row());
  upInsertPart(text + ufPartSeparator(Language), true);
  TTabSheet* next = &Grid == grdState ? tabCity : &Grid == grdCity ? tabRoad : nullptr;
  if (next) {
    ActivateTab(next);
    PageControlChange(PageControl);
  }
}

void TfrmAddress::btnOKClick(TComponent*) {
  Result = edtResult->Caption();
  SetModalResult(mrOk);
}

// ---- TAddressButton ------------------------------------------------------------------------

TAddressButton::TAddressButton(TComponent* AOwner) : TBitBtn(AOwner) { SetBounds(0, 0, 21, 21); }

void TAddressButton::Click() {
  TBitBtn::Click();
  rLanguage = ProgramSettings().gLanguage;
  if (!ufComposerReady(rEditBox, rDataSet)) return;
  auto* form = new TfrmAddress(this);
  TFormFreeGuard release(form);
  form->srcAddress->SetDataSet(rDataSet);
  form->Language = rLanguage;
  form->edtResult->SetCaption(rEditBox->Caption());
  if (form->ShowModal() == mrOk) rEditBox->SetCaption(form->Result);
}

}  // namespace norvik
