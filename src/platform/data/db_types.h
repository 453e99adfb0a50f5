#pragma once

// The dataset framework's shared vocabulary: states, field types and kinds,
// data events, record-fetch modes and results, bookmark flags and the option
// sets of Locate, filters, indexes and resynchronisation.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/enum_set.h"

namespace norvik {

class TDataSet;
class TField;
class EDatabaseError;

enum TDataSetState : std::uint8_t {
  dsInactive,
  dsBrowse,
  dsEdit,
  dsInsert,
  dsSetKey,
  dsCalcFields,
  dsFilter,
  dsNewValue,
  dsOldValue,
  dsCurValue,
  dsBlockRead,
  dsInternalCalc,
  dsOpening,
};
using TDataSetStates = TSet<TDataSetState>;
// States in which field values may be written by the user.
inline constexpr TDataSetStates dsWriteModes{dsEdit, dsInsert, dsSetKey};
// States that count as editing for data links.
inline constexpr TDataSetStates dsEditModes{dsEdit, dsInsert, dsSetKey};

enum TFieldType : std::uint8_t {
  ftUnknown,
  ftString,
  ftSmallint,
  ftInteger,
  ftWord,
  ftBoolean,
  ftFloat,
  ftCurrency,
  ftBCD,
  ftDate,
  ftTime,
  ftDateTime,
  ftBytes,
  ftVarBytes,
  ftAutoInc,
  ftBlob,
  ftMemo,
  ftGraphic,
  ftFmtMemo,
  ftParadoxOle,
  ftDBaseOle,
  ftTypedBinary,
  ftCursor,
};

// The type's name as messages print it ("String", "Integer", "BCD", ...).
const char* FieldTypeName(TFieldType type);
// BLOB types: ftBlob, ftMemo, ftGraphic, ftFmtMemo, ftParadoxOle, ftDBaseOle, ftTypedBinary.
bool IsBlobType(TFieldType type);

// The names of a ';'-separated list, blanks around each removed, empty ones skipped.
std::vector<std::string> SplitFieldNames(std::string_view names);

enum TFieldKind : std::uint8_t { fkData, fkCalculated, fkLookup, fkInternalCalc };

enum TDataEvent : std::uint8_t {
  deFieldChange,
  deRecordChange,
  deDataSetChange,
  deDataSetScroll,
  deLayoutChange,
  deUpdateRecord,
  deUpdateState,
  deCheckBrowseMode,
  dePropertyChange,
  deFieldListChange,
  deFocusControl,
  deParentScroll,
};

enum TGetMode : std::uint8_t { gmCurrent, gmNext, gmPrior };
enum TGetResult : std::uint8_t { grOK, grBOF, grEOF, grError };
enum TBookmarkFlag : std::uint8_t { bfCurrent, bfBOF, bfEOF, bfInserted };

enum TResyncModeItem : std::uint8_t { rmExact, rmCenter };
using TResyncMode = TSet<TResyncModeItem>;

enum TDataAction : std::uint8_t { daFail, daAbort, daRetry };

enum TLocateOption : std::uint8_t { loCaseInsensitive, loPartialKey };
using TLocateOptions = TSet<TLocateOption>;

enum TFilterOption : std::uint8_t { foCaseInsensitive, foNoPartialCompare };
using TFilterOptions = TSet<TFilterOption>;

// Where a find starts and which way it searches.
struct TFindRecordOptions {
  // From the first (or, backwards, the last) record, not from the current one.
  bool Restart = false;
  bool GoForward = true;
};

enum TIndexOption : std::uint8_t {
  ixPrimary,
  ixUnique,
  ixDescending,
  ixCaseInsensitive,
  ixExpression,
  ixNonMaintained,
};
using TIndexOptions = TSet<TIndexOption>;

enum TBlobStreamMode : std::uint8_t { bmRead, bmWrite, bmReadWrite };

// A record buffer is an opaque block that the dataset's descendant allocates
// and interprets; the framework only moves the pointers around.
using TRecordBuffer = std::uint8_t*;
// A bookmark: the descendant's bookmark bytes; empty stands for nil.
using TBookmark = std::vector<std::uint8_t>;
// The field a control should focus; a control that takes focus sets it to nullptr.
using TFieldRef = TField**;

using TDataSetNotifyEvent = std::function<void(TDataSet* DataSet)>;
using TDataSetErrorEvent =
    std::function<void(TDataSet* DataSet, EDatabaseError& E, TDataAction& Action)>;
using TFilterRecordEvent = std::function<void(TDataSet* DataSet, bool& Accept)>;

}  // namespace norvik
