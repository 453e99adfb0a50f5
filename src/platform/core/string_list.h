#pragma once

// TStringList: the class library's list of strings (code-page bytes), each
// with an opaque object slot, with its text forms (Text, CommaText,
// DelimitedText), Name=Value access and the sorted mode with duplicates.
//
// Comparison (CaseSensitive off by default): without case, ASCII letters fold
// to upper case and bytes compare unsigned; with case, the texts compare
// without case first and a lower-case letter sorts before its capital
// ("a" < "A" < "b"), as the library's locale comparison orders letters.
// SetCompare installs another comparison (e.g. a locale collator).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/exceptions.h"

namespace norvik {

class TStream;

// "List index out of bounds (%d)", "Duplicates not allowed",
// "Operation not allowed on sorted list".
class EStringListError : public Exception {
 public:
  using Exception::Exception;
};

enum class TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList {
 public:
  // Returns < 0, 0, > 0.
  using CompareFunction = std::function<int(std::string_view, std::string_view)>;
  // For CustomSort: compares the items at two indexes.
  using ListSortCompare = std::function<int(const TStringList&, int, int)>;

  TStringList() = default;

  int Count() const { return static_cast<int>(items_.size()); }
  // EStringListError "List index out of bounds (i)" outside 0..Count-1.
  const std::string& Strings(int index) const;
  const std::string& operator[](int index) const { return Strings(index); }
  // Replaces an item's text (not allowed while sorted).
  void Put(int index, std::string value);
  void* Objects(int index) const;
  void PutObject(int index, void* object);
  // The object slot read and written as an integer.
  std::intptr_t IntObjects(int index) const;
  void PutIntObject(int index, std::intptr_t value);

  // Appends, or inserts in order when sorted; a duplicate then follows
  // Duplicates: dupIgnore returns the existing index without adding,
  // dupError raises "Duplicates not allowed", dupAccept adds it before its equals.
  int Add(std::string value);
  int AddObject(std::string value, void* object);
  void AddStrings(const TStringList& other);
  void AddStrings(const std::vector<std::string>& strings);
  // "Operation not allowed on sorted list" when sorted; index 0..Count.
  void Insert(int index, std::string value);
  void InsertObject(int index, std::string value, void* object);
  void Delete(int index);
  void Clear();
  void Exchange(int index1, int index2);
  void Move(int curIndex, int newIndex);
  void Assign(const TStringList& other);  // items, objects and settings

  // -1 when absent. Sorted lists search by Find.
  int IndexOf(std::string_view value) const;
  int IndexOfObject(const void* object) const;
  // Index of the first item "Name=..." whose name matches (by the comparison).
  int IndexOfName(std::string_view name) const;
  // Binary search of a sorted list: true with the index of a match (the first
  // one when duplicates are accepted), else false with the insertion index.
  bool Find(std::string_view value, int& index) const;

  bool Sorted() const { return sorted_; }
  void SetSorted(bool value);  // sorting on when turned on
  TDuplicates Duplicates() const { return duplicates_; }
  void SetDuplicates(TDuplicates value) { duplicates_ = value; }
  bool CaseSensitive() const { return caseSensitive_; }
  void SetCaseSensitive(bool value);  // re-sorts a sorted list
  void SetCompare(CompareFunction compare);
  // Sorts by the comparison (keeping the order of equal items).
  void Sort();
  void CustomSort(const ListSortCompare& compare);

  // Every item followed by LineBreak; setting splits at CR, LF or CR LF.
  std::string Text() const;
  void SetText(std::string_view text);
  // "\r\n" by default, as the library wrote text files.
  const std::string& LineBreak() const { return lineBreak_; }
  void SetLineBreak(std::string value) { lineBreak_ = std::move(value); }

  // Items joined by Delimiter; an item holding a blank, a control character,
  // QuoteChar or Delimiter is quoted (quotes doubled); a single empty item is
  // two quotes. Setting splits at Delimiter and at unquoted blanks.
  std::string DelimitedText() const;
  void SetDelimitedText(std::string_view text);
  char Delimiter() const { return delimiter_; }
  void SetDelimiter(char value) { delimiter_ = value; }
  char QuoteChar() const { return quoteChar_; }
  void SetQuoteChar(char value) { quoteChar_ = value; }
  // DelimitedText with ',' and '"'.
  std::string CommaText() const;
  void SetCommaText(std::string_view text);

  // Name=Value items. Names(i) is the part before the first separator ("" when
  // none); Values(name) the part after it of the first matching item ("" when
  // none). SetValue adds or replaces the item, or deletes it for an empty value.
  std::string Names(int index) const;
  std::string Values(std::string_view name) const;
  void SetValue(std::string_view name, std::string_view value);
  std::string ValueFromIndex(int index) const;
  char NameValueSeparator() const { return nameValueSeparator_; }
  void SetNameValueSeparator(char value) { nameValueSeparator_ = value; }

  // Text written and read whole. EFCreateError/EFOpenError when the file cannot be made or opened.
  void SaveToFile(const std::string& fileName) const;
  void LoadFromFile(const std::string& fileName);
  void SaveToStream(TStream& stream) const;
  // Reads from the position to the end.
  void LoadFromStream(TStream& stream);

  // Updates are not batched here; kept so callers read as the design's code.
  void BeginUpdate() {}
  void EndUpdate() {}

  bool operator==(const TStringList& other) const;  // same texts in the same order

  // The comparison in force (the installed one or the CaseSensitive default).
  int CompareStrings(std::string_view a, std::string_view b) const;

 private:
  struct Item {
    std::string text;
    void* object = nullptr;
  };
  void CheckIndex(int index) const;
  void InsertItem(int index, std::string value, void* object);

  std::vector<Item> items_;
  bool sorted_ = false;
  TDuplicates duplicates_ = TDuplicates::dupIgnore;
  bool caseSensitive_ = false;
  CompareFunction compare_;
  std::string lineBreak_ = "\r\n";
  char delimiter_ = ',';
  char quoteChar_ = '"';
  char nameValueSeparator_ = '=';
};

}  // namespace norvik
