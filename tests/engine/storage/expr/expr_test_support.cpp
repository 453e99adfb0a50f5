/*
 * Gives the expression tests readable text for trees and values, short ways to parse and type an
 * expression, and an in-memory table to evaluate against. A filter goes from ParseText through
 * type resolution in TypedFilter; Record builds the bytes it is evaluated on, ReadColumn fetches
 * columns from them, and ShowValue prints a result. Record and the readers share one layout: each
 * field is a flag byte, nonzero when a value is present, followed by Size value bytes. Memo texts
 * stay in the table and a record holds only their index, so it must be read through the table that
 * built it.
 */
#include "engine/storage/expr/expr_test_support.h"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include "engine/storage/bcd.h"
#include "engine/storage/engine_exception.h"
#include "engine/storage/expr/expression_parser.h"
#include "engine/storage/expr/operator_chain.h"
#include "engine/storage/field_types.h"
#include "engine/storage/locale_text.h"

namespace norvik::expr_test {

namespace {

// An operator without a case here is shown by its number, so a dump still tells two such operators
// apart.
std::string OperatorName(const TExpToken* Node) {
  switch (Node->Operator) {
    case kOpEqual:
      return "=";
    case kOpNotEqual:
      return "<>";
    case kOpGreater:
      return ">";
    case kOpLess:
      return "<";
    case kOpGreaterEqual:
      return ">=";
    case kOpLessEqual:
      return "<=";
    case kOpNot:
      return "NOT";
    case kOpAnd:
      return "AND";
    case kOpOr:
      return "OR";
    case kOpNegate:
      // The unary signs get words of their own, so they cannot be mistaken for binary minus and
      // plus in a dump.
      return "neg";
    case kOpPlusSign:
      return "pos";
    case kOpAdd:
      return "+";
    case kOpSubtract:
      return "-";
    case kOpMultiply:
      return "*";
    case kOpDivide:
      return "/";
    case kOpSum:
      return "SUM";
    case kOpCount:
      return "COUNT";
    case kOpMin:
      return "MIN";
    case kOpMax:
      return "MAX";
    case kOpAvg:
      return "AVG";
    case kOpLike:
      return "LIKE";
    case kOpNotLike:
      return "NOT-LIKE";
    case kOpInList:
      return "IN";
    case kOpNotInList:
      return "NOT-IN";
    case kOpInSelect:
      return "IN-SELECT";
    case kOpNotInSelect:
      return "NOT-IN-SELECT";
    case kOpBetween:
      return "BETWEEN";
    case kOpNotBetween:
      return "NOT-BETWEEN";
    case kOpUpper:
      return "UPPER";
    case kOpLower:
      return "LOWER";
    case kOpSubstring:
      return "SUBSTRING";
    case kOpReplace:
      return "REPLACE";
    case kOpPos:
      return "POS";
    case kOpOccurs:
      return "OCCURS";
    case kOpTrimLeading:
      return "TRIM-LEADING";
    case kOpTrimTrailing:
      return "TRIM-TRAILING";
    case kOpTrimBoth:
      return "TRIM-BOTH";
    case kOpCast:
      // The target type is part of the name, because casts to different types share one operator
      // code.
      return "CAST:" + std::to_string(Node->DataType);
    case kOpExtractYear:
      return "EXTRACT-YEAR";
    case kOpExtractMonth:
      return "EXTRACT-MONTH";
    case kOpExtractDay:
      return "EXTRACT-DAY";
    case kOpExtractDayOfWeek:
      return "EXTRACT-DAYOFWEEK";
    case kOpExtractHour:
      return "EXTRACT-HOUR";
    case kOpExtractMinute:
      return "EXTRACT-MINUTE";
    case kOpExtractSecond:
      return "EXTRACT-SECOND";
    case kOpIf:
      return "IF";
    case kOpAbs:
      return "ABS";
    case kOpRound:
      return "ROUND";
    default:
      return "op" + std::to_string(Node->Operator);
  }
}

// Copies the bytes instead of casting the pointer, so the buffer needs no particular alignment.
// Data must hold at least sizeof(T) bytes.
template <typename T>
T ValueOf(const TExpToken* Node) {
  T Value{};
  std::memcpy(&Value, Node->Data, sizeof(T));
  return Value;
}

// A parameter is recognised before its type is looked at, and type 0 stands for a NULL that has no
// type yet. Only the string case looks at IsNull; the other types print the bytes they hold.
std::string DumpConstant(const TExpToken* Node) {
  if (Node->IsParameter) return "?";
  if (Node->DataType == 0) return "NULL";
  std::ostringstream Out;
  switch (Node->DataType) {
    case kFieldString:
      if (Node->IsNull) return "''null";
      return "'" + std::string(Node->AsText()) + "'";
    case kFieldInteger:
      return std::to_string(ValueOf<std::int32_t>(Node));
    case kFieldSmallInt:
      // The suffixes keep equal numbers of different types apart: 5 is an integer, 5s a small
      // integer, 5w a word and 5f a float.
      return std::to_string(ValueOf<std::int16_t>(Node)) + "s";
    case kFieldWord:
      return std::to_string(ValueOf<std::uint16_t>(Node)) + "w";
    case kFieldBoolean:
      return ValueOf<std::uint16_t>(Node) ? "TRUE" : "FALSE";
    case kFieldFloat:
      Out << ValueOf<double>(Node) << "f";
      return Out.str();
    case kFieldDate:
      return "date:" + std::to_string(ValueOf<std::int32_t>(Node));
    case kFieldTime:
      return "time:" + std::to_string(ValueOf<std::int32_t>(Node));
    case kFieldTimeStamp:
      // Printed as a double, a large value would be cut to six digits with an exponent; the cast
      // writes every whole digit and drops a fraction.
      Out << "ts:" << static_cast<std::int64_t>(ValueOf<double>(Node));
      return Out.str();
    default:
      return "type" + std::to_string(Node->DataType);
  }
}

}  // namespace

// Writes a tree in prefix form by recursion: the operator, the left operand, each element of the
// right list, then the third operand. An IN node with column a on the left and integers 1 and 2 on
// the right gives (IN a 1 2).
std::string DumpTree(const TExpToken* Node) {
  if (Node == nullptr) return "nil";
  switch (Node->Kind) {
    case kTokenColumn:
      return Node->TableName.empty() ? Node->Name : Node->TableName + "." + Node->Name;
    case kTokenConstant:
      return DumpConstant(Node);
    case kTokenSubSelect:
      return "SUBSELECT";
    case kTokenOperatorChain: {
      // (chain first op term op term ...)
      std::string Result = "(chain " + DumpTree(Node->Left);
      const TExpToken* Operand = Node->Right;
      // One token serves for all constants of the chain; each Load overwrites it just before it is
      // printed.
      TTokenHolder Constant(AcquireToken());
      std::size_t Constants = 0;
      for (std::size_t I = 0; I < Node->Chain->Count(); ++I) {
        const TOperatorChain::TTerm& Term = Node->Chain->Term(I);
        Result += " " + std::string(SpellingText(Term.Spelling)) + " ";
        // A term's value comes from one of two places, each with its own position. With QTY on the
        // left, a constant term + 5 and an operand term * F, the first term loads constant 0 and
        // the second prints the first element of the right list: (chain QTY + 5 * F). The right
        // list must hold one element for each operand term.
        if (Term.Operand) {
          Result += DumpTree(Operand);
          Operand = Operand->Next;
        } else {
          Node->Chain->Constants().Load(Constants++, *Constant.get());
          Result += DumpTree(Constant.get());
        }
      }
      return Result + ")";
    }
    default:
      break;
  }
  std::string Result = "(" + OperatorName(Node);
  if (Node->Kind == kTokenStringCompare) {
    Result +=
        "/partial" + std::to_string(Node->PartialLength) + (Node->CaseInsensitive ? "/nocase" : "");
  }
  if (Node->Left) Result += " " + DumpTree(Node->Left);
  for (const TExpToken* Element = Node->Right; Element; Element = Element->Next) {
    Result += " " + DumpTree(Element);
  }
  if (Node->Third) Result += " " + DumpTree(Node->Third);
  return Result + ")";
}

// Parses Text into an untyped tree that the caller owns and must free. Sql selects only the error
// code, table name and context wording; what the grammar accepts is passed in Flags.
TExpToken* ParseText(std::string_view Text, std::uint8_t Flags, bool Sql,
                     const TLanguageSettings& Settings) {
  TExpressionParser Parser;
  Parser.ErrorCode = Sql ? kSqlError : kFilterError;
  Parser.ErrorTableName = Sql ? "" : "CUST";
  Parser.Context = Sql ? "SQL statement" : "filter expression";
  Parser.SetLanguageSettings(Settings);
  Parser.SetText(Text);
  // Loads the first token, which ParseExpression expects to find already read.
  Parser.NextToken();
  return Parser.ParseExpression(Flags);
}

TTestTable::TTestTable(std::vector<TTestField> Fields) : Fields(std::move(Fields)) {}

// Field numbers start at 1, which leaves 0 to mean that no field has the name. Lengths are
// compared first, so names that the locale comparison treats as equal despite different lengths do
// not match.
int TTestTable::FieldNumber(std::string_view Name) const {
  for (std::size_t I = 0; I < Fields.size(); ++I) {
    if (Fields[I].Name.size() == Name.size() &&
        CompareStrLocale(0, 0, Fields[I].Name, true, 0, Name) == 0) {
      return static_cast<int>(I + 1);
    }
  }
  return 0;
}

// Adds up flag byte and size of the fields before FieldNo. In the table from MakeTestTable, QTY is
// field 3 and follows two fields of 1 + 21 bytes, so its flag is at 44 and its value starts at 45.
// One past the last field number gives the record length.
std::size_t TTestTable::Offset(int FieldNo) const {
  std::size_t Result = 0;
  for (int I = 1; I < FieldNo; ++I) Result += 1 + static_cast<std::size_t>(Fields[I - 1].Size);
  return Result;
}

std::vector<std::uint8_t> TTestTable::Record(const std::map<std::string, std::string>& Values) {
  // All bytes start as zero, so a field that Values does not name keeps flag 0 and reads as NULL.
  std::vector<std::uint8_t> Result(Offset(FieldCount() + 1), 0);
  const TLanguageSettings Settings = BuildLanguageSettings(0, 0);
  for (const auto& [Name, Text] : Values) {
    const int FieldNo = FieldNumber(Name);
    if (FieldNo == 0) throw std::invalid_argument("no field " + Name);
    const TTestField& Field = Fields[FieldNo - 1];
    std::uint8_t* Value = Result.data() + Offset(FieldNo) + 1;
    Value[-1] = 1;
    // The type of V decides how many bytes are written, not the field's Size, so the casts below
    // must fit the sizes in the field list. The copy is bytewise because the flag bytes leave
    // values unaligned.
    const auto Put = [Value](auto V) { std::memcpy(Value, &V, sizeof V); };
    switch (Field.Type) {
      case kFieldString:
      case kFieldBytes:
      case kFieldVarBytes:
        // Longer text is cut to the field size and shorter text is followed by zeros. In a field
        // of 21 bytes, up to 20 characters leave room for a closing zero.
        std::memcpy(Value, Text.data(), std::min<std::size_t>(Text.size(), Field.Size));
        break;
      case kFieldBlob:
        // Texts are only appended here, so indexes stored in earlier records stay valid. This is
        // also why Record cannot be const.
        Memos.push_back(Text);
        Put(static_cast<std::int32_t>(Memos.size() - 1));
        break;
      case kFieldInteger:
        Put(static_cast<std::int32_t>(std::stol(Text)));
        break;
      case kFieldSmallInt:
        Put(static_cast<std::int16_t>(std::stoi(Text)));
        break;
      case kFieldWord:
      case kFieldBoolean:
        Put(static_cast<std::uint16_t>(std::stoul(Text)));
        break;
      case kFieldFloat:
        Put(std::stod(Text));
        break;
      case kFieldBcd:
        Put(FloatToBcdComp(Field.Scale, std::stod(Text)));
        break;
      case kFieldDate: {
        std::int32_t Day = 0;
        TextToDateValue(Text, Settings, Day);
        Put(Day);
        break;
      }
      case kFieldTime: {
        std::int32_t Ms = 0;
        TextToTimeValue(Text, Settings, Ms);
        Put(Ms);
        break;
      }
      case kFieldTimeStamp: {
        double Ms = 0;
        TextToTimeStampValue(Text, Settings, Ms);
        Put(Ms);
        break;
      }
      default:
        break;
    }
  }
  return Result;
}

// Copies the value bytes even when the field is NULL; the result alone tells whether they count.
// Value needs room for the field's Size, and FieldNo must be at least 1.
bool TTestTable::ReadFieldValue(const std::uint8_t* Record, int FieldNo,
                                std::uint8_t* Value) const {
  const std::uint8_t* Stored = Record + Offset(FieldNo);
  std::memcpy(Value, Stored + 1, static_cast<std::size_t>(Fields[FieldNo - 1].Size));
  return Stored[0] != 0;
}

void TTestTable::ReadColumn(const std::uint8_t* Record, TExpToken& Value) {
  // Counts reads of every type before the paths divide, so a test can tell how often columns were
  // fetched.
  ++Reads;
  if (Value.FieldNo == 0 || Fields[Value.FieldNo - 1].Type != kFieldBlob) {
    TRecordFieldSource::ReadColumn(Record, Value);
    return;
  }
  const std::uint8_t* Stored = Record + Offset(Value.FieldNo);
  std::string_view Text;
  if (Stored[0] != 0) {
    std::int32_t Index = 0;
    std::memcpy(&Index, Stored + 1, sizeof Index);
    Text = Memos[static_cast<std::size_t>(Index)];
  }
  // The extra byte holds the closing zero. It also keeps the size above 0 for an empty or NULL
  // memo, since a size of 0 would free the buffer that is cleared next.
  Value.SetDataSize(static_cast<std::int32_t>(Text.size() + 1));
  // Clears the full capacity, because the token may still hold a longer memo from the record
  // before.
  std::memset(Value.Data, 0, static_cast<std::size_t>(Value.DataCapacity));
  // For a NULL memo the view has no data pointer, which memcpy must not be given even for a length
  // of 0.
  if (!Text.empty()) std::memcpy(Value.Data, Text.data(), Text.size());
  Value.IsNull = Stored[0] != 0 ? 0 : 1;
}

// Has at least one field of each type that Record can write. Field numbers follow the order of
// this list, so a field inserted in the middle renumbers those after it and moves their offsets.
TTestTable MakeTestTable() {
  return TTestTable({{"NAME", kFieldString, 0, 21, 0},
                     {"CITY", kFieldString, 0, 21, 0},
                     {"QTY", kFieldInteger, 0, 4, 0},
                     {"SMALL", kFieldSmallInt, 0, 2, 0},
                     {"W", kFieldWord, 0, 2, 0},
                     {"F", kFieldFloat, 0, 8, 0},
                     {"AMOUNT", kFieldBcd, 0, 8, 2},
                     {"MONEY", kFieldFloat, kSubTypeMoney, 8, 0},
                     {"D", kFieldDate, 0, 4, 0},
                     {"T", kFieldTime, 0, 4, 0},
                     {"TS", kFieldTimeStamp, 0, 8, 0},
                     {"ACTIVE", kFieldBoolean, 0, 2, 0},
                     {"B", kFieldBytes, 0, 4, 0},
                     {"VB", kFieldVarBytes, 0, 4, 0},
                     {"MEMO", kFieldBlob, kSubTypeMemo, 8, 0}});
}

TExpToken* TypedFilter(std::string_view Text, TTestTable& Table) {
  TExpToken* Tree = ParseText(Text, kFilterParseFlags, false);
  try {
    ResolveExpression(FilterTyping(&Table), true, nullptr, Tree);
  } catch (...) {
    // The tree is still owned here when typing fails, so it is given back before the error goes on
    // to the test. A failure in ParseText happens before the try, when there is no tree to free.
    FreeExpressionTree(Tree);
    throw;
  }
  return Tree;
}

TTypingContext FilterTyping(TColumnResolver* Resolver) {
  // The context keeps only a pointer to the settings, so they are static and outlive every context
  // returned. The resolver is held by pointer too and must be kept alive by the caller.
  static const TLanguageSettings Settings = BuildLanguageSettings(0, 0);
  TTypingContext Context;
  Context.ErrorCode = kFilterError;
  Context.TableName = "CUST";
  Context.ContextText = "filter expression";
  Context.Resolver = Resolver;
  Context.Settings = &Settings;
  return Context;
}

TTypingContext SqlTyping(TColumnResolver* Resolver, std::string_view ContextText) {
  // Starts from the filter context to take over the resolver and settings, then replaces what
  // error messages are built from.
  TTypingContext Context = FilterTyping(Resolver);
  Context.ErrorCode = kSqlError;
  Context.TableName.clear();
  Context.ContextText = std::string(ContextText);
  return Context;
}

// Puts the type in front of the value, so tests that compare these strings also notice a wrong
// type: int 3 and float 3 differ. A missing token is nil, while a token holding SQL NULL is NULL
// whatever its type.
std::string ShowValue(const TExpToken* Value) {
  if (Value == nullptr) return "nil";
  if (Value->IsNull) return "NULL";
  static const TLanguageSettings Settings = BuildLanguageSettings(0, 0);
  std::ostringstream Out;
  switch (Value->DataType) {
    case kFieldBoolean:
      return ValueOf<std::uint16_t>(Value) ? "TRUE" : "FALSE";
    case kFieldInteger:
      return "int " + std::to_string(ValueOf<std::int32_t>(Value));
    case kFieldSmallInt:
      return "smallint " + std::to_string(ValueOf<std::int16_t>(Value));
    case kFieldWord:
      return "word " + std::to_string(ValueOf<std::uint16_t>(Value));
    case kFieldFloat:
      Out << "float " << ValueOf<double>(Value);
      return Out.str();
    case kFieldBcd: {
      const std::int64_t Stored = ValueOf<std::int64_t>(Value);
      Out.setf(std::ios::fixed);
      // The value's scale sets the number of decimals, so 2.5 with scale 2 is shown as bcd 2.50
      // and a stored zero as bcd 0.00.
      Out.precision(Value->Scale);
      Out << "bcd " << (Stored == 0 ? 0.0 : BcdCompToFloat(Stored));
      return Out.str();
    }
    case kFieldDate:
      return "date " + DateValueToText(ValueOf<std::int32_t>(Value), Settings);
    case kFieldTime:
      return "time " + std::to_string(ValueOf<std::int32_t>(Value));
    case kFieldTimeStamp:
      return "ts " + TimeStampValueToText(ValueOf<double>(Value), Settings);
    case kFieldString:
      return "str '" + std::string(Value->AsText()) + "'";
    case kFieldBlob:
      return "memo '" + std::string(Value->AsText()) + "'";
    case kFieldBytes:
    case kFieldVarBytes: {
      static const char Hex[] = "0123456789ABCDEF";
      std::string Text = "bytes ";
      for (std::int32_t I = 0; I < Value->DataSize; ++I) {
        // Each byte becomes two digits, high half first: 0x4A is written as 4A. The loop stops at
        // DataSize, so spare buffer bytes are not shown.
        Text += Hex[Value->Data[I] >> 4];
        Text += Hex[Value->Data[I] & 15];
      }
      return Text;
    }
    default:
      return "type " + std::to_string(Value->DataType);
  }
}

}  // namespace norvik::expr_test
