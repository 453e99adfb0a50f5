#include "engine/storage/expr/expr_test_support.h"

#include <cstring>
#include <sstream>

#include "engine/storage/engine_exception.h"
#include "engine/storage/expr/expression_parser.h"
#include "engine/storage/field_types.h"

namespace norvik::expr_test {

namespace {

std::string OperatorName(const TExpToken* Node) {
  switch (Node->Operator) {
    case kOpEqual: return "=";
    case kOpNotEqual: return "<>";
    case kOpGreater: return ">";
    case kOpLess: return "<";
    case kOpGreaterEqual: return ">=";
    case kOpLessEqual: return "<=";
    case kOpNot: return "NOT";
    case kOpAnd: return "AND";
    case kOpOr: return "OR";
    case kOpNegate: return "neg";
    case kOpPlusSign: return "pos";
    case kOpAdd: return "+";
    case kOpSubtract: return "-";
    case kOpMultiply: return "*";
    case kOpDivide: return "/";
    case kOpSum: return "SUM";
    case kOpCount: return "COUNT";
    case kOpMin: return "MIN";
    case kOpMax: return "MAX";
    case kOpAvg: return "AVG";
    case kOpLike: return "LIKE";
    case kOpNotLike: return "NOT-LIKE";
    case kOpInList: return "IN";
    case kOpNotInList: return "NOT-IN";
    case kOpInSelect: return "IN-SELECT";
    case kOpNotInSelect: return "NOT-IN-SELECT";
    case kOpBetween: return "BETWEEN";
    case kOpNotBetween: return "NOT-BETWEEN";
    case kOpUpper: return "UPPER";
    case kOpLower: return "LOWER";
    case kOpSubstring: return "SUBSTRING";
    case kOpReplace: return "REPLACE";
    case kOpPos: return "POS";
    case kOpOccurs: return "OCCURS";
    case kOpTrimLeading: return "TRIM-LEADING";
    case kOpTrimTrailing: return "TRIM-TRAILING";
    case kOpTrimBoth: return "TRIM-BOTH";
    case kOpCast: return "CAST:" + std::to_string(Node->DataType);
    case kOpExtractYear: return "EXTRACT-YEAR";
    case kOpExtractMonth: return "EXTRACT-MONTH";
    case kOpExtractDay: return "EXTRACT-DAY";
    case kOpExtractDayOfWeek: return "EXTRACT-DAYOFWEEK";
    case kOpExtractHour: return "EXTRACT-HOUR";
    case kOpExtractMinute: return "EXTRACT-MINUTE";
    case kOpExtractSecond: return "EXTRACT-SECOND";
    case kOpIf: return "IF";
    case kOpAbs: return "ABS";
    case kOpRound: return "ROUND";
    default: return "op" + std::to_string(Node->Operator);
  }
}

template <typename T>
T ValueOf(const TExpToken* Node) {
  T Value{};
  std::memcpy(&Value, Node->Data, sizeof(T));
  return Value;
}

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
      Out << "ts:" << static_cast<std::int64_t>(ValueOf<double>(Node));
      return Out.str();
    default:
      return "type" + std::to_string(Node->DataType);
  }
}

}  // namespace

std::string DumpTree(const TExpToken* Node) {
  if (Node == nullptr) return "nil";
  switch (Node->Kind) {
    case kTokenColumn:
      return Node->TableName.empty() ? Node->Name : Node->TableName + "." + Node->Name;
    case kTokenConstant:
      return DumpConstant(Node);
    case kTokenSubSelect:
      return "SUBSELECT";
    default:
      break;
  }
  std::string Result = "(" + OperatorName(Node);
  if (Node->Kind == kTokenStringCompare) {
    Result += "/partial" + std::to_string(Node->PartialLength) +
              (Node->CaseInsensitive ? "/nocase" : "");
  }
  if (Node->Left) Result += " " + DumpTree(Node->Left);
  for (const TExpToken* Element = Node->Right; Element; Element = Element->Next) {
    Result += " " + DumpTree(Element);
  }
  if (Node->Third) Result += " " + DumpTree(Node->Third);
  return Result + ")";
}

TExpToken* ParseText(std::string_view Text, std::uint8_t Flags, bool Sql,
                     const TLanguageSettings& Settings) {
  TExpressionParser Parser;
  Parser.ErrorCode = Sql ? kSqlErrorCode : kFilterErrorCode;
  Parser.ErrorTableName = Sql ? "" : "CUST";
  Parser.Context = Sql ? "SQL statement" : "filter expression";
  Parser.SetLanguageSettings(Settings);
  Parser.SetText(Text);
  Parser.NextToken();
  return Parser.ParseExpression(Flags);
}

std::string EngineErrorOf(const std::function<void()>& Action) {
  try {
    Action();
  } catch (const ETesselEngineError& Error) {
    return std::to_string(Error.ErrorCode()) + ": " +
           (Error.Errors.empty() ? std::string() : Error.Errors.front().Message);
  }
  return "no error";
}

}  // namespace norvik::expr_test
