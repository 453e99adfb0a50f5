#pragma once

// Typing of parsed expressions: binds column names to the columns of a table
// or of an SQL statement's sources, gives every node its result type, subtype,
// size and scale, turns date and time text constants into typed constants,
// turns a bare boolean column of a condition into a comparison with True, and
// refuses ill-typed combinations with a message that names the context.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/storage/expr/exp_token.h"
#include "engine/storage/language_settings.h"

namespace norvik {

// Binds column references. A table cursor resolves against its fields; an SQL
// statement against the columns of its sources.
class TColumnResolver {
 public:
  virtual ~TColumnResolver() = default;
  // Binds Node.Name (and Node.TableName) to a column: fills FieldNo, DataType,
  // SubType, DataSize (through SetDataSize) and Scale, and returns true; false
  // when there is no such column.
  virtual bool ResolveColumn(TExpToken& Node) = 0;
  // The number of columns the sub-select of an IN (SELECT ...) operand yields.
  virtual int SubSelectColumnCount(const TExpToken& Node) { return 1; }
  // Types a sub-select operand from the sub-select's column; false when it
  // cannot.
  virtual bool ResolveSubSelect(TExpToken& Node) { return false; }
};

// Reads column values for evaluation.
class TColumnReader {
 public:
  virtual ~TColumnReader() = default;
  // Fills Value.Data (sized with SetDataSize) and Value.IsNull for the column
  // that Value refers to, from Record. A NULL value is delivered as zero bytes.
  virtual void ReadColumn(const std::uint8_t* Record, TExpToken& Value) = 0;
};

// The narrow view of a table cursor that filters need: its fields and how to
// read a field's value out of a record buffer. Resolution and reading of
// column nodes follow from it.
class TRecordFieldSource : public TColumnResolver, public TColumnReader {
 public:
  virtual int FieldCount() const = 0;
  // 1-based number of the field (names compare without regard to case), 0 when
  // there is none.
  virtual int FieldNumber(std::string_view Name) const = 0;
  virtual std::uint8_t FieldType(int FieldNo) const = 0;
  virtual std::uint8_t FieldSubType(int FieldNo) const = 0;
  // Bytes of the field's value in an expression (a string's counts its zero).
  virtual std::int32_t FieldSize(int FieldNo) const = 0;
  virtual std::uint8_t FieldScale(int FieldNo) const = 0;
  // Copies the value of field FieldNo out of Record into Value (Value.Data
  // holds at least FieldSize bytes) and returns false when the field is NULL.
  virtual bool ReadFieldValue(const std::uint8_t* Record, int FieldNo,
                              std::uint8_t* Value) const = 0;
  virtual std::uint16_t LanguageId() const = 0;
  virtual std::uint16_t SortId() const = 0;

  // A filter's columns carry no table name.
  bool ResolveColumn(TExpToken& Node) override;
  void ReadColumn(const std::uint8_t* Record, TExpToken& Value) override;
};

// What every typing error carries.
struct TTypingContext {
  std::uint16_t ErrorCode = 0;  // 10051 for filters, 11949 for SQL
  std::string TableName;
  std::string ContextText;  // ends every message: "filter expression", "WHERE or JOIN clause", ...
  TColumnResolver* Resolver = nullptr;
  const TLanguageSettings* Settings = nullptr;  // date and time constants; null: language 0
  // Operands being typed above the current node; typing refuses trees nested
  // deeper than kMaxTypingDepth instead of exhausting the stack.
  mutable int Depth = 0;
};

// Typing walks a chain of binary operators (a + b + ... , a AND b AND ...)
// without recursion, so only real nesting counts here. A parsed expression
// needs at most a few levels for each of its nested parentheses or calls.
inline constexpr int kMaxTypingDepth = 2048;

// Types Node and its subtree in place. BooleanContext is true where the
// expression is a condition; Parent is the node above (null at the top).
void ResolveExpression(const TTypingContext& Context, bool BooleanContext, TExpToken* Parent,
                       TExpToken* Node);

bool UnaryOperandAllowed(std::uint8_t Operator, std::uint8_t OperandType);
std::uint8_t UnaryResultType(std::uint8_t Operator, std::uint8_t OperandType);
std::uint8_t UnaryResultSubType(std::uint8_t Operator, std::uint8_t OperandSubType);
bool BinaryOperandsAllowed(std::uint8_t Operator, std::uint8_t LeftType, std::uint8_t LeftSubType,
                           std::uint8_t RightSubType, std::uint8_t RightType);
// 0 when the pair is not allowed.
std::uint8_t BinaryResultType(std::uint8_t Operator, std::uint8_t LeftType,
                              std::uint8_t LeftSubType, std::uint8_t RightSubType,
                              std::uint8_t RightType);
std::uint8_t BinaryResultSubType(std::uint8_t Operator, std::uint8_t LeftType,
                                 std::uint8_t LeftSubType, std::uint8_t RightSubType,
                                 std::uint8_t RightType);

// Replaces Node in place by the comparison of (a copy of) Node with True.
void WrapBooleanAsComparison(TExpToken* Node);

// Shared with the function rules.
[[noreturn]] void RaiseTypingError(const TTypingContext& Context, const std::string& Message);
// "expression", "column", "constant" or "function": how a message names an operand.
std::string OperandWord(const TExpToken* Node);
bool IsTextOperand(const TExpToken* Node);  // a string, or a BLOB that holds text
bool IsNumericType(std::uint8_t Type);
bool IsIntegerType(std::uint8_t Type);          // smallint, integer, word
bool IsDateLikeType(std::uint8_t Type);         // date, time, timestamp
bool IsConstantOperand(const TExpToken* Node);  // a constant, or a sign over a constant
// Gives a node the size (and, for BCD, the scale) that its result type takes.
void SetResultSize(TExpToken* Node, std::uint8_t Type, std::uint8_t Scale);
// The wrap of a boolean column, CAST or IF under the condition rule.
void WrapBooleanIfCondition(bool BooleanContext, TExpToken* Parent, TExpToken* Node);

}  // namespace norvik
