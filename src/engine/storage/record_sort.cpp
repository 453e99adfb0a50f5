#include "engine/storage/record_sort.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <queue>

#include "engine/storage/engine_error_codes.h"
#include "engine/storage/engine_errors.h"
#include "engine/storage/index_file.h"
#include "engine/storage/little_endian.h"
#include "engine/storage/record_store.h"
#include "engine/storage/scramble.h"
#include "engine/storage/text_utils.h"

namespace norvik {
namespace {

constexpr std::int32_t kLargestRun = 8191;
constexpr std::int32_t kRunBytes = 2097120;
// Bytes of a run read at once during the merge.
constexpr std::int32_t kRunReadBytes = 65535;

std::int64_t RecordsOffset(const TDataFile& File) {
  return kDataHeaderSize + std::int64_t{kFieldDescriptorSize} * File.FieldCount();
}

// The records written by the sort, in sorted order, under the output rule:
// every record (plain), the first of each run of equal field parts
// (distinct), or one record per group folded by the query's callbacks
// (grouping). Records are collected in a buffer of clear images that is
// written out when a further record needs room; the last output record
// therefore always stays in the buffer until its group is finished.
class TSortOutput {
 public:
  struct TRule {
    const THavingTest& HavingTest;
    bool HasHaving;
    const TFinishGroup& FinishGroup;
    bool HasFinish;
    const TAccumulateRow& AccumulateRow;
    bool Grouping;
    void* Query;
    bool Distinct;
  };

  TSortOutput(TDataFile& File, const TSortKeys& Keys, const TRule& Rule, std::int32_t BufferRecords)
      : file_(File),
        keys_(Keys),
        rule_(Rule),
        size_(File.RecordSize()),
        capacity_(std::max(BufferRecords, 1)),
        buffer_(static_cast<std::size_t>(capacity_) * size_),
        previousKey_(Keys.KeyLength()) {}

  void Put(TRecord& Record) {
    std::uint8_t* key = Record.KeyBuffer();
    const bool newKey = !started_ || keys_.OrderSortKeys(key, previousKey_.data(), false) != 0;
    if (rule_.Grouping) {
      if (newKey) {
        Accumulate(true, Record.Data(), Record.Data());
        if (started_) FinishGroup();
        Append(Record.Data());
      } else {
        Accumulate(false, Record.Data(), Last());
      }
    } else if (newKey || !rule_.Distinct) {
      Append(Record.Data());
    }
    std::memcpy(previousKey_.data(), key, keys_.KeyLength());
    started_ = true;
  }

  // Finishes the last group and writes what the buffer holds.
  void Finish() {
    if (rule_.Grouping && started_) FinishGroup();
    Flush();
  }

  std::int32_t Count() const { return written_ + held_; }
  bool WroteAny() const { return wroteAny_; }

 private:
  std::uint8_t* Last() { return buffer_.data() + static_cast<std::size_t>(held_ - 1) * size_; }

  void Accumulate(bool First, std::uint8_t* Row, std::uint8_t* Group) {
    if (rule_.AccumulateRow) rule_.AccumulateRow(rule_.Query, First, Row, Group);
  }

  void FinishGroup() {
    if (rule_.HasFinish && rule_.FinishGroup) rule_.FinishGroup(rule_.Query, Last());
    if (rule_.HasHaving && rule_.HavingTest && !rule_.HavingTest(rule_.Query, Last())) --held_;
  }

  void Append(const std::uint8_t* Image) {
    if (held_ == capacity_) Flush();
    std::uint8_t* target = buffer_.data() + static_cast<std::size_t>(held_) * size_;
    std::memcpy(target, Image, static_cast<std::size_t>(size_));
    ++held_;
    // A live record's bytes 1..4 are its number, here its output position.
    if (target[0] == 0) PutLittleEndian<std::int32_t>(target + 1, Count());
  }

  void Flush() {
    if (held_ == 0) return;
    if (file_.Encrypted()) {
      for (std::int32_t i = 0; i < held_; ++i) {
        ScrambleTableData(buffer_.data() + static_cast<std::size_t>(i) * size_,
                          static_cast<std::uint32_t>(size_));
      }
    }
    wroteAny_ = true;
    file_.WriteAt(RecordsOffset(file_) + std::int64_t{written_} * size_, buffer_.data(),
                  held_ * size_);
    written_ += held_;
    held_ = 0;
  }

  TDataFile& file_;
  const TSortKeys& keys_;
  const TRule& rule_;
  const std::int32_t size_;
  const std::int32_t capacity_;
  std::vector<std::uint8_t> buffer_;
  std::vector<std::uint8_t> previousKey_;
  std::int32_t held_ = 0;
  std::int32_t written_ = 0;
  bool started_ = false;
  bool wroteAny_ = false;
};

// One sorted run in its temporary file, read back a piece at a time.
struct TRun {
  explicit TRun(TFileList& Registry) : File(&Registry) {}
  TFileHandler File;
  std::int32_t Count = 0;
  std::int32_t Next = 1;  // records read from the run plus one
  std::vector<std::uint8_t> Buffer;
  std::int32_t Buffered = 0;
  std::int32_t BufferPosition = 0;
};

// The run files of one sort. Every file is created exclusively, and every
// one is closed and deleted when the set goes, also after a failure.
class TRunFiles {
 public:
  TRunFiles(TFileList& Registry, std::string Directory, bool InMemory, std::string TableName)
      : registry_(Registry),
        directory_(std::move(Directory)),
        inMemory_(InMemory),
        tableName_(std::move(TableName)) {}
  ~TRunFiles() {
    for (auto& run : runs_) {
      const std::string name = run->File.FileName;
      try {
        run->File.Close();  // delete-on-close removes it
      } catch (...) {
        // A removal that failed is tried once more below.
      }
      if (registry_.FileExists(name, inMemory_)) registry_.DeleteFile(name, inMemory_);
    }
  }
  TRunFiles(const TRunFiles&) = delete;
  TRunFiles& operator=(const TRunFiles&) = delete;

  TRun& Create() {
    const std::string name = MakeTempFileName(directory_, ".TMP", inMemory_, &registry_);
    if (name.empty()) RaiseEngineError(kInvalidPath, tableName_);
    runs_.push_back(std::make_unique<TRun>(registry_));
    TRun& run = *runs_.back();
    run.File.FileName = name;
    run.File.InMemory = inMemory_;
    run.File.Exclusive = true;
    run.File.DeleteOnClose = true;
    run.File.Open();
    return run;
  }

  std::size_t Size() const { return runs_.size(); }
  TRun& operator[](std::size_t Index) { return *runs_[Index]; }

 private:
  TFileList& registry_;
  std::string directory_;
  bool inMemory_;
  std::string tableName_;
  std::vector<std::unique_ptr<TRun>> runs_;
};

// Loads the run's next record into Record; false when the run is done.
bool ReadRunRecord(TRun& Run, TRecord& Record, std::int32_t RecordSize) {
  if (Run.Next > Run.Count) return false;
  if (Run.BufferPosition == Run.Buffered) {
    const std::int32_t perRead = std::max(1, kRunReadBytes / RecordSize);
    Run.Buffered = std::min(perRead, Run.Count - Run.Next + 1);
    Run.Buffer.resize(static_cast<std::size_t>(Run.Buffered) * RecordSize);
    Run.File.ReadAt(std::int64_t{Run.Next - 1} * RecordSize, Run.Buffer.data(),
                    Run.Buffered * RecordSize);
    Run.BufferPosition = 0;
  }
  Record.LoadFrom(Run.Buffer.data() + static_cast<std::size_t>(Run.BufferPosition) * RecordSize);
  ++Run.BufferPosition;
  ++Run.Next;
  return true;
}

void StableSortByKeys(std::vector<TRecord*>& Records, const TSortKeys& Keys) {
  std::stable_sort(Records.begin(), Records.end(),
                   [&](TRecord* A, TRecord* B) { return CompareRecordKeys(Keys, *A, *B) < 0; });
}

// Every record is cached: sort copies of them and write the output at once.
// A failure before that write leaves the cache, and so the table, untouched.
std::int32_t SortInMemory(TDataFile& File, const TSortKeys& Keys, const TSortOutput::TRule& Rule,
                          bool& Written) {
  const std::int32_t count = File.RecordCount();
  TRecordStack pool(&File);
  std::vector<std::unique_ptr<TRecord>> copies;
  std::vector<TRecord*> work;
  copies.reserve(static_cast<std::size_t>(count));
  work.reserve(static_cast<std::size_t>(count));
  for (std::int32_t n = 1; n <= count; ++n) {
    TRecord* cached = nullptr;
    if (!File.GetRecord(nullptr, n, cached)) RaiseEngineError(kRecordBuffersCorrupt, File.FileName);
    copies.push_back(pool.Acquire());
    copies.back()->Assign(*cached);
    File.ReleaseRecord(cached);
    work.push_back(copies.back().get());
  }
  Keys.BuildSortKeys(work);
  StableSortByKeys(work, Keys);

  TSortOutput output(File, Keys, Rule, count);
  for (TRecord* record : work) output.Put(*record);
  Written = true;
  output.Finish();
  return output.Count();
}

// Sorted runs in temporary files, merged back through a heap of run heads.
std::int32_t SortThroughRuns(TDataFile& File, const TSortKeys& Keys, const TSortOutput::TRule& Rule,
                             const std::string& PrivateDirectory, bool& Written) {
  File.FlushRecords(false);
  File.DropRecords();
  const std::int32_t size = File.RecordSize();
  const std::int32_t total = File.RecordCount();
  const std::int32_t runLength = std::clamp(kRunBytes / size, 1, kLargestRun);

  TRunFiles runs(File.Registry(), PrivateDirectory, File.InMemory,
                 ExtractBareTableName(File.FileName));
  TRecordStack pool(&File);
  std::vector<std::unique_ptr<TRecord>> chunk;
  std::vector<TRecord*> work;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(runLength) * size);
  for (std::int32_t first = 1; first <= total; first += runLength) {
    const std::int32_t count = std::min(runLength, total - first + 1);
    File.ReadAt(RecordsOffset(File) + std::int64_t{first - 1} * size, bytes.data(), count * size);
    work.clear();
    for (std::int32_t i = 0; i < count; ++i) {
      if (chunk.size() <= static_cast<std::size_t>(i)) chunk.push_back(pool.Acquire());
      TRecord& record = *chunk[static_cast<std::size_t>(i)];
      record.SetRecordNo(first + i);
      record.LoadFrom(bytes.data() + static_cast<std::size_t>(i) * size);
      work.push_back(&record);
    }
    Keys.BuildSortKeys(work);
    StableSortByKeys(work, Keys);
    for (std::int32_t i = 0; i < count; ++i) {
      work[static_cast<std::size_t>(i)]->StoreTo(bytes.data() + static_cast<std::size_t>(i) * size);
    }
    TRun& run = runs.Create();
    run.File.WriteAt(0, bytes.data(), count * size);
    run.Count = count;
  }
  for (auto& record : chunk) pool.Release(record);
  chunk.clear();

  // Heads of the runs, least key on top; equal keys come from the earlier run.
  struct THead {
    TRecord* Record;
    std::size_t Run;
  };
  auto after = [&](const THead& A, const THead& B) {
    const int order = CompareRecordKeys(Keys, *A.Record, *B.Record);
    return order != 0 ? order > 0 : A.Run > B.Run;
  };
  std::priority_queue<THead, std::vector<THead>, decltype(after)> heads(after);
  std::vector<std::unique_ptr<TRecord>> headRecords;
  for (std::size_t i = 0; i < runs.Size(); ++i) {
    headRecords.push_back(pool.Acquire());
    TRecord& record = *headRecords.back();
    record.RunIndex = static_cast<std::int32_t>(i);
    if (ReadRunRecord(runs[i], record, size)) {
      Keys.BuildSortKey(record);
      heads.push({&record, i});
    }
  }

  TSortOutput output(File, Keys, Rule, runLength);
  Written = true;
  while (!heads.empty()) {
    const THead head = heads.top();
    heads.pop();
    output.Put(*head.Record);
    if (ReadRunRecord(runs[head.Run], *head.Record, size)) {
      Keys.BuildSortKey(*head.Record);
      heads.push(head);
    }
  }
  output.Finish();
  return output.Count();
}

}  // namespace

// ---------------------------------------------------------------------------
// TSortKeys

TSortKeys::TSortKeys(const TDataFile& File, std::span<const TFieldDescriptor> SortFields,
                     bool CaseInsensitive)
    : languageId_(File.LanguageId()), sortId_(File.SortId()), caseInsensitive_(CaseInsensitive) {
  const std::string table = ExtractBareTableName(File.FileName);
  if (SortFields.empty() || SortFields.size() > kMaxSortFields) {
    RaiseEngineError(kIndexLimits, table);
  }
  for (const TFieldDescriptor& field : SortFields) {
    // The has-value byte and the value must lie inside the record.
    if (field.FieldOffset < kRecordPrefixSize ||
        field.FieldOffset + 1 + field.PhysicalSize > File.RecordSize()) {
      RaiseEngineError(kInvalidFieldNumber, table, field.FieldName);
    }
    const KeyFieldDesc key{field.FieldType, field.PhysicalSize, field.Reserved253 != 0};
    fields_.push_back({field.FieldOffset, key});
    layout_.Fields.push_back(key);
    fieldsLength_ += field.PhysicalSize + 1u;
  }
  if (KeyLength() > 65535) RaiseEngineError(kIndexLimits, table);
  layout_.Unique = true;  // the tail is not part of the layout's fields
}

void TSortKeys::BuildSortKey(TRecord& Record) const {
  Record.SetKeySize(static_cast<std::uint16_t>(KeyLength()));
  std::uint8_t* part = Record.KeyBuffer();
  const std::uint8_t* image = Record.Data();
  for (const TSortField& field : fields_) {
    std::memset(part, 0, field.Key.PhysicalSize + 1u);
    part[0] = image[field.Offset];
    EncodeKeyField(field.Key, image + field.Offset + 1, part, sortId_, languageId_,
                   field.Key.Descending, caseInsensitive_);
    part += field.Key.PhysicalSize + 1u;
  }
  EncodeIntegerKey(Record.AutoIncValue(), part);
}

void TSortKeys::BuildSortKeys(std::span<TRecord* const> Records) const {
  for (TRecord* record : Records) BuildSortKey(*record);
}

int TSortKeys::OrderSortKeys(const std::uint8_t* A, const std::uint8_t* B, bool WithTail) const {
  return CompareKeys(layout_, A, B, WithTail ? KeyLength() : fieldsLength_, languageId_, sortId_);
}

int CompareRecordKeys(const TSortKeys& Keys, TRecord& A, TRecord& B) {
  return Keys.OrderSortKeys(A.KeyBuffer(), B.KeyBuffer(), true);
}

// ---------------------------------------------------------------------------
// SortRecords

void SortRecords(TDataFile& File, TIndexFile* IndexFile, const std::string& PrivateDirectory,
                 std::span<const TFieldDescriptor> SortFields, const THavingTest& HavingTest,
                 bool HasHaving, const TFinishGroup& FinishGroup, bool HasFinish,
                 const TAccumulateRow& AccumulateRow, bool Grouping, void* Query, bool Distinct,
                 bool CaseInsensitive) {
  const TSortKeys keys(File, SortFields, CaseInsensitive);
  const TSortOutput::TRule rule{HavingTest,    HasHaving, FinishGroup, HasFinish,
                                AccumulateRow, Grouping,  Query,       Distinct};
  const std::int32_t slots = File.RecordCount();
  if (slots <= 0) return;

  bool written = false;
  std::int32_t output = 0;
  const bool inMemory = File.CachedRecordCount() == slots;
  try {
    output = inMemory ? SortInMemory(File, keys, rule, written)
                      : SortThroughRuns(File, keys, rule, PrivateDirectory, written);
    if (Distinct || Grouping) {
      // The file ends after the output.
      File.WriteAt(RecordsOffset(File) + std::int64_t{output} * File.RecordSize(), nullptr, 0);
      File.SetNextRecordNo(output + 1);
      if (IndexFile) IndexFile->SetIndexRecordCount(output);
    } else {
      File.MarkHeaderChanged();
    }
  } catch (...) {
    // The cached records are stale once the output began to overwrite them.
    if (written) File.DropRecords();
    throw;
  }
  File.DropRecords();
}

}  // namespace norvik
