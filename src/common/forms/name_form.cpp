#include "common/forms/name_form.h"

#include "common/forms/dictionary.h"
#include "common/forms/form_free_guard.h"
#include "common/forms/translator.h"
#include "common/program_settings.h"
#include "common/settings_rows.h"
#include "engine/query/dataset/tessel_table.h"
#include "platform/core/conversions.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/message_service.h"

namespace norvik {

namespace {

int IndexOfText(const TStringList& list, const std::string& text) {
  for (int i = 0; i < list.Count(); ++i) {
    if (SameText(list[i], text)) return i;
  }
  return -1;
}

}  // namespace

TfrmName::TfrmName(TComponent* AOwner) : TForm(AOwner) {
  SetName("frmName");
  SetCaption("Name Components");
  SetPosition(poScreenCenter);
  SetClientWidth(390);
  SetClientHeight(240);
  pnlResult = MakeControl<TPanel>(this, this, "pnlResult", 0, 0, 390, 28);
  pnlResult->SetAlign(alTop);
  edtResult = MakeControl<TEdit>(this, pnlResult, "edtResult", 4, 3, 380, 21);
  edtResult->OnExit = [this](TComponent*) { SavedCaret = edtResult->SelStart(); };
  pnlButtons = MakeControl<TPanel>(this, this, "pnlButtons", 310, 28, 80, 212);
  pnlButtons->SetAlign(alRight);
  int top = 4;
  for (auto [button, name, caption] :
       {std::tuple{&btnOK, "btnOK", "&OK"}, {&btnCancel, "btnCancel", "&Cancel"},
        {&btnFind, "btnFind", "&Find"}, {&btnAdd, "btnAdd", "&Add"}, {&btnEdit, "btnEdit", "&Edit"},
        {&btnDelete, "btnDelete", "&Delete"}, {&btnHelp, "btnHelp", "&Help"}}) {
    *button = MakeControl<TButton>(this, pnlButtons, name, 4, top, 72, 25);
    (*button)->SetCaption(caption);
    top += 28;
  }
  btnOK->OnClick = Handler(this, &TfrmName::btnOKClick);
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(mrCancel);
  btnAdd->OnClick = Handler(this, &TfrmName::btnAddClick);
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
  srcName = new TDataSource(this);
  srcName->SetName("srcName");
  OnShow = Handler(this, &TfrmName::FormShow);
  SetActiveControl(edtResult);
}

TTesselTable* TfrmName::Table() const { return dynamic_cast<TTesselTable*>(srcName->DataSet()); }

void TfrmName::FormShow(TComponent*) {
  grdMain->SetRowCount(kComposerRows);
  grdMain->SetColCount(1);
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
  for (int i = 0; i < TabNames.Count(); ++i) {
    auto* tab = new TTabSheet(this);
    tab->SetCaption(rTranslator ? rTranslator->ufTranslate(TabNames[i]) : TabNames[i]);
    tab->SetPageControl(tabControl);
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
  if (CurrentTab < 0 || CurrentTab >= TabNames.Count()) return;
  ItemList.Clear();
  ItemList.AddStrings(
      CommaListItems(ufGetMemoText(Table(), KindKey, "MemoField", TabNames[CurrentTab])));
  upFillComposerGrid(*grdMain, ItemList);
  const int at = IndexOfText(ItemList, TabSelection[CurrentTab]);
  if (!TabSelection[CurrentTab].empty() && at >= 0) {
    grdMain->SetCol(at / kComposerRows);
    grdMain->SetRow(at % kComposerRows);
  }
  pnlStatus->SetCaption(" " + grdMain->Cells(grdMain->Col(), grdMain->Row()));
}

void TfrmName::GridSelect() {
  if (CurrentTab < 0 || CurrentTab >= TabSelection.Count()) return;
  const std::string text = grdMain->Cells(grdMain->Col(), grdMain->Row());
  TabSelection.Put(CurrentTab, text);
  pnlStatus->SetCaption(" " + text);
}

void TfrmName::GridPick() {
  GridSelect();
  const std::string part = grdMain->Cells(grdMain->Col(), grdMain->Row()) + ufPartSeparator(Language);
  const std::string text = edtResult->Caption();
  const size_t at = std::min<size_t>(std::max(0, SavedCaret), text.size());
  edtResult->SetCaption(text.substr(0, at) + part + text.substr(at));
  edtResult->SetFocus();
  SavedCaret = static_cast<int>(at + part.size());
  edtResult->SetSelStart(SavedCaret);
  if (CurrentTab + 1 < tabControl->PageCount()) {
    tabControl->SetActivePageIndex(CurrentTab + 1);
    tabControlChange(tabControl);
  }
}

void TfrmName::btnAddClick(TComponent*) {
  if (CurrentTab < 0 || CurrentTab >= TabNames.Count()) return;
  const std::string caption = tabControl->Pages(CurrentTab)->Caption();
  std::string name;
  if (!InputQuery(ufTranslateText("Adding new ") + " " + caption,
                  ufTranslateText("Please enter new ") + " " + caption + ":", name)) {
    return;
  }
  name = Trim(name);
  if (name.empty()) return;
  if (IndexOfText(ItemList, name) >= 0) {
    ShowMessage(name + ufTranslateText(", is already exist!") + "\r\r" +
                ufTranslateText("Please add new item again..."));
    return;
  }
  ItemList.Add(name);
  upFillComposerGrid(*grdMain, ItemList);
  const int at = ItemList.Count() - 1;
  grdMain->SetCol(at / kComposerRows);
  grdMain->SetRow(at % kComposerRows);
  ufPutMemoText(Table(), KindKey, ufListToCommaText(&ItemList), "MemoField", TabNames[CurrentTab]);
}

void TfrmName::btnOKClick(TComponent*) {
  Result = edtResult->Caption();
  SetModalResult(mrOk);
}

TNameButton::TNameButton(TComponent* AOwner) : TBitBtn(AOwner) { SetBounds(0, 0, 21, 21); }

void TNameButton::Click() {
  TBitBtn::Click();
  rLanguage = ProgramSettings().gLanguage;
  if (!ufComposerReady(rEditBox, rDataSet)) return;
  auto* form = new TfrmName(this);
  TFormFreeGuard release(form);
  form->srcName->SetDataSet(rDataSet);
  form->KindKey = rKeyName_1;
  form->TabSetKey = rKeyName_2;
  form->Language = rLanguage;
  form->HelpIndex = rHelpIndex;
  form->edtResult->SetCaption(rEditBox->Caption());
  form->SetCaption(rTitle);
  form->grdMain->SetDefaultColWidth(rColumnWidth);
  if (rTranslator) {
    rTranslator->SetrLanguage(rLanguage);
    form->rTranslator = rTranslator;
    rTranslator->upTranslateForm(form);
  }
  if (form->ShowModal() == mrOk) rEditBox->SetCaption(form->Result);
}

}  // namespace norvik
