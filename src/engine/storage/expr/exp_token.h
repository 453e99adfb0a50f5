#pragma once

// Expression tokens: one node type serves as syntax node of a parsed filter or
// SQL expression and as value cell of an evaluation. All tokens come from one
// process-wide pool and go back to it, so that building and throwing away
// trees for every filter and every row allocates nothing once the pool holds
// enough tokens.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/engine_heap.h"

namespace norvik {

// Node kinds (TExpToken::Kind).
inline constexpr std::uint8_t kTokenUnary = 1;
inline constexpr std::uint8_t kTokenBinary = 2;
inline constexpr std::uint8_t kTokenStringCompare = 3;  // only in filter working copies
inline constexpr std::uint8_t kTokenColumn = 4;
inline constexpr std::uint8_t kTokenConstant = 5;
inline constexpr std::uint8_t kTokenSubSelect = 6;
// The constants of a long IN list as one operand (constant_list.h).
inline constexpr std::uint8_t kTokenConstantList = 7;
// A long chain of additions, subtractions or concatenations as one node
// (operator_chain.h).
inline constexpr std::uint8_t kTokenOperatorChain = 8;
inline constexpr std::uint8_t kTokenFunction = 10;
inline constexpr std::uint8_t kTokenPredicate = 12;

// Operator and function codes (TExpToken::Operator).
inline constexpr std::uint8_t kOpEqual = 3;
inline constexpr std::uint8_t kOpNotEqual = 4;
inline constexpr std::uint8_t kOpGreater = 5;
inline constexpr std::uint8_t kOpLess = 6;
inline constexpr std::uint8_t kOpGreaterEqual = 7;
inline constexpr std::uint8_t kOpLessEqual = 8;
inline constexpr std::uint8_t kOpNot = 9;
inline constexpr std::uint8_t kOpAnd = 10;
inline constexpr std::uint8_t kOpOr = 11;
inline constexpr std::uint8_t kOpNegate = 15;
inline constexpr std::uint8_t kOpPlusSign = 16;
inline constexpr std::uint8_t kOpAdd = 17;
inline constexpr std::uint8_t kOpSubtract = 18;
inline constexpr std::uint8_t kOpMultiply = 19;
inline constexpr std::uint8_t kOpDivide = 20;
inline constexpr std::uint8_t kOpSum = 23;
inline constexpr std::uint8_t kOpCount = 24;
inline constexpr std::uint8_t kOpMin = 25;
inline constexpr std::uint8_t kOpMax = 26;
inline constexpr std::uint8_t kOpAvg = 27;
inline constexpr std::uint8_t kOpLike = 31;
inline constexpr std::uint8_t kOpInList = 32;
inline constexpr std::uint8_t kOpInSelect = 33;
inline constexpr std::uint8_t kOpUpper = 35;
inline constexpr std::uint8_t kOpLower = 36;
inline constexpr std::uint8_t kOpBetween = 40;
inline constexpr std::uint8_t kOpNotBetween = 41;
inline constexpr std::uint8_t kOpNotLike = 42;
inline constexpr std::uint8_t kOpNotInList = 43;
inline constexpr std::uint8_t kOpNotInSelect = 44;
inline constexpr std::uint8_t kOpSubstring = 45;
inline constexpr std::uint8_t kOpReplace = 46;
inline constexpr std::uint8_t kOpPos = 47;
inline constexpr std::uint8_t kOpOccurs = 48;
inline constexpr std::uint8_t kOpTrimLeading = 49;
inline constexpr std::uint8_t kOpTrimTrailing = 50;
inline constexpr std::uint8_t kOpTrimBoth = 51;
inline constexpr std::uint8_t kOpCast = 52;
inline constexpr std::uint8_t kOpExtractYear = 53;
inline constexpr std::uint8_t kOpExtractMonth = 54;
inline constexpr std::uint8_t kOpExtractDay = 55;
inline constexpr std::uint8_t kOpExtractDayOfWeek = 56;
inline constexpr std::uint8_t kOpExtractHour = 57;
inline constexpr std::uint8_t kOpExtractMinute = 58;
inline constexpr std::uint8_t kOpExtractSecond = 59;
inline constexpr std::uint8_t kOpIf = 60;
inline constexpr std::uint8_t kOpAbs = 61;
inline constexpr std::uint8_t kOpRound = 62;

// Subtypes the expression layer gives meaning to.
inline constexpr std::uint8_t kSubTypeMoney = 21;
inline constexpr std::uint8_t kSubTypeMemo = 22;
// The auto-increment sub-type, kSubTypeAutoInc, is the data file's (data_file.h).

// Value buffers beyond the token's own bytes grow in steps of this many bytes.
inline constexpr std::int32_t kTokenBufferStep = 255;
// Bytes of value held inside the token itself: every number, date, boolean
// and short text. A statement holds a few tokens for every term of its
// lists and chains, so the common value takes no second heap block.
inline constexpr std::int32_t kTokenInlineSize = 32;
// The longest text value (a string or a memo's text, with its terminating
// zero) that an expression computes; a longer result is an error.
inline constexpr std::int32_t kMaxTextResultSize = 16 * 1024 * 1024;

// The compact form of a long list or chain that a filter tree tests record by
// record (expression_eval.cpp); owned by the node it was made for.
class TCompiledCondition;
// Frees a compiled form and clears the reference; nil does nothing.
void FreeCompiledCondition(TCompiledCondition*& Compiled);
// The values of a long IN list (constant_list.h).
class TConstantList;
// Frees a list and clears the reference; nil does nothing.
void FreeConstantList(TConstantList*& List);
// The terms of a long chain of one level's operators (operator_chain.h).
class TOperatorChain;

class TExpToken : public TEngineObject {
 public:
  TExpToken();
  ~TExpToken();
  TExpToken(const TExpToken&) = delete;
  TExpToken& operator=(const TExpToken&) = delete;

  // Grows Data to Need: the token's own kTokenInlineSize bytes when they
  // suffice, else a heap buffer of Need rounded up to a multiple of 255 bytes
  // (new bytes zero); never shrinks it; frees it when Need is below 1.
  void EnsureCapacity(std::int32_t Need);
  // Makes room for Size value bytes and records the size.
  void SetDataSize(std::int32_t Size);
  // Records the size a typed node's value will have without making room for
  // it: each step of a chain of concatenations is typed with the size of all
  // the steps below it, and room for each would grow with the square of the
  // chain's length. The value computed from the node gets its room when it
  // is written (SetDataSize); readers of the bytes stay within DataCapacity.
  void SetTypedSize(std::int32_t Size);
  // Clears every field and leaves a zero-filled value buffer (the token's
  // own bytes again when the buffer had grown beyond one step).
  void Reset();
  // Copies every field and the value bytes; links and the chain are shared,
  // not copied.
  void Assign(const TExpToken& Source);
  // As Assign, but Text, Name and TableName are left empty: a value cell of
  // a number, date or boolean, which is read by its type and field, never
  // by a name.
  void AssignValue(const TExpToken& Source);
  // Node equality without children: kind, operator, flags, type, names
  // (ignoring case) and, for constants, the null flag and the value bytes.
  bool SameAs(const TExpToken& Other) const;

  // The value bytes as text, up to the first zero byte within DataSize.
  std::string_view AsText() const;
  // Zero-fills the whole value buffer.
  void ClearData();

 private:
  // Copies every field but the texts, and the value bytes.
  void AssignFields(const TExpToken& Source);

 public:
  std::int32_t DataCapacity = 0;
  std::string Text;
  std::uint8_t Kind = 0;
  std::uint8_t Operator = 0;
  std::uint8_t Optimization = 0;
  std::uint8_t JoinKind = 0;
  std::uint8_t InJoinCondition = 0;
  std::string Name;
  std::uint16_t FieldNo = 0;
  std::string TableName;
  void* SourceTable = nullptr;
  void* SubQuery = nullptr;
  std::uint8_t* Data = nullptr;
  std::uint8_t IsNull = 0;
  std::uint8_t IsParameter = 0;
  std::int32_t PartialLength = 0;
  std::uint8_t CaseInsensitive = 0;
  std::uint8_t DataType = 0;
  std::uint8_t SubType = 0;
  std::int32_t DataSize = 0;
  std::uint8_t Scale = 0;
  std::uint8_t NameFromString = 0;
  std::uint8_t SavedType = 0;
  std::uint8_t SavedSubType = 0;
  std::int32_t SavedSize = 0;
  std::uint8_t SavedScale = 0;
  TExpToken* Parent = nullptr;
  TExpToken* Left = nullptr;
  TExpToken* Right = nullptr;
  TExpToken* Third = nullptr;
  // Successor of this node in an operand list hung from a parent's Right (IN
  // values, BETWEEN bounds, SUBSTRING and REPLACE arguments, type arguments).
  // Kept apart from the operand links so a list element keeps its own operands.
  TExpToken* Next = nullptr;
  // Set only on nodes of a filter's working tree: an IN list's values as a
  // sorted set, or a long AND/OR chain over one column as a compact program.
  // Never copied with the node; freed when the node goes back to the pool.
  TCompiledCondition* Compiled = nullptr;
  // Set only on a node of kind kTokenConstantList: the list it owns, copied
  // with the node.
  TConstantList* List = nullptr;
  // Set only on a node of kind kTokenOperatorChain: its terms, shared with
  // the node's copies (a filter's working tree, a residual's copy), which
  // leave them as they are. Value cells never hold them.
  std::shared_ptr<TOperatorChain> Chain;

 private:
  // The value's bytes while they fit (Data points here); last, so that a
  // write past them leaves the token's block.
  std::uint8_t InlineData[kTokenInlineSize] = {};
};

// True for a string constant written in the statement (not a parameter);
// false for no token.
bool IsStringConstant(const TExpToken* Node);

// The process-wide pool of free tokens.
class TExpTokenStack : public TEngineObject {
 public:
  TExpTokenStack();
  ~TExpTokenStack();
  TExpTokenStack(const TExpTokenStack&) = delete;
  TExpTokenStack& operator=(const TExpTokenStack&) = delete;

  // Frees every pooled token, last to first.
  void Clear();
  // A reset token: the last pooled one, or a new one when the pool is empty.
  TExpToken* Pop();
  // A token holding a copy of Source's fields and value bytes, without
  // operand and list links and without a chain's terms; without its texts
  // unless Texts.
  TExpToken* PopCopy(const TExpToken& Source, bool Texts = true);
  // Gives a token back and clears the caller's reference; nil does nothing.
  void Push(TExpToken*& Token);
  // Number of tokens waiting in the pool (the calling thread's spares too).
  std::size_t Count();
  // Moves the calling thread's spare tokens into the shared pool.
  void ReturnThreadSpares();

 private:
  // A token of the pool, reset only when Reset (else as it was given back),
  // or a new one.
  TExpToken* Take(bool Reset);
  void FreeItems();

  std::mutex Lock;
  std::vector<TExpToken*, TEngineAllocator<TExpToken*>> Items;
};

// The one pool of the process.
TExpTokenStack& ExpTokenStack();

TExpToken* AcquireToken();
// A token from the pool holding Source's fields and value bytes, its operand
// and list links cleared: the value cell of an evaluation.
TExpToken* AcquireCopy(const TExpToken& Source);
// As AcquireCopy, without Source's texts (TExpToken::AssignValue).
TExpToken* AcquireValueCopy(const TExpToken& Source);
void ReleaseToken(TExpToken*& Token);
// Returns every node of a tree to the pool (operands and list elements first)
// and clears the reference; nil is allowed.
void FreeExpressionTree(TExpToken*& Token);

// True for UPPER(column): the filter layer treats it like the column itself when it
// looks for a case-insensitive index.
bool IsUpperOfColumn(const TExpToken* Token);

// Appends Element at the end of the operand list hung from Owner's Right.
void AppendOperand(TExpToken* Owner, TExpToken* Element);
// Appends to one operand list in constant time by remembering its last
// element, so that building an IN list of many values stays linear.
class TOperandList {
 public:
  explicit TOperandList(TExpToken* Owner);
  void Append(TExpToken* Element);

 private:
  TExpToken* Owner;
  TExpToken* Tail = nullptr;
};
// The Index-th (0-based) element of the operand list of Owner, or nil.
TExpToken* OperandAt(const TExpToken* Owner, int Index);

// Owns a token or tree until released; frees it into the pool otherwise, so
// a failure part way through building a tree leaks nothing.
class TTokenHolder {
 public:
  TTokenHolder() = default;
  explicit TTokenHolder(TExpToken* Token) : Held(Token) {}
  ~TTokenHolder() { FreeExpressionTree(Held); }
  TTokenHolder(const TTokenHolder&) = delete;
  TTokenHolder& operator=(const TTokenHolder&) = delete;

  TExpToken* get() const { return Held; }
  TExpToken* operator->() const { return Held; }
  TExpToken* release() {
    TExpToken* Token = Held;
    Held = nullptr;
    return Token;
  }
  void reset(TExpToken* Token) {
    FreeExpressionTree(Held);
    Held = Token;
  }

 private:
  TExpToken* Held = nullptr;
};

}  // namespace norvik
