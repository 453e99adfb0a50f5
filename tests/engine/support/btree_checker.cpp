/*
 * Walks the B-tree of an index page by page and describes the first broken rule as text, then
 * holds all the indexes of a table against its records. CheckBTree covers one tree: TChecker goes
 * from the root down to the leaves, gathers the entries in order and follows the free list.
 * CheckTableIndexes does this for each index in use, makes sure that no page belongs to two of
 * them, and compares the gathered entries with keys built afresh from the data file. An empty text
 * means that no disagreement was found, and exceptions are turned into fault texts.
 */
#include "engine/support/btree_checker.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <utility>

#include "engine/storage/field_types.h"
#include "engine/storage/record_store.h"

namespace norvik::test {

int TByteOrderCursor::CompareKeys(const std::uint8_t* A, const std::uint8_t* B,
                                  std::size_t Length) const {
  // Compares the encoded keys as plain bytes, without language rules; only the direction can
  // change the result.
  return CompareBytes(A, B, Length, descending_);
}

namespace {

// The parts written one after another: the text of a fault.
template <typename... T>
std::string Describe(const T&... Parts) {
  std::ostringstream text;
  (text << ... << Parts);
  return text.str();
}

// What the checker keeps of one page after releasing it.
struct TPageImage {
  std::int32_t Position = 0;
  std::uint8_t Type = 0;
  std::int32_t Previous = 0;
  std::int32_t Next = 0;
  bool Leaf = false;
  bool CompressedLeaf = false;
  int Capacity = 0;
  std::uint16_t UsedBytes = 0;
  std::vector<TTreeEntry> Entries;  // RecordNo holds the child on inner pages
  // Runs parallel to Entries. On an inner page each count becomes the total that the child page
  // must show.
  std::vector<std::int32_t> Counts;
  std::int32_t Total = 0;
};

// Good for one run only: the report is moved out at the end, and seen_ carries the tree's pages
// over to the free list walk.
class TChecker {
 public:
  TChecker(TIndexFile& File, TIndexCursor& Cursor) : file_(File), cursor_(Cursor) {}

  TBTreeReport Run() {
    try {
      Walk();
      // The free list is tested against seen_, which is complete only when the tree walk got
      // through without a fault.
      if (report_.Fault.empty()) WalkFreeList();
    } catch (const std::exception& error) {
      Fail(std::string("raised: ") + error.what());
    }
    // A member is not moved implicitly on return; without std::move the whole report with its
    // entries would be copied.
    return std::move(report_);
  }

 private:
  template <typename... T>
  void Fail(const T&... Parts) {
    // The first fault stays, because later ones may be mere consequences of it. This also keeps an
    // exception from replacing a fault already found.
    if (report_.Fault.empty()) report_.Fault = Describe(Parts...);
  }

  // Copies what the walk needs and tests the page on its own, without its neighbours or parent. On
  // false a fault is on record and the walk must stop.
  bool Read(std::int32_t Position, TPageImage& Image) {
    TPage* held = nullptr;
    if (!file_.GetPage(cursor_, Position, held) || held == nullptr) {
      Fail("page ", Position, " could not be read");
      return false;
    }
    // No return below gives the page back by hand; that is left to this guard.
    const TPagePin page(file_, held);
    Image.Position = Position;
    Image.Type = page->PageType;
    Image.Previous = page->Previous;
    Image.Next = page->Next;
    Image.Leaf = page->IsLeaf();
    Image.CompressedLeaf = page->IsCompressedLeaf();
    Image.Capacity = page->Capacity();
    Image.UsedBytes = page->UsedBytes;
    Image.Total = page->TotalCount();
    // A page marked free skips the size and packing tests and is reported further down for being
    // in the tree at all.
    const bool free = page->Free;
    // Over its capacity a page would not even pack: this comes first.
    if (!free && !Image.CompressedLeaf && page->EntryCount > Image.Capacity) {
      Fail("page ", Position, " holds ", page->EntryCount, " entries, more than its capacity ",
           Image.Capacity);
      return false;
    }
    // A compressed leaf has no fixed number of entries, so its limit is the packed size in bytes.
    if (!free && Image.CompressedLeaf && page->UsedBytes > kPagePayloadSize) {
      Fail("page ", Position, " packs to ", page->UsedBytes, " bytes");
      return false;
    }
    // Entries on a page are numbered from 1, so entry i lands at index i - 1 of Entries and
    // Counts.
    for (int i = 1; i <= page->EntryCount; ++i) {
      Image.Entries.push_back(
          {std::vector<std::uint8_t>(page->KeyAt(i), page->KeyAt(i) + page->KeyLength),
           page->ValueAt(i)});
      Image.Counts.push_back(page->SubtreeCountAt(i));
    }
    // The stored form must give back the same entries.
    std::array<std::uint8_t, kIndexPageSize> buffer{};
    TPage copy(&file_);
    // The copy gets the same slot, key length, order and compression as the original, so that a
    // difference after loading comes from the packing itself.
    copy.Setup(page->IndexSlot, page->KeyLength, page->Descending, page->Unique, page->Compression);
    std::string roundTrip;
    if (!free) {
      page->Store(buffer.data());
      copy.Load(buffer.data(), false);
      if (copy.EntryCount != page->EntryCount || copy.PageType != page->PageType ||
          copy.UsedBytes != page->UsedBytes) {
        roundTrip = "header";
      }
      // Skipped when the headers differ, since the copy may then hold fewer entries than this loop
      // would ask for.
      for (int i = 1; roundTrip.empty() && i <= page->EntryCount; ++i) {
        if (std::memcmp(copy.KeyAt(i), page->KeyAt(i), page->KeyLength) != 0 ||
            copy.ValueAt(i) != page->ValueAt(i) ||
            copy.SubtreeCountAt(i) != page->SubtreeCountAt(i)) {
          roundTrip = "entry";
        }
      }
    }
    if (free) Fail("page ", Position, " is in the tree but marked free");
    if (!roundTrip.empty()) Fail("page ", Position, " does not pack and unpack (", roundTrip, ")");
    // Looks at the whole report and not just this page. Both agree because the walk ends at the
    // first fault.
    return report_.Fault.empty();
  }

  // Goes breadth first: level holds the pages of one depth from left to right, and separators what
  // their parents say of them. Reading one level gathers the next, so the leaves deliver their
  // entries in key order across page borders.
  void Walk() {
    const int slot = cursor_.IndexSlot();
    const std::int32_t root = file_.RootPage(slot);
    // An index without a root page is a valid empty tree, reported with depth 0 and no entries.
    if (root == 0) return;
    std::vector<std::int32_t> level{root};
    std::vector<TTreeEntry> separators;  // expected first key and total per page
    bool leafLevel = false;
    while (!level.empty() && !leafLevel) {
      ++report_.Depth;
      std::vector<std::int32_t> children;
      std::vector<TTreeEntry> childSeparators;
      for (std::size_t i = 0; i < level.size(); ++i) {
        TPageImage page;
        if (!Read(level[i], page)) return;
        ++report_.TreePages;
        report_.TreePagePositions.push_back(page.Position);
        // Besides shared pages this catches a child link that leads back up, which would otherwise
        // keep the walk going without end. Fail returns nothing, so returning its call records the
        // fault and leaves in one step.
        if (!seen_.insert(page.Position).second) return Fail("page ", page.Position, " twice");
        const bool isRoot = report_.Depth == 1;
        // The root has page types of its own, also when it is the only page and therefore a leaf.
        const std::uint8_t expected = isRoot ? (page.Leaf ? kRootLeafPage : kRootInnerPage)
                                             : (page.Leaf ? kLeafPage : kInnerPage);
        // The plus sign turns the byte into an int; without it the stream would print a character.
        if (page.Type != expected) return Fail("page ", page.Position, " has type ", +page.Type);
        // The first page of a level decides whether it is the leaf level, and the pages to its
        // right must agree.
        if (i > 0 && page.Leaf != leafLevel) return Fail("leaves on different levels");
        leafLevel = page.Leaf;
        // The first key is read below, so there must be one. This holds for the root as well: an
        // empty tree has root 0, not an empty page.
        if (page.Entries.empty()) return Fail("page ", page.Position, " is empty");
        // The division rounds down: with a capacity of 9 a page needs at least 4 entries. The root
        // and compressed leaves are exempt.
        if (!isRoot && !page.CompressedLeaf &&
            static_cast<int>(page.Entries.size()) < page.Capacity / 2) {
          return Fail("page ", page.Position, " holds ", page.Entries.size(), " of ",
                      page.Capacity);
        }
        // Siblings must be linked in the order their parents list them. In a level {8192, 4096,
        // 12288} page 4096 needs 8192 before it and 12288 after it; the outer ends hold 0.
        if (page.Previous != (i > 0 ? level[i - 1] : 0) ||
            page.Next != (i + 1 < level.size() ? level[i + 1] : 0)) {
          return Fail("page ", page.Position, " is linked to ", page.Previous, " and ", page.Next);
        }
        if (!isRoot) {
          // Filled in step with level, so index i is the same page in both. It is empty for the
          // root, which has no parent.
          const TTreeEntry& separator = separators[i];
          if (separator.Key != page.Entries.front().Key) {
            return Fail("separator of page ", page.Position, " differs from its first key");
          }
          // In a separator RecordNo holds the record count of the subtree, neither a record number
          // nor a page position.
          if (separator.RecordNo != page.Total) {
            return Fail("page ", page.Position, " holds ", page.Total, " records, its parent says ",
                        separator.RecordNo);
          }
        }
        for (std::size_t e = 0; e < page.Entries.size(); ++e) {
          if (page.Leaf) {
            report_.Entries.push_back(page.Entries[e]);
          } else {
            // On an inner page RecordNo is the position of the child, to be read in the next
            // round.
            children.push_back(page.Entries[e].RecordNo);
            childSeparators.push_back({page.Entries[e].Key, page.Counts[e]});
          }
        }
      }
      level = std::move(children);
      separators = std::move(childSeparators);
    }
    const bool unique = file_.Unique(cursor_.IndexSlot());
    // Neighbours are compared over the whole chain of leaves, so a wrong order between two pages
    // shows too. Equal keys are allowed unless the index is unique. The text counts from 1: i = 1
    // compares the first two entries and names entry 2.
    for (std::size_t i = 1; i < report_.Entries.size(); ++i) {
      const auto& a = report_.Entries[i - 1].Key;
      const auto& b = report_.Entries[i].Key;
      const int c = cursor_.CompareKeys(a.data(), b.data(), a.size());
      if (c > 0 || (unique && c == 0)) return Fail("keys out of order at entry ", i + 1);
    }
  }

  void WalkFreeList() {
    std::set<std::int32_t> free;
    for (std::int32_t position = file_.FreePageHead(cursor_.IndexSlot()); position != 0;) {
      // Without this set a list that runs back into itself would never reach the closing 0.
      if (!free.insert(position).second) return Fail("the free list has a cycle at ", position);
      if (seen_.count(position)) return Fail("free page ", position, " is in use");
      TPage* held = nullptr;
      if (!file_.GetPage(cursor_, position, held) || held == nullptr) {
        return Fail("free page ", position, " could not be read");
      }
      const TPagePin page(file_, held);
      if (page->EntryCount != 0) return Fail("free page ", position, " holds entries");
      report_.FreePagePositions.push_back(position);
      // Taken while the page is still held, since the guard ends with this pass of the loop.
      position = page->Next;
      ++report_.FreePages;
    }
  }

  TIndexFile& file_;
  TIndexCursor& cursor_;
  TBTreeReport report_;
  std::set<std::int32_t> seen_;
};

}  // namespace

TBTreeReport CheckBTree(TIndexFile& File, TIndexCursor& Cursor) {
  return TChecker(File, Cursor).Run();
}

// Flags and directions come from the index definition, but type and size of each field from the
// data file, so the layout follows the table's own description.
IndexKeyDesc IndexKeyLayout(const TDataFile& Data, const TIndexFile& Index, int Slot) {
  const TIndexDef def = Index.GetIndexDef(Slot);
  IndexKeyDesc layout;
  layout.Unique = def.Unique;
  layout.Descending = def.Descending;
  layout.CaseInsensitive = def.CaseInsensitive;
  // A field count above kMaxKeyFields is cut off at that limit.
  for (std::size_t i = 0; i < def.IndexFieldCount && i < kMaxKeyFields; ++i) {
    TFieldDescriptor field;
    Data.GetFieldDescriptor(def.FieldNumbers[i], field);
    layout.Fields.push_back({field.FieldType, field.PhysicalSize, def.FieldDescending[i]});
  }
  return layout;
}

namespace {

// Compares keys of one index as the cursor of a table with the given language does.
class TLayoutCursor : public TIndexCursor {
 public:
  TLayoutCursor(int Slot, IndexKeyDesc Layout, std::uint16_t LanguageId, std::uint16_t SortId)
      : slot_(Slot), layout_(std::move(Layout)), languageId_(LanguageId), sortId_(SortId) {}
  int IndexSlot() const override { return slot_; }
  int CompareKeys(const std::uint8_t* A, const std::uint8_t* B, std::size_t Length) const override {
    // The qualifier is needed: inside the class the member of the same name hides the free
    // function.
    return norvik::CompareKeys(layout_, A, B, Length, languageId_, sortId_);
  }

 private:
  int slot_;
  IndexKeyDesc layout_;
  std::uint16_t languageId_;
  std::uint16_t sortId_;
};

// One index in use: its slot, the key of each record as the index must hold
// it (none for a record the index leaves out), and the tree's report.
struct TIndexUnderCheck {
  int Slot = 0;
  IndexKeyDesc Layout;
  std::map<std::int32_t, std::vector<std::uint8_t>> Expected;
  TBTreeReport Report;
};

// The record's key for the index: its key fields by table field number, the
// auto-increment field read from the record prefix.
std::vector<std::uint8_t> BuildKey(const TDataFile& Data, const TIndexFile& Index,
                                   const TIndexUnderCheck& Check, const std::uint8_t* Record,
                                   std::int32_t AutoInc) {
  const TIndexDef def = Index.GetIndexDef(Check.Slot);
  std::vector<const std::uint8_t*> values;
  for (std::size_t i = 0; i < Check.Layout.Fields.size(); ++i) {
    TFieldDescriptor field;
    Data.GetFieldDescriptor(def.FieldNumbers[i], field);
    const std::uint8_t* at = Record + field.FieldOffset;
    // A stored field starts with a byte that is zero when there is no value, which is passed on as
    // a null pointer; otherwise the value follows it. An auto-increment field is passed without
    // this test, and its number goes in separately as AutoInc.
    values.push_back(field.IsAutoInc() ? at : (at[0] != 0 ? at + 1 : nullptr));
  }
  std::vector<std::uint8_t> key(KeyLength(Check.Layout));
  BuildRecordKey(Check.Layout, values, AutoInc, Data.LanguageId(), Data.SortId(), key.data());
  return key;
}

std::vector<std::uint8_t> DeletedSlotKey(bool Deleted, std::int32_t AutoInc) {
  std::vector<std::uint8_t> key(5);
  // The flag comes before the number, so in ascending byte order live records stand ahead of
  // deleted ones.
  key[0] = Deleted ? 1 : 0;
  EncodeIntegerKey(AutoInc, &key[1]);
  return key;
}

// The first disagreement between the index's entries and the records.
std::string CompareEntries(const TIndexUnderCheck& Check, std::int32_t SlotCount) {
  // Grouped by record, so that two entries for one record are noticed even when their keys lie far
  // apart.
  std::map<std::int32_t, std::vector<const TTreeEntry*>> found;
  for (const TTreeEntry& entry : Check.Report.Entries) found[entry.RecordNo].push_back(&entry);
  for (const auto& [recordNo, entries] : found) {
    const auto expected = Check.Expected.find(recordNo);
    if (expected == Check.Expected.end()) {
      // With 10 slots, an unexpected entry for record 7 points to a deleted record, and one for
      // record 11 to a record that does not exist.
      return Describe("index ", Check.Slot, " has an entry for ",
                      recordNo >= 1 && recordNo <= SlotCount ? "deleted" : "missing", " record ",
                      recordNo);
    }
    if (entries.size() > 1) {
      return Describe("index ", Check.Slot, " has ", entries.size(), " entries for record ",
                      recordNo);
    }
    if (entries.front()->Key != expected->second) {
      return Describe("the entry of record ", recordNo, " in index ", Check.Slot,
                      " does not hold the record's key");
    }
  }
  // The other direction: a record without an entry never turns up in the loop above.
  for (const auto& [recordNo, key] : Check.Expected) {
    if (!found.count(recordNo)) {
      return Describe("record ", recordNo, " has no entry in index ", Check.Slot);
    }
  }
  return {};
}

// The order matters: the entries and page lists of a report can be relied on only after its tree
// has passed, so all trees come before the comparison with the records.
std::string CheckIndexesOf(TDataFile& Data, TIndexFile& Index) {
  std::vector<TIndexUnderCheck> indexes;
  const auto use = [&](int Slot) {
    TIndexUnderCheck check;
    check.Slot = Slot;
    // The keys of this index are not made of table fields, so its layout stays empty and
    // DeletedSlotKey builds them.
    if (Slot != kDeletedSlotsIndex) check.Layout = IndexKeyLayout(Data, Index, Slot);
    indexes.push_back(std::move(check));
  };
  if (!Index.NoPrimaryIndex()) use(0);
  for (int slot = 1; slot <= Index.SecondaryIndexCount(); ++slot) use(slot);
  use(kDeletedSlotsIndex);

  // The trees one by one, then their pages together.
  std::map<std::int32_t, std::string> owners;
  for (TIndexUnderCheck& check : indexes) {
    if (check.Slot == kDeletedSlotsIndex) {
      TByteOrderCursor cursor(check.Slot);
      check.Report = CheckBTree(Index, cursor);
    } else {
      TLayoutCursor cursor(check.Slot, check.Layout, Data.LanguageId(), Data.SortId());
      check.Report = CheckBTree(Index, cursor);
    }
    if (!check.Report.Fault.empty()) return Describe("index ", check.Slot, ": ", check.Report.Fault);
    // The map is shared by all the indexes, so a page used by one and free in another is caught,
    // with both roles named in the text. An empty result means the page was not claimed before.
    const auto claim = [&](std::int32_t Position, const std::string& Role) -> std::string {
      const auto [owner, added] = owners.emplace(Position, Role);
      if (added) return {};
      return Describe("page ", Position, " is ", owner->second, " and ", Role);
    };
    for (const std::int32_t position : check.Report.TreePagePositions) {
      const std::string fault = claim(position, Describe("used by index ", check.Slot));
      if (!fault.empty()) return fault;
    }
    for (const std::int32_t position : check.Report.FreePagePositions) {
      const std::string fault = claim(position, Describe("free in index ", check.Slot));
      if (!fault.empty()) return fault;
    }
  }

  // What each index must hold, from the records.
  std::int32_t live = 0;
  const std::int32_t slots = Data.RecordCount();
  // Deleted slots and the free slot each names next.
  std::map<std::int32_t, std::int32_t> freeSlots;
  for (std::int32_t recordNo = 1; recordNo <= slots; ++recordNo) {
    TRecord* held = nullptr;
    if (!Data.GetRecord(nullptr, recordNo, held) || held == nullptr) {
      return Describe("record ", recordNo, " could not be read");
    }
    // Copied because the keys are built after the record has been released.
    const std::vector<std::uint8_t> image(held->Data(), held->Data() + held->Size());
    const bool deleted = held->Deleted();
    const std::int32_t autoInc = held->AutoIncValue();
    if (deleted) freeSlots[recordNo] = held->NextFree();
    // Everything needed from the record has been read by now; held must not be used after this.
    Data.ReleaseRecord(held);
    if (!deleted) ++live;
    for (TIndexUnderCheck& check : indexes) {
      if (check.Slot == kDeletedSlotsIndex) {
        // This index expects an entry for deleted and live records alike, while the others expect
        // live ones only.
        check.Expected[recordNo] = DeletedSlotKey(deleted, autoInc);
      } else if (!deleted) {
        check.Expected[recordNo] = BuildKey(Data, Index, check, image.data(), autoInc);
      }
    }
  }
  for (const TIndexUnderCheck& check : indexes) {
    const std::string fault = CompareEntries(check, slots);
    if (!fault.empty()) return fault;
  }
  // The free list runs through deleted slots, each once, ending in 0. (Slots
  // deleted while the table had no primary index are not on it.)
  std::size_t chained = 0;
  for (std::int32_t slot = Data.FreeListHead(); slot != 0; ++chained) {
    const auto found = freeSlots.find(slot);
    if (found == freeSlots.end()) return Describe("the free list names slot ", slot);
    // Reaching another slot after as many steps as there are deleted slots means one came up
    // twice. With three deleted slots and a chain 4, 7, 4, 7 the fourth visit has chained = 3 and
    // stops.
    if (chained >= freeSlots.size()) return Describe("the free list runs in a cycle");
    slot = found->second;
  }
  // Deleted slots are left out of this count, so it can be lower than the number of slots.
  if (Index.IndexRecordCount() != live) {
    return Describe("the index file counts ", Index.IndexRecordCount(),
                    " live records, the data file holds ", live);
  }
  return {};
}

}  // namespace

std::string CheckTableIndexes(TDataFile& Data, TIndexFile& Index) {
  try {
    return CheckIndexesOf(Data, Index);
  } catch (const std::exception& error) {
    // A table too damaged to read thus gives the calling test a text to compare, like any other
    // fault.
    return std::string("raised: ") + error.what();
  }
}

}  // namespace norvik::test
