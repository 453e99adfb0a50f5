/*
 * Builds the modal lookup window, hands it a dataset to browse, and turns the user's choice into a
 * position in the caller's dataset. Preparation runs in a fixed order: settings go to the window,
 * BindWorkCopy gives it a dataset, upSetupLists derives columns and sort keys from that dataset,
 * and the window then builds itself from those lists. The result is kept under prepared_, so later
 * calls of ufExecute reuse the same window. During execution only key and field values travel
 * back, through rIDFieldValue and rFieldValue, and dataSet_ is searched for the key last.
 */
#include "common/forms/lookup_dialog.h"

#include "common/forms/date_edit.h"
#include "common/forms/dictionary.h"
#include "common/forms/lookup_form.h"
#include "common/forms/translator.h"
#include "common/settings_rows.h"
#include "engine/query/dataset/program_table.h"
#include "engine/query/dataset/tessel_query.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"
#include "platform/ui/message_service.h"

namespace norvik {

namespace {

// Ends a preparation that cannot go on; caught by upPrepareDialog.
struct TPrepareAbort {};

// An empty text leaves the list as it is, so names put there by an earlier preparation stay; any
// other text replaces the whole list.
void FillFromCommaList(TStringList& list, const std::string& text) {
  if (text.empty()) return;
  list.Clear();
  list.AddStrings(CommaListItems(text));
}

}  // namespace

TDBLookupDialog::TDBLookupDialog(TComponent* AOwner) : TComponent(AOwner) {}

// The window is created without an owner, so it must be freed here. The body runs before the
// members are destroyed, so Free is called while the work copy the window is bound to still
// exists.
TDBLookupDialog::~TDBLookupDialog() {
  if (lookupForm_) lookupForm_->Free();
}

// Drops pointers to components that are being destroyed. With dataSet_ null, ufExecute returns
// false instead of touching a dead dataset.
void TDBLookupDialog::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == dataSet_) dataSet_ = nullptr;
  if (AComponent == rTranslator) rTranslator = nullptr;
}

void TDBLookupDialog::SetrLanguage(TLanguages Value) {
  language_ = Value;
  if (lookupForm_) lookupForm_->Language = Value;
}

// The date edit keeps a format of its own, so an existing window needs the value in both places.
void TDBLookupDialog::SetrDateFormat(TDateFormat Value) {
  dateFormat_ = Value;
  if (lookupForm_) {
    lookupForm_->DateFormat = Value;
    lookupForm_->edtDateSearch->SetrDateFormat(Value);
  }
}

// Null is ignored. While a TCTable is set, another TCTable replaces it only when its table name
// differs, and the window is then prepared again at once because it is still bound to the old
// table.
void TDBLookupDialog::SetrDataSet(TDataSet* Value) {
  if (!Value) return;
  auto* current = dynamic_cast<TCTable*>(dataSet_);
  if (current) {
    if (dynamic_cast<TTesselQuery*>(Value)) {
      dataSet_ = Value;
    } else if (auto* table = dynamic_cast<TCTable*>(Value);
               table && table->TableName() != current->TableName()) {
      dataSet_ = Value;
      prepared_ = false;
      upPrepareDialog();
    }
  } else {
    dataSet_ = Value;
  }
  if (dataSet_ == Value) Value->FreeNotification(this);
}

// Opens a closed dataset as a side effect, and leaves it open. A null dataset has no fields.
bool TDBLookupDialog::ufFieldExists(TDataSet* DataSet, const std::string& Name) {
  if (!DataSet) return false;
  if (!DataSet->Active()) DataSet->Open();
  return DataSet->FindField(Name) != nullptr;
}

void TDBLookupDialog::upSetFontAndPosition() {
  if (!rFontName.empty()) {
    TFont font = lookupForm_->grdMain->Font();
    font.Name = rFontName;
    lookupForm_->grdMain->SetFont(font);
    lookupForm_->cbxOrders->SetFont(font);
  }
  switch (rPosition) {
    case fpCenter:
      lookupForm_->SetPosition(poScreenCenter);
      break;
    case fpDesigned:
      break;
    case fpSpecified:
      // The minimum sizes match those TfrmLookup enforces in its own resize. The raised value is
      // stored, so a height of 180 becomes 200 and the message does not return at the next
      // preparation.
      if (rHeight < 200) {
        ShowMessage(ufTranslateText("Dialog height is reset to minimum height."));
        rHeight = 200;
      }
      if (rWidth < 260) {
        ShowMessage(ufTranslateText("Dialog width is reset to minimum width."));
        rWidth = 260;
      }
      lookupForm_->SetPosition(poDefault);
      lookupForm_->SetBounds(rPosLeft, rPosTop, rWidth, rHeight);
      break;
  }
}

// Needs lookupForm_ to exist. Leaves srcMain on an open copy of dataSet_, or throws TPrepareAbort,
// which leaves the dialog unprepared.
void TDBLookupDialog::BindWorkCopy() {
  // In direct mode the window browses the caller's own dataset, so moving in the grid moves that
  // dataset even when the user cancels.
  if (rDirectTable) {
    lookupForm_->srcMain->SetDataSet(dataSet_);
    return;
  }
  if (auto* table = dynamic_cast<TCTable*>(dataSet_)) {
    // A copy of the right kind is reused; only a change between table and query creates a new one.
    if (!dynamic_cast<TCTable*>(workDataSet_.get())) workDataSet_ = std::make_unique<TCTable>(nullptr);
    auto* copy = static_cast<TCTable*>(workDataSet_.get());
    copy->Close();
    copy->SetDatabaseName(table->DatabaseName());
    copy->SetDataDirectory(table->DataDirectory());
    copy->SetTableName(table->TableName());
  } else if (auto* query = dynamic_cast<TTesselQuery*>(dataSet_)) {
    if (!dynamic_cast<TTesselQuery*>(workDataSet_.get())) {
      workDataSet_ = std::make_unique<TTesselQuery>(nullptr);
    }
    auto* copy = static_cast<TTesselQuery*>(workDataSet_.get());
    copy->Close();
    copy->SetDatabaseName(query->DatabaseName());
    copy->SetDataDirectory(query->DataDirectory());
    copy->SetSQL(query->SQLText());
  } else {
    // A null dataSet_ fails both casts and ends here too.
    ShowMessage(ufTranslateText("Dataset type should be TCTable or TTesselQuery only."));
    throw TPrepareAbort{};
  }
  // The copy takes over the filter so that the user is offered the same records the caller's
  // dataset shows.
  if (workDataSet_->Filter() != dataSet_->Filter()) workDataSet_->SetFilter(dataSet_->Filter());
  if (workDataSet_->Filtered() != dataSet_->Filtered()) {
    workDataSet_->SetFiltered(dataSet_->Filtered());
  }
  if (!workDataSet_->Active()) workDataSet_->Open();
  lookupForm_->srcMain->SetDataSet(workDataSet_.get());
}

// Reports failure only through prepared_, which stays false; callers must test it afterwards.
void TDBLookupDialog::upPrepareDialog() {
  if (prepared_) return;
  if (!lookupForm_) lookupForm_ = new TfrmLookup(nullptr);
  try {
    lookupForm_->CaptionText = rCaption;
    lookupForm_->Language = language_;
    lookupForm_->DateFormat = dateFormat_;
    lookupForm_->edtDateSearch->SetColor(clWindow);
    lookupForm_->edtDateSearch->SetrDateFormat(dateFormat_);
    if (rDictTable && rTranslator) {
      rTranslator->SetrDataSet(rDictTable);
      rTranslator->SetrLanguage(language_);
      rTranslator->upTranslateForm(lookupForm_);
    }
    upSetFontAndPosition();
    // The order matters: upSetupLists reads the dataset bound here, and upPrepareForm needs the
    // finished lists.
    BindWorkCopy();
    upSetupLists();
    lookupForm_->upPrepareForm();
    prepared_ = true;
  } catch (...) {
    // A failed preparation is tried again by the next ufExecute.
  }
}

void TDBLookupDialog::upSetupLists() {
  TfrmLookup& form = *lookupForm_;
  TDataSet* bound = form.srcMain->DataSet();
  FillFromCommaList(form.FieldList, strFields);
  FillFromCommaList(form.FieldLabelList, strFieldDisplays);
  FillFromCommaList(form.FieldWidthList, strFieldWidths);
  FillFromCommaList(form.OrderList, strIndexes);
  FillFromCommaList(form.OrderLabelList, strIndexDisplays);

  if (form.FieldList.Count() == 0) {
    if (!bound->Active()) bound->Open();
    bound->GetFieldNames(form.FieldList);
    form.FieldLabelList.Assign(form.FieldList);
  } else if (form.FieldLabelList.Count() != form.FieldList.Count()) {
    form.FieldLabelList.Assign(form.FieldList);
  }
  // After a deletion the index stays put because the next name has moved into its place. With A,
  // B, C and no field B, position 1 is deleted and then tested again as C.
  for (int i = 0; i < form.FieldList.Count();) {
    if (ufFieldExists(bound, form.FieldList[i])) {
      ++i;
      continue;
    }
    form.FieldList.Delete(i);
    if (i < form.FieldLabelList.Count()) form.FieldLabelList.Delete(i);
  }
  // The count is compared after unknown fields are gone, so three given widths with one field
  // dropped (3 against 2) are all replaced by computed ones.
  if (form.FieldWidthList.Count() == 0 || form.FieldWidthList.Count() != form.FieldList.Count()) {
    form.FieldWidthList.Clear();
    for (int i = 0; i < form.FieldList.Count(); ++i) {
      TField* field = bound->FindField(form.FieldList[i]);
      const bool text = field && field->DataType() == ftString;
      form.FieldWidthList.Add(IntToStr(text ? field->Size() : 20));
    }
  }
  // Without given sort keys a table offers its indexes; another dataset offers its columns, which
  // the window then searches without an index.
  if (form.OrderList.Count() == 0) {
    if (auto* table = dynamic_cast<TTesselTable*>(bound)) {
      table->GetIndexNames(form.OrderList);
    } else {
      form.OrderList.Assign(form.FieldList);
    }
    form.OrderLabelList.Assign(form.OrderList);
  } else if (form.OrderLabelList.Count() != form.OrderList.Count()) {
    form.OrderLabelList.Assign(form.OrderList);
  }
}

// Returns false on cancel, on a failed preparation, on a closed or missing dataset and on an
// exception.
bool TDBLookupDialog::ufExecute() {
  if (!prepared_) upPrepareDialog();
  if (!prepared_) return false;
  try {
    TDataSet* bound = lookupForm_->srcMain->DataSet();
    if (!bound || !bound->Active() || !dataSet_ || !dataSet_->Active()) return false;
    if (rIDFieldName.empty()) rIDFieldName = bound->Fields().Fields(0)->FieldName();
    const TLocateOptions prefix{loCaseInsensitive, loPartialKey};
    // A starting record is sought only when rFieldName is a field of the browsed dataset: by
    // rFieldValue if given, else by the key value. The prefix options let "ab" find "Abbott".
    const bool positionByField = !rFieldName.empty() && bound->FindField(rFieldName);
    if (positionByField && !rFieldValue.empty()) {
      if (!bound->Locate(rFieldName, Variant(rFieldValue), prefix)) bound->First();
    } else if (positionByField && !rIDFieldValue.empty() && bound->FindField(rIDFieldName)) {
      if (!bound->Locate(rIDFieldName, Variant(rIDFieldValue), prefix)) bound->First();
    } else {
      bound->First();
    }
    if (lookupForm_->ShowModal() != mrOk) return false;
    // The chosen values are written back, so the next call can start at the same record.
    if (positionByField) rFieldValue = bound->FieldByName(rFieldName)->AsString();
    rIDFieldValue = bound->FieldByName(rIDFieldName)->AsString();
    // The caller edits whatever record is current afterwards, so a record it
    // cannot see (filtered out, deleted meanwhile) must not count as chosen.
    if (!dataSet_->Locate(rIDFieldName, Variant(rIDFieldValue), {})) {
      ShowMessage(ufTranslateText("The selected record can not be found."));
      return false;
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace norvik
