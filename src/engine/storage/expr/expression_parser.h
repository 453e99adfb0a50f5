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
  // The same for a literal, without a temporary in the caller's stack frame.
  bool IsKeyword(const char* Word) const;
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
  // Raises Begin + Name + End + the token found.
  [[noreturn, gnu::noinline]] void RaiseExpected(const char* Begin, const char* Name = "",
                                                 const char* End = "") const;
  // Skips the current token when it is Kind (or the keyword Word), otherwise
  // raises as RaiseExpected. The message is put together only then, so that
  // the recursive levels hold no text of it.
  void ExpectToken(std::uint8_t Kind, const char* Begin, const char* Name = "",
                   const char* End = "");
  void ExpectKeyword(const char* Word, const char* Begin, const char* Name = "",
                     const char* End = "");

  // The levels that every level of a nested expression passes through keep
  // small stack frames (the nesting limit must fit a small stack even
  // without optimisation): a lone operand is returned as it is, and the
  // operators after it, the messages and the leaves are parsed by the
  // functions below.
  using OperandLevel = TExpToken* (TExpressionParser::*)(std::uint8_t);
  // Head { OR operand } (Op kOpOr) or Head { AND operand } (kOpAnd),
  // left-associative, each link a boolean node; Head is owned from the call.
  [[gnu::noinline]] TExpToken* ParseLogicalChain(TExpToken* Head, std::uint8_t Flags,
                                                 std::uint8_t Op);
  // NOT and its operand.
  [[gnu::noinline]] TExpToken* ParseNegation(std::uint8_t Flags);
  // =, <>, <, <=, >, >= and the operand after them; Left is owned from the call.
  [[gnu::noinline]] TExpToken* ParseComparison(TExpToken* Left, std::uint8_t Flags);
  // The + - || links after the first term, the * / links after the first
  // factor (owned from the call).
  [[gnu::noinline]] TExpToken* ParseSumOperators(TExpToken* First, std::uint8_t Flags);
  [[gnu::noinline]] TExpToken* ParseProductOperators(TExpToken* First, std::uint8_t Flags);
  // A sign and its operand; a parenthesized expression.
  [[gnu::noinline]] TExpToken* ParseSigned(std::uint8_t Flags);
  [[gnu::noinline]] TExpToken* ParseParenthesized(std::uint8_t Flags);
  // Names, constants, strings, numbers, * and ? (no nesting below them).
  [[gnu::noinline]] TExpToken* ParseLeafOperand(std::uint8_t Flags);
  // Whether LIKE, BETWEEN, IN, IS or NOT follows an operand.
  [[gnu::noinline]] bool AtExtendedPredicate() const;
  // The function or aggregate function the current word names, or 0.
  [[gnu::noinline]] std::uint8_t TokenFunctionCode() const;
  [[gnu::noinline]] std::uint8_t TokenAggregateCode() const;
  // A node of Kind and Op spelled as the current token, which is skipped.
  [[gnu::noinline]] TExpToken* StartOperatorNode(std::uint8_t Kind, std::uint8_t Op);
  // An arithmetic link typed as its left operand.
  [[gnu::noinline]] TExpToken* LinkArithmetic(std::uint8_t Op, std::string_view Text,
                                              TExpToken* Left, TExpToken* Right);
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
