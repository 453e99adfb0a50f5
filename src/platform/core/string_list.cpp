/*
 * Keeps an ordered list of texts, each with a pointer-sized value beside it, and converts it to
 * and from lines, delimited text and name-value pairs. Parsing and loading go through Add, so the
 * sorting and duplicate rules apply to parsed items too. On a sorted list the binary search in
 * Find supplies both the match and the insertion place. Find relies on the items being in the
 * order CompareStrings defines, which is why a new comparison sorts a sorted list again and why
 * Put and Insert refuse one. Unsorted lists are searched from the front.
 */
#include "platform/core/string_list.h"

#include <algorithm>
#include <numeric>

#include "platform/core/streams.h"

namespace norvik {
namespace {

// Folds ASCII letters only; bytes from 128 up compare by their value, whatever the code page.
int FoldUpper(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

int CompareNoCase(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const int ca = FoldUpper(static_cast<unsigned char>(a[i]));
    const int cb = FoldUpper(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  // When one text begins the other, the shorter comes first: "ab" before "ABC".
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// Without case first; then the first letter that differs only in case puts the lower-case one first.
int CompareWithCase(std::string_view a, std::string_view b) {
  // A result of 0 here means equal lengths, so the loop below can index b with a's positions. "a"
  // sorts before "A", yet "A" still sorts before "b".
  const int c = CompareNoCase(a, b);
  if (c != 0) return c;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) {
      const bool aLower = a[i] >= 'a' && a[i] <= 'z';
      return aLower ? -1 : 1;
    }
  }
  return 0;
}

}  // namespace

int TStringList::CompareStrings(std::string_view a, std::string_view b) const {
  // A comparison function, when set, replaces both built-in orders, and caseSensitive_ then has no
  // effect.
  if (compare_) return compare_(a, b);
  return caseSensitive_ ? CompareWithCase(a, b) : CompareNoCase(a, b);
}

void TStringList::CheckIndex(int index) const {
  if (index < 0 || index >= Count())
    throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
}

const std::string& TStringList::Strings(int index) const {
  CheckIndex(index);
  return items_[index].text;
}

void TStringList::Put(int index, std::string value) {
  // A replaced text could break the order that Find's binary search depends on.
  if (sorted_) throw EStringListError("Operation not allowed on sorted list");
  CheckIndex(index);
  items_[index].text = std::move(value);
}

void* TStringList::Objects(int index) const {
  CheckIndex(index);
  return items_[index].object;
}

void TStringList::PutObject(int index, void* object) {
  CheckIndex(index);
  items_[index].object = object;
}

std::intptr_t TStringList::IntObjects(int index) const {
  return reinterpret_cast<std::intptr_t>(Objects(index));
}

// The object slot itself holds the integer, so an entry carries either a pointer or a number, and
// the caller must know which.
void TStringList::PutIntObject(int index, std::intptr_t value) {
  PutObject(index, reinterpret_cast<void*>(value));
}

int TStringList::Add(std::string value) { return AddObject(std::move(value), nullptr); }

int TStringList::AddObject(std::string value, void* object) {
  int index;
  if (!sorted_) {
    // An unsorted list appends without looking at duplicates_, so equal texts are accepted there
    // whatever the setting.
    index = Count();
  } else if (Find(value, index)) {
    switch (duplicates_) {
      // The existing entry stays as it is: the object passed in is dropped and the index of the
      // old entry is returned.
      case TDuplicates::dupIgnore: return index;
      case TDuplicates::dupError: throw EStringListError("Duplicates not allowed");
      case TDuplicates::dupAccept: break;
    }
  }
  InsertItem(index, std::move(value), object);
  return index;
}

void TStringList::AddStrings(const TStringList& other) {
  const std::vector<Item> copy = other.items_;  // other may be this list
  for (const Item& item : copy) AddObject(item.text, item.object);
}

void TStringList::AddStrings(const std::vector<std::string>& strings) {
  for (const std::string& s : strings) Add(s);
}

void TStringList::Insert(int index, std::string value) { InsertObject(index, std::move(value), nullptr); }

void TStringList::InsertObject(int index, std::string value, void* object) {
  if (sorted_) throw EStringListError("Operation not allowed on sorted list");
  // An index equal to Count() is allowed and appends.
  if (index < 0 || index > Count())
    throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
  InsertItem(index, std::move(value), object);
}

// Checks neither the index nor the order; AddObject and InsertObject settle both before calling
// it.
void TStringList::InsertItem(int index, std::string value, void* object) {
  items_.insert(items_.begin() + index, Item{std::move(value), object});
}

void TStringList::Delete(int index) {
  CheckIndex(index);
  items_.erase(items_.begin() + index);
}

void TStringList::Clear() { items_.clear(); }

void TStringList::Exchange(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  std::swap(items_[index1], items_[index2]);
}

void TStringList::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex) return;
  CheckIndex(curIndex);
  CheckIndex(newIndex);
  Item item = std::move(items_[curIndex]);
  // newIndex is the item's place in the finished list. Moving 0 to 2 in a, b, c, d first leaves b,
  // c, d, then gives b, c, a, d.
  items_.erase(items_.begin() + curIndex);
  items_.insert(items_.begin() + newIndex, std::move(item));
}

void TStringList::Assign(const TStringList& other) {
  if (this == &other) return;
  *this = other;
}

int TStringList::IndexOf(std::string_view value) const {
  if (sorted_) {
    int index;
    // With dupAccept this is the first of several equal entries, because Find keeps searching to
    // the left.
    return Find(value, index) ? index : -1;
  }
  for (int i = 0; i < Count(); ++i)
    if (CompareStrings(items_[i].text, value) == 0) return i;
  return -1;
}

int TStringList::IndexOfObject(const void* object) const {
  for (int i = 0; i < Count(); ++i)
    if (items_[i].object == object) return i;
  return -1;
}

int TStringList::IndexOfName(std::string_view name) const {
  for (int i = 0; i < Count(); ++i) {
    const std::string& s = items_[i].text;
    const std::size_t p = s.find(nameValueSeparator_);
    // The name ends at the first separator, and an item without one does not match. The scan is
    // linear even on a sorted list, since the order is that of the whole texts.
    if (p != std::string::npos && CompareStrings(std::string_view(s).substr(0, p), name) == 0)
      return i;
  }
  return -1;
}

// A binary search for the first place where value could stand. For "d" in a, c, e: mid 1 is
// smaller, so lo becomes 2; mid 2 is greater, so hi becomes 1; the loop ends with index 2 and
// false.
bool TStringList::Find(std::string_view value, int& index) const {
  bool found = false;
  int lo = 0, hi = Count() - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const int c = CompareStrings(items_[mid].text, value);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        // Without accepted duplicates one match is enough: hi is already mid - 1, so setting lo to
        // mid ends the loop with the match in index. With dupAccept the search goes on to the
        // first equal entry.
        if (duplicates_ != TDuplicates::dupAccept) lo = mid;
      }
    }
  }
  index = lo;
  return found;
}

void TStringList::SetSorted(bool value) {
  if (value == sorted_) return;
  // Sorting comes before the flag is set, so if a comparison function throws, the list is not
  // marked as sorted. Turning sorting off leaves the items where they are.
  if (value) Sort();
  sorted_ = value;
}

void TStringList::SetCaseSensitive(bool value) {
  if (value == caseSensitive_) return;
  caseSensitive_ = value;
  // The two built-in orders differ for texts that differ only in case, so the old order may not
  // suit the new search.
  if (sorted_) Sort();
}

void TStringList::SetCompare(CompareFunction compare) {
  compare_ = std::move(compare);
  if (sorted_) Sort();
}

void TStringList::Sort() {
  // A stable sort: entries that compare equal keep their relative order, and objects travel with
  // their texts.
  std::stable_sort(items_.begin(), items_.end(), [this](const Item& a, const Item& b) {
    return CompareStrings(a.text, b.text) < 0;
  });
}

void TStringList::CustomSort(const ListSortCompare& compare) {
  // The callback receives indexes into this list, so the items must stay put while sorting runs.
  // An array of indexes is sorted instead, and the items are moved in one pass afterwards.
  std::vector<int> order(items_.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return compare(*this, a, b) < 0; });
  std::vector<Item> sortedItems;
  sortedItems.reserve(items_.size());
  for (int i : order) sortedItems.push_back(std::move(items_[i]));
  items_ = std::move(sortedItems);
}

std::string TStringList::Text() const {
  std::string out;
  for (const Item& item : items_) {
    out += item.text;
    // The last line gets a break too, which SetText does not read back as an extra empty item.
    out += lineBreak_;
  }
  return out;
}

void TStringList::SetText(std::string_view text) {
  Clear();
  std::size_t p = 0;
  const std::size_t n = text.size();
  while (p < n) {
    const std::size_t start = p;
    while (p < n && text[p] != '\n' && text[p] != '\r') ++p;
    Add(std::string(text.substr(start, p - start)));
    // CR, LF and CR LF each end one line, whatever lineBreak_ holds. "a\r\n\nb" gives "a", "" and
    // "b".
    if (p < n && text[p] == '\r') ++p;
    if (p < n && text[p] == '\n') ++p;
  }
}

std::string TStringList::DelimitedText() const {
  // A lone empty item is written as two quotes; as empty text it would read back as no items.
  if (Count() == 1 && items_[0].text.empty()) return std::string(2, quoteChar_);
  std::string out;
  for (int i = 0; i < Count(); ++i) {
    const std::string& s = items_[i].text;
    bool quote = false;
    for (char c : s) {
      const unsigned char u = static_cast<unsigned char>(c);
      if (u == 0) break;
      // Blanks need quoting as well as the delimiter, because SetDelimitedText also splits at
      // blanks.
      if (u <= ' ' || c == quoteChar_ || c == delimiter_) {
        quote = true;
        break;
      }
    }
    if (quote) {
      out.push_back(quoteChar_);
      for (char c : s) {
        out.push_back(c);
        if (c == quoteChar_) out.push_back(quoteChar_);
      }
      out.push_back(quoteChar_);
    } else {
      out += s;
    }
    if (i + 1 < Count()) out.push_back(delimiter_);
  }
  return out;
}

void TStringList::SetDelimitedText(std::string_view text) {
  Clear();
  // The library read the text as a null-terminated string.
  const std::size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  auto blank = [](char c) { const auto u = static_cast<unsigned char>(c); return u >= 1 && u <= ' '; };
  const std::size_t n = text.size();
  std::size_t p = 0;
  while (p < n && blank(text[p])) ++p;
  // Each round reads one item, then skips blanks and at most one delimiter. With ',' and '"' set,
  // the text a, "b ""c""", gives three items: a, then b "c", then an empty one for the final
  // comma.
  while (p < n) {
    std::string s;
    if (text[p] == quoteChar_) {
      // AnsiExtractQuotedStr: pairs of quotes stand for one; an unclosed quote
      // takes the rest of the text but its last character.
      ++p;
      const std::size_t start = p;
      bool closed = false;
      while (p < n) {
        if (text[p] == quoteChar_) {
          // A doubled quote adds one quote to the item and reading goes on; a single one closes
          // it.
          if (p + 1 < n && text[p + 1] == quoteChar_) {
            s.push_back(quoteChar_);
            p += 2;
            continue;
          }
          ++p;
          closed = true;
          break;
        }
        s.push_back(text[p]);
        ++p;
      }
      if (!closed && p > start && !s.empty()) s.pop_back();
    } else {
      const std::size_t start = p;
      while (p < n && static_cast<unsigned char>(text[p]) > ' ' && text[p] != delimiter_) ++p;
      s.assign(text.substr(start, p - start));
    }
    Add(std::move(s));
    while (p < n && blank(text[p])) ++p;
    if (p < n && text[p] == delimiter_) {
      // A delimiter as the very last character announces one more item, which the loop would not
      // reach.
      if (p + 1 == n) Add("");
      do {
        ++p;
      } while (p < n && blank(text[p]));
    }
  }
}

std::string TStringList::CommaText() const {
  TStringList copy;
  // Only the items are copied, so this list's own delimiter and quote stay unchanged and have no
  // influence.
  copy.items_ = items_;
  return copy.DelimitedText();  // a fresh list has ',' and '"'
}

void TStringList::SetCommaText(std::string_view text) {
  const char d = delimiter_, q = quoteChar_;
  delimiter_ = ',';
  quoteChar_ = '"';
  // Add can throw, for instance on a duplicate in a sorted list with dupError. The caller's
  // delimiter and quote are restored on that path too; items added before the error remain.
  try {
    SetDelimitedText(text);
  } catch (...) {
    delimiter_ = d;
    quoteChar_ = q;
    throw;
  }
  delimiter_ = d;
  quoteChar_ = q;
}

std::string TStringList::Names(int index) const {
  const std::string& s = Strings(index);
  const std::size_t p = s.find(nameValueSeparator_);
  return p == std::string::npos ? std::string() : s.substr(0, p);
}

// An absent name and a name with nothing after its separator both give an empty string;
// IndexOfName tells them apart.
std::string TStringList::Values(std::string_view name) const {
  const int i = IndexOfName(name);
  if (i < 0) return {};
  return ValueFromIndex(i);
}

std::string TStringList::ValueFromIndex(int index) const {
  const std::string& s = Strings(index);
  const std::size_t p = s.find(nameValueSeparator_);
  // Later separators belong to the value: with '=' as separator, "a=b=c" gives "b=c".
  return p == std::string::npos ? std::string() : s.substr(p + 1);
}

void TStringList::SetValue(std::string_view name, std::string_view value) {
  int i = IndexOfName(name);
  if (!value.empty()) {
    std::string item = std::string(name) + nameValueSeparator_ + std::string(value);
    if (i < 0) {
      Add(std::move(item));
    } else if (sorted_) {
      // Put is not allowed on a sorted list: replace by delete and add.
      Delete(i);
      Add(std::move(item));
    } else {
      // Writing the text in place keeps the entry's index and its object.
      items_[i].text = std::move(item);
    }
  } else if (i >= 0) {
    // Setting an empty value removes the entry; for an unknown name nothing happens.
    Delete(i);
  }
}

void TStringList::SaveToFile(const std::string& fileName) const {
  TFileStream file(fileName, fmCreate);
  SaveToStream(file);
}

void TStringList::LoadFromFile(const std::string& fileName) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(file);
}

void TStringList::SaveToStream(TStream& stream) const {
  const std::string text = Text();
  stream.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
}

void TStringList::LoadFromStream(TStream& stream) {
  // Loads from the current position to the end without rewinding. The size is held at 0 or more
  // because a memory stream's position may lie past its end.
  const std::int64_t size = stream.Size() - stream.Position();
  std::string text(static_cast<std::size_t>(std::max<std::int64_t>(size, 0)), '\0');
  // The text is read completely before SetText clears the list, so a failed read leaves the old
  // items in place.
  if (!text.empty()) stream.ReadBuffer(text.data(), static_cast<std::int64_t>(text.size()));
  SetText(text);
}

bool TStringList::operator==(const TStringList& other) const {
  if (Count() != other.Count()) return false;
  // Texts are compared byte for byte in order; objects, case setting and comparison function play
  // no part.
  for (int i = 0; i < Count(); ++i)
    if (items_[i].text != other.items_[i].text) return false;
  return true;
}

}  // namespace norvik
