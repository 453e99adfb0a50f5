/*
 * Carries the dataset layer's calls to one TDataCursor, most of them in a single forwarded call
 * that hands the engine's result back unchanged. The work done here is translation: index
 * descriptions, key searches, BLOB fields and filter settings become the engine's own types, and
 * index definitions are turned back for the caller. An edit reads with GetCurrentRecordLocked and
 * then ends with ModifyRecord, or with UnlockRecord when it is given up. DeleteRecord does more
 * than forward, because an active range must be counted again after a delete.
 */
#include "engine/query/dataset/engine_cursor.h"

#include "engine/storage/data_cursor.h"
#include "engine/storage/data_table.h"
#include "engine/storage/index_page_pin.h"

namespace norvik {

// Callers size raw key buffers with the header's constant, while the engine has its own size for
// range keys. If one changes without the other, the build stops here instead of the two
// disagreeing at run time.
static_assert(kCursorKeySize == kRangeKeySize);

namespace {

// The BLOB calls below all build their argument here, so a field number means the same in each of
// them: a place in the cursor's own field list.
TBlobField BlobOf(int fieldNo, std::uint8_t* record) {
  return {.FieldNo = fieldNo, .Record = record, .Numbering = TFieldNumbering::CursorList};
}

// The single Descending flag is spread over the key fields: fields 3 and 1 with Descending set
// give FieldNumbers 3, 1 and FieldDescending true, true. Slots past the last field keep the
// defaults of TIndexDef, and field numbers beyond kMaxKeyFields are not copied.
TIndexDef IndexDefOf(const TCursorIndexInfo& info) {
  TIndexDef def;
  def.IndexName = info.Name;
  def.Descending = info.Descending;
  def.CaseInsensitive = info.CaseInsensitive;
  def.Unique = info.Unique;
  for (std::size_t k = 0; k < info.FieldNumbers.size() && k < kMaxKeyFields; ++k) {
    def.FieldNumbers[k] = info.FieldNumbers[k];
    def.FieldDescending[k] = info.Descending;
  }
  return def;
}

}  // namespace

// fields_ is read from cursor_, which works because the class declares cursor_ first and members
// are initialised in that order. Swapping the two declarations would read an unset pointer.
TEngineCursor::TEngineCursor(TDataDirectory* directory)
    : cursor_(new TDataCursor(directory)), fields_(&cursor_->Fields()), owned_(true) {}

// The cursor must not be null, since its field list is taken at once. With owned false the
// destructor leaves it alone, so its owner has to keep it alive for as long as this object is
// used.
TEngineCursor::TEngineCursor(TDataCursor* cursor, bool owned)
    : cursor_(cursor), fields_(&cursor_->Fields()), owned_(owned) {}

TEngineCursor::~TEngineCursor() {
  if (owned_) delete cursor_;
}

// --- Table ---

void TEngineCursor::SetTableName(std::string_view name) {
  cursor_->SetTableName(name);
}

// All three modes are written on each call, so a default value clears what an earlier call set.
// CreateTable overwrites the same three settings.
void TEngineCursor::SetOptions(const TCursorOpenOptions& options) {
  cursor_->SetExclusive(options.Exclusive);
  cursor_->SetReadOnly(options.ReadOnly);
  cursor_->SetInMemory(options.InMemory);
}

// The handler goes to the cursor and is not kept here. With a borrowed cursor it can outlast this
// object, so whatever it captures must live as long as the cursor may call it.
void TEngineCursor::SetPasswordHandler(std::function<bool(bool)> handler) {
  cursor_->SetPasswordHandler(std::move(handler));
}

void TEngineCursor::SetIndexProgressHandler(std::function<void(std::int32_t, int)> handler) {
  cursor_->SetIndexProgressHandler(std::move(handler));
}

void TEngineCursor::Open() {
  cursor_->Open();
}

void TEngineCursor::Close(bool discardTemporary) {
  cursor_->Close(discardTemporary);
}

bool TEngineCursor::ReadOnly() const {
  return cursor_->ReadOnly();
}

bool TEngineCursor::ResultSetMode() const {
  return cursor_->ResultSetMode();
}

void TEngineCursor::CreateTable(const std::vector<TFieldDescriptor>& fields,
                                const std::vector<TCursorIndexInfo>& indexes,
                                const TCursorCreateOptions& options) {
  std::vector<TIndexDef> defs;
  defs.reserve(indexes.size());
  for (const TCursorIndexInfo& info : indexes) defs.push_back(IndexDefOf(info));
  // The modes are cursor settings rather than arguments of the create call, so they are set before
  // it. Exclusive and writable are forced here, whatever SetOptions chose earlier.
  cursor_->SetInMemory(options.InMemory);
  cursor_->SetReadOnly(false);
  cursor_->SetExclusive(true);
  cursor_->CreateTable(0, 0, 1, 0, false, "", "", 512, fields, std::move(defs),
                       options.AllowEmptyPrimary, options.Overwrite);
}

void TEngineCursor::DeleteTable() {
  cursor_->DeleteTable();
}

void TEngineCursor::EmptyTable() {
  cursor_->EmptyTable();
}

// --- Fields and records ---

int TEngineCursor::GetRecordSize() const {
  return cursor_->GetRecordSize();
}

int TEngineCursor::GetFieldCount() const {
  return cursor_->GetFieldCount();
}

const TFieldDescriptor& TEngineCursor::GetFieldDesc(int fieldNo) const {
  return cursor_->GetFieldDesc(fieldNo);
}

void TEngineCursor::GetField(int fieldNo, const std::uint8_t* record, bool& isNull,
                             std::uint8_t* value) const {
  cursor_->GetField(fieldNo, record, isNull, value);
}

void TEngineCursor::PutField(int fieldNo, std::uint8_t* record, const std::uint8_t* value) {
  cursor_->PutField(fieldNo, record, false, value);
}

void TEngineCursor::InitRecord(std::uint8_t* record) {
  cursor_->InitRecord(record);
}

void TEngineCursor::ClearRecordBuffer(std::uint8_t* record) const {
  cursor_->ClearRecordBuffer(record);
}

// --- Indexes ---

bool TEngineCursor::IsRecordOrder() const {
  return cursor_->IsRecordOrder();
}

std::uint8_t TEngineCursor::IndexNo() const {
  return cursor_->IndexNo();
}

std::uint16_t TEngineCursor::KeyLength() const {
  return cursor_->KeyLength();
}

int TEngineCursor::GetIndexCount() const {
  return cursor_->GetIndexCount();
}

bool TEngineCursor::NoPrimaryIndex() const {
  return cursor_->NoPrimaryIndex();
}

TCursorIndexInfo TEngineCursor::GetIndexInfo(int indexNo) const {
  // Table() is dereferenced without a test, so the cursor must have its table by now. This is the
  // way back from IndexDefOf, except that only the index-wide Descending is reported, not the flag
  // of each field.
  const TIndexDef def = cursor_->Table()->IndexFile().GetIndexDef(indexNo);
  TCursorIndexInfo info;
  info.Name = def.IndexName;
  info.Descending = def.Descending;
  info.CaseInsensitive = def.CaseInsensitive;
  info.Unique = def.Unique;
  for (std::uint16_t fieldNo : cursor_->GetIndexFields(indexNo)) {
    // A zero ends the key's field list: 3, 1, 0, 0 is reported as the two fields 3 and 1.
    if (fieldNo == 0) break;
    info.FieldNumbers.push_back(fieldNo);
  }
  return info;
}

void TEngineCursor::SwitchToIndex(std::string_view name) {
  cursor_->SwitchToIndex(name);
}

void TEngineCursor::EnterRecordOrder() {
  cursor_->EnterRecordOrder();
}

void TEngineCursor::LeaveRecordOrder() {
  cursor_->LeaveRecordOrder();
}

bool TEngineCursor::WalkingRecordOrder() const {
  return cursor_->WalkingRecordOrder();
}

void TEngineCursor::AddIndex(const TCursorIndexInfo& index, bool primary) {
  if (primary) {
    cursor_->AddPrimaryIndex(IndexDefOf(index));
  } else {
    cursor_->AddIndex(IndexDefOf(index));
  }
}

void TEngineCursor::DeleteIndex(std::string_view name) {
  cursor_->DeleteIndex(name);
}

// --- Positions ---

std::uint16_t TEngineCursor::GetBookmarkSize() const {
  return cursor_->GetBookmarkSize();
}

void TEngineCursor::MoveToBOF() {
  cursor_->MoveToBOF();
}

void TEngineCursor::MoveToEOF() {
  cursor_->MoveToEOF();
}

std::uint16_t TEngineCursor::GetCurrentRecord(std::uint8_t* record) {
  return cursor_->GetCurrentRecord(record);
}

std::uint16_t TEngineCursor::GetCurrentRecordLocked(std::uint8_t* record) {
  // The same read as GetCurrentRecord, but with the lock requested. ModifyRecord gives the lock
  // back as part of the write; a caller that drops the edit has to call UnlockRecord.
  return cursor_->GetCurrentRecord(record, {.Lock = true});
}

std::uint16_t TEngineCursor::GetNextRecord(std::uint8_t* record) {
  return cursor_->GetNextRecord(record);
}

std::uint16_t TEngineCursor::GetPriorRecord(std::uint8_t* record) {
  return cursor_->GetPriorRecord(record);
}

std::int32_t TEngineCursor::GetRecordNo() const {
  return cursor_->GetRecordNo();
}

std::int32_t TEngineCursor::GetRecordCount() const {
  return cursor_->GetRecordCount();
}

void TEngineCursor::SetRecordNo(std::int32_t recordNo) {
  cursor_->SetRecordNo(recordNo);
}

// No length is passed, so the buffer must have room for GetBookmarkSize() bytes.
void TEngineCursor::GetBookmark(std::uint8_t* bookmark) const {
  cursor_->GetBookmark(bookmark);
}

bool TEngineCursor::GotoBookmark(const std::uint8_t* bookmark) {
  return cursor_->GotoBookmark(bookmark);
}

int TEngineCursor::CompareBookmarks(const std::uint8_t* a, const std::uint8_t* b) const {
  return cursor_->CompareBookmarks(a, b);
}

std::uint16_t TEngineCursor::GotoCursor(TEngineCursor& other) {
  return cursor_->GotoCursor(*other.cursor_);
}

std::unique_ptr<TEngineCursor> TEngineCursor::Clone() {
  // Ownership of the copy moves from the engine's returned pointer to the new wrapper, which
  // deletes it. This holds even when the present wrapper only borrows its cursor.
  return std::make_unique<TEngineCursor>(cursor_->Clone().release(), true);
}

bool TEngineCursor::RefreshIfChanged() {
  // A refresh shows what other processes committed, also changes that only
  // rewrote cached records in place.
  const bool changed = cursor_->LookForChanges();
  // Runs whether or not a change was found. The answer was saved beforehand, so the caller gets
  // what LookForChanges saw.
  cursor_->EndRead();
  return changed;
}

bool TEngineCursor::Exclusive() const {
  return cursor_->Exclusive();
}

// --- Keys and ranges ---

void TEngineCursor::BuildKey(const std::uint8_t* record, std::uint8_t* key) const {
  // A key buffer of kCursorKeySize bytes is large enough for any index, so callers need not size
  // it by the current one.
  cursor_->BuildKey(record, key);
}

bool TEngineCursor::FindKey(const TCursorKeySearch& search, std::uint8_t* out) {
  // Raw alone decides how Data is read, as key bytes or as a whole record. A wrong flag makes the
  // engine read the buffer in the wrong layout.
  return cursor_->FindKey({.Source = search.Raw ? TKeySource::RawKey : TKeySource::Record,
                           .Data = search.Data,
                           .FieldCount = search.FieldCount,
                           .PartialLength = search.PartialLength,
                           .Nearest = search.Nearest},
                          out);
}

void TEngineCursor::SetRange(const std::uint8_t* startKey, int startFields,
                             const std::uint8_t* endKey, int endFields) {
  // Each end has its own field count, so a range may start at a key of two fields and end at a key
  // of one.
  cursor_->SetRange(TKeySource::RawKey, {.Data = startKey, .FieldCount = startFields},
                    {.Data = endKey, .FieldCount = endFields});
}

void TEngineCursor::CancelRange() {
  cursor_->CancelRange();
}

// --- Editing ---

void TEngineCursor::InsertRecord(std::uint8_t* record) {
  cursor_->InsertRecord(record, {.Unlock = false, .Resync = true});
}

void TEngineCursor::ModifyRecord(std::uint8_t* record) {
  // Unlock is true because the lock taken by GetCurrentRecordLocked ends with this write. Insert
  // and delete pass false.
  cursor_->ModifyRecord(record, {.Unlock = true, .Resync = true});
}

void TEngineCursor::DeleteRecord(const std::uint8_t* record) {
  cursor_->DeleteRecord(record, {.Unlock = false, .Resync = true});
  // With no range there are no stored places to correct, and the Resync option of the delete is
  // enough.
  if (!cursor_->RangeActive()) return;
  // A range is held as the places of its first and last entries in the
  // index; the delete took one entry out and left those places as they were,
  // so the range would reach one entry past its end and the cursor could
  // stand on a record outside it. The places are counted again and the
  // cursor put back among the records of the range (past its end when the
  // deleted record was the range's last).
  TReadBracketOf<TDataCursor> bracket(*cursor_);
  // With a range at places 5 to 9, deleting entry 7 moves the entry at 10 to place 9, inside the
  // old bounds; the recount gives 5 to 8. It must come before Resync, which needs the new bounds.
  // The read bracket lasts to the end of the method and so covers both calls.
  cursor_->RefreshRange();
  cursor_->Resync();
}

void TEngineCursor::UnlockRecord() {
  cursor_->UnlockRecord();
}

void TEngineCursor::FreeEngineBlobs() {
  // Buffers opened through OpenBlob belong to the dataset and are not meant here; FreeBlob
  // releases those.
  cursor_->FreeBlobBuffers(TBlobRelease::EngineOwned);
}

std::uint16_t TEngineCursor::CopyRecord(std::uint8_t* record) {
  return cursor_->CopyRecord(record);
}

// --- BLOBs ---

std::uint16_t TEngineCursor::OpenBlob(int fieldNo, std::uint8_t* record, bool change) {
  // The owner given here must match the one in FreeBlob, which also names the dataset.
  return cursor_->OpenBlob(BlobOf(fieldNo, record), TBlobOwner::Dataset,
                           change ? TBlobMode::Change : TBlobMode::Read);
}

std::uint16_t TEngineCursor::FreeBlob(int fieldNo, std::uint8_t* record) {
  return cursor_->FreeBlob(BlobOf(fieldNo, record), TBlobOwner::Dataset);
}

std::uint16_t TEngineCursor::ReadBlob(int fieldNo, std::uint8_t* record, std::uint32_t& count,
                                      std::uint32_t length, std::uint8_t* destination,
                                      std::uint32_t offset) {
  return cursor_->ReadBlob(BlobOf(fieldNo, record), count, length, destination, offset);
}

std::uint16_t TEngineCursor::WriteBlob(int fieldNo, std::uint8_t* record, std::uint32_t length,
                                       const std::uint8_t* source, std::uint32_t offset) {
  return cursor_->WriteBlob(BlobOf(fieldNo, record), length, source, offset);
}

std::uint16_t TEngineCursor::TruncateBlob(int fieldNo, std::uint8_t* record, std::int64_t size) {
  return cursor_->TruncateBlob(BlobOf(fieldNo, record), size);
}

std::uint16_t TEngineCursor::GetBlobSize(int fieldNo, std::uint8_t* record, std::uint32_t& size) {
  return cursor_->GetBlobSize(BlobOf(fieldNo, record), size);
}

// --- Filters ---

TFilter* TEngineCursor::AddExpressionFilter(std::string_view text, bool caseInsensitive,
                                            bool noPartialCompare) {
  TAddFilterOptions options;
  options.Expression = text;
  options.CaseInsensitive = caseInsensitive;
  options.NoPartialCompare = noPartialCompare;
  // The filter comes from text, so it owns the expression tree made from it. The returned pointer
  // is the handle that ActivateFilter, DeactivateFilter and DropFilter take.
  options.Flags = {.MayUseComplement = true, .OrderedLast = false, .OwnsTree = true};
  return cursor_->AddFilter(options);
}

TFilter* TEngineCursor::AddCallbackFilter(TFilterCallback callback, void* userData) {
  TAddFilterOptions options;
  // Passed on as a bare pointer, so what it points to must outlive the filter.
  options.UserData = userData;
  options.Callback = std::move(callback);
  // Evaluated after the expression filters, on the records they kept.
  options.Flags = {.MayUseComplement = true, .OrderedLast = true, .OwnsTree = false};
  return cursor_->AddFilter(options);
}

void TEngineCursor::DropFilter(TFilter* filter) {
  cursor_->DropFilter(filter);
}

void TEngineCursor::ActivateFilter(TFilter* filter) {
  cursor_->ActivateFilter(filter);
}

void TEngineCursor::DeactivateFilter(TFilter* filter) {
  cursor_->DeactivateFilter(filter);
}

}  // namespace norvik
