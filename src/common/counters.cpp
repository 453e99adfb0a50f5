#include "common/counters.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <thread>

#include "common/notices.h"
#include "common/program_settings.h"
#include "common/settings_rows.h"
#include "common/text_helpers.h"
#include "platform/core/clock.h"
#include "engine/query/dataset/database.h"
#include "engine/query/dataset/field_slots.h"
#include "engine/query/dataset/tessel_table.h"
#include "engine/storage/data_session.h"
#include "platform/core/conversions.h"
#include "platform/core/exceptions.h"
#include "platform/data/database_error.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

// The row lock is tried at least ten times and for up to two seconds, with a
// pause of a millisecond between attempts: another workstation holds it only
// while it writes its own number.
constexpr int kLockAttempts = 10;
constexpr std::uint64_t kLockWaitMilliseconds = 2000;

constexpr std::string_view kLockedMessage = "Record locked by another user.";

// Opens the counter table on its primary index for a scope; at the end a
// pending edit is dropped and the table closed, also when the scope fails.
class TCounterTableScope {
 public:
  // A table the caller holds open stays open (a posting run draws a number
  // for every document); one this scope opened is closed again.
  explicit TCounterTableScope(TTesselTable& Table) : table_(Table), opened_(!Table.Active()) {
    if (opened_) table_.Open();
    if (!table_.IndexName().empty() || !table_.IndexFieldNames().empty()) table_.SetIndexName("");
  }
  ~TCounterTableScope() {
    try {
      if (table_.State() == dsEdit || table_.State() == dsInsert) table_.Cancel();
      if (opened_) table_.Close();
    } catch (...) {
      // Closing must not hide the failure that ends the scope.
    }
  }
  TCounterTableScope(const TCounterTableScope&) = delete;
  TCounterTableScope& operator=(const TCounterTableScope&) = delete;

 private:
  TTesselTable& table_;
  bool opened_;
};

// The fields of a counter row, by position; each thread keeps the last
// table's fields (checked against the table before every use).
enum ECounterField { kCfValue, kCfIncProc, kCfSalvage, kCfSalvageNo };
constexpr std::array<std::string_view, 4> kCounterFieldNames = {"Value", "Inc_Proc", "Salvage", "SalvageNo"};

const std::array<TField*, 4>& CounterFields(const TTesselTable& Table) {
  thread_local TFieldSlots<4> slots(kCounterFieldNames);
  return slots.Of(Table);
}

std::string CounterName(std::string_view Key) {
  return UpperCase(Key);
}

// Puts the table on the counter's row; a missing row raises.
void FindCounter(TTesselTable& Table, const std::string& Name) {
  if (!Table.FindKey({Variant(Name)}) || Table.Fields()[0]->AsString() != Name) {
    throw EDatabaseError("Please add " + Name + " to ID.dat");
  }
}

// True when the table's current row is the counter's: a table the caller
// holds open stays on the row of its last draw.
bool OnCounterRow(TTesselTable& Table, const std::string& Name) {
  return Table.State() == dsBrowse && !(Table.Bof() && Table.Eof()) && Table.Fields()[0]->AsString() == Name;
}

// Finds the counter's row and puts it in edit: the record lock is taken and
// the row read again under it, so the values read afterwards are the stored ones.
void LockCounter(TTesselTable& Table, const std::string& Name) {
  // A table still on the counter's row is locked there, without looking the
  // row up first: the lock reads it again and refuses it when another
  // workstation changed or removed it since it was read, and then it is
  // looked up afresh below.
  if (OnCounterRow(Table, Name)) {
    try {
      Table.Edit();
      if (Table.Fields()[0]->AsString() == Name) return;
      Table.Cancel();
    } catch (const EAbort&) {
      throw;
    } catch (const std::exception&) {
      if (Table.State() == dsEdit) Table.Cancel();
    }
  }
  const std::uint64_t start = TickCount();
  for (int attempt = 1;; ++attempt) {
    FindCounter(Table, Name);
    try {
      Table.Edit();
      return;
    } catch (const EAbort&) {
      throw;
    } catch (const std::exception&) {
      // Locked by another user, or changed since it was read: read it again.
      if (Table.State() == dsEdit) Table.Cancel();
      if (attempt >= kLockAttempts && TickCount() - start >= kLockWaitMilliseconds) {
        throw EDatabaseError(std::string(kLockedMessage));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
}

std::string TwoDigits(int Value) {
  return (Value < 10 ? "0" : "") + std::to_string(Value);
}

bool AllDigits(std::string_view Text) {
  return !Text.empty() &&
         std::all_of(Text.begin(), Text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// True when Value is a later number than the last one the day's prefix allows:
// the day's sequence has run over into the next prefix.
bool PastTheDay(std::string_view Value, const TDateNumberPrefix& Day) {
  const std::string last = Day.Prefix + std::string(Day.FirstSequence.size(), '9');
  return Value.size() == last.size() && AllDigits(Value) && Value > last;
}

}  // namespace

TDateNumberPrefix DateNumberPrefix(TDateTime Date, TDateFormat Format) {
  int year = 0, month = 0, day = 0;
  DecodeDate(Date, year, month, day);
  TDateNumberPrefix result;
  if (Format == dfTaiwan) {
    result.Prefix = std::to_string(year - 1911);
    result.FirstSequence = "001";
  } else if (Format == dfJapan) {
    result.Prefix = TwoDigits(year - 1988);
    result.FirstSequence = "001";
  } else {
    result.Prefix = std::to_string(year);
    result.FirstSequence = "01";
  }
  result.Prefix += TwoDigits(month) + TwoDigits(day);
  return result;
}

std::string ufGetNextNo(TTesselTable& IdTable, std::string_view Key) {
  return ufGetNextNos(IdTable, Key, 1).front();
}

namespace {

// Count values of the counter whose row the table holds in edit, taken from
// the row's fields and stored back into them; the caller posts.
std::vector<std::string> DrawFromLockedRow(TTesselTable& IdTable, int Count) {
  std::vector<std::string> drawn;
  const auto wanted = static_cast<std::size_t>(std::max(Count, 1));
  drawn.reserve(wanted);
  const auto& f = CounterFields(IdTable);
  if (f[kCfSalvage]->AsBoolean()) {
    TField* list = f[kCfSalvageNo];
    std::string rest = list->AsString();
    while (drawn.size() < wanted && !rest.empty()) {
      std::string item = ufGetNextItem(rest, ",");
      if (!item.empty()) drawn.push_back(std::move(item));
    }
    list->SetAsString(rest);
  }
  TField* value = f[kCfValue];
  if (drawn.size() < wanted) {
    const bool base62 = f[kCfIncProc]->AsString() == "Base62";
    std::string current = value->AsString();
    if (current.empty()) current = "10001";
    while (drawn.size() < wanted) {
      std::string next = base62 ? ufIncBase62(current) : ufIncNumber(current);
      drawn.push_back(std::move(current));
      current = std::move(next);
    }
    value->SetAsString(current);
  }
  return drawn;
}

// The transaction of the counter table's directory, through its database
// when it has one; rolled back at the end unless committed.
class TCounterTransaction {
 public:
  explicit TCounterTransaction(TTesselTable& Table)
      : database_(Table.Database()),
        directory_(database_ != nullptr ? database_->DirectoryHandle() : Table.DataDirectory()) {}
  ~TCounterTransaction() { Rollback(); }
  TCounterTransaction(const TCounterTransaction&) = delete;
  TCounterTransaction& operator=(const TCounterTransaction&) = delete;

  // A transaction of the caller's holds the directory already.
  bool HeldElsewhere() const { return !started_ && directory_ != nullptr && directory_->InTransaction(); }
  void Start() {
    database_ != nullptr ? database_->StartTransaction() : directory_->StartTransaction();
    started_ = true;
  }
  void Commit() {
    database_ != nullptr ? database_->Commit() : directory_->Commit(true);
    started_ = false;
  }
  void Rollback() noexcept {
    if (!started_) return;
    started_ = false;
    try {
      database_ != nullptr ? database_->Rollback() : directory_->Rollback();
    } catch (...) {
      // The failure that ends the draw is the one reported.
    }
  }

 private:
  TTesselDatabase* database_;
  TDataDirectory* directory_;
  bool started_ = false;
};

// A counter row another workstation holds in edit.
struct ECounterRowBusy {};

}  // namespace

std::vector<std::string> ufGetNextNos(TTesselTable& IdTable, std::string_view Key, int Count) {
  const std::string name = CounterName(Key);
  TCounterTableScope scope(IdTable);
  LockCounter(IdTable, name);
  std::vector<std::string> drawn = DrawFromLockedRow(IdTable, Count);
  IdTable.Post();
  return drawn;
}

std::vector<std::vector<std::string>> ufGetNextNosTogether(TTesselTable& IdTable,
                                                           const std::vector<TCounterDraw>& Draws) {
  TCounterTableScope scope(IdTable);
  TCounterTransaction transaction(IdTable);
  const bool joined = transaction.HeldElsewhere();
  const std::uint64_t start = TickCount();
  for (int attempt = 1;; ++attempt) {
    std::vector<std::vector<std::string>> drawn;
    try {
      if (!joined) transaction.Start();
      for (const TCounterDraw& draw : Draws) {
        const std::string name = CounterName(draw.Key);
        if (joined) {
          LockCounter(IdTable, name);
        } else {
          // One try a row: waiting for it here would keep the table's write
          // lock from the workstation that holds the row and needs that lock
          // to write it.
          FindCounter(IdTable, name);
          try {
            IdTable.Edit();
          } catch (const EAbort&) {
            throw;
          } catch (const std::exception&) {
            throw ECounterRowBusy{};
          }
        }
        drawn.push_back(DrawFromLockedRow(IdTable, draw.Count));
        IdTable.Post();
      }
      if (!joined) transaction.Commit();
      return drawn;
    } catch (const ECounterRowBusy&) {
      if (IdTable.State() == dsEdit) IdTable.Cancel();
      transaction.Rollback();
      if (attempt >= kLockAttempts && TickCount() - start >= kLockWaitMilliseconds) {
        throw EDatabaseError(std::string(kLockedMessage));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } catch (...) {
      if (IdTable.State() == dsEdit) IdTable.Cancel();
      transaction.Rollback();
      throw;
    }
  }
}

std::string ufGetNextDateNo(TTesselTable& IdTable, std::string_view Key) {
  const TDateNumberPrefix day = DateNumberPrefix(Date(), ProgramSettings().gDateFormat);
  // A released number of another day is taken out of the list all the same.
  std::string released = ufSalvageLastNo("GET", IdTable, Key, "");
  if (!released.empty() && released.starts_with(day.Prefix)) return released;

  const std::string name = CounterName(Key);
  TCounterTableScope scope(IdTable);
  LockCounter(IdTable, name);
  TField* value = IdTable.FieldByName("Value");
  const std::string stored = value->AsString();
  std::string current = day.Prefix + day.FirstSequence;
  if (!stored.empty() && stored.starts_with(day.Prefix)) {
    current = stored;
  } else if (PastTheDay(stored, day)) {
    throw EDatabaseError("daily sequence exhausted");
  }
  value->SetAsString(ufIncNumber(current));
  IdTable.Post();
  return current;
}

std::string ufSalvageLastNo(std::string_view Action, TTesselTable& IdTable, std::string_view Key,
                            std::string_view Number) {
  const std::string name = CounterName(Key);
  TCounterTableScope scope(IdTable);
  FindCounter(IdTable, name);
  if (!IdTable.FieldByName("Salvage")->AsBoolean()) return {};

  const std::string action = UpperCase(Action);
  if (action != "GET" && action != "SET") {
    if (ProgramSettings().gDeveloperMode) {
      ShowNotice(TNoticeKind::Message, "For developer only.\r\nInvalid Action for ufSalvageLastNo");
    }
    return {};
  }

  LockCounter(IdTable, name);
  TField* list = IdTable.FieldByName("SalvageNo");
  std::string rest = list->AsString();
  if (action == "GET") {
    std::string item;
    while (item.empty() && !rest.empty()) item = ufGetNextItem(rest, ",");
    if (item.empty()) return {};
    list->SetAsString(rest);
    IdTable.Post();
    return item;
  }

  // Whole items are compared: "1001" is not released by a listed "10010".
  const std::string number = ufTrimStr(Number);
  const std::vector<std::string> items = CommaListItems(rest);
  if (number.empty() || std::find(items.begin(), items.end(), number) != items.end()) return {};
  list->SetAsString(ufTrimStr(rest).empty() ? number : rest + ", " + number);
  IdTable.Post();
  return {};
}

std::string ufIncBase62(std::string_view Text) {
  std::string result(Text);
  for (std::size_t i = result.size(); i-- > 0;) {
    char& c = result[i];
    if (c == 'z') {
      c = '0';
      continue;
    }
    if (c == ' ') {
      c = '1';
    } else if (c == '9') {
      c = 'A';
    } else if (c == 'Z') {
      c = 'a';
    } else {
      ++c;
    }
    return result;
  }
  return "000001";
}

std::string ufIncNumber(std::string_view Text) {
  std::string digits = ufTrimStr(Text);
  if (digits.empty()) digits = "100001";
  // Counters hold whole numbers without a sign.
  if (!AllDigits(digits)) {
    throw EConvertError("'" + std::string(Text) + "' is not a valid integer value");
  }
  // Digit by digit, so a counter of any width steps without overflow.
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return digits;
    }
    digits[i] = '0';
  }
  return "1" + digits;
}

}  // namespace norvik
