/*
 * Composes a text from pick lists in a modal form, opened by a button. Click fills in the keys,
 * language and starting text before ShowModal; FormShow then loads the tabs, and a tab change
 * reloads ItemList and the grid from that tab's row. A pick inserts the cell's text in the edit at
 * SavedCaret and moves on to the next tab. Add, Edit and Delete write ItemList back at once, so
 * Cancel drops the composed text but not the list changes. CurrentTab indexes the pages, TabNames
 * and TabSelection alike.
 */
#include "common/forms/name_form.h"

#include "common/forms/dictionary.h"
#include "common/forms/form_free_guard.h"
#include "common/forms/message_helpers.h"
#include "common/forms/translator.h"
#include "common/program_settings.h"
#include "common/settings_rows.h"
#include "engine/query/dataset/tessel_table.h"
#include "platform/core/conversions.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/message_service.h"

namespace norvik {

TfrmName::TfrmName(TComponent* AOwner) : TForm(AOwner) {
  SetName("frmName");
  SetCaption("Name Components");
  SetPosition(poScreenCenter);
  SetClientWidth(390);
  SetClientHeight(240);
  pnlResult = MakeControl<TPanel>(this, this, "pnlResult", 0, 0, 390, 28);
  pnlResult->SetAlign(alTop);
  edtResult = MakeControl<TEdit>(this, pnlResult, "edtResult", 4, 3, 380, 21);
  // The caret position is saved as focus leaves, because a pick happens while the grid has the
  // focus and still has to insert at the place last used in the edit.
  edtResult->OnExit = [this](TComponent*) { SavedCaret = edtResult->SelStart(); };
  edtResult->OnEnter = Handler(this, &TfrmName::edtResultEnter);
  edtResult->OnKeyUp = Handler(this, &TfrmName::edtResultKeyUp);
  pnlButtons = MakeControl<TPanel>(this, this, "pnlButtons", 310, 28, 80, 212);
  pnlButtons->SetAlign(alRight);
  int top = 4;
  for (auto [button, name, caption, click] :
       {std::tuple{&btnOK, "btnOK", "&OK", &TfrmName::btnOKClick},
        {&btnCancel, "btnCancel", "&Cancel", nullptr},
        {&btnFind, "btnFind", "&Find", &TfrmName::btnFindClick},
        {&btnAdd, "btnAdd", "&Add", &TfrmName::btnAddClick},
        {&btnEdit, "btnEdit", "&Edit", &TfrmName::btnEditClick},
        {&btnDelete, "btnDelete", "&Delete", &TfrmName::btnDeleteClick},
        {&btnHelp, "btnHelp", "&Help", &TfrmName::btnHelpClick}}) {
    *button = MakeControl<TButton>(this, pnlButtons, name, 4, top, 72, 25);
    (*button)->SetCaption(caption);
    // Cancel has no click handler: its modal result alone closes the form, and Result is not set.
    if (click) (*button)->OnClick = Handler(this, click);
    top += 28;
  }
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(mrCancel);
  pnlStatus = MakeControl<TPanel>(this, this, "pnlStatus", 0, 220, 310, 20);
  pnlStatus->SetAlign(alBottom);
  tabControl = MakeControl<TPageControl>(this, this, "tabControl", 0, 28, 310, 26);
  tabControl->SetAlign(alTop);
  tabControl->OnChange = Handler(this, &TfrmName::tabControlChange);
  grdMain = MakeControl<TStringGrid>(this, this, "grdMain", 0, 54, 310, 166);
  grdMain->SetAlign(alClient);
  grdMain->SetFixedCols(0);
  grdMain->SetFixedRows(0);
  grdMain->SetDefaultColWidth(100);
  grdMain->SetDefaultRowHeight(20);
  grdMain->SetRowCount(kComposerRows);
  grdMain->OnSelectCell = [this](TComponent*, int col, int row, bool&) {
    grdMain->SetCol(col);
    grdMain->SetRow(row);
    GridSelect();
  };
  grdMain->OnDblClick = [this](TComponent*) { GridPick(); };
  grdMain->OnKeyDown = Handler(this, &TfrmName::grdMainKeyDown);
  srcName = new TDataSource(this);
  srcName->SetName("srcName");
  OnShow = Handler(this, &TfrmName::FormShow);
  SetActiveControl(edtResult);
}

// Gives null when srcName has no data set or one of another type.
TTesselTable* TfrmName::Table() const { return dynamic_cast<TTesselTable*>(srcName->DataSet()); }

std::string TfrmName::TabCaption() const {
  return HasTab() ? tabControl->Pages(CurrentTab)->Caption() : std::string();
}

void TfrmName::FormShow(TComponent*) {
  grdMain->SetRowCount(kComposerRows);
  grdMain->SetColCount(1);
  SkipKeyUp = true;
  // One empty key is enough to replace both, so a KindKey set without a TabSetKey is dropped too.
  if (KindKey.empty() || TabSetKey.empty()) {
    KindKey = "Names";
    TabSetKey = "List Names Short";
  }
  upLoadTabs();
}

void TfrmName::upLoadTabs() {
  TabNames.Clear();
  TabNames.AddStrings(CommaListItems(ufGetMemoText(Table(), KindKey, "MemoField", TabSetKey)));
  TabSelection.Clear();
  while (tabControl->PageCount() > 0) delete tabControl->Pages(0);
  // With -1 HasTab is false, so the handlers that test it do nothing until a page is made current.
  CurrentTab = -1;
  for (int i = 0; i < TabNames.Count(); ++i) {
    auto* tab = new TTabSheet(this);
    tab->SetCaption(rTranslator ? rTranslator->ufTranslate(TabNames[i]) : TabNames[i]);
    tab->SetPageControl(tabControl);
    // One blank entry per tab keeps TabSelection parallel to TabNames; GridSelect and
    // tabControlChange index it with CurrentTab.
    TabSelection.Add("");
  }
  if (TabNames.Count() == 0) {
    ShowMessage("For developer only, No Tab is found...");
    return;
  }
  tabControl->SetActivePageIndex(0);
  tabControlChange(tabControl);
}

void TfrmName::tabControlChange(TComponent*) {
  CurrentTab = tabControl->ActivePageIndex();
  if (!HasTab()) return;
  ItemList.Clear();
  ItemList.AddStrings(
      CommaListItems(ufGetMemoText(Table(), KindKey, "MemoField", TabNames[CurrentTab])));
  upFillComposerGrid(*grdMain, ItemList);
  const int at = ufIndexOfName(ItemList, TabSelection[CurrentTab]);
  // The choice is remembered as text, not as a position, so it can be found again after items have
  // moved; a text no longer in the list is not looked for further.
  if (!TabSelection[CurrentTab].empty() && at >= 0) upSelectPosition(*grdMain, at);
  pnlStatus->SetCaption(" " + grdMain->Cells(grdMain->Col(), grdMain->Row()));
}

void TfrmName::GridSelect() {
  if (!HasTab()) return;
  const std::string text = grdMain->Cells(grdMain->Col(), grdMain->Row());
  TabSelection.Put(CurrentTab, text);
  pnlStatus->SetCaption(" " + text);
}

void TfrmName::GridPick() {
  GridSelect();
  const std::string part = grdMain->Cells(grdMain->Col(), grdMain->Row()) + ufPartSeparator(Language);
  SavedCaret = ufInsertIntoBox(*edtResult, SavedCaret, part, true);
  // With three tabs, a pick on tab 0 leads to 1 and one on 1 leads to 2; on 2 the test 3 < 3 fails
  // and the tab stays.
  if (CurrentTab + 1 < tabControl->PageCount()) {
    tabControl->SetActivePageIndex(CurrentTab + 1);
    tabControlChange(tabControl);
  }
}

void TfrmName::grdMainKeyDown(TComponent*, Word& Key, TShiftState) {
  if (Key != VK_SPACE && Key != VK_RETURN) return;
  Key = 0;
  GridPick();
}

void TfrmName::edtResultEnter(TComponent*) { upComposerBoxEnter(*edtResult, SavedCaret); }

void TfrmName::edtResultKeyUp(TComponent*, Word& Key, TShiftState) {
  if (ufComposerBoxConfirms(SkipKeyUp, Key)) btnOKClick(edtResult);
}

// Callers check HasTab first, as CurrentTab is used here unchecked. The row is looked up by the
// untranslated tab name, while the message shows the caption.
void TfrmName::upWriteItems() {
  if (!ufFindMemoRow(Table(), KindKey, TabNames[CurrentTab])) {
    ShowMessage(ufTranslateText("Can not find values: ") + KindKey + ufTranslateText(" and ") +
                TabCaption());
    return;
  }
  ufPutMemoText(Table(), KindKey, ufListToCommaText(&ItemList), "MemoField", TabNames[CurrentTab]);
}

void TfrmName::btnFindClick(TComponent*) {
  if (!HasTab()) return;
  const std::string caption = TabCaption();
  std::string text;
  if (!InputQuery(ufTranslateText("Finding a/an ") + " " + caption,
                  ufTranslateText("Please enter ") + " " + caption + ":", text)) {
    return;
  }
  upSelectPosition(*grdMain, ufFindInList(ItemList, text));
  GridSelect();
}

void TfrmName::btnAddClick(TComponent*) {
  if (!HasTab()) return;
  const std::string caption = TabCaption();
  std::string name;
  if (!InputQuery(ufTranslateText("Adding new ") + " " + caption,
                  ufTranslateText("Please enter new ") + " " + caption + ":", name)) {
    return;
  }
  name = Trim(name);
  if (name.empty()) return;
  if (!ufNewName(ItemList, name)) return;
  // The count is taken before the item is added: with five items at positions 0 to 4, the new name
  // goes to position 5.
  upPutInNextCell(*grdMain, ItemList.Count(), name);
  ItemList.Add(name);
  GridSelect();
  upWriteItems();
}

void TfrmName::btnEditClick(TComponent*) {
  if (!HasTab()) return;
  const std::string caption = TabCaption();
  const std::string oldName = grdMain->Cells(grdMain->Col(), grdMain->Row());
  std::string name = oldName;
  if (!InputQuery(ufTranslateText("Editing ") + " " + caption,
                  ufTranslateText("Please enter ") + " " + caption + ":", name)) {
    return;
  }
  if (name == oldName) return;
  grdMain->SetCells(grdMain->Col(), grdMain->Row(), name);
  // The grid and ItemList hold separate copies of the text, and ItemList is the one upWriteItems
  // stores. The item keeps its place, so the grid needs no refill.
  const int at = ItemList.IndexOf(oldName);
  if (at >= 0) ItemList.Put(at, name);
  GridSelect();
  upWriteItems();
}

void TfrmName::btnDeleteClick(TComponent*) {
  if (!HasTab()) return;
  const std::string name = Trim(grdMain->Cells(grdMain->Col(), grdMain->Row()));
  if (!ufConfirmDeleteName(ItemList, name)) return;
  const int at = ufIndexOfName(ItemList, name);
  if (at < 0) {
    ShowMessage("For developer only, lstMain error...");
    return;
  }
  ItemList.Delete(at);
  // Later items move up one place, so the whole grid is filled again; GridSelect then records the
  // text now in the current cell.
  upFillComposerGrid(*grdMain, ItemList);
  GridSelect();
  upWriteItems();
}

void TfrmName::btnHelpClick(TComponent*) {
  if (HelpIndex > 0) upShowHelp(kComposerHelpFile, HelpIndex);
}

void TfrmName::btnOKClick(TComponent*) {
  Result = edtResult->Caption();
  SetModalResult(mrOk);
}

// ---- TNameButton ---------------------------------------------------------------------------

TNameButton::TNameButton(TComponent* AOwner) : TComposerButton(AOwner) {}

// Has to run before the form is shown, because FormShow reads the table through srcName with these
// keys. Position also becomes the button's own setting. Click gives up when the result is false.
bool TNameButton::ufPrepareForm(TfrmName& Form, TFormPositions Position) {
  rFormPosition = Position;
  Form.srcName->SetDataSet(rDataSet);
  Form.KindKey = rKeyName_1;
  Form.TabSetKey = rKeyName_2;
  Form.Language = rLanguage;
  return ufPlaceForm(Form, *Form.pnlResult);
}

void TNameButton::Click() {
  TBitBtn::Click();
  rLanguage = ProgramSettings().gLanguage;
  auto* form = new TfrmName(this);
  TFormFreeGuard release(form);
  if (!ufPrepareForm(*form, rFormPosition)) return;
  form->HelpIndex = rHelpIndex;
  form->edtResult->SetCaption(BoxText());
  form->SetCaption(rTitle);
  form->grdMain->SetDefaultColWidth(rColumnWidth);
  // Without a dictionary table the form's translator stays null and upLoadTabs shows the tab names
  // untranslated. It has to be set before ShowModal, which leads to FormShow.
  if (rDictTable && rTranslator) form->rTranslator = rTranslator;
  upTranslate(*form);
  if (form->ShowModal() == mrOk) upWriteBack(form->Result);
}

}  // namespace norvik
