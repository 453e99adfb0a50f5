#pragma once

// The tokenizer and recursive-descent parser of filter expressions and of the
// expressions inside SQL statements. Table filters parse one expression per
// text; the SQL statement parsers drive the same object token by token and call
// its expression levels for every clause. The parser only builds trees of
// TExpToken nodes; names are resolved and types checked afterwards.
//
// Every syntax error raises the engine error ErrorCode (10051 for filters,
// 11949 for SQL) with ErrorTableName as the table and a message that quotes the
// token found and ends with " in " and Context. The nodes built before the
// error go back to the token pool.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/storage/engine_error_codes.h"
#include "engine/storage/expr/exp_token.h"
#include "engine/storage/language_settings.h"

namespace norvik {

class TExpressionParser;

// Token kinds; any other value is the code of a one-character symbol.
inline constexpr std::uint8_t kTokenEnd = 0;
inline constexpr std::uint8_t kTokenWord = 1;
inline constexpr std::uint8_t kTokenBracketName = 2;
inline constexpr std::uint8_t kTokenString = 3;
inline constexpr std::uint8_t kTokenCharCode = 4;
inline constexpr std::uint8_t kTokenInteger = 5;
inline constexpr std::uint8_t kTokenReal = 6;

// Context flags: which constructs the place being parsed allows.
inline constexpr std::uint8_t kAllowAggregates = 1;
inline constexpr std::uint8_t kAllowAllColumns = 2;
inline constexpr std::uint8_t kAllowExtendedPredicates = 4;
inline constexpr std::uint8_t kAllowParameters = 8;
inline constexpr std::uint8_t kAllowSubSelects = 16;

// Parentheses, function calls and sub-selects nest at most this deep: deeper
// texts are refused with a syntax error instead of exhausting the stack.
inline constexpr int kMaxExpressionNesting = 256;

// Filters parse with the extended predicates only.
inline constexpr std::uint8_t kFilterParseFlags = kAllowExtendedPredicates;

// What the SQL statement that owns a parser offers it: a list of parameters,
// numbered in the order they appear, and nested SELECTs for IN (SELECT ...).
class TExpressionOwner {
 public:
  virtual ~TExpressionOwner() = default;
  // Called for each ? parameter node as it is parsed.
  virtual void AddParameter(TExpToken* Parameter) = 0;
  // Parses a nested SELECT starting at the current token (the SELECT keyword)
  // and leaves the closing parenthesis as the current token. Returns the query
  // object that the sub-select operand refers to.
  virtual void* ParseSubSelect(TExpressionParser& Parser) = 0;
};

class TExpressionParser {
 public:
  explicit TExpressionParser(TExpressionOwner* Owner = nullptr);
  ~TExpressionParser();
  TExpressionParser(const TExpressionParser&) = delete;
  TExpressionParser& operator=(const TExpressionParser&) = delete;

  void ClearText();
  void SetText(std::string_view Text);
  // The language whose decimal separator real numbers use (language 0: '.').
  void SetLanguageSettings(const TLanguageSettings& Settings);

  std::uint8_t NextToken();
  std::string TokenText() const;
  bool IsKeyword(std::string_view Word) const;
  bool IsToken(std::uint8_t Kind) const { return TokenKind == Kind; }
  std::int32_t TokenOffset() const { return static_cast<std::int32_t>(TokenStart); }
  void MarkTokenStart() { MarkStart = TokenStart; }
  std::string MarkedText() const;

  TExpToken* ParseExpression(std::uint8_t Flags);
  TExpToken* ParseAnd(std::uint8_t Flags);
  TExpToken* ParseNot(std::uint8_t Flags);
  TExpToken* ParsePredicate(std::uint8_t Flags);
  // LIKE, BETWEEN, IN and IS NULL after their left operand (owned from the call).
  TExpToken* ParseExtendedPredicate(TExpToken* Operand, std::uint8_t Flags);
  TExpToken* ParseSum(std::uint8_t Flags);
  TExpToken* ParseTerm(std::uint8_t Flags);
  TExpToken* ParseUnary(std::uint8_t Flags);
  TExpToken* ParsePrimary(std::uint8_t Flags);
  void ParseDataType(TExpToken* Token, std::uint8_t Flags, bool Optional);

  // Raises the syntax error: ErrorCode, ErrorTableName, Message + " in " + Context.
  [[noreturn]] void RaiseSyntaxError(const std::string& Message) const;

  TExpressionOwner* Owner = nullptr;
  std::uint16_t ErrorCode = kSqlError;
  std::string ErrorTableName;
  std::string Context;
  std::uint8_t TokenKind = kTokenEnd;

 private:
  char CharAt(std::size_t Index) const;
  void SkipBlanksAndComments();
  void ScanNumber();
  std::string_view RawToken() const;
  std::string FoundText() const;  // "'<tok>'" for the messages
  [[noreturn]] void RaiseExpected(const std::string& Begin) const;
  void ExpectToken(std::uint8_t Kind, const std::string& MessageBegin);
  void ExpectKeyword(std::string_view Word, const std::string& MessageBegin);

  using OperandLevel = TExpToken* (TExpressionParser::*)(std::uint8_t);
  // Operand { Keyword Operand }, left-associative, each link a boolean node.
  TExpToken* ParseLogicalChain(std::uint8_t Flags, std::string_view Keyword, std::uint8_t Op,
                               OperandLevel Operand);
  TExpToken* MakeBinary(std::uint8_t Kind, std::uint8_t Op, std::string Text, TExpToken* Left,
                        TExpToken* Right);
  // The values of an IN list after its opening parenthesis.
  void ParseInValues(TExpToken* Predicate, std::uint8_t Flags);
  TExpToken* ParseColumnReference(std::uint8_t Flags, const std::string& Correlation);
  TExpToken* ParseNumber();
  TExpToken* ParseFunction(std::uint8_t Flags, std::uint8_t Code);
  TExpToken* ParseAggregate(std::uint8_t Flags, std::uint8_t Code);
  TExpToken* ParseConstantKeyword(int Which);
  void ParseTypeArguments(TExpToken* Token, std::uint8_t Flags, const std::string& Keyword);

  // One level of parentheses, function call or sub-select for its lifetime.
  class TNestingLevel {
   public:
    explicit TNestingLevel(TExpressionParser& Parser);
    ~TNestingLevel() { --Parser.Nesting; }
    TNestingLevel(const TNestingLevel&) = delete;
    TNestingLevel& operator=(const TNestingLevel&) = delete;

   private:
    TExpressionParser& Parser;
  };

  std::string TextCopy;  // the text and a terminating zero
  int Nesting = 0;       // open levels at the current token
  bool HasText = false;
  std::size_t Position = 0;
  std::size_t TokenStart = 0;
  std::size_t TokenEnd = 0;
  std::size_t MarkStart = 0;
  std::size_t PreviousEnd = 0;
  TFormatSettings NumberFormat;  // decimal separator of real numbers
};

}  // namespace norvik
