#pragma once

// The external record sort: reorders the records of a table without indexes
// in place in its .DAT file, for ORDER BY, for DISTINCT (dropping records
// whose sort fields repeat) and for GROUP BY (folding each group of equal
// sort fields into one output record through callbacks of the query).
//
// When every record is in the record cache the records are sorted in memory
// and written back with one write. Otherwise the file is cut into sorted runs
// of at most min(8191, 2097120 div RecordSize) records, each in a temporary
// .TMP file of the engine's private directory (in memory for an in-memory
// table), and the runs are merged back into the .DAT file. Run files are
// created exclusively under names no other thread or process holds, and are
// gone when the sort returns, whether it succeeded or failed.
//
// Sort key of a record: per sort field the record's has-value byte and the
// field's order-preserving key encoding (key_encoding.h) under the table's
// language, then the record's auto-increment value as a 4-byte tail. Sorting
// compares whole keys, so records with equal sort fields keep their order of
// insertion; DISTINCT and grouping compare the field parts only.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/storage/data_file.h"
#include "engine/storage/key_encoding.h"

namespace norvik {

class TIndexFile;
class TRecord;

inline constexpr std::size_t kMaxSortFields = 1024;
inline constexpr std::size_t kSortKeyTailLength = 4;

// The query's callbacks, each given the query first. Records are passed as
// their images (RecordSize bytes, unscrambled).
// AccumulateRow(First, Row, Group): First with Row = Group = the record that
// starts a group; otherwise Row is a further record of the group and Group the
// group's output record.
using TAccumulateRow =
    std::function<void(void* Query, bool First, std::uint8_t* Row, std::uint8_t* Group)>;
// FinishGroup(Output): once per finished group, on its output record.
using TFinishGroup = std::function<void(void* Query, std::uint8_t* Output)>;
// HavingTest(Output): after FinishGroup; false takes the output record out.
using THavingTest = std::function<bool(void* Query, std::uint8_t* Output)>;

// The sort keys of one sort over one data file.
class TSortKeys {
 public:
  // SortFields are copies of the table's field descriptors; of each the sort
  // uses FieldOffset, PhysicalSize, FieldType, and Reserved253 (byte 253 of
  // the descriptor) as the field's descending flag. Raises 9487 for no or
  // more than 1024 sort fields or a key longer than 65535 bytes, and 9985
  // for a field that does not lie inside the record.
  TSortKeys(const TDataFile& File, std::span<const TFieldDescriptor> SortFields,
            bool CaseInsensitive);

  // Field parts and tail.
  std::size_t KeyLength() const { return fieldsLength_ + kSortKeyTailLength; }
  std::size_t FieldsLength() const { return fieldsLength_; }

  // Builds the record's key into its key buffer.
  void BuildSortKey(TRecord& Record) const;
  void BuildSortKeys(std::span<TRecord* const> Records) const;
  // -1, 0 or 1. Without a language the keys compare as bytes. With one, a
  // string part compares its has-value byte, then its characters under the
  // language; other parts as bytes; each reversed for a descending field.
  // WithTail compares the tail (ascending) when every field part is equal.
  int OrderSortKeys(const std::uint8_t* A, const std::uint8_t* B, bool WithTail) const;

 private:
  struct TSortField {
    std::uint16_t Offset;
    KeyFieldDesc Key;
  };
  std::vector<TSortField> fields_;
  IndexKeyDesc layout_;
  std::size_t fieldsLength_ = 0;
  std::uint16_t languageId_;
  std::uint16_t sortId_;
  bool caseInsensitive_;
};

// The full comparison (tail included) of two records' built sort keys.
int CompareRecordKeys(const TSortKeys& Keys, TRecord& A, TRecord& B);

// Sorts the records of File in place by SortFields. Distinct keeps only the
// first record of each run of equal sort fields; Grouping folds each run into
// its first record through AccumulateRow, then FinishGroup (when HasFinish)
// and HavingTest (when HasHaving) decide on that output record. Output
// records are numbered 1, 2, ... in sorted order. After Distinct or
// Grouping the file ends after the output, NextRecordNo is the output count
// + 1 and, when IndexFile is given, its IndexRecordCount the output count.
// Run files go to PrivateDirectory. Errors of the file layer and of the
// callbacks propagate; a failure while the output is written leaves the
// .DAT file partly rewritten.
void SortRecords(TDataFile& File, TIndexFile* IndexFile, const std::string& PrivateDirectory,
                 std::span<const TFieldDescriptor> SortFields, const THavingTest& HavingTest,
                 bool HasHaving, const TFinishGroup& FinishGroup, bool HasFinish,
                 const TAccumulateRow& AccumulateRow, bool Grouping, void* Query, bool Distinct,
                 bool CaseInsensitive);

}  // namespace norvik
