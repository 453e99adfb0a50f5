/*
 * Builds the common part of the import and export windows and turns the user's clicks into an
 * ordered list of field names. Choosing a table in cboTo empties the selection, opens that table
 * in tblImport and fills the left list with those of its fields that FIELDS.DB describes. The pick
 * buttons then copy names into SelectedNames or take them out, while the left list keeps its
 * fields. A row index in a list box is used directly as an index into its vector, so an edit of
 * one must change the other too.
 */
#include "shell/import_field_picker.h"

#include <QFileDialog>

#include "common/forms/dictionary.h"
#include "common/forms/message_helpers.h"
#include "platform/core/code_page.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/qt_text.h"
#include "shell/admin_forms.h"
#include "shell/data_module.h"
#include "shell/main_window.h"
#include "shell/users_table.h"

namespace norvik {

TfrmFieldPicker::TfrmFieldPicker(TComponent* AOwner, const std::string& Name, const std::string& Caption)
    : TForm(AOwner) {
  SetName(Name);
  SetCaption(Caption);
  SetClientWidth(560);
  SetClientHeight(400);
  lblFrom = MakeControl<TLabel>(this, this, "lblFrom", 8, 10, 120, 16);
  EdtFrom = MakeControl<TEdit>(this, this, "EdtFrom", 130, 8, 300, 21);
  btnBrowse = MakeControl<TButton>(this, this, "btnBrowse", 440, 6, 75, 25,
                                   Handler(this, &TfrmFieldPicker::btnBrowseClick));
  btnBrowse->SetCaption("&Browse");
  lblTo = MakeControl<TLabel>(this, this, "lblTo", 8, 40, 120, 16);
  cboTo = MakeControl<TComboBox>(this, this, "cboTo", 130, 38, 200, 21);
  // This style takes no typed text, so a choice is an item of the list and its index can be handed
  // to ufTableOfItem.
  cboTo->SetStyle(csDropDownList);
  cboTo->OnChange = Handler(this, &TfrmFieldPicker::cboToChange);
  lblFieldDesc = MakeControl<TLabel>(this, this, "lblFieldDesc", 8, 70, 180, 16);
  lblFieldDesc->SetCaption("Table Field Names:");
  strLstFieldDesc = MakeControl<TListBox>(this, this, "strLstFieldDesc", 8, 88, 200, 220,
                                          Handler(this, &TfrmFieldPicker::strLstFieldDescClick));
  strLstFieldDesc->OnDblClick = Handler(this, &TfrmFieldPicker::btnForthwardClick);
  lblSelFieldDesc = MakeControl<TLabel>(this, this, "lblSelFieldDesc", 320, 70, 180, 16);
  lblSelFieldDesc->SetCaption("Selected Fields:");
  strlstSelFieldDesc = MakeControl<TListBox>(this, this, "strlstSelFieldDesc", 320, 88, 200, 220);
  strlstSelFieldDesc->OnDblClick = Handler(this, &TfrmFieldPicker::btnBackwardClick);
  btnForthward = MakeControl<TButton>(this, this, "btnForthward", 220, 100, 88, 25,
                                      Handler(this, &TfrmFieldPicker::btnForthwardClick));
  btnForthward->SetCaption("ADD >");
  btnAllForthward = MakeControl<TButton>(this, this, "btnAllForthward", 220, 135, 88, 25,
                                         Handler(this, &TfrmFieldPicker::btnAllForthwardClick));
  btnAllForthward->SetCaption("ALL>>");
  btnBackward = MakeControl<TButton>(this, this, "btnBackward", 220, 170, 88, 25,
                                     Handler(this, &TfrmFieldPicker::btnBackwardClick));
  btnBackward->SetCaption("<Remove");
  btnAllBackward = MakeControl<TButton>(this, this, "btnAllBackward", 220, 205, 88, 25,
                                        Handler(this, &TfrmFieldPicker::btnAllBackwardClick));
  btnAllBackward->SetCaption("<<ALL");
  // Nothing can be added before a table is open. The action button is left to the derived
  // constructor: ActionButton is pure virtual here and its button does not exist yet.
  SetPickButtons(false, false);
  EdtDataType = MakeControl<TEdit>(this, this, "EdtDataType", 8, 316, 200, 21);
  EdtDataType->SetReadOnly(true);
  pnlButtons = MakeControl<TPanel>(this, this, "pnlButtons", 0, 350, 560, 50);
  srcImport = new TDataSource(this);
  srcImport->SetName("srcImport");
  // The table has no name until an item of cboTo is chosen; upSelectTable sets it and opens the
  // table.
  tblImport = NewTable(this, "tblImport", kCompanyDatabase, "");
  srcImport->SetDataSet(tblImport);
  // The grid covers the area of both field lists, so it has to stay hidden while fields are being
  // picked.
  dbgrdImport = MakeDBControl<TDBGrid>(this, this, "dbgrdImport", 8, 88, 544, 250, srcImport);
  dbgrdImport->SetReadOnly(true);
  dbgrdImport->SetVisible(false);
  tblFields = NewTable(this, "tblFields", kSysDataDatabase, "FIELDS.DB");
  OnShow = Handler(this, &TfrmFieldPicker::FormShow);
}

// Placing is repeated at each showing, while scaling is guarded by scaled_. Without a main window
// neither happens and the size set in the constructor stands.
void TfrmFieldPicker::FormShow(TComponent*) {
  if (TfrmMain* main = ufMainWindow()) {
    // Scaled once: showing the window again must not grow it again. Its
    // text keeps the font of the other windows.
    if (!scaled_) main->ufScaleForm(this, TFontScaling::KeepFonts);
    scaled_ = true;
    upPlaceInMainClient(this, *main);
  }
  dbgrdImport->SetVisible(false);
  TControl* first = FirstControl();
  if (first->CanFocus()) first->SetFocus();
}

void TfrmFieldPicker::SetPickButtons(bool CanAdd, bool CanRemove) {
  btnForthward->SetEnabled(CanAdd);
  btnAllForthward->SetEnabled(CanAdd);
  btnBackward->SetEnabled(CanRemove);
  btnAllBackward->SetEnabled(CanRemove);
}

void TfrmFieldPicker::btnBrowseClick(TComponent*) {
  std::string chosen;
  if (OnChooseFile) {
    chosen = OnChooseFile();
  } else {
    QFileDialog dialog(this, ToQString(ufTranslateText(Caption())), ToQString(BrowseFolder()),
                       QStringLiteral("Text files (*.TXT);;Any Files (*)"));
    // A name that is not on disk is accepted only where BrowsesForNewFile allows it. Such a name
    // typed without an extension gets the suffix: "stock" becomes "stock.TXT".
    dialog.setFileMode(BrowsesForNewFile() ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("TXT"));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
      chosen = FromQString(dialog.selectedFiles().constFirst());
    }
  }
  EdtFrom->SetCaption(chosen);
}

// The selected names belong to the table chosen before, so they go before the new one is opened.
// An index of -1 means that no item is chosen, and ufTableOfItem is not asked about it.
void TfrmFieldPicker::cboToChange(TComponent*) {
  FieldNames.clear();
  SelectedNames.clear();
  strlstSelFieldDesc->Clear();
  if (cboTo->ItemIndex() >= 0) upSelectTable();
}

void TfrmFieldPicker::upSelectTable() {
  if (cboTo->Caption().empty()) {
    ufInform(ufTranslateText("Please select the items in the list."));
    cboTo->SetFocus();
    SetPickButtons(false, btnBackward->Enabled());
    return;
  }
  btnForthward->SetEnabled(true);
  btnAllForthward->SetEnabled(true);
  // The order matters: the table is closed before its name changes, and open again before
  // upFillFieldList reads its fields.
  tblImport->Close();
  tableName_ = ufTableOfItem(cboTo->ItemIndex());
  tblImport->SetTableName(tableName_);
  tblImport->Open();
  upFillFieldList();
  if (strLstFieldDesc->Items().Count() > 0) {
    strLstFieldDesc->SetItemIndex(0);
    // The handler is called directly so that EdtDataType shows the type of the first field without
    // a click.
    strLstFieldDescClick(strLstFieldDesc);
  }
}

// Scans the dictionary from its first row at each call, so the result follows tableName_ with no
// cache to refresh. The rows keep the dictionary's order, which upFillFieldList needs to skip the
// key row.
std::vector<std::pair<std::string, std::string>> TfrmFieldPicker::DictionaryFields() {
  std::vector<std::pair<std::string, std::string>> rows;
  if (!tblFields->Active()) tblFields->Open();
  // The rows of the table's name, without regard to case, as the dictionary
  // filter compares.
  for (tblFields->First(); !tblFields->Eof(); tblFields->Next()) {
    if (!SameText(Trim(tblFields->FieldByName("TableName")->AsString()), tableName_)) continue;
    rows.emplace_back(tblFields->FieldByName("FieldName")->AsString(),
                      tblFields->FieldByName("TypeDesc")->AsString());
  }
  return rows;
}

// Offers the fields in the table's order, leaving out the key at index 0 on both sides; field
// names must match exactly, case included. With table fields ID, NAME, CITY and dictionary rows
// ID, NAME, only NAME is offered: CITY finds no row.
void TfrmFieldPicker::upFillFieldList() {
  FieldNames.clear();
  strLstFieldDesc->Clear();
  const auto dictionary = DictionaryFields();
  for (int i = 1; i < tblImport->FieldCount(); ++i) {
    const std::string name = tblImport->Fields()[i]->FieldName();
    // The dictionary's first row is the key field; names it lacks are not offered.
    for (std::size_t row = 1; row < dictionary.size(); ++row) {
      if (dictionary[row].first != name) continue;
      FieldNames.push_back(name);
      strLstFieldDesc->Items().Add(dictionary[row].first);
      break;
    }
  }
}

std::string TfrmFieldPicker::ufFieldTypeDesc(const std::string& FieldName) {
  for (const auto& [name, typeDesc] : DictionaryFields()) {
    if (name == FieldName) return typeDesc;
  }
  return {};
}

void TfrmFieldPicker::strLstFieldDescClick(TComponent*) {
  const int index = strLstFieldDesc->ItemIndex();
  // With no row selected the index is -1, and the type shown before stays.
  if (index < 0 || index >= static_cast<int>(FieldNames.size())) return;
  EdtDataType->SetCaption(ufFieldTypeDesc(FieldNames[static_cast<std::size_t>(index)]));
}

void TfrmFieldPicker::btnForthwardClick(TComponent*) {
  EdtDataType->Clear();
  const int index = strLstFieldDesc->ItemIndex();
  if (index < 0 || index >= static_cast<int>(FieldNames.size())) {
    ufInform(ufTranslateText("Please select an item in the List"));
    return;
  }
  // A reference is enough because nothing in this method, nor the click handler it calls, changes
  // FieldNames.
  const std::string& name = FieldNames[static_cast<std::size_t>(index)];
  const bool chosen = std::any_of(SelectedNames.begin(), SelectedNames.end(),
                                  [&](const std::string& Selected) { return SameText(Selected, name); });
  // The left list still shows fields already chosen, so the same one can be picked again; it is
  // then not added a second time.
  if (!chosen) {
    SelectedNames.push_back(name);
    strlstSelFieldDesc->Items().Add(strLstFieldDesc->Items()[index]);
    const int count = strLstFieldDesc->Items().Count();
    // Moves on to the next field so that repeated clicks add one after another. Of three rows, 0
    // goes to 1, the last row 2 steps back to 1, and a single row stays at 0.
    strLstFieldDesc->SetItemIndex(index + 1 < count ? index + 1 : std::max(index - 1, 0));
    strLstFieldDescClick(strLstFieldDesc);
  }
  // This holds for a repeated field as well: it was found in SelectedNames, so there is something
  // to remove.
  btnBackward->SetEnabled(true);
  btnAllBackward->SetEnabled(true);
  ActionButton()->SetEnabled(true);
}

// Replaces the selection instead of adding to it, so an order picked by hand is lost and the
// fields stand in the table's order. Both copies come from parallel sources and stay parallel.
void TfrmFieldPicker::btnAllForthwardClick(TComponent*) {
  SelectedNames = FieldNames;
  strlstSelFieldDesc->Items().Assign(strLstFieldDesc->Items().ToVector());
  EdtDataType->Clear();
  SetPickButtons(false, true);
  ActionButton()->SetEnabled(true);
}

void TfrmFieldPicker::btnBackwardClick(TComponent*) {
  const int index = strlstSelFieldDesc->ItemIndex();
  if (index < 0 || index >= static_cast<int>(SelectedNames.size())) {
    ufInform(ufTranslateText("Please select an item in the List."));
  } else {
    // Copied, not referenced: the erase below removes the element, and the name is still needed to
    // find the field in the left list.
    const std::string name = SelectedNames[static_cast<std::size_t>(index)];
    SelectedNames.erase(SelectedNames.begin() + index);
    strlstSelFieldDesc->Items().Delete(index);
    // Selects the removed field in the left list and shows its type, so that ADD puts it back at
    // once, now at the end of the selection.
    const auto at = std::find(FieldNames.begin(), FieldNames.end(), name);
    if (at != FieldNames.end()) {
      strLstFieldDesc->SetItemIndex(static_cast<int>(at - FieldNames.begin()));
      strLstFieldDescClick(strLstFieldDesc);
    }
  }
  // The add buttons may be off after ALL>>, and a removal leaves a field that can be added again.
  btnForthward->SetEnabled(true);
  btnAllForthward->SetEnabled(true);
  if (SelectedNames.empty()) {
    btnBackward->SetEnabled(false);
    btnAllBackward->SetEnabled(false);
  }
}

void TfrmFieldPicker::btnAllBackwardClick(TComponent*) {
  if (!SelectedNames.empty()) {
    SelectedNames.clear();
    strlstSelFieldDesc->Clear();
  }
  SetPickButtons(true, false);
  ActionButton()->SetEnabled(false);
}

}  // namespace norvik
