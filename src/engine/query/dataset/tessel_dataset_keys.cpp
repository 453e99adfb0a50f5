// TTesselDataSet, second half: key buffers and the key-edit state, ranges on
// the cursor, the dataset's filters, FindRecord, Locate and Lookup.

#include <array>
#include <cstring>
#include <typeinfo>

#include "engine/query/dataset/tessel_dataset.h"
#include "engine/storage/engine_exception.h"
#include "engine/storage/field_types.h"
#include "engine/storage/record_fields.h"
#include "engine/storage/filter.h"
#include "platform/core/code_page.h"
#include "platform/data/db_messages.h"
#include "platform/data/fields.h"

namespace norvik {

namespace {

// Raised by FillKeyText and FillKeyBuffer while indexFieldCount_ is 0, before a key buffer is
// touched.
constexpr const char* SNoIndexActive = "No index currently active";

// The buffer that field access in the filter state reads, for a scope.
class TFilterBufferScope {
 public:
  // The old pointer is kept so that scopes nest: a search or filter call made inside another one
  // gives the outer one its record back when it ends.
  TFilterBufferScope(std::uint8_t*& slot, std::uint8_t* buffer) : slot_(slot), saved_(slot) {
    slot_ = buffer;
  }
  ~TFilterBufferScope() { slot_ = saved_; }
  TFilterBufferScope(const TFilterBufferScope&) = delete;
  TFilterBufferScope& operator=(const TFilterBufferScope&) = delete;

 private:
  std::uint8_t*& slot_;
  std::uint8_t* saved_;
};

std::vector<Variant> KeyValueList(const Variant& keyValues, std::size_t count) {
  // A plain value is taken for a single field; a one-element array still goes through the indexing
  // below.
  if (count == 1 && !keyValues.IsArray()) return {keyValues};
  std::vector<Variant> values;
  for (std::size_t i = 0; i < count; ++i) values.push_back(keyValues[static_cast<int>(i)]);
  return values;
}

// A temporary engine filter, dropped on every exit.
class TTemporaryFilter {
 public:
  TTemporaryFilter(TEngineCursor& cursor, TFilter* filter) : cursor_(cursor), filter_(filter) {}
  ~TTemporaryFilter() {
    // A destructor that lets an exception out ends the program, so an error while dropping the
    // filter is swallowed here.
    try {
      cursor_.DropFilter(filter_);
    } catch (...) {
    }
  }
  TTemporaryFilter(const TTemporaryFilter&) = delete;
  TTemporaryFilter& operator=(const TTemporaryFilter&) = delete;

 private:
  TEngineCursor& cursor_;
  TFilter* filter_;
};

}  // namespace

// ---- Key buffers --------------------------------------------------------------------------------

void TTesselDataSet::ClearKeyBuffer(TKeyBuffer& buffer) {
  buffer.Modified = false;
  buffer.FieldCount = 0;
  // ApplyCursorRange compares key buffers byte by byte, so old bytes must not survive a clear. The
  // engine's own clearing follows only while a cursor is open.
  std::fill(buffer.Record.begin(), buffer.Record.end(), 0);
  if (handle_ && !buffer.Record.empty()) handle_->ClearRecordBuffer(buffer.Record.data());
}

void TTesselDataSet::BeginKeyEdit(TKeyIndex index, bool clear) {
  CheckBrowseMode();
  keyBuffer_ = &keyBuffers_[index];
  // The copy is what EndKeyEdit(false) puts back, so it has to be taken before the buffer is
  // cleared.
  keyBuffers_[kiSave] = *keyBuffer_;
  if (clear) ClearKeyBuffer(*keyBuffer_);
  SetState(dsSetKey);
  // Carries the buffer's earlier mark into the edit. A key set before, reopened without clear and
  // posted untouched, thus stays Modified; otherwise EndKeyEdit would store false and the range
  // code would take the bound as absent.
  SetModified(keyBuffer_->Modified);
  DataEvent(deDataSetChange, 0);
}

void TTesselDataSet::EndKeyEdit(bool commit) {
  // Sent while the key state still holds and before Modified() is read, so a change made in answer
  // to it still counts on commit and is undone on cancel.
  DataEvent(deCheckBrowseMode, 0);
  if (commit) {
    keyBuffer_->Modified = Modified();
  } else {
    *keyBuffer_ = keyBuffers_[kiSave];
  }
  SetState(dsBrowse);
  DataEvent(deDataSetChange, 0);
}

void TTesselDataSet::Post() {
  if (State() != dsSetKey) {
    TDataSet::Post();
    return;
  }
  TDataSet::Post();
  EndKeyEdit(true);
}

void TTesselDataSet::Cancel() {
  if (State() != dsSetKey) {
    TDataSet::Cancel();
    return;
  }
  TDataSet::Cancel();
  EndKeyEdit(false);
}

void TTesselDataSet::SetKeyFieldCount(int value) {
  // keyBuffer_ keeps pointing at the last edited buffer after EndKeyEdit, so the state is what
  // tells whether a key edit is under way.
  if (State() != dsSetKey || keyBuffer_ == nullptr) DatabaseError(SNotEditing, this);
  keyBuffer_->FieldCount = value;
}

int TTesselDataSet::KeyFieldCount() const {
  return State() == dsSetKey && keyBuffer_ != nullptr ? keyBuffer_->FieldCount : 0;
}

// A key of texts into plain text index fields (a code, a number, the usual
// key) is put into the key record straight. In the key state a text field's
// set does nothing else: its dataset's field event only marks the buffer
// modified (controls are not told in a temporary state), and only a
// validation handler or a derived field class could add to it, so those go
// through the field's own set.
bool TTesselDataSet::PutKeyTexts(TKeyBuffer& buffer, const std::string_view* texts, std::size_t count) {
  constexpr std::size_t kRoom = 256;
  // A false answer sends the caller to the field-by-field path, which raises the proper error for
  // too many values. More than 8 texts also go that way.
  if (count > static_cast<std::size_t>(indexFieldCount_)) return false;
  std::array<const TStringField*, 8> fields{};
  if (count > fields.size()) return false;
  for (std::size_t i = 0; i < count; ++i) {
    const TField* field = FieldByNumber(indexFieldMap_[i]);
    // The exact type is compared, so a class derived from TStringField is refused too. The size
    // limit matters because DataOfText is given no length for the 256-byte buffer below.
    if (field == nullptr || typeid(*field) != typeid(TStringField) || field->FieldKind() != fkData ||
        field->OnValidate || static_cast<std::size_t>(field->DataSize()) > kRoom) {
      return false;
    }
    fields[i] = static_cast<const TStringField*>(field);
  }
  // Clearing waits until the whole list of fields has passed, which is how a refusal leaves the
  // buffer as it was.
  ClearKeyBuffer(buffer);
  for (std::size_t i = 0; i < count; ++i) {
    std::array<char, kRoom> data{};
    fields[i]->DataOfText(texts[i], data.data());
    handle_->PutField(fields[i]->FieldNo(), buffer.Record.data(), reinterpret_cast<const std::uint8_t*>(data.data()));
  }
  buffer.FieldCount = static_cast<int>(count);
  // A key of no texts counts as not set, and ApplyCursorRange then passes a null key for that
  // bound.
  buffer.Modified = count != 0;
  return true;
}

void TTesselDataSet::FillKeyText(TKeyIndex index, std::string_view value) {
  if (indexFieldCount_ == 0) DatabaseError(SNoIndexActive, this);
  if (PutKeyTexts(keyBuffers_[index], &value, 1)) return;
  FillKeyBuffer(index, {Variant(std::string(value))});
}

void TTesselDataSet::FillKeyBuffer(TKeyIndex index, const std::vector<Variant>& values) {
  if (indexFieldCount_ == 0) DatabaseError(SNoIndexActive, this);
  // Only a single text takes the short way; several values, or one of another type, are set
  // through their index fields.
  if (values.size() == 1 && values[0].IsStr()) {
    const std::string text = values[0].AsString();
    const std::string_view view = text;
    if (PutKeyTexts(keyBuffers_[index], &view, 1)) return;
  }
  // A fill can happen while another key buffer is being edited, so the pointer is put back on both
  // the normal and the error path.
  TKeyBuffer* saved = keyBuffer_;
  TKeyBuffer& buffer = keyBuffers_[index];
  TTempState keyEdit(*this, dsSetKey);
  keyBuffer_ = &buffer;
  try {
    ClearKeyBuffer(buffer);
    for (std::size_t i = 0; i < values.size(); ++i) {
      IndexFields(static_cast<int>(i))->SetAsVariant(values[i]);
    }
    // Set only after the last value is in. With three values on an index of two fields, the third
    // IndexFields call raises and FieldCount stays at the 0 that ClearKeyBuffer gave it.
    buffer.FieldCount = static_cast<int>(values.size());
    buffer.Modified = Modified();
  } catch (...) {
    keyBuffer_ = saved;
    throw;
  }
  keyBuffer_ = saved;
}

void TTesselDataSet::SetLinkRange(const std::vector<TField*>& masterFields) {
  TKeyBuffer* saved = keyBuffer_;
  TKeyBuffer& start = keyBuffers_[kiRangeStart];
  {
    TTempState keyEdit(*this, dsSetKey);
    keyBuffer_ = &start;
    try {
      ClearKeyBuffer(start);
      // Set outright, so the link counts as a bound even when the master values are null.
      start.Modified = true;
      for (std::size_t i = 0; i < masterFields.size(); ++i) {
        IndexFields(static_cast<int>(i))->SetAsVariant(masterFields[i]->AsVariant());
      }
      start.FieldCount = static_cast<int>(masterFields.size());
    } catch (...) {
      keyBuffer_ = saved;
      throw;
    }
    keyBuffer_ = saved;
  }
  // Both ends hold the same key, which limits the range to records whose leading index fields
  // equal the master values. The range takes effect on the cursor only through ApplyCursorRange.
  keyBuffers_[kiRangeEnd] = start;
}

// ---- Ranges ---------------------------------------------------------------------------------------

std::uint8_t* TTesselDataSet::LandingBuffer() {
  // The pointer handed out is good until the next call that has to grow the vector.
  landedRecord_.resize(static_cast<std::size_t>(recordSize_));
  return landedRecord_.data();
}

void TTesselDataSet::ResyncOnLanded() {
  // The search's record is the current one as that search read it, under
  // its own look for other processes' changes: reading it again at once
  // would give the same bytes.
  landed_ = true;
  try {
    Resync({rmExact, rmCenter});
  } catch (...) {
    // The flag must not outlive this Resync on either path, or a later read could take the landed
    // record in place of its own.
    landed_ = false;
    throw;
  }
  landed_ = false;
}

bool TTesselDataSet::ApplyCursorRange() {
  TKeyBuffer& start = keyBuffers_[kiRangeStart];
  TKeyBuffer& end = keyBuffers_[kiRangeEnd];
  // The buffers are compared whole: mark, field count and record bytes. False means the cursor
  // already has this range and was not touched.
  if (start == keyBuffers_[kiCurRangeStart] && end == keyBuffers_[kiCurRangeEnd]) return false;
  // On the stack: a document loop sets a range per document.
  std::array<std::uint8_t, 2 * kCursorKeySize> keys{};
  std::uint8_t* startKey = keys.data();
  std::uint8_t* endKey = keys.data() + kCursorKeySize;
  if (start.Modified) handle_->BuildKey(start.Record.data(), startKey);
  if (end.Modified) handle_->BuildKey(end.Record.data(), endKey);
  // A bound that was not set goes in as a null key, leaving that end open.
  handle_->SetRange(start.Modified ? startKey : nullptr, start.FieldCount,
                    end.Modified ? endKey : nullptr, end.FieldCount);
  // Recorded only after SetRange returns. If it raises, the current range buffers still differ and
  // the next call tries again.
  keyBuffers_[kiCurRangeStart] = start;
  keyBuffers_[kiCurRangeEnd] = end;
  DestroyLookupCursor();
  return true;
}

bool TTesselDataSet::ClearCursorRange() {
  TKeyBuffer& start = keyBuffers_[kiCurRangeStart];
  TKeyBuffer& end = keyBuffers_[kiCurRangeEnd];
  if (!start.Modified && !end.Modified) return false;
  handle_->CancelRange();
  // Only the current range is cleared; kiRangeStart and kiRangeEnd keep their keys, so a later
  // ApplyCursorRange can set the same range again.
  ClearKeyBuffer(start);
  ClearKeyBuffer(end);
  DestroyLookupCursor();
  return true;
}

bool TTesselDataSet::IndexServesFields(const std::vector<TField*>& fields,
                                       bool caseInsensitive) const {
  if (caseInsIndex_ != caseInsensitive) return false;
  if (static_cast<int>(fields.size()) > indexFieldCount_) return false;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // Order counts: for an index on A, B, C the lists A and A, B fit, while B or B, A do not.
    if (fields[i]->FieldNo() != indexFieldMap_[i]) return false;
  }
  return !fields.empty();
}

// ---- Filters --------------------------------------------------------------------------------------

TFilter* TTesselDataSet::MakeExprFilter(std::string_view text, TFilterOptions options) {
  if (text.empty()) return nullptr;
  return handle_->AddExpressionFilter(text, options.Contains(foCaseInsensitive),
                                      options.Contains(foNoPartialCompare));
}

TFilter* TTesselDataSet::MakeCallbackFilter() {
  if (!OnFilterRecord()) return nullptr;
  return handle_->AddCallbackFilter(
      [this](void*, const std::uint8_t* record, std::int32_t) {
        return FilterRecordCallback(record);
      },
      this);
}

bool TTesselDataSet::FilterRecordCallback(const std::uint8_t* record) {
  TTempState filtering(*this, dsFilter);
  TFilterBufferScope scope(filterBuffer_, const_cast<std::uint8_t*>(record));
  // A handler that raises before it sets accept leaves the record in; the exception is handled
  // here and does not pass into the engine's read.
  bool accept = true;
  try {
    if (OnFilterRecord()) OnFilterRecord()(this, accept);
  } catch (...) {
    InternalHandleException();
  }
  return accept;
}

void TTesselDataSet::SetFiltersActive(bool active) {
  for (TFilter* filter : {exprFilter_, callbackFilter_}) {
    if (filter == nullptr) continue;
    if (active) {
      handle_->ActivateFilter(filter);
    } else {
      handle_->DeactivateFilter(filter);
    }
  }
}

void TTesselDataSet::ReplaceFilter(TFilter*& slot, TFilter* replacement) {
  if (Filtered()) {
    CursorPosChanged();
    DestroyLookupCursor();
  }
  // The replacement was made before this call, so if making it raises, the old filter stays in its
  // slot and in force.
  if (slot != nullptr) handle_->DropFilter(slot);
  slot = replacement;
  if (slot != nullptr && Filtered()) handle_->ActivateFilter(slot);
}

void TTesselDataSet::ChangeExprFilter(std::string_view text, TFilterOptions options) {
  const bool open = State() != dsInactive && handle_;
  if (open) {
    CheckBrowseMode();
    if (text == Filter() && options == FilterOptions()) return;
    ReplaceFilter(exprFilter_, MakeExprFilter(text, options));
  }
  // The text may be a view of the filter text the dataset itself holds, as SetFilterOptions passes
  // Filter(), so it is copied before that text is overwritten.
  const std::string stored(text);
  TDataSet::SetFilterText(stored);
  TDataSet::SetFilterOptions(options);
  if (open && Filtered()) First();
}

void TTesselDataSet::SetFilterText(std::string_view value) {
  ChangeExprFilter(value, FilterOptions());
}

void TTesselDataSet::SetFilterOptions(TFilterOptions value) {
  ChangeExprFilter(Filter(), value);
}

void TTesselDataSet::SetOnFilterRecord(TFilterRecordEvent value) {
  if (State() == dsInactive || !handle_) {
    TDataSet::SetOnFilterRecord(std::move(value));
    return;
  }
  CheckBrowseMode();
  // The event is stored first: activating the new filter calls it.
  TDataSet::SetOnFilterRecord(std::move(value));
  ReplaceFilter(callbackFilter_, MakeCallbackFilter());
  if (Filtered()) First();
}

void TTesselDataSet::SetFiltered(bool value) {
  if (State() == dsInactive || !handle_) {
    TDataSet::SetFiltered(value);
    return;
  }
  CheckBrowseMode();
  if (Filtered() != value) {
    DestroyLookupCursor();
    SetFiltersActive(value);
    TDataSet::SetFiltered(value);
  }
  // Runs even when the value did not change, so setting Filtered on an open dataset moves to the
  // first record in any case.
  First();
}

bool TTesselDataSet::FindRecord(const TFindRecordOptions& options) {
  CheckBrowseMode();
  DoBeforeScroll();
  UpdateCursorPos();
  CursorPosChanged();
  // With Filtered off, the filters are switched on just for this one step, so the search honours
  // them while the dataset goes on showing the unfiltered records.
  const bool switchOn = !Filtered();
  if (switchOn) SetFiltersActive(true);
  std::uint16_t code = 0;
  try {
    if (options.GoForward) {
      if (options.Restart) handle_->MoveToBOF();
      code = handle_->GetNextRecord(TempBuffer());
    } else {
      if (options.Restart) handle_->MoveToEOF();
      code = handle_->GetPriorRecord(TempBuffer());
    }
  } catch (...) {
    if (switchOn) SetFiltersActive(false);
    throw;
  }
  // Has to come before Resync, which would otherwise fill the rows around the hit from filtered
  // records only.
  if (switchOn) SetFiltersActive(false);
  const bool found = code == 0;
  if (found) Resync({rmExact, rmCenter});
  SetFound(found);
  if (found) DoAfterScroll();
  return found;
}

// ---- Locate and Lookup -------------------------------------------------------------------------

bool TTesselDataSet::LocateRecord(std::string_view keyFields, const Variant& keyValues,
                                  TLocateOptions options, bool syncCursor) {
  CheckBrowseMode();
  CursorPosChanged();
  std::uint8_t* buffer = TempBuffer();
  std::vector<TField*> fields;
  GetFieldList(fields, keyFields);
  const std::vector<Variant> values = KeyValueList(keyValues, fields.size());
  const bool caseInsensitive = options.Contains(loCaseInsensitive);
  const bool partial = options.Contains(loPartialKey);

  // The dataset's own cursor is preferred, then a lookup cursor whose index begins with the
  // fields; with neither, the records are scanned below.
  TEngineCursor* search = IndexServesFields(fields, caseInsensitive)
                            ? handle_.get()
                            : GetLookupCursor(keyFields, caseInsensitive);
  if (search != nullptr) {
    int wholeFields = static_cast<int>(fields.size());
    int partialLength = 0;
    {
      // In the filter state field access goes to filterBuffer_, so setting the fields writes the
      // key values into the temp buffer and not into the active record.
      TTempState filtering(*this, dsFilter);
      TFilterBufferScope scope(filterBuffer_, buffer);
      handle_->ClearRecordBuffer(buffer);
      for (std::size_t i = 0; i < fields.size(); ++i) fields[i]->SetAsVariant(values[i]);
      // Only a text in last place can be partial. For a number field and a text field with values
      // 7 and "Sm", wholeFields becomes 1 and partialLength 2, and Nearest is set. An empty or
      // null last text gives length 0, and only the fields before it are searched.
      if (partial && fields.back()->DataType() == ftString) {
        --wholeFields;
        partialLength = static_cast<int>(values.back().IsNull() ? 0 : values.back().AsString().size());
      }
    }
    const bool found = search->FindKey({.Data = buffer,
                                        .Raw = false,
                                        .FieldCount = wholeFields,
                                        .PartialLength = partialLength,
                                        .Nearest = partialLength > 0},
                                       buffer);
    // Lookup passes false here, so a hit on the lookup cursor leaves the dataset's own cursor
    // where it was.
    if (found && syncCursor && search != handle_.get()) {
      CheckEngineResult(handle_->GotoCursor(*search));
    }
    return found;
  }

  // No index fits: a temporary filter compares each record with a record
  // that holds the key values, as the fields store them.
  struct TKeyPart {
    int FieldNo;
    bool IsString;
    std::size_t CompareLength;  // 0: the whole text
  };
  // Separate from the temp buffer, because the scan reads records into that one while the key must
  // stay unchanged.
  std::vector<std::uint8_t> keyRecord(static_cast<std::size_t>(recordSize_), 0);
  std::vector<TKeyPart> parts;
  {
    TTempState filtering(*this, dsFilter);
    TFilterBufferScope scope(filterBuffer_, keyRecord.data());
    handle_->ClearRecordBuffer(keyRecord.data());
    for (std::size_t i = 0; i < fields.size(); ++i) {
      TField* field = fields[i];
      TKeyPart part{field->FieldNo(), field->DataType() == ftString, 0};
      Variant value = values[i];
      if (part.IsString && !value.IsNull() && !value.IsEmpty()) {
        std::string text = value.AsString();
        if (partial) {
          // "Smi" gives length 3; "Smi*" gives 4 - 1 = 3 and loses its star. A lone "*" gives 0,
          // so the star is kept and the whole text is compared with it.
          part.CompareLength = text.size();
          if (!text.empty() && text.back() == '*') {
            part.CompareLength = text.size() - 1;
            if (part.CompareLength > 0) text.pop_back();
          }
        }
        value = Variant(text);
      }
      field->SetAsVariant(value);
      parts.push_back(part);
    }
  }
  auto matches = [this, &parts, &keyRecord, caseInsensitive](void*, const std::uint8_t* record,
                                                             std::int32_t) {
    std::array<std::uint8_t, kMaxFieldValueSize + 8> candidate{};
    std::array<std::uint8_t, kMaxFieldValueSize + 8> key{};
    for (const TKeyPart& part : parts) {
      bool candidateNull = true;
      bool keyNull = true;
      // GetField leaves no promise about the bytes after a value, so zeros from the previous
      // field's round must be restored; the texts below are read up to the first zero.
      candidate.fill(0);
      key.fill(0);
      handle_->GetField(part.FieldNo, record, candidateNull, candidate.data());
      handle_->GetField(part.FieldNo, keyRecord.data(), keyNull, key.data());
      // Null matches only null; one null side alone rejects the record.
      if (keyNull || candidateNull) {
        if (keyNull != candidateNull) return false;
        continue;
      }
      if (!part.IsString) {
        const std::size_t size = handle_->GetFieldDesc(part.FieldNo).PhysicalSize;
        if (std::memcmp(candidate.data(), key.data(), size) != 0) return false;
        continue;
      }
      std::string a(reinterpret_cast<const char*>(candidate.data()));
      std::string b(reinterpret_cast<const char*>(key.data()));
      if (caseInsensitive) {
        a = UpperCaseText(a);
        b = UpperCaseText(b);
      }
      if (part.CompareLength > 0) {
        // Both sides are cut: with length 3, "Smithson" becomes "Smi" and equals the key "Smi".
        a = a.substr(0, part.CompareLength);
        b = b.substr(0, part.CompareLength);
      }
      if (a != b) return false;
    }
    return true;
  };
  TFilter* filter = handle_->AddCallbackFilter(matches, nullptr);
  // The filter refers to parts and keyRecord by reference. Declared after them, this object is
  // destroyed first, so the filter is gone before they are.
  TTemporaryFilter dropped(*handle_, filter);
  handle_->ActivateFilter(filter);
  handle_->MoveToBOF();
  return handle_->GetNextRecord(buffer) == 0;
}

bool TTesselDataSet::Locate(std::string_view keyFields, const Variant& keyValues,
                            TLocateOptions options) {
  // Fires even when nothing is found, while the after-scroll event needs a hit.
  DoBeforeScroll();
  const bool found = LocateRecord(keyFields, keyValues, options, true);
  if (found) {
    Resync({rmExact, rmCenter});
    DoAfterScroll();
  }
  return found;
}

Variant TTesselDataSet::Lookup(std::string_view keyFields, const Variant& keyValues,
                               std::string_view resultFields) {
  // No Resync follows, so the active row stays; the found record is only in the temp buffer. A
  // miss gives Null, not an empty value.
  if (!LocateRecord(keyFields, keyValues, {}, false)) return Variant::Null();
  TTempState calculating(*this, dsCalcFields);
  // The calculated fields are worked out for the found record first, so that resultFields may name
  // them. The result is read while the temporary state still holds, since it decides which buffer
  // the fields read.
  CalculateFields(TempBuffer());
  return FieldValues(resultFields);
}

}  // namespace norvik
