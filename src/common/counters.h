#pragma once

// Counters of ID.DB and the document numbers drawn from them. A counter row
// holds the next value to hand out (empty: not used yet), its stepping
// ("Base62" or decimal) and, when Salvage is on, a comma list of released
// numbers that are handed out again before the counter moves.
//
// The row is locked before its value is read, so two workstations never hand
// out the same number. A missing counter raises "Please add <KEY> to ID.dat"
// instead of giving an empty key. Each routine opens the table and closes it
// before returning, also when it fails.

#include <string>
#include <string_view>
#include <vector>

#include "common/locale.h"
#include "platform/core/date_time.h"

namespace norvik {

class TTesselTable;

// The next value of a sequential counter; a fresh counter starts at "10001".
std::string ufGetNextNo(TTesselTable& IdTable, std::string_view Key);
// Count values of a sequential counter drawn at once, as Count calls of
// ufGetNextNo would hand them out (released numbers first when Salvage is on,
// then the counter's next values), with the row locked and written once.
std::vector<std::string> ufGetNextNos(TTesselTable& IdTable, std::string_view Key, int Count);

// One counter's part of a draw from several counters at once.
struct TCounterDraw {
  std::string_view Key;
  int Count = 1;
};
// The values of several counters drawn at once, each draw's as ufGetNextNos
// would hand them out, with every row written in one commit of the counter
// table instead of one commit a counter. The table's write lock is taken
// first and the rows are locked under it; a row another workstation holds
// lets everything go again before the next try, so that a draw never waits
// for a row while it keeps others from writing. When the table already takes
// part in a transaction of the caller's, the rows join it. A draw that fails
// leaves every row as it was.
std::vector<std::vector<std::string>> ufGetNextNosTogether(TTesselTable& IdTable,
                                                           const std::vector<TCounterDraw>& Draws);
// The next date number: today's date (the year as gDateFormat writes it) and a
// daily sequence. When the day's sequence is used up it raises "daily
// sequence exhausted" rather than run into the next day's numbers.
std::string ufGetNextDateNo(TTesselTable& IdTable, std::string_view Key);
// Action "GET" (any case) takes the oldest released number (empty when none);
// "SET" releases Number unless the list already holds it. Nothing happens
// for a counter whose Salvage is off.
std::string ufSalvageLastNo(std::string_view Action, TTesselTable& IdTable, std::string_view Key,
                            std::string_view Number);

// The base-62 successor (digits 0-9, A-Z, a-z); "000001" after all "z".
std::string ufIncBase62(std::string_view Text);
// The decimal successor keeping at least the width of the trimmed Text; an
// empty text counts as "100001". A text that is not a whole number raises
// EConvertError.
std::string ufIncNumber(std::string_view Text);

// The date part of a date number for Date, and the first sequence of a day:
// "113" + "0105" and "001" for dfTaiwan on 2024-01-05, "36" + ... for dfJapan,
// "20240105" and "01" for every other format.
struct TDateNumberPrefix {
  std::string Prefix;
  std::string FirstSequence;
};
TDateNumberPrefix DateNumberPrefix(TDateTime Date, TDateFormat Format);

}  // namespace norvik
