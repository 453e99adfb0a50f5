/*
 * Implements the lookup window, a grid with a search box and a choice of sort keys, and the text
 * search window that scans a dataset record by record. Choosing a sort key sets Indexed,
 * SearchField and SearchKind, and these decide which search box shows and how upSearch finds a
 * record. The field, label and width lists describe the columns by position, so a field is moved
 * in all three together. srcMain's dataset and the lists must be set before upPrepareForm. The
 * text search window works on the same dataset and reports its hit in FoundField, which the lookup
 * window then makes the first column and search field.
 */
#include "common/forms/lookup_form.h"

#include <QFontMetrics>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "common/date_text.h"
#include "common/forms/date_edit.h"
#include "common/forms/db_memo_edit.h"
#include "common/forms/dictionary.h"
#include "common/forms/form_free_guard.h"
#include "common/forms/message_helpers.h"
#include "engine/query/dataset/tessel_table.h"
#include "platform/core/conversions.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/ui/application.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/message_service.h"

namespace norvik {

namespace {

// Used for a column whose width is missing, not a number, or not positive.
constexpr int kDefaultWidthChars = 20;
constexpr int kMinHeight = 200;
constexpr int kMinWidth = 260;

// Memo and blob fields fall under the default, so a text search includes them.
bool Searchable(TFieldType type) {
  switch (type) {
    case ftUnknown:
    case ftBoolean:
    case ftBCD:
    case ftGraphic:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftCursor:
      return false;
    default:
      return true;
  }
}

// Ignores case and returns the first match, or -1 when there is none.
int IndexOfText(const TStringList& list, const std::string& text) {
  for (int i = 0; i < list.Count(); ++i) {
    if (SameText(list[i], text)) return i;
  }
  return -1;
}

bool IsMemo(const TField& field) {
  return field.DataType() == ftBlob || field.DataType() == ftMemo || field.DataType() == ftFmtMemo;
}

// The grid shows one line of a memo: up to the first carriage return, or the
// second line when the text begins with one.
void FirstMemoLine(TField* field, std::string& text, bool) {
  text = field->AsString();
  std::string_view all = text;
  // Skips at most two characters, so "\r\nabc\rdef" gives "abc" and a lone "\r" gives an empty
  // text. Without a further carriage return the whole rest is taken.
  if (!all.empty() && all.front() == '\r') all.remove_prefix(std::min<size_t>(2, all.size()));
  text = std::string(all.substr(0, all.find('\r')));
}

// What a text search looks in: the whole of a memo, else the display text.
std::string SearchedText(const TField& field) {
  return IsMemo(field) ? field.AsString() : field.DisplayText();
}

// Returns the fields of the table's current index in key order, or an empty list when no
// definition carries the index's name.
std::vector<std::string> IndexFields(TTesselTable& table) {
  const std::string name = table.IndexName();
  table.IndexDefs().Update();
  for (int i = 0; i < table.IndexDefs().Count(); ++i) {
    const TIndexDef& def = table.IndexDefs()[i];
    if (SameText(def.Name(), name)) {
      std::vector<std::string> fields;
      std::string item;
      // The added semicolon closes the last item, so "Last;First" yields both names. Blank items
      // are skipped.
      for (char c : def.Fields() + ";") {
        if (c == ';') {
          if (!Trim(item).empty()) fields.push_back(Trim(item));
          item.clear();
        } else {
          item += c;
        }
      }
      return fields;
    }
  }
  return {};
}

// Whether the last character of Text has two bytes, for the languages whose
// code pages have double-byte characters.
bool ufEndsWithDoubleByte(const std::string& Text, TLanguages Language) {
  if (Language != Chinese && Language != Japanese && Language != Korean && Language != Taiwanese) {
    return false;
  }
  // The text is walked from its start because a trailing byte can have any value and does not
  // identify itself. The bytes 41 82 60 (hex) split into 41 and the pair 82 60, so the result is
  // true; a high byte with nothing after it counts as single.
  bool lastDouble = false;
  for (size_t i = 0; i < Text.size(); ++i) {
    lastDouble = (static_cast<unsigned char>(Text[i]) & 0x80) != 0 && i + 1 < Text.size();
    if (lastDouble) ++i;
  }
  return lastDouble;
}

}  // namespace

// A null dataset or a missing field gives skUnknown, as does a type not listed here.
TLookupSearchKind ufSearchKind(TDataSet* DataSet, const std::string& FieldName) {
  TField* field = DataSet ? DataSet->FindField(FieldName) : nullptr;
  if (!field) return skUnknown;
  switch (field->DataType()) {
    case ftDate:
    case ftDateTime:
      return skDate;
    case ftBlob:
    case ftMemo:
    case ftFmtMemo:
      return skMemo;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftCurrency:
      return skNumber;
    case ftString:
      return skText;
    default:
      return skUnknown;
  }
}

// ---- TfrmDBTextSearch ----------------------------------------------------------------------

TfrmDBTextSearch::TfrmDBTextSearch(TComponent* AOwner) : TForm(AOwner) {
  SetName("frmDBTextSearch");
  SetCaption("Search text in table");
  SetPosition(poScreenCenter);
  SetClientWidth(316);
  SetClientHeight(100);
  lblSearchText = MakeControl<TLabel>(this, this, "lblSearchText", 8, 8, 80, 16);
  lblSearchText->SetCaption("Search text:");
  cbxSearchText = MakeControl<TComboBox>(this, this, "cbxSearchText", 8, 26, 240, 21);
  cbxSearchText->OnChange = Handler(this, &TfrmDBTextSearch::cbxSearchTextChange);
  spbSearch = MakeControl<TSpeedButton>(this, this, "spbSearch", 256, 24, 25, 25,
                                        Handler(this, &TfrmDBTextSearch::spbSearchClick));
  // Stays disabled until cbxSearchTextChange sees some text.
  spbSearch->SetEnabled(false);
  spbCancel = MakeControl<TSpeedButton>(this, this, "spbCancel", 284, 24, 25, 25,
                                        Handler(this, &TfrmDBTextSearch::spbCancelClick));
  ProgressBar = MakeControl<TProgressBar>(this, this, "ProgressBar", 8, 64, 300, 16);
  ProgressBar->SetMin(0);
  ProgressBar->SetMax(100);
  ProgressBar->SetStep(1);
  srcFind = new TDataSource(this);
  srcFind->SetName("srcFind");
  OnActivate = Handler(this, &TfrmDBTextSearch::FormActivate);
}

void TfrmDBTextSearch::AddToHistory(const std::string& Text) {
  if (cbxSearchText->Items().IndexOf(Text) < 0) cbxSearchText->Items().Add(Text);
}

// Selects the last searched text if it is in the history, else the first entry; an empty history
// leaves the box alone.
void TfrmDBTextSearch::FormActivate(TComponent*) {
  if (cbxSearchText->Items().Count() > 0) {
    const int index = SearchText.empty() ? -1 : cbxSearchText->Items().IndexOf(SearchText);
    cbxSearchText->SetItemIndex(index < 0 ? 0 : index);
  }
  SetCaption(ufTranslateText(Caption()));
  lblSearchText->SetCaption(ufTranslateText(lblSearchText->Caption()));
}

void TfrmDBTextSearch::cbxSearchTextChange(TComponent*) {
  spbSearch->SetEnabled(!cbxSearchText->Caption().empty());
  SearchText = Trim(cbxSearchText->Caption());
}

// Only sets the flag and the modal result; a running scan notices the flag in ufSearchField after
// it has handled pending events.
void TfrmDBTextSearch::spbCancelClick(TComponent*) {
  Cancelled = true;
  SetModalResult(mrCancel);
}

void TfrmDBTextSearch::spbSearchClick(TComponent*) {
  TDataSet* dataSet = srcFind->DataSet();
  if (!dataSet || !dataSet->Active() || cbxSearchText->Caption().empty()) return;
  // Start 1 continues with the record after the current one. When SearchText is empty, as a failed
  // search leaves it, the text comes from the box and the search starts at the first record.
  int start = 1;
  if (SearchText.empty()) {
    SearchText = Trim(cbxSearchText->Caption());
    start = 0;
  }
  if (SearchFieldList.Count() == 0) {
    for (int i = 0; i < dataSet->FieldCount(); ++i) {
      TField* field = dataSet->Fields().Fields(i);
      if (Searchable(field->DataType())) SearchFieldList.Add(field->FieldName());
    }
  }
  if (ufSearchTable(dataSet, SearchText, start) < 1) {
    SearchText.clear();
    SetModalResult(mrCancel);
    return;
  }
  AddToHistory(SearchText);
  SetModalResult(mrOk);
}

// Repeats a search without showing this window, beginning after the current record so that the
// present hit is not found again.
void TfrmDBTextSearch::upFindNext(const std::string& Text) {
  TDataSet* dataSet = srcFind->DataSet();
  if (!dataSet || !dataSet->Active() || Text.empty()) return;
  if (ufSearchTable(dataSet, Text, 1) > 0) AddToHistory(Text);
}

// Returns the 1-based position of the hit in the field's text, 0 when nothing was found, and -1
// without a text or dataset or when the user declines to start over.
int TfrmDBTextSearch::ufSearchTable(TDataSet* DataSet, const std::string& Text, int Start) {
  if (Text.empty() || !DataSet) return -1;
  Cancelled = false;
  TDataSet::TDisabledControls off(*DataSet);
  // With a single record, 1 < 1 fails and the search goes to First, so that record is still
  // examined.
  if (Start > 0 && Start < DataSet->RecordCount()) {
    DataSet->MoveBy(Start);
  } else {
    DataSet->First();
  }
  // Moving on from the last record ends here, and so does an empty dataset.
  if (DataSet->Eof()) {
    if (!ufConfirm(ufTranslateText("End of table.") + "\r" +
                   ufTranslateText("Do you want to search from beginning?"))) {
      return -1;
    }
    DataSet->First();
  }
  if (SearchFieldList.Count() == 0) {
    for (int i = 0; i < DataSet->FieldCount(); ++i) {
      TField* field = DataSet->Fields().Fields(i);
      if (Searchable(field->DataType())) SearchFieldList.Add(field->FieldName());
    }
  }
  int result = 0;
  // Fields are searched one after another, each to the end of the table, so a distant hit in the
  // first field wins over a nearer one in the second. A scan without a hit returns to its starting
  // record, which gives each field the same range.
  for (int i = 0; i < SearchFieldList.Count(); ++i) {
    // A cancel during one field's scan must be seen here, because the next call of ufSearchField
    // resets the flag.
    if (Cancelled) {
      ShowMessage(ufTranslateText("Search text canceled by user."));
      break;
    }
    TField* field = DataSet->FindField(SearchFieldList[i]);
    if (!field || !Searchable(field->DataType())) continue;
    result = ufSearchField(DataSet, SearchFieldList[i], false, Text);
    if (result > 0) break;
  }
  if (result <= 0) {
    ShowMessage("\"" + SearchText + "\" " + ufTranslateText("Search text not found."));
  }
  return result;
}

// Scans one field from the current record, or from the first when StartAtFirst is set. A hit
// leaves the dataset on its record; otherwise, also after a cancel, the dataset goes back to where
// it stood.
int TfrmDBTextSearch::ufSearchField(TDataSet* DataSet, const std::string& FieldName,
                                    bool StartAtFirst, const std::string& Text) {
  if (!DataSet || Text.empty()) return -1;
  if (!DataSet->Active()) DataSet->Open();
  TField* field = DataSet->FindField(FieldName);
  if (!field) return -1;
  Cancelled = false;
  const TBookmark start = DataSet->GetBookmark();
  TDataSet::TDisabledControls off(*DataSet);
  if (StartAtFirst) DataSet->First();
  // At least 1, so that an empty dataset does not give the bar an empty range.
  ProgressBar->SetMax(std::max(1, DataSet->RecordCount()));
  ProgressBar->SetPosition(std::max(0, DataSet->RecNo()));
  // Both sides are put in upper case, which makes the comparison ignore case.
  const std::string wanted = UpperCase(Text);
  int result = 0;
  while (!DataSet->Eof() && !Cancelled) {
    ProgressBar->StepIt();
    // Pending events run here, so the Cancel button can be pressed.
    if (Application) Application->ProcessMessages();
    if (OnProgress) OnProgress(this);
    if (Cancelled) break;
    const size_t at = UpperCase(SearchedText(*field)).find(wanted);
    if (at != std::string::npos) {
      // One is added so that a hit at the very start, offset 0, still counts as greater than 0.
      result = static_cast<int>(at) + 1;
      break;
    }
    DataSet->Next();
  }
  FoundField = result > 0 ? field->FieldName() : std::string();
  // The bookmark is tested first because the starting record may no longer be reachable.
  if (result <= 0 && DataSet->BookmarkValid(start)) DataSet->GotoBookmark(start);
  ProgressBar->SetPosition(0);
  return result;
}

// ---- TfrmLookup ----------------------------------------------------------------------------

TfrmLookup::TfrmLookup(TComponent* AOwner) : TForm(AOwner) {
  SetName("frmLookup");
  SetCaption("Lookup Dialog");
  SetClientWidth(395);
  SetClientHeight(250);
  SetFont({"Times New Roman", 10, {}, clWindowText});

  pnlTextBox = MakeControl<TPanel>(this, this, "pnlTextBox", 0, 0, 395, 44);
  pnlTextBox->SetAlign(alTop);
  pnlSort = MakeControl<TPanel>(this, pnlTextBox, "pnlSort", 244, 0, 151, 44);
  pnlSort->SetAlign(alRight);
  pnlSearch = MakeControl<TPanel>(this, pnlTextBox, "pnlSearch", 0, 0, 244, 44);
  pnlSearch->SetAlign(alClient);
  lblSearch = MakeControl<TLabel>(this, pnlSearch, "lblSearch", 8, 2, 60, 16);
  lblSearch->SetCaption("Search:");
  edtSearch = MakeControl<TEdit>(this, pnlSearch, "edtSearch", 8, 18, 228, 21);
  edtSearch->OnKeyPress = [this](TComponent*, char& key) { edtSearchKeyPress(key); };
  edtSearch->OnKeyDown = Handler(this, &TfrmLookup::edtSearchKeyDown);
  edtSearch->OnEnter = Handler(this, &TfrmLookup::edtSearchEnter);
  edtSearch->OnExit = Handler(this, &TfrmLookup::edtSearchExit);
  // Lies exactly over edtSearch; upSetSearchKind shows one of the two and hides the other.
  edtDateSearch = MakeControl<TcDateEdit>(this, pnlSearch, "edtDateSearch", 8, 18, 228, 21);
  edtDateSearch->SetVisible(false);
  edtDateSearch->OnEnter = Handler(this, &TfrmLookup::edtDateSearchEnter);
  edtDateSearch->OnExit = Handler(this, &TfrmLookup::edtDateSearchExit);
  edtDateSearch->OnKeyUp = Handler(this, &TfrmLookup::edtDateSearchKeyUp);
  spbGoSearch = MakeControl<TSpeedButton>(this, pnlSearch, "spbGoSearch", 214, 18, 22, 21,
                                          Handler(this, &TfrmLookup::spbGoSearchClick));
  spbGoSearch->SetVisible(false);
  lblOrders = MakeControl<TLabel>(this, pnlSort, "lblOrders", 4, 2, 80, 16);
  lblOrders->SetCaption("Sort Keys:");
  cbxOrders = MakeControl<TComboBox>(this, pnlSort, "cbxOrders", 4, 18, 143, 21);
  cbxOrders->SetStyle(csDropDownList);
  cbxOrders->OnChange = Handler(this, &TfrmLookup::cbxOrdersChange);

  pnlButtons = MakeControl<TPanel>(this, this, "pnlButtons", 0, 214, 395, 36);
  pnlButtons->SetAlign(alBottom);
  btnFindText = MakeControl<TButton>(this, pnlButtons, "btnFindText", 8, 6, 75, 25,
                                     Handler(this, &TfrmLookup::btnFindTextClick));
  btnFindText->SetCaption("&Find...");
  btnFindText->OnKeyDown = Handler(this, &TfrmLookup::btnFindTextKeyDown);
  btnShowMemo = MakeControl<TButton>(this, pnlButtons, "btnShowMemo", 88, 6, 75, 25,
                                     Handler(this, &TfrmLookup::btnShowMemoClick));
  btnShowMemo->SetCaption("&Show Memo");
  btnShowMemo->SetVisible(false);
  btnCancel = MakeControl<TButton>(this, pnlButtons, "btnCancel", 232, 6, 75, 25);
  btnCancel->SetCaption("&Cancel");
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(mrCancel);
  btnOK = MakeControl<TButton>(this, pnlButtons, "btnOK", 312, 6, 75, 25);
  btnOK->SetCaption("&OK");
  btnOK->SetModalResult(mrOk);

  pnlGrid = MakeControl<TPanel>(this, this, "pnlGrid", 0, 44, 395, 170);
  pnlGrid->SetAlign(alClient);
  srcMain = new TDataSource(this);
  srcMain->SetName("srcMain");
  grdMain = MakeDBControl<TDBGrid>(this, pnlGrid, "grdMain", 0, 0, 395, 170, srcMain);
  grdMain->SetAlign(alClient);
  grdMain->SetOptions({dgTitles, dgColumnResize, dgColLines, dgRowLines, dgRowSelect,
                       dgAlwaysShowSelection});
  grdMain->OnDblClick = Handler(this, &TfrmLookup::grdMainDblClick);
  grdMain->OnKeyDown = Handler(this, &TfrmLookup::grdMainKeyDown);
  grdMain->OnEditButtonClick = Handler(this, &TfrmLookup::grdMainEditButtonClick);
  OnActivate = Handler(this, &TfrmLookup::FormActivate);
  // Set last, because Resized can run while the controls are still being created and must not
  // touch them before this.
  constructed_ = true;
}

TfrmLookup::~TfrmLookup() = default;

// The window is created at first use and then kept, so its history and last text survive between
// searches. The dataset is assigned on each call because srcMain may have been bound to another
// one since.
TfrmDBTextSearch* TfrmLookup::TextSearchForm() {
  if (!textSearch_) textSearch_ = new TfrmDBTextSearch(this);
  textSearch_->srcFind->SetDataSet(srcMain->DataSet());
  return textSearch_;
}

// Calls the change handler directly, so the first sort key sets the index, the columns and the
// search box before the window is shown.
void TfrmLookup::upPrepareForm() {
  SetCaption(ufTranslateText(CaptionText.empty() ? "Select a Record" : CaptionText));
  cbxOrders->Items().Clear();
  for (int i = 0; i < OrderLabelList.Count(); ++i) cbxOrders->Items().Add(OrderLabelList[i]);
  cbxOrders->SetItemIndex(0);
  cbxOrdersChange(cbxOrders);
}

// Rebuilds all columns from the lists, so it has to run after each change of their order.
void TfrmLookup::upDisplayColumn() {
  if (FieldList.Count() == 0) {
    ShowMessage("For Developer only: upDisplayColumn, Field list error...");
    return;
  }
  const QFontMetrics metrics(grdMain->font());
  // Approximate pixels per character, between the average and the widest one. An average of 6 and
  // a maximum of 14 give 20 / 2.5 = 8, so a column of 20 characters becomes 160 pixels wide.
  const double unit = (metrics.averageCharWidth() + metrics.maxWidth()) / 2.5;
  TDataSet* dataSet = srcMain->DataSet();
  grdMain->Columns().Clear();
  for (int i = 0; i < FieldList.Count(); ++i) {
    TColumn* column = grdMain->Columns().Add();
    column->SetFieldName(FieldList[i]);
    const std::string caption = i < FieldLabelList.Count() ? FieldLabelList[i] : std::string();
    column->SetTitleCaption(caption.empty() ? FieldList[i] : caption);
    int chars = kDefaultWidthChars;
    if (i < FieldWidthList.Count()) {
      chars = StrToIntDef(FieldWidthList[i], 0);
      if (chars <= 0) chars = kDefaultWidthChars;
    }
    column->SetWidth(static_cast<int>(std::nearbyint(unit * chars)));
    TField* field = dataSet ? dataSet->FindField(FieldList[i]) : nullptr;
    // This changes only the displayed text of the memo; searches read the field's full text
    // instead.
    if (field && IsMemo(*field)) field->OnGetText = FirstMemoLine;
  }
}

// The entry is found by its caption in OrderLabelList, not by its place in the box. An unknown
// caption changes nothing.
void TfrmLookup::cbxOrdersChange(TComponent*) {
  const int position = IndexOfText(OrderLabelList, cbxOrders->Caption());
  if (position < 0 || position >= OrderList.Count()) return;
  // A copy is needed, because ufMoveFieldFirst reorders OrderList while the name is still in use.
  const std::string order = OrderList[position];
  auto* table = dynamic_cast<TTesselTable*>(srcMain->DataSet());
  Indexed = table && ufSwitchIndex(*table, order);
  if (Indexed) {
    const std::vector<std::string> fields = IndexFields(*table);
    // Going backwards leaves the columns in key order. For "Last;First", First is moved to the
    // front and then Last before it, and SearchField ends as Last, the leading field the
    // nearest-key search compares first.
    for (auto it = fields.rbegin(); it != fields.rend(); ++it) {
      SearchField = *it;
      ufMoveFieldFirst(*it);
    }
  } else {
    // Without an index of this name the sort key is taken as a field name.
    SearchField = order;
    ufMoveFieldFirst(order);
  }
  upSetSearchKind(ufSearchKind(srcMain->DataSet(), SearchField));
}

// True when the table stands on the named index afterwards. For a name that is no index, the table
// goes back to its default order and the caller searches by field.
bool TfrmLookup::ufSwitchIndex(TTesselTable& Table, const std::string& IndexName) {
  const std::string name = Trim(IndexName);
  if (SameText(Table.IndexName(), name)) return true;
  TStringList names;
  Table.GetIndexNames(names);
  if (IndexOfText(names, name) >= 0) {
    TDataSet::TDisabledControls off(Table);
    Table.SetIndexName(name);
    return true;
  }
  if (!Table.IndexName().empty()) Table.SetIndexName("");
  return false;
}

// Moves the field to the first column and the selected sort key to the top of its lists. Returns
// false when FieldList does not hold the field.
bool TfrmLookup::ufMoveFieldFirst(const std::string& FieldName) {
  const int at = IndexOfText(FieldList, FieldName);
  if (at < 0) return false;
  try {
    const int order = cbxOrders->ItemIndex();
    // Once moved, the entry has index 0, so further calls for the other fields of the same index
    // leave the sort keys alone.
    if (order > 0) {
      const std::string caption = cbxOrders->Items().Strings(order);
      cbxOrders->Items().Delete(order);
      cbxOrders->Items().Insert(0, caption);
      OrderList.Move(order, 0);
      OrderLabelList.Move(order, 0);
      cbxOrders->SetItemIndex(0);
    }
    FieldList.Move(at, 0);
    // The label and width lists may be shorter than FieldList, so each is moved only if it reaches
    // this position.
    if (at < FieldLabelList.Count()) FieldLabelList.Move(at, 0);
    if (at < FieldWidthList.Count()) FieldWidthList.Move(at, 0);
    upDisplayColumn();
    return true;
  } catch (const std::exception&) {
    ShowMessage("For Developer only: Fields Error... Please check field names list.");
    return false;
  }
}

// The same kind again returns at once, leaving the search box and its text untouched.
void TfrmLookup::upSetSearchKind(TLookupSearchKind Kind) {
  if (Kind == SearchKind) return;
  SearchKind = Kind;
  if (Kind == skUnknown) {
    ShowMessage("For Developer only: Unknown field data type... " + SearchField);
  }
  btnShowMemo->SetVisible(false);
  spbGoSearch->SetVisible(false);
  // Dates are searched only when complete, on leaving the box or pressing Enter or Tab, not with
  // each key.
  Incremental = Kind != skDate;
  edtDateSearch->SetVisible(Kind == skDate);
  edtSearch->SetVisible(Kind != skDate);
  if (Kind == skDate) {
    FocusIfShowing(edtDateSearch);
  } else {
    edtSearch->SetCaption("");
    FocusIfShowing(edtSearch);
  }
  if (Kind == skMemo) {
    // A memo search reads whole memos record by record, so it waits for Enter, the search button
    // or leaving the box.
    Incremental = false;
    btnShowMemo->SetVisible(true);
    spbGoSearch->SetVisible(true);
  }
  // Comes last, since the layout depends on which controls are visible now.
  LayoutSearchBoxes();
}

void TfrmLookup::LayoutSearchBoxes() {
  // Keeps the left margin on the right side as well: a panel of 244 with a margin of 8 gives 228.
  // With the button, the edit gets 228 - 22 - 2 = 204 and the button starts at 214.
  const int full = pnlSearch->Width() - 2 * edtSearch->Left();
  if (edtDateSearch->Visible()) {
    edtDateSearch->SetWidth(pnlSearch->Width() - 2 * edtDateSearch->Left());
    edtSearch->SetWidth(edtDateSearch->Width());
    return;
  }
  if (spbGoSearch->Visible()) {
    edtSearch->SetWidth(full - spbGoSearch->Width() - 2);
    spbGoSearch->SetLeft(edtSearch->Left() + edtSearch->Width() + 2);
  } else {
    edtSearch->SetWidth(full);
  }
  edtDateSearch->SetWidth(edtSearch->Width());
}

void TfrmLookup::Resized() {
  TForm::Resized();
  if (!constructed_) return;
  const bool low = Height() < kMinHeight;
  const bool narrow = Width() < kMinWidth;
  if (low) ShowMessage(ufTranslateText("Dialog height is too small; reset it to minimum height."));
  if (narrow) ShowMessage(ufTranslateText("Dialog width is too small; reset it to minimum width."));
  // The widget is the timer's context, so Qt drops the call if the widget is destroyed before it
  // fires.
  if (low || narrow) {
    // A size set inside its own resize does not reach the panels: it is set
    // once this resize is done.
    QTimer::singleShot(0, Widget(), [this, low, narrow] {
      if (low) SetHeight(kMinHeight);
      if (narrow) SetWidth(kMinWidth);
    });
  }
  LayoutSearchBoxes();
}

// The search kind is also set during preparation, before the window shows, when there is nothing
// to focus.
void TfrmLookup::FocusIfShowing(TControl* Control) {
  if (Showing() && Control->CanFocus()) Control->SetFocus();
}

// TypedText holds what the user really typed, apart from the completion shown in the edit;
// TypedCount is its length in bytes, so a double-byte character counts as two.
void TfrmLookup::ResetTyped() {
  TypedText.clear();
  TypedCount = 0;
}

// With an index it goes to the nearest key. Otherwise incremental and memo searches scan from the
// first record for the text anywhere in the field, and what remains uses a prefix search.
void TfrmLookup::upSearch(const std::string& Text) {
  TDataSet* dataSet = srcMain->DataSet();
  if (!dataSet) return;
  try {
    // The cast relies on Indexed, which cbxOrdersChange sets only after the dataset proved to be a
    // TTesselTable.
    if (Indexed) {
      static_cast<TTesselTable*>(dataSet)->FindNearest({Variant(Text)});
    } else if (Incremental || SearchKind == skMemo) {
      TfrmDBTextSearch* search = TextSearchForm();
      search->ufSearchField(dataSet, SearchField, true, Text);
    } else {
      dataSet->Locate(SearchField, Variant(Text), {loCaseInsensitive, loPartialKey});
    }
  } catch (const std::exception&) {
    // A failed search leaves the grid where it was.
  }
}

void TfrmLookup::upSearchDate(TDateTime Date) {
  TDataSet* dataSet = srcMain->DataSet();
  if (!dataSet) return;
  try {
    if (Indexed) {
      static_cast<TTesselTable*>(dataSet)->FindNearest({Variant::FromDate(Date)});
    } else {
      dataSet->Locate(SearchField, Variant::FromDate(Date), {loCaseInsensitive, loPartialKey});
    }
  } catch (const std::exception&) {
    // A failed search leaves the grid where it was.
  }
}

// Searches with each key while Incremental is set. A Key set to 0 is used up; otherwise the edit
// still handles the character itself.
void TfrmLookup::edtSearchKeyPress(char& Key) {
  if (SearchKind == skDate) return;
  if (Key == '\r') {
    if (!edtSearch->Caption().empty()) upSearch(edtSearch->Caption());
    Key = 0;
    return;
  }
  if (!Incremental) return;
  if (Key == '\b') {
    if (TypedText.size() < 2) {
      ResetTyped();
    } else {
      // A double-byte character has to go as a whole, as half of one would spoil the search text.
      const int cut = ufEndsWithDoubleByte(TypedText, Language) ? 2 : 1;
      TypedText.resize(TypedText.size() - cut);
      TypedCount -= cut;
    }
    if (edtSearch->Caption().empty()) ResetTyped();
  } else if (Key == '.') {
    if (edtSearch->Caption().empty()) ResetTyped();
  } else {
    ++TypedCount;
    TypedText += Key;
  }
  // Nothing typed remains, so the grid returns to the first record.
  if (TypedText.empty()) {
    Key = 0;
    edtSearch->SetCaption("");
    if (srcMain->DataSet()) srcMain->DataSet()->First();
  } else {
    upSearch(TypedText);
    // The edit shows the found value with the untyped rest selected: "smi" finding "Smith" leaves
    // "th" selected, and the next key continues from there.
    if (Indexed) {
      Key = 0;
      TField* field = srcMain->DataSet()->FindField(SearchField);
      const std::string found = field ? field->AsString() : std::string();
      edtSearch->SetCaption(found);
      // The nearest value can be shorter than the typed text. After six typed characters with
      // "Smyth" as the nearest value, the count becomes 5.
      const int typed = std::clamp(TypedCount, 0, static_cast<int>(found.size()));
      edtSearch->SetSelStart(typed);
      edtSearch->SetSelLength(static_cast<int>(found.size()) - typed);
      // Taken from the found value, so the typed part adopts its spelling and the next key extends
      // a text that exists in the table.
      TypedText = found.substr(0, typed);
      TypedCount = static_cast<int>(TypedText.size());
    }
  }
  if (edtSearch->Visible()) FocusIfShowing(edtSearch);
}

// Tab and the vertical arrows finish the search with the whole edit text and hand the keyboard to
// the grid.
void TfrmLookup::edtSearchKeyDown(TComponent*, Word& Key, TShiftState) {
  if (SearchKind == skDate || (Key != VK_TAB && Key != VK_UP && Key != VK_DOWN)) return;
  if (!edtSearch->Caption().empty()) upSearch(edtSearch->Caption());
  Key = 0;
  FocusIfShowing(grdMain);
}

void TfrmLookup::edtSearchEnter(TComponent*) { ResetTyped(); }

// Leaving the box searches once more for its full text, including a completed value, and forgets
// the typed part.
void TfrmLookup::edtSearchExit(TComponent*) {
  if (!edtSearch->Caption().empty()) upSearch(edtSearch->Caption());
  ResetTyped();
}

void TfrmLookup::spbGoSearchClick(TComponent*) {
  if (!edtSearch->Caption().empty()) upSearch(edtSearch->Caption());
}

void TfrmLookup::FormActivate(TComponent*) {
  ResetTyped();
  if (edtSearch->Visible()) FocusIfShowing(edtSearch);
}

// A missing or null date is passed on as 0.
void TfrmLookup::ShowCurrentDate() {
  TDataSet* dataSet = srcMain->DataSet();
  TField* field = dataSet && dataSet->Active() ? dataSet->FindField(SearchField) : nullptr;
  edtDateSearch->upSetDate(field && !field->IsNull() ? field->AsDateTime() : 0);
}

void TfrmLookup::edtDateSearchEnter(TComponent*) { ShowCurrentDate(); }

// A text that yields no date above 0 is not searched for; the box goes back to the current
// record's date.
void TfrmLookup::edtDateSearchExit(TComponent*) {
  const TDateTime date = ufDateTextToDate(edtDateSearch->Caption(), edtDateSearch->rDateFormat());
  if (date > 0) {
    upSearchDate(date);
  } else {
    ShowCurrentDate();
  }
}

// Enter and Tab act like leaving the box, so the date is searched without moving the focus first.
void TfrmLookup::edtDateSearchKeyUp(TComponent* Sender, Word& Key, TShiftState) {
  if (Key != VK_TAB && Key != VK_RETURN) return;
  Key = 0;
  edtDateSearchExit(Sender);
}

void TfrmLookup::btnFindTextClick(TComponent*) {
  try {
    TfrmDBTextSearch* search = TextSearchForm();
    // The search covers the displayed columns in their present order, so the first column is tried
    // first.
    search->SearchFieldList.Assign(FieldList);
    if (search->ShowModal() != mrOk) return;
    // Kept for F3, which repeats this search from the grid or the button.
    LastFindText = search->SearchText;
    const std::string found = search->FoundField;
    // The hit is already in the search column, so the columns stay as they are.
    if (found.empty() || found == SearchField) return;
    if (IndexOfText(FieldList, found) < 0) {
      // A field not yet displayed is added to each of the three field lists, which keeps name,
      // label and width at the same position.
      FieldList.Add(found);
      FieldLabelList.Add(found);
      FieldWidthList.Add("20");
      OrderList.Add(found);
      OrderLabelList.Add(found);
    }
    if (ufMoveFieldFirst(found)) {
      SearchField = found;
      upSetSearchKind(ufSearchKind(srcMain->DataSet(), found));
    }
  } catch (const std::exception&) {
    // Errors inside searches are swallowed; the grid stays where it was.
  }
}

// Does nothing before a first successful search, since LastFindText is still empty then.
void TfrmLookup::btnFindTextKeyDown(TComponent*, Word& Key, TShiftState) {
  if (Key == VK_F3 && textSearch_ && !LastFindText.empty()) TextSearchForm()->upFindNext(LastFindText);
}

void TfrmLookup::grdMainKeyDown(TComponent* Sender, Word& Key, TShiftState Shift) {
  btnFindTextKeyDown(Sender, Key, Shift);
}

// With a memo as search field a double click opens the memo, so the record is confirmed with the
// OK button instead.
void TfrmLookup::grdMainDblClick(TComponent*) {
  if (SearchKind != skMemo) {
    SetModalResult(mrOk);
  } else {
    ShowMemoViewer(TMemoCaptions::Translated);
  }
}

// This button shows only for the memo kind, so the shared handler opens the viewer here.
void TfrmLookup::btnShowMemoClick(TComponent* Sender) { grdMainDblClick(Sender); }

void TfrmLookup::grdMainEditButtonClick(TComponent*) { ShowMemoViewer(TMemoCaptions::AsDesigned); }

void TfrmLookup::ShowMemoViewer(TMemoCaptions Captions) {
  auto* viewer = new TfrmDBMemoEdit(nullptr);
  // The viewer has no owner; the guard releases it on return and also when an exception leaves
  // this method.
  TFormFreeGuard release(viewer);
  const std::string caption = "Content of memo field.";
  if (Captions == TMemoCaptions::Translated) {
    viewer->SetCaption(ufTranslateText(caption));
    viewer->btnOK->SetCaption(ufTranslateText(viewer->btnOK->Caption()));
    viewer->btnCancel->SetCaption(ufTranslateText(viewer->btnCancel->Caption()));
  } else {
    viewer->SetCaption(caption);
  }
  // Sharing srcMain makes the viewer show the memo of the grid's current record without a search
  // of its own.
  viewer->dbMemo->SetDataSource(srcMain);
  viewer->dbMemo->SetDataField(SearchField);
  viewer->dbMemo->SetReadOnly(true);
  // Nothing can be edited in the viewer, so there is nothing to cancel.
  viewer->btnCancel->SetVisible(false);
  viewer->ShowModal();
}

}  // namespace norvik
