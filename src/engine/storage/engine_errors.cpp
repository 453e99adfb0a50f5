/*
 * Turns an engine code into a readable message and a raised exception. RaiseEngineError first
 * fills the calling thread's context and then throws; the exception's constructor comes back
 * through GetEngineErrorText, which finds the code's message by binary search and puts the stored
 * names into it. Because the names travel through the context and not through the exception call,
 * storing them has to come before raising. Reads and writes of the context run under one
 * process-wide recursive lock, which a caller can also hold across several calls.
 */
#include "engine/storage/engine_errors.h"

#include <algorithm>
#include <array>
#include <mutex>

#include "engine/storage/engine_exception.h"

namespace norvik {

namespace {

// Which stored names fill a message's placeholders, in order: T table,
// F field, I index, D detail text.
struct TErrorMessage {
  std::uint16_t Code;
  // One letter per placeholder, in the order the placeholders stand in Text: 9729 names the index
  // before the table and so has "IT", while 10051 has "TD". An empty string goes with a text that
  // has no placeholder.
  const char* Arguments;
  const char* Text;
};

// Entries stand in strictly ascending order of Code. A new message goes in at its numeric place
// and the array size grows with it; a size left too large would add zero-filled entries at the
// end, whose code 0 fails the order check below.
constexpr std::array<TErrorMessage, 66> kMessages = {{
    {8705, "T", "Beginning of file encountered in table '%s'"},
    {8706, "T", "End of file encountered in table '%s'"},
    {8708, "T",
     "Record has been changed or deleted by another user, session, or table cursor in table '%s'"},
    {8709, "T", "No current record in table '%s'"},
    {8710, "T", "Record not found in table '%s'"},
    {8711, "T", "End of blob data in table '%s' reached prematurely"},
    {8961, "T", "Header information corrupt in table '%s'"},
    {8962, "T", "Data record buffers corrupt in table '%s'"},
    {8963, "T", "BLOB block buffers corrupt in table '%s'"},
    {8965, "T", "Index page buffers corrupt in table '%s'"},
    {9217, "T", "Error reading from table '%s'"},
    {9218, "T", "Error writing to table '%s'"},
    {9220, "T", "Cannot delete table '%s'"},
    {9221, "T", "Error accessing header information for table '%s'"},
    {9477, "T", "Maximum record size exceeded in table '%s'"},
    {9479, "T", "The table '%s' is full and cannot contain any more data"},
    {9482, "T", "Too many filters defined for table '%s'"},
    {9487, "T",
     "Maximum or minimum limits on number of indexes or fields in an index exceeded in table "
     "'%s'"},
    {9492, "T",
     "Maximum or minimum limits on number of fields, auto-increment field value, or field size "
     "exceeded in table '%s'"},
    {9494, "T", "Too many blobs opened in table '%s'"},
    {9498, "T", "Too many blob fields or invalid blob block size specified for table '%s'"},
    {9729, "IT", "Duplicate key found in index '%s' of table '%s'"},
    {9730, "FT", "The value for the field '%s' in table '%s' is below the minimum allowable value"},
    {9731, "FT", "The value for the field '%s' in table '%s' is above the maximum allowable value"},
    {9732, "FT", "A value must be provided for the field '%s' in table '%s'"},
    {9985, "FT", "Invalid field number or name '%s' specified for table '%s'"},
    {9993, "T", "A primary index is already defined for table '%s' and cannot be added again"},
    {9998, "T", "Invalid blob offset into table '%s' specified"},
    {10000, "FT", "Invalid field definition specified for the field '%s' in table '%s'"},
    {10006, "FT",
     "Invalid default, min or max validity check, or expression specified for '%s' in table "
     "'%s'"},
    {10010, "T", "The secondary index name is missing or not specified for table '%s'"},
    {10015, "T", "Password provided for table '%s' is invalid"},
    {10022, "IT", "Invalid secondary index name '%s' specified for table '%s'"},
    {10023, "FIT", "Invalid field number '%s' specified in index '%s' for table '%s'"},
    {10026, "IT", "Invalid key size specified in index '%s' for table '%s'"},
    {10027, "IT", "The secondary index '%s' already exists for table '%s'"},
    {10029, "T", "Invalid blob length in table '%s'"},
    {10030, "T", "Invalid blob handle for table '%s' specified"},
    {10031, "T", "table '%s' is already in use"},
    {10038, "FT", "Invalid or duplicate field name '%s' specified for table '%s'"},
    {10050, "T", "Invalid filter handle specified for table '%s'"},
    {10051, "TD", "Filter error for table '%s' - %s"},
    {10055, "T", "The primary index cannot be removed from table '%s'"},
    {10241, "T", "The table '%s' is already locked by another user"},
    {10242, "T", "Cannot unlock table or record in table '%s'"},
    {10249, "T", "General lock failure with table '%s'"},
    {10253, "T", "table '%s' must be opened exclusively"},
    {10258, "T", "Record in table '%s' is in use by another user"},
    {10259, "T",
     "A change to table '%s' failed part-way; its uncommitted changes are incomplete and must "
     "be rolled back"},
    {10498, "T", "Insufficient rights to table '%s', a password is required"},
    {10753, "FT", "Invalid blob field '%s' specified for table '%s'"},
    {10758, "", "Engine not initialized"},
    {11010, "T", "Invalid path or file name for table '%s'"},
    {11012, "T", "Too many files open while attempting to open table '%s'"},
    {11013, "T", "Access denied to table '%s'"},
    {11014, "T", "Invalid file handle for table '%s'"},
    {11016, "",
     "There is insufficient operating system memory available for the current operation"},
    {11017, "T", "Invalid length for in-memory table '%s'"},
    {11023, "T", "Access denied to logical operating system device for table '%s'"},
    {11025, "T", "table '%s' has been moved"},
    {11047, "T", "An unknown operating system error occurred with table '%s'"},
    {11949, "D", "SQL error - %s"},
    {12035, "T", "table '%s' is not the correct version"},
    {12292, "IT", "Invalid field type specified for index '%s' in table '%s'"},
    {13060, "T", "The table '%s' already exists"},
    {15878, "T", "The language driver for table '%s' is not available or installed"},
}};

// The lookup below is a binary search.
constexpr bool IsSortedByCode() {
  for (std::size_t i = 1; i < kMessages.size(); ++i) {
    // Equal neighbours fail too, so a code entered twice is caught as well as one out of place.
    if (kMessages[i - 1].Code >= kMessages[i].Code) return false;
  }
  return true;
}
// Stops the build when the order is broken; otherwise the search could miss codes that are present
// and report them as unknown.
static_assert(IsSortedByCode());

// Stands in for codes without an entry. Its capital %S is the reason FormatMessage accepts both
// spellings.
constexpr TErrorMessage kUnknownMessage = {0, "T", "Unknown error occurred with table '%S'"};

// The names are short strings of the engine: at most 255 characters each.
constexpr std::size_t kMaxContextNameLength = 255;

struct TErrorContext {
  std::uint16_t Code = 0;
  std::string TableName;
  std::string FieldName;
  std::string IndexName;
  std::string DetailText;
};

// Each thread fills and reads its own context, so a raise on one thread never
// shows the names of another thread's error.
thread_local TErrorContext tErrorContext;

// Recursive because a thread that holds it through LockErrorContext goes on to call functions here
// that lock it again; a plain mutex would block that thread on itself. The local static is built
// on first use, so errors raised during static initialization find it ready.
std::recursive_mutex& ErrorContextLock() {
  static std::recursive_mutex lock;
  return lock;
}

void StoreName(std::string& target, std::string_view value) {
  // substr stops at the end of a shorter value, so a 10-character name is kept whole and a
  // 300-character one keeps its first 255. The characters are copied, so the caller's view need
  // not outlive the call.
  target.assign(value.substr(0, kMaxContextNameLength));
}

const TErrorMessage& FindMessage(std::uint16_t code) {
  const auto found = std::lower_bound(
      kMessages.begin(), kMessages.end(), code,
      [](const TErrorMessage& entry, std::uint16_t key) { return entry.Code < key; });
  // lower_bound gives the first entry not below the code, which need not be a match: 8707 lands on
  // 8708 and falls through to the unknown message. A code above 15878 gives end(), which must be
  // ruled out before the entry is read.
  if (found != kMessages.end() && found->Code == code) return *found;
  return kUnknownMessage;
}

const std::string& ContextArgument(const TErrorContext& context, char kind) {
  switch (kind) {
    case 'F':
      return context.FieldName;
    case 'I':
      return context.IndexName;
    case 'D':
      return context.DetailText;
    default:
      return context.TableName;
  }
}

// Replaces each %s (or %S) of the text with the next argument, in order.
std::string FormatMessage(const TErrorMessage& message, const TErrorContext& context) {
  std::string result;
  const char* argument = message.Arguments;
  for (const char* p = message.Text; *p != '\0'; ++p) {
    // With 9729, index ByDate and table Orders, the first %s takes ByDate and the second Orders.
    // Once the letters run out, a further %s is copied literally. Only Text is scanned, so a %s
    // inside a stored name stays as it is.
    if (p[0] == '%' && (p[1] == 's' || p[1] == 'S') && *argument != '\0') {
      result += ContextArgument(context, *argument++);
      // Steps over the s; the loop's own increment then moves past the placeholder.
      ++p;
    } else {
      result += *p;
    }
  }
  return result;
}

}  // namespace

void RaiseEngineError(std::uint16_t Code, std::string_view TableName, std::string_view FieldName,
                      std::string_view IndexName, std::string_view DetailText) {
  ClearErrorContext();
  // Must precede the raise, since the exception builds its text from this context while it is
  // being constructed.
  SetErrorContext(Code, TableName, FieldName, IndexName, DetailText);
  RaiseEngineException(Code);
}

void ClearErrorContext() {
  std::lock_guard guard(ErrorContextLock());
  TErrorContext& context = tErrorContext;
  context.Code = 0;
  context.TableName.clear();
  context.FieldName.clear();
  context.IndexName.clear();
  context.DetailText.clear();
}

void SetErrorContext(std::uint16_t Code, std::string_view TableName, std::string_view FieldName,
                     std::string_view IndexName, std::string_view DetailText) {
  std::lock_guard guard(ErrorContextLock());
  TErrorContext& context = tErrorContext;
  context.Code = Code;
  StoreName(context.TableName, TableName);
  StoreName(context.FieldName, FieldName);
  StoreName(context.IndexName, IndexName);
  StoreName(context.DetailText, DetailText);
}

// Gives 0 on a thread that has stored no code yet or has cleared its context.
std::uint16_t GetLastEngineErrorCode() {
  std::lock_guard guard(ErrorContextLock());
  return tErrorContext.Code;
}

// Hands out a copy made under the lock, so the result stays valid when a later error overwrites
// the context.
std::string GetErrorContextName(int Kind) {
  std::lock_guard guard(ErrorContextLock());
  switch (Kind) {
    case kErrorContextField:
      return tErrorContext.FieldName;
    case kErrorContextTable:
      return tErrorContext.TableName;
    case kErrorContextIndex:
      return tErrorContext.IndexName;
    default:
      return {};
  }
}

// Only the names come from the context; the message follows the Code passed in, even if another
// code is stored.
std::string GetEngineErrorText(std::uint16_t Code) {
  std::lock_guard guard(ErrorContextLock());
  std::string text = FormatMessage(FindMessage(Code), tErrorContext);
  // The limit applies after the names are filled in. For 8710 with a 255-character table name the
  // text has 283 characters, so the end of the name and the closing quote are lost.
  if (text.size() > kMaxEngineErrorTextLength) text.resize(kMaxEngineErrorTextLength);
  return text;
}

// Each call needs a matching UnlockErrorContext on the same thread; nested pairs are counted, and
// other threads wait until the last one is released.
void LockErrorContext() {
  ErrorContextLock().lock();
}

void UnlockErrorContext() {
  ErrorContextLock().unlock();
}

}  // namespace norvik
