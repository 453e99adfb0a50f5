/*
 * Turns expression text into a tree of pooled tokens by recursive descent. NextToken scans one
 * token at a time into shared state (TokenKind, TokenStart, Position); a Parse method begins at
 * the current token and leaves the one after its own text current. Precedence descends from
 * ParseExpression (OR) through AND, NOT, comparisons, sums, products and signs to ParsePrimary,
 * which starts again at the top for parentheses. The Flags handed down decide which constructs are
 * refused. SetText and then a first NextToken must precede parsing. Nodes wait in holders until
 * they are linked, so an error raised midway still frees them.
 */
#include "engine/storage/expr/expression_parser.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "engine/storage/data_file.h"
#include "engine/storage/engine_errors.h"
#include "engine/storage/engine_utils.h"
#include "engine/storage/expr/constant_list.h"
#include "engine/storage/expr/expression_values.h"
#include "engine/storage/expr/operator_chain.h"
#include "engine/storage/expr/sql_functions.h"
#include "engine/storage/field_types.h"
#include "engine/storage/text_utils.h"
#include "platform/core/conversions.h"
#include "platform/core/date_time.h"

namespace norvik {

namespace {

// Zero must not count as blank: CharAt returns zero without end past the text, so
// SkipBlanksAndComments would never leave its loop. Bytes above 127 are not blank either, whether
// char is signed or not.
bool IsBlank(char C) {
  return C >= 1 && C <= 32;
}

// Succeeds only when the whole text is one 32-bit integer. "2147483648" fails by overflow, which
// ParseNumber relies on to store such a literal as a float instead; "12x" fails because the
// conversion stops before End.
bool TextToInteger(std::string_view Text, std::int32_t& Value) {
  const char* End = Text.data() + Text.size();
  auto [Ptr, Error] = std::from_chars(Text.data(), End, Value);
  return Error == std::errc() && Ptr == End;
}

// Makes Token a constant that holds the raw bytes of Value, so T must have exactly the width that
// Type is stored with, such as 4 bytes for kFieldInteger and 2 for kFieldBoolean. The size is set
// before Data is written.
template <typename T>
void StoreValue(TExpToken* Token, std::uint8_t Type, const T& Value) {
  Token->Kind = kTokenConstant;
  Token->DataType = Type;
  Token->SetDataSize(sizeof(T));
  std::memcpy(Token->Data, &Value, sizeof(T));
}

// The stored size counts the terminating zero: "abc" gives a DataSize of 4 and an empty text gives
// 1.
void StoreString(TExpToken* Token, std::string_view Text) {
  Token->Kind = kTokenConstant;
  Token->DataType = kFieldString;
  Token->SetDataSize(static_cast<std::int32_t>(Text.size() + 1));
  // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
  if (!Text.empty()) std::memcpy(Token->Data, Text.data(), Text.size());
  Token->Data[Text.size()] = 0;
}

// Two bytes, the same width as the std::uint16_t that ParseConstantKeyword stores for TRUE and
// FALSE.
void SetBoolean(TExpToken* Token) {
  Token->DataType = kFieldBoolean;
  Token->SetDataSize(2);
}

void CopyType(TExpToken* Target, const TExpToken* Source) {
  Target->DataType = Source->DataType;
  Target->SubType = Source->SubType;
  Target->SetDataSize(Source->DataSize);
  Target->Scale = Source->Scale;
}

struct TFunctionKeyword {
  const char* Name;
  std::uint8_t Code;
};

// Functions whose operator code depends on a later keyword (TRIM, EXTRACT)
// carry the first code of their group here.
constexpr TFunctionKeyword kFunctionKeywords[] = {
    {"LOWER", kOpLower},         {"UPPER", kOpUpper},     {"ABS", kOpAbs},
    {"SUBSTRING", kOpSubstring}, {"REPLACE", kOpReplace}, {"POS", kOpPos},
    {"OCCURS", kOpOccurs},       {"CAST", kOpCast},       {"TRIM", kOpTrimLeading},
    {"EXTRACT", kOpExtractYear}, {"ROUND", kOpRound},     {"IF", kOpIf},
};

// The position of a word here is the Which of ParseConstantKeyword, whose switch gives 0 and 1 to
// the booleans, 2 to NULL and 3 upward to the clock values. Reordering or inserting a word means
// changing that switch and the count of six in ParseLeafOperand.
constexpr std::string_view kConstantKeywords[] = {
    "TRUE", "FALSE", "NULL", "CURRENT_DATE", "CURRENT_TIME", "CURRENT_TIMESTAMP"};

// In the order of the EXTRACT operator codes, since ExtractOperator adds the index to
// kOpExtractYear: MINUTE, at index 5, becomes kOpExtractYear + 5. The codes must stay consecutive.
constexpr const char* kExtractParts[] = {"YEAR", "MONTH",  "DAY",   "DAYOFWEEK",
                                         "HOUR", "MINUTE", "SECOND"};

// The helpers of ParseFunction below keep their loops out of its stack frame,
// which every nested function call holds.

[[gnu::noinline]] const char* FunctionName(std::uint8_t Code) {
  for (const auto& Keyword : kFunctionKeywords) {
    if (Keyword.Code == Code) return Keyword.Name;
  }
  return "";
}

// The TRIM operator that the current word names, or 0.
[[gnu::noinline]] std::uint8_t TrimOperator(const TExpressionParser& Parser) {
  if (Parser.IsKeyword("LEADING")) return kOpTrimLeading;
  if (Parser.IsKeyword("TRAILING")) return kOpTrimTrailing;
  if (Parser.IsKeyword("BOTH")) return kOpTrimBoth;
  return 0;
}

// The EXTRACT operator of the part that the current word names, or 0.
[[gnu::noinline]] std::uint8_t ExtractOperator(const TExpressionParser& Parser) {
  for (int I = 0; I < 7; ++I) {
    if (Parser.IsKeyword(kExtractParts[I])) return static_cast<std::uint8_t>(kOpExtractYear + I);
  }
  return 0;
}

struct TDataTypeKeyword {
  std::string_view Name;
  std::uint8_t Type;
  std::uint8_t SubType;
};

// Words are compared whole, so INT before or after INTEGER makes no difference. Several words
// share a type, and the subtype then matters: ParseDataType reads arguments after FLOAT but not
// after MONEY, although both are kFieldFloat.
constexpr TDataTypeKeyword kDataTypeKeywords[] = {
    {"SMALLINT", kFieldSmallInt, 0},
    {"WORD", kFieldWord, 0},
    {"INTEGER", kFieldInteger, 0},
    {"INT", kFieldInteger, 0},
    {"AUTOINC", kFieldInteger, kSubTypeAutoInc},
    {"DECIMAL", kFieldBcd, 0},
    {"NUMERIC", kFieldFloat, 0},
    {"FLOAT", kFieldFloat, 0},
    {"MONEY", kFieldFloat, kSubTypeMoney},
    {"CHARACTER", kFieldString, 0},
    {"CHAR", kFieldString, 0},
    {"VARCHAR", kFieldString, 0},
    {"DATE", kFieldDate, 0},
    {"TIME", kFieldTime, 0},
    {"TIMESTAMP", kFieldTimeStamp, 0},
    {"BOOLEAN", kFieldBoolean, 0},
    {"BYTES", kFieldBytes, 0},
    {"BLOB", kFieldBlob, 0},
};

}  // namespace

TExpressionParser::TExpressionParser(TExpressionOwner* Owner) : Owner(Owner) {}

TExpressionParser::~TExpressionParser() {
  ClearText();
}

// Resets the scanning state only; the number format and the nesting count stay as they are.
void TExpressionParser::ClearText() {
  if (!HasText) return;
  TextCopy.clear();
  HasText = false;
  Position = TokenStart = TokenEnd = MarkStart = PreviousEnd = 0;
  TokenKind = kTokenEnd;
}

// Copies the text, so the caller's buffer may go away afterwards. No token is read yet: TokenKind
// stays kTokenEnd until the first NextToken.
void TExpressionParser::SetText(std::string_view Text) {
  ClearText();
  // A zero byte ends the text, as it would a null-terminated copy.
  const std::size_t Zero = Text.find('\0');
  if (Zero != std::string_view::npos) Text = Text.substr(0, Zero);
  TextCopy.assign(Text);
  // The stored copy ends with its own zero, which counts in TextCopy.size(); code that takes the
  // rest of the text by size has to leave that byte out.
  TextCopy.push_back('\0');
  HasText = true;
  Position = TokenStart = TokenEnd = 0;
  MarkStart = PreviousEnd = 0;
  TokenKind = kTokenEnd;
}

// Takes effect for tokens scanned from now on, so it belongs before the first NextToken: with a
// comma as separator "1,5" is one number, with a point it is three tokens.
void TExpressionParser::SetLanguageSettings(const TLanguageSettings& Settings) {
  NumberFormat.DecimalSeparator = Settings.DecimalSeparator;
}

// Reading past the end gives zero, which lets the scanning code look one or two characters ahead
// without checking bounds.
char TExpressionParser::CharAt(std::size_t Index) const {
  return Index < TextCopy.size() ? TextCopy[Index] : '\0';
}

// Every syntax error goes out through here, so the code, the table name and the Context phrase at
// the end of the message are set in one place.
void TExpressionParser::RaiseSyntaxError(const std::string& Message) const {
  RaiseEngineError(ErrorCode, ErrorTableName, {}, {}, Message + " in " + Context);
}

// Guards the recursion of parentheses, functions, aggregates and sub-selects against exhausting
// the stack. The check precedes the increment because a constructor that throws gets no destructor
// call, so nothing would take the count back.
TExpressionParser::TNestingLevel::TNestingLevel(TExpressionParser& Parser) : Parser(Parser) {
  if (Parser.Nesting >= kMaxExpressionNesting) {
    Parser.RaiseSyntaxError("Expressions nested more than " +
                            std::to_string(kMaxExpressionNesting) +
                            " levels deep (parentheses, functions or sub-selects) are not allowed");
  }
  ++Parser.Nesting;
}

// Blanks and comments may alternate, hence the loop. A slash without an asterisk after it is left
// in place for NextToken, which returns it as the division sign.
void TExpressionParser::SkipBlanksAndComments() {
  for (;;) {
    while (IsBlank(CharAt(Position))) ++Position;
    if (CharAt(Position) != '/' || CharAt(Position + 1) != '*') return;
    const std::size_t Close = TextCopy.find("*/", Position + 2);
    if (Close == std::string::npos) RaiseSyntaxError("Missing ending comment slash and asterisk");
    Position = Close + 2;
  }
}

void TExpressionParser::ScanNumber() {
  // Position is at the first character; digits and the separator have been
  // checked by the caller.
  bool Real = CharAt(Position) == NumberFormat.DecimalSeparator;
  ++Position;
  for (;;) {
    const char C = CharAt(Position);
    // A sign belongs to the number only straight after an E: "1E-5" is one token, while "1-5" is
    // three.
    const char Before = CharAt(Position - 1);
    if (IsDigitChar(C) || C == 'E' || C == 'e') {
      // An exponent makes the number real even without a separator, so 1E3 goes through the float
      // conversion of ParseNumber and never becomes an integer.
      if (!IsDigitChar(C)) Real = true;
    } else if ((C == '+' || C == '-') && (Before == 'E' || Before == 'e')) {
      Real = true;
    } else if (C == NumberFormat.DecimalSeparator && C != '\0' &&
               IsDigitChar(CharAt(Position + 1))) {
      // A separator belongs to the number only before a digit, so that with a
      // decimal comma "1, 2" stays two numbers. A number that began with the
      // separator ends at a second one.
      if (TextCopy[TokenStart] == NumberFormat.DecimalSeparator) break;
      Real = true;
    } else {
      break;
    }
    ++Position;
  }
  TokenKind = Real ? kTokenReal : kTokenInteger;
}

// Moves to the next token and returns its kind. Text and spelling of the token left behind are
// gone afterwards, so callers read TokenText first.
std::uint8_t TExpressionParser::NextToken() {
  // Taken before blanks are skipped, so it marks the end of the token being left; MarkedText uses
  // it to stop in front of the current token.
  PreviousEnd = Position;
  SkipBlanksAndComments();
  TokenStart = Position;
  const char C = CharAt(Position);
  if (C == '\0') {
    // Position does not move at the end of the text, so further calls keep returning kTokenEnd.
    TokenKind = kTokenEnd;
    TokenEnd = Position;
    return TokenKind;
  }
  if (IsIdentStartChar(C)) {
    while (IsIdentChar(CharAt(Position))) ++Position;
    TokenKind = kTokenWord;
  } else if (C == '#') {
    // Digits are optional here; a lone # still becomes a kTokenCharCode and is refused in
    // ParseLeafOperand.
    ++Position;
    while (IsDigitChar(CharAt(Position))) ++Position;
    TokenKind = kTokenCharCode;
  } else if (C == '\'' || C == '"') {
    std::size_t I = Position + 1;
    for (;;) {
      const char D = CharAt(I);
      if (D == '\0') {
        const std::string Rest = TextCopy.substr(Position + 1, I - Position - 1);
        RaiseSyntaxError(std::string(C == '\'' ? "Missing single quote after '"
                                               : "Missing double quote after '") +
                         Rest + "'");
      }
      if (D == C) {
        // A doubled delimiter stays inside the string: in 'it''s' both middle quotes are stepped
        // over and the last one ends the token. TokenText later reduces the pair to one.
        if (CharAt(I + 1) == C) {
          I += 2;
          continue;
        }
        break;
      }
      ++I;
    }
    Position = I + 1;
    TokenEnd = Position;
    TokenKind = kTokenString;
  } else if (C == '[') {
    const std::size_t Close = TextCopy.find(']', Position + 1);
    if (Close == std::string::npos) {
      // Two is taken off for the bracket and the terminating zero of TextCopy: for "[ab" the size
      // is 4 and Position 0, which leaves the 2 characters "ab".
      RaiseSyntaxError("Missing right bracket after '" +
                       TextCopy.substr(Position + 1, TextCopy.size() - Position - 2) + "'");
    }
    Position = Close + 1;
    TokenEnd = Position;
    TokenKind = kTokenBracketName;
  } else if (IsDigitChar(C) ||
             (C == NumberFormat.DecimalSeparator && IsDigitChar(CharAt(Position + 1)))) {
    ScanNumber();
  } else {
    ++Position;
    // Any other character is its own token kind, which is why the parser can compare TokenKind
    // with ',' or '('. The named kTokenXxx values must therefore stay clear of the characters used
    // as symbols.
    TokenKind = static_cast<std::uint8_t>(C);
  }
  return TokenKind;
}

// A view into TextCopy from TokenStart to Position, without the delimiters of strings and
// bracketed names. It holds for the current token only, and the next SetText or ClearText
// invalidates it.
std::string_view TExpressionParser::RawToken() const {
  if (!HasText) return {};
  std::string_view Raw(TextCopy.data() + TokenStart, Position - TokenStart);
  if (TokenKind == kTokenString || TokenKind == kTokenBracketName) {
    Raw = Raw.substr(1, Raw.size() >= 2 ? Raw.size() - 2 : 0);
  }
  return Raw;
}

std::string TExpressionParser::TokenText() const {
  if (TokenKind != kTokenString) return UndoubleQuotes(RawToken());
  // Inside a string only the delimiter is escaped, by doubling it: each pair
  // stands for one, so quoted text comes back exactly as it was quoted.
  const std::string_view Raw = RawToken();
  const char Delimiter = TextCopy[TokenStart];
  std::string Text;
  Text.reserve(Raw.size());
  for (std::size_t I = 0; I < Raw.size(); ++I) {
    Text.push_back(Raw[I]);
    // The first quote of a pair has just been copied, so the second is skipped: it''s gives it's.
    // In a string delimited by single quotes, a pair of double quotes is not a pair and both stay.
    if (Raw[I] == Delimiter && I + 1 < Raw.size() && Raw[I + 1] == Delimiter) ++I;
  }
  return Text;
}

// Only bare words can be keywords. A quoted 'OR' or a bracketed [OR] never matches, and so a
// column whose name is also a keyword can be written in brackets.
bool TExpressionParser::IsKeyword(std::string_view Word) const {
  return TokenKind == kTokenWord && SameWordIgnoringCase(RawToken(), Word);
}

bool TExpressionParser::IsKeyword(const char* Word) const {
  return IsKeyword(std::string_view(Word));
}

// The source text from MarkStart up to the end of the token before the current one, without line
// breaks. It is empty when no token has been passed since the mark.
std::string TExpressionParser::MarkedText() const {
  if (!HasText || PreviousEnd < MarkStart) return {};
  std::string Result;
  for (std::size_t I = MarkStart; I < PreviousEnd; ++I) {
    const char C = TextCopy[I];
    if (C != '\r' && C != '\n') Result.push_back(C);
  }
  // The span ends with its last token, not with the blanks after it.
  while (!Result.empty() && IsBlank(Result.back())) Result.pop_back();
  return Result;
}

std::string TExpressionParser::FoundText() const {
  return "'" + TokenText() + "'";
}

// The message comes in three pieces that are joined only here, so the Expect calls of a successful
// parse build no strings.
void TExpressionParser::RaiseExpected(const char* Begin, const char* Name, const char* End) const {
  std::string Message(Begin);
  Message += Name;
  Message += End;
  RaiseSyntaxError(Message + FoundText());
}

// Checks the current token and steps past it; on a mismatch it raises an error and the token stays
// current.
void TExpressionParser::ExpectToken(std::uint8_t Kind, const char* Begin, const char* Name,
                                    const char* End) {
  if (TokenKind != Kind) RaiseExpected(Begin, Name, End);
  NextToken();
}

void TExpressionParser::ExpectKeyword(const char* Word, const char* Begin, const char* Name,
                                      const char* End) {
  if (!IsKeyword(Word)) RaiseExpected(Begin, Name, End);
  NextToken();
}

// Makes a node for the operator or function name at the current token, keeping its spelling from
// the source, and moves on. The text must be read before NextToken replaces the token, and the
// holder frees the node if that scan raises an error.
TExpToken* TExpressionParser::StartOperatorNode(std::uint8_t Kind, std::uint8_t Op) {
  TTokenHolder Node(AcquireToken());
  Node->Kind = Kind;
  Node->Operator = Op;
  Node->Text = TokenText();
  NextToken();
  return Node.release();
}

// The result takes its type, size and scale from the left operand alone; the right one is not
// looked at here.
TExpToken* TExpressionParser::LinkArithmetic(std::uint8_t Op, std::string_view Text,
                                             TExpToken* Left, TExpToken* Right) {
  TExpToken* Node = MakeBinary(kTokenBinary, Op, std::string(Text), Left, Right);
  CopyType(Node, Node->Left);
  return Node;
}

// Takes over both operands: once the node is made, freeing it as a tree frees them too. The caller
// sets the type.
TExpToken* TExpressionParser::MakeBinary(std::uint8_t Kind, std::uint8_t Op, std::string Text,
                                         TExpToken* Left, TExpToken* Right) {
  TExpToken* Node = AcquireToken();
  Node->Kind = Kind;
  Node->Operator = Op;
  Node->Text = std::move(Text);
  Node->Left = Left;
  Node->Right = Right;
  return Node;
}

namespace {

// A run of at least this many terms of one chain that each compare the same
// column with an integer (`ID = 1 OR ID = 2 ...`, `ID <> 1 AND ID <> 2 ...`)
// is kept as one IN or NOT IN predicate over a compact list of the integers.
// Imported criteria make such runs a hundred thousand terms long, and a
// comparison, its column, its constant and the link are four tokens a term in
// every tree the statement builds. The two forms give the same rows: IN
// compares the column with each value by the equality that `=` uses, after
// the same conversion of the constants to the column's type, and a NULL
// column value is in no list and differs from every integer. Shorter runs
// keep their comparisons, so ordinary statements keep their trees; so do the
// places where IN may not be written (HAVING, result columns, values).
inline constexpr std::size_t kFoldedRunFrom = 64;

// True when Term compares a plain column by Comparison with an integer
// literal, or with one under a minus sign; Value then holds that integer as
// one constant (a signed literal made one negative literal).
bool FoldableTerm(const TExpToken* Term, std::uint8_t Comparison, TExpToken& Value) {
  // A term with further links attached is more than a bare comparison and is left alone. Value is
  // not touched unless the whole term qualifies, so a false return leaves it as it was.
  if (Term == nullptr || Term->Kind != kTokenBinary || Term->Operator != Comparison ||
      Term->Third != nullptr || Term->Next != nullptr) {
    return false;
  }
  const TExpToken* Column = Term->Left;
  if (Column == nullptr || Column->Kind != kTokenColumn || Column->Left != nullptr ||
      Column->Right != nullptr || Column->Third != nullptr || Column->Next != nullptr ||
      Column->SubQuery != nullptr) {
    return false;
  }
  const TExpToken* Constant = Term->Right;
  const bool Negated = Constant != nullptr && Constant->Kind == kTokenUnary &&
                       Constant->Operator == kOpNegate && Constant->Right == nullptr &&
                       Constant->Third == nullptr && Constant->Next == nullptr;
  if (Negated) Constant = Constant->Left;
  // Only 4-byte integers qualify. A literal such as 3000000000 was stored as a float by
  // ParseNumber, so its comparison ends a run instead of joining it.
  if (!IsListableConstant(Constant) || Constant->IsNull || Constant->DataType != kFieldInteger ||
      Constant->DataSize != static_cast<std::int32_t>(sizeof(std::int32_t))) {
    return false;
  }
  Value.Reset();
  Value.Assign(*Constant);
  // The copied links would point into the term's own tree; Value is a separate scratch token and
  // must not lead there.
  Value.Parent = Value.Left = Value.Right = Value.Third = Value.Next = nullptr;
  if (Negated) {
    // Literals are at most 2147483647, so the negative always fits.
    std::int32_t Integer = 0;
    std::memcpy(&Integer, Value.Data, sizeof Integer);
    Integer = -Integer;
    std::memcpy(Value.Data, &Integer, sizeof Integer);
    Value.Text = "-" + Value.Text;
  }
  return true;
}

// How many more values a list that goes on at From in Text holds, as far as
// its text shows: the commas at From's level of parentheses before that level
// closes or the text ends; quoted texts are passed over. Only an estimate, to
// make room for a long list once rather than grow it by doubling as its values
// are parsed. The scan ends with the list, so each list's text is read once.
std::size_t SeparatorsAhead(std::string_view Text, std::size_t From) {
  std::size_t Count = 0;
  int Depth = 0;
  for (std::size_t I = From; I < Text.size(); ++I) {
    const char C = Text[I];
    // A doubled quote needs no special case: 'it''s' is passed over as two quoted texts that
    // touch, and no comma between them can be missed.
    if (C == '\'' || C == '"') {
      I = Text.find(C, I + 1);
      if (I == std::string_view::npos) break;
    } else if (C == '(') {
      ++Depth;
    } else if (C == ')') {
      // A closing parenthesis at depth 0 is the one that ends the list itself. From the first
      // comma of "1, (2), 3) AND X" the count is 2, one for each value still to come.
      if (Depth-- == 0) break;
    } else if (C == ',' && Depth == 0) {
      ++Count;
    }
  }
  return Count;
}

// Makes room in List, which holds its first values, for Ahead more of about
// their size.
void ReserveAhead(TConstantList& List, std::size_t Ahead) {
  const std::size_t Have = std::max<std::size_t>(List.Count(), 1);
  // The average size is rounded up so that the estimate does not fall short of it: 3 values in 10
  // bytes count as (10 + 2) / 3 = 4 bytes each, and 5 more reserve 20.
  List.Reserve(Ahead, Ahead * ((List.ByteCount() + Have - 1) / Have));
}

}  // namespace

// Parses the rest of an OR or AND chain whose first term is Head, which it owns from the start. A
// loop rather than recursion keeps the stack flat for very long chains. The links lean left, so A
// OR B OR C becomes (A OR B) OR C. Foldable terms wait in Pending until the run ends, when they
// are linked as they are, or reaches kFoldedRunFrom, when Fold replaces them.
TExpToken* TExpressionParser::ParseLogicalChain(TExpToken* Head, std::uint8_t Flags,
                                                std::uint8_t Op) {
  TTokenHolder HeadTerm(Head);
  const std::string_view Keyword = Op == kOpOr ? "OR" : "AND";
  // One loop serves both operators: the terms of an OR are AND chains, the terms of an AND are
  // single conditions with an optional NOT.
  const OperandLevel Operand =
      Op == kOpOr ? &TExpressionParser::ParseAnd : &TExpressionParser::ParseNot;
  const std::uint8_t Comparison = Op == kOpOr ? kOpEqual : kOpNotEqual;
  TTokenHolder Result;
  // Terms of the current run of foldable terms not yet linked into Result,
  // each with the text of the keyword before it (empty for the chain's head).
  struct TPending {
    TExpToken* Term;
    std::string Link;
  };
  std::vector<TPending> Pending;
  const auto FreePending = [&] {
    for (TPending& Item : Pending) FreeExpressionTree(Item.Term);
    Pending.clear();
  };
  // The run once folded: its predicate and the list that grows under it.
  TExpToken* Folded = nullptr;
  TConstantList* FoldedList = nullptr;
  // One scratch token that carries the integer of each foldable term in turn, so a long run does
  // not acquire one per term.
  TTokenHolder Value(AcquireToken());

  // Adds a term above what is linked so far. The first term becomes the result itself, and its
  // Text is dropped because no keyword stands before it.
  const auto Link = [&](TExpToken* Term, std::string Text) {
    if (Result.get() == nullptr) {
      Result.reset(Term);
      return;
    }
    TExpToken* Node = MakeBinary(kTokenBinary, Op, std::move(Text), Result.release(), Term);
    SetBoolean(Node);
    Result.reset(Node);
  };
  const auto LinkPending = [&] {
    for (TPending& Item : Pending) {
      TExpToken* Term = Item.Term;
      // Cleared before the term is handed over, so that FreePending, run after a failure further
      // on, cannot free a term that Result already owns.
      Item.Term = nullptr;
      Link(Term, std::move(Item.Link));
    }
    Pending.clear();
  };
  // Makes the pending run one predicate over its column and the list of its
  // integers; its comparisons go back to the pool.
  const auto Fold = [&] {
    std::unique_ptr<TConstantList> List = std::make_unique<TConstantList>();
    for (const TPending& Item : Pending) {
      // The terms passed this test when they came in; it is called again only to bring each one's
      // integer back into Value.
      FoldableTerm(Item.Term, Comparison, *Value.get());
      List->Append(*Value.get());
    }
    TTokenHolder Predicate(AcquireToken());
    Predicate->Kind = kTokenPredicate;
    Predicate->Operator = Op == kOpOr ? kOpInList : kOpNotInList;
    Predicate->Text = Op == kOpOr ? "IN" : "NOT IN";
    SetBoolean(Predicate.get());
    Predicate->Left = Pending.front().Term->Left;
    // The predicate has taken the first term's column. Without this, FreePending below would free
    // it together with that term.
    Pending.front().Term->Left = nullptr;
    FoldedList = List.get();
    Predicate->Right = MakeConstantListNode(List.release());
    // Moved out before FreePending clears the entries. The predicate takes the place of the whole
    // run, so it is joined by the keyword that stood before the run's first term.
    std::string Text = std::move(Pending.front().Link);
    FreePending();
    Folded = Predicate.get();
    Link(Predicate.release(), std::move(Text));
  };

  try {
    std::string Text;
    for (bool First = true;; First = false) {
      if (!First) {
        if (!IsKeyword(Keyword)) break;
        Text = TokenText();
        NextToken();
      }
      TTokenHolder Term(First ? HeadTerm.release() : (this->*Operand)(Flags));
      // Only where the text itself may say IN.
      const bool Foldable = (Flags & kAllowExtendedPredicates) != 0 &&
                            FoldableTerm(Term.get(), Comparison, *Value.get());
      if (Folded != nullptr && Foldable && Term->Left->SameAs(*Folded->Left)) {
        // From the 65th term on, the integer goes straight into the list and the holder returns
        // the comparison's tokens at the end of the pass. The keyword before it is not kept.
        FoldedList->Append(*Value.get());
        continue;
      }
      // Any other term closes the folded list for good. After 70 terms on ID and one on another
      // column, a later ID = 9 begins a new run and does not reach back into the list, so the
      // order of the terms is kept.
      Folded = nullptr;
      FoldedList = nullptr;
      // A change of column ends the waiting run as well: 10 comparisons of ID followed by one of
      // CODE are linked as comparisons, and CODE starts a run of its own.
      if (!Foldable || (!Pending.empty() && !Term->Left->SameAs(*Pending.front().Term->Left))) {
        LinkPending();
      }
      if (!Foldable) {
        Link(Term.release(), std::move(Text));
        continue;
      }
      // With the room reserved, push_back cannot fail for want of memory, so there is no moment
      // when both Pending and the holder would free the term.
      Pending.reserve(kFoldedRunFrom);
      Pending.push_back({Term.get(), std::move(Text)});
      Term.release();
      if (Pending.size() == kFoldedRunFrom) Fold();
    }
    // A run that is still short when the chain ends keeps its comparisons.
    LinkPending();
  } catch (...) {
    FreePending();
    throw;
  }
  return Result.release();
}

// The lowest level of precedence. A lone term returns at once, and the larger frame of
// ParseLogicalChain is entered only for a real chain, which keeps nested expressions cheap on the
// stack. ParseAnd works the same way.
TExpToken* TExpressionParser::ParseExpression(std::uint8_t Flags) {
  TExpToken* First = ParseAnd(Flags);
  if (!IsKeyword("OR")) return First;
  return ParseLogicalChain(First, Flags, kOpOr);
}

TExpToken* TExpressionParser::ParseAnd(std::uint8_t Flags) {
  TExpToken* First = ParseNot(Flags);
  if (!IsKeyword("AND")) return First;
  return ParseLogicalChain(First, Flags, kOpAnd);
}

TExpToken* TExpressionParser::ParseNot(std::uint8_t Flags) {
  if (!IsKeyword("NOT")) return ParsePredicate(Flags);
  return ParseNegation(Flags);
}

// NOT binds weaker than a comparison and stronger than AND: NOT A = 1 AND B = 2 negates only the
// first comparison.
TExpToken* TExpressionParser::ParseNegation(std::uint8_t Flags) {
  TTokenHolder Node(StartOperatorNode(kTokenUnary, kOpNot));
  SetBoolean(Node.get());
  Node->Left = ParsePredicate(Flags);
  return Node.release();
}

// At most one comparison or predicate is taken per call. In A = B = C the second = is left as the
// current token for the caller, so chained comparisons need parentheses.
TExpToken* TExpressionParser::ParsePredicate(std::uint8_t Flags) {
  // Each call below owns Left from its start.
  TExpToken* Left = ParseSum(Flags);
  if (TokenKind == '=' || TokenKind == '<' || TokenKind == '>') return ParseComparison(Left, Flags);
  if (!AtExtendedPredicate()) return Left;
  return ParseExtendedPredicate(Left, Flags);
}

bool TExpressionParser::AtExtendedPredicate() const {
  return IsKeyword("LIKE") || IsKeyword("BETWEEN") || IsKeyword("IN") || IsKeyword("IS") ||
         IsKeyword("NOT");
}

TExpToken* TExpressionParser::ParseComparison(TExpToken* Operand, std::uint8_t Flags) {
  TTokenHolder Left(Operand);
  // Two-symbol operators are spelled with a blank between their symbols.
  std::uint8_t Op = kOpEqual;
  const char* Text = "=";
  bool Skip = true;  // the current token is the operator's last symbol
  if (TokenKind != '=') {
    const bool Less = TokenKind == '<';
    // The scanner returns < and > as single symbols, so the second symbol is looked for here. For
    // a plain "A < B" this already lands on B, which is why Skip is then cleared.
    NextToken();
    if (Less && TokenKind == '>') {
      Op = kOpNotEqual;
      Text = "< >";
    } else if (TokenKind == '=') {
      Op = Less ? kOpLessEqual : kOpGreaterEqual;
      Text = Less ? "< =" : "> =";
    } else {
      Op = Less ? kOpLess : kOpGreater;
      Text = Less ? "<" : ">";
      Skip = false;
    }
  }
  if (Skip) NextToken();
  TTokenHolder Right(ParseSum(Flags));
  TExpToken* Node = MakeBinary(kTokenBinary, Op, Text, Left.release(), Right.release());
  SetBoolean(Node);
  return Node;
}

// Kept apart from ParsePredicate, which every level of a nested expression
// passes through: its many temporaries would otherwise enlarge each level's
// stack frame.
TExpToken* TExpressionParser::ParseExtendedPredicate(TExpToken* Operand, std::uint8_t Flags) {
  TTokenHolder Left(Operand);
  if ((Flags & kAllowExtendedPredicates) == 0) {
    RaiseSyntaxError("Extended predicate operators (LIKE, BETWEEN, IN, IS NULL) are not allowed");
  }

  // IS NULL becomes an ordinary = or < > with a NULL constant on the right, the same operators
  // that a written-out = NULL gives; only Text tells the two apart.
  if (IsKeyword("IS")) {
    NextToken();
    bool Negated = false;
    if (IsKeyword("NOT")) {
      Negated = true;
      NextToken();
    }
    if (!IsKeyword("NULL"))
      RaiseSyntaxError("Unknown or unexpected symbol " + FoundText() + " found");
    NextToken();
    TExpToken* Null = AcquireToken();
    Null->Kind = kTokenConstant;
    Null->Text = "NULL";
    Null->IsNull = 1;
    TExpToken* Node = MakeBinary(kTokenBinary, Negated ? kOpNotEqual : kOpEqual,
                                 Negated ? "IS NOT NULL" : "IS NULL", Left.release(), Null);
    SetBoolean(Node);
    return Node;
  }

  bool Negated = false;
  if (IsKeyword("NOT")) {
    Negated = true;
    NextToken();
    // NOT after an operand has a meaning only in front of these three words; anything else is
    // refused before a node is made.
    if (!IsKeyword("BETWEEN") && !IsKeyword("LIKE") && !IsKeyword("IN")) {
      RaiseSyntaxError("Unknown or unexpected symbol " + FoundText());
    }
  }
  const std::string Prefix = Negated ? "NOT " : "";
  TTokenHolder Node(AcquireToken());
  Node->Kind = kTokenPredicate;
  SetBoolean(Node.get());
  Node->Left = Left.release();

  if (IsKeyword("LIKE")) {
    Node->Operator = Negated ? kOpNotLike : kOpLike;
    Node->Text = Prefix + "LIKE";
    NextToken();
    Node->Right = ParseSum(Flags);
  } else if (IsKeyword("BETWEEN")) {
    Node->Operator = Negated ? kOpNotBetween : kOpBetween;
    Node->Text = Prefix + "BETWEEN";
    NextToken();
    // The bounds are read as sums, a level that does not know AND. In X BETWEEN 1 AND 5 AND Y = 2
    // the first AND therefore separates the bounds and the second is left to ParseLogicalChain.
    AppendOperand(Node.get(), ParseSum(Flags));
    ExpectKeyword("AND", "Expected AND operator in BETWEEN operator, instead found ");
    AppendOperand(Node.get(), ParseSum(Flags));
  } else {  // IN
    Node->Text = Prefix + "IN";
    NextToken();
    ExpectToken('(', Negated ? "Expected left parentheses for IN operator, instead found "
                             : "Expected left parentheses after IN operator, instead found ");
    if (IsKeyword("SELECT")) {
      if ((Flags & kAllowSubSelects) == 0 || Owner == nullptr) {
        RaiseSyntaxError("Sub-select queries are not allowed");
      }
      Node->Operator = Negated ? kOpNotInSelect : kOpInSelect;
      TExpToken* Operand = AcquireToken();
      // Linked before the sub-select is parsed, so that the predicate's holder frees it if the
      // parsing fails.
      Node->Right = Operand;
      Operand->Kind = kTokenSubSelect;
      Operand->Text = "SELECT";
      TNestingLevel Level(*this);
      // The owner continues on this same parser with SELECT as the current token, and has to stop
      // at the closing parenthesis that is checked below.
      Operand->SubQuery = Owner->ParseSubSelect(*this);
    } else {
      Node->Operator = Negated ? kOpNotInList : kOpInList;
      ParseInValues(Node.get(), Flags);
    }
    ExpectToken(')', "Expected right parentheses after IN operator, instead found ");
  }
  return Node.release();
}

void TExpressionParser::ParseInValues(TExpToken* Predicate, std::uint8_t Flags) {
  // Values are tokens while the list is short. Once kCompactListFrom plain
  // constants have come, they move into a compact list and the following
  // ones go there as they are parsed, their tokens straight back to the
  // pool; the first value of another kind turns the list back into tokens.
  std::unique_ptr<TConstantList> List;
  bool Listable = true;
  std::size_t Tokens = 0;
  TOperandList Values(Predicate);
  for (;;) {
    TTokenHolder Value(ParseSum(Flags));
    if (Listable && IsListableConstant(Value.get())) {
      if (List != nullptr) {
        List->Append(*Value.get());
      } else {
        Values.Append(Value.release());
        if (++Tokens == kCompactListFrom) {
          List = std::make_unique<TConstantList>();
          for (const TExpToken* Element = Predicate->Right; Element; Element = Element->Next) {
            List->Append(*Element);
          }
          // The current token is the one after the value just read. If that is a comma, counting
          // from its start gives one for each value still to come.
          ReserveAhead(*List, SeparatorsAhead(TextCopy, TokenStart));
          TExpToken* Element = Predicate->Right;
          Predicate->Right = nullptr;
          while (Element != nullptr) {
            TExpToken* Following = Element->Next;
            // The following element is remembered and the link cut first, because the token
            // belongs to the pool once it is released.
            Element->Next = nullptr;
            ReleaseToken(Element);
            Element = Following;
          }
          // The old list object still refers to the tokens just released, so appending starts
          // afresh on the now empty predicate.
          Values = TOperandList(Predicate);
        }
      }
    } else {
      Listable = false;
      if (List != nullptr) {
        // Back to tokens in their original order, before the value that does not fit is added.
        // Listable stays false, so a mixed list is converted back at most once.
        for (std::size_t I = 0; I < List->Count(); ++I) {
          TExpToken* Element = AcquireToken();
          List->Load(I, *Element);
          Values.Append(Element);
        }
        List.reset();
      }
      Values.Append(Value.release());
    }
    if (TokenKind != ',') break;
    NextToken();
  }
  if (List != nullptr) Values.Append(MakeConstantListNode(List.release()));
}

TExpToken* TExpressionParser::ParseSum(std::uint8_t Flags) {
  TExpToken* First = ParseTerm(Flags);
  if (TokenKind != '+' && TokenKind != '-' && TokenKind != '|') return First;
  return ParseSumOperators(First, Flags);
}

// Reads + - and || from left to right at one level of precedence: 10 - 4 - 3 is (10 - 4) - 3. Long
// rows become one chain node, which spares a link per operator and keeps the tree shallow.
TExpToken* TExpressionParser::ParseSumOperators(TExpToken* First, std::uint8_t Flags) {
  TTokenHolder Result(First);
  // Links at the top of Result in a row whose right operands are chain
  // terms; at kOperatorChainFrom they become one chain node (Chain), and
  // the following chain terms go straight into it.
  std::size_t Run = 0;
  TExpToken* Chain = nullptr;
  std::optional<TOperandList> ChainOperands;
  for (;;) {
    TOperatorChain::TSpelling Spelling;
    if (TokenKind == '+') {
      Spelling = TOperatorChain::TSpelling::Plus;
    } else if (TokenKind == '-') {
      Spelling = TOperatorChain::TSpelling::Minus;
    } else if (TokenKind == '|') {
      // A single bar is no operator of its own; the scanner gives the two bars of || as two
      // tokens.
      NextToken();
      if (TokenKind != '|') {
        RaiseExpected(
            "Second concatenation symbol '|' expected after first concatentation symbol, "
            "instead found ");
      }
      Spelling = TOperatorChain::TSpelling::Bars;
    } else {
      return Result.release();
    }
    NextToken();
    TTokenHolder Right(ParseTerm(Flags));
    const bool Term = IsChainTerm(Right.get());
    if (Chain != nullptr && Term) {
      AppendChainTerm(Chain, *ChainOperands, Spelling, Right.release());
      continue;
    }
    // A right operand that is not a chain term ends the chain. The next link is put above the
    // chain node, and Run starts counting again from there.
    Chain = nullptr;
    Result.reset(LinkArithmetic(SpellingOperator(Spelling), SpellingText(Spelling),
                                Result.release(), Right.release()));
    Run = Term ? Run + 1 : 0;
    if (Run == kOperatorChainFrom) {
      // A failure leaves the links as they were, held by Result.
      Chain = MakeOperatorChain(Result.get(), Run);
      // The links now belong to the chain node, so the holder has to let go of them before it
      // takes the chain.
      Result.release();
      Result.reset(Chain);
      ChainOperands.emplace(Chain);
      Run = 0;
    }
  }
}

TExpToken* TExpressionParser::ParseTerm(std::uint8_t Flags) {
  TExpToken* First = ParseUnary(Flags);
  if (TokenKind != '*' && TokenKind != '/') return First;
  return ParseProductOperators(First, Flags);
}

// Builds to the left like sums, so 8 / 4 / 2 is (8 / 4) / 2. Operands come from ParseUnary, which
// makes products bind tighter than + and -.
TExpToken* TExpressionParser::ParseProductOperators(TExpToken* First, std::uint8_t Flags) {
  TTokenHolder Result(First);
  while (TokenKind == '*' || TokenKind == '/') {
    const bool Multiply = TokenKind == '*';
    NextToken();
    TTokenHolder Right(ParseUnary(Flags));
    Result.reset(LinkArithmetic(Multiply ? kOpMultiply : kOpDivide, Multiply ? "*" : "/",
                                Result.release(), Right.release()));
  }
  return Result.release();
}

TExpToken* TExpressionParser::ParseUnary(std::uint8_t Flags) {
  if (TokenKind != '+' && TokenKind != '-') return ParsePrimary(Flags);
  return ParseSigned(Flags);
}

// The sign covers just the next primary: -2 * 3 is (-2) * 3. A second sign straight after the
// first is refused by ParseLeafOperand, while -(-5) is accepted.
TExpToken* TExpressionParser::ParseSigned(std::uint8_t Flags) {
  TTokenHolder Node(StartOperatorNode(kTokenUnary, TokenKind == '-' ? kOpNegate : kOpPlusSign));
  Node->Left = ParsePrimary(Flags);
  CopyType(Node.get(), Node->Left);
  return Node.release();
}

// Accepts a word, a bracketed name or a quoted string after the dot, and * when Flags allow all
// columns. Correlation was read by the caller, because it is no longer the current token.
TExpToken* TExpressionParser::ParseColumnReference(std::uint8_t Flags,
                                                   const std::string& Correlation) {
  // The current token is the '.' after a correlation name.
  NextToken();
  if (TokenKind == '*') {
    if ((Flags & kAllowAllColumns) == 0) RaiseSyntaxError("* (all columns) symbol is not allowed");
  } else if (TokenKind != kTokenWord && TokenKind != kTokenBracketName &&
             TokenKind != kTokenString) {
    RaiseExpected(
        "Symbol or string expression expected after table correlation name separator '.', "
        "instead found ");
  }
  TTokenHolder Node(AcquireToken());
  Node->Kind = kTokenColumn;
  Node->Name = TokenText();
  Node->Text = Correlation + "." + Node->Name;
  Node->TableName = ExtractBareTableName(Correlation);
  NextToken();
  return Node.release();
}

// An integer literal too large for 32 bits falls through to the float branch: 2147483647 stays an
// integer and 2147483648 becomes a float. Text that neither conversion accepts is an error.
TExpToken* TExpressionParser::ParseNumber() {
  const std::string Text = TokenText();
  TTokenHolder Node(AcquireToken());
  Node->Text = Text;
  std::int32_t Integer = 0;
  double Float = 0;
  if (TokenKind == kTokenInteger && TextToInteger(Text, Integer)) {
    StoreValue(Node.get(), kFieldInteger, Integer);
  } else if (TryStrToFloat(Text, Float, NumberFormat)) {
    StoreValue(Node.get(), kFieldFloat, Float);
  } else {
    RaiseSyntaxError("Constant " + FoundText() + " is not a valid number ");
  }
  NextToken();
  return Node.release();
}

TExpToken* TExpressionParser::ParseConstantKeyword(int Which) {
  TTokenHolder Node(AcquireToken());
  Node->Kind = kTokenConstant;
  Node->Text = TokenText();
  // The clock is read while parsing and the value stored as a constant, so all records evaluated
  // with this tree see the same moment. The other keywords do not read it.
  const TDateTime Current = Which >= 3 ? Now() : 0;
  switch (Which) {
    case 0:
    case 1:
      StoreValue(Node.get(), kFieldBoolean, static_cast<std::uint16_t>(Which == 0 ? 1 : 0));
      break;
    case 2:
      Node->IsNull = 1;
      Node->SetDataSize(0);
      break;
    case 3:
      StoreValue(Node.get(), kFieldDate, DateTimeToDateValue(Current));
      break;
    case 4:
      StoreValue(Node.get(), kFieldTime, DateTimeToTimeValue(Current));
      break;
    default:
      StoreValue(Node.get(), kFieldTimeStamp, DateTimeToTimeStampValue(Current));
      break;
  }
  NextToken();
  return Node.release();
}

// A * as the argument passes only if Flags also hold kAllowAllColumns. The result type is not set
// here.
TExpToken* TExpressionParser::ParseAggregate(std::uint8_t Flags, std::uint8_t Code) {
  if ((Flags & kAllowAggregates) == 0) RaiseSyntaxError("Aggregate functions are not allowed");
  TNestingLevel Level(*this);
  TTokenHolder Node(StartOperatorNode(kTokenFunction, Code));
  ExpectToken('(', "Left parentheses expectedafter aggregate function '", Node->Text.c_str(),
              "', instead found ");
  Node->Left = ParseSum(Flags);
  ExpectToken(')', "Right parentheses expected after aggregate ", Node->Text.c_str(),
              " function argument, instead found ");
  return Node.release();
}

// Left holds the value the function works on; further arguments hang on Right. SUBSTRING(S FROM 2
// FOR 3) has S on Left and the operands 2 and 3, and POS(X IN S) has X on Right and S on Left.
// Arguments read by ParsePrimary need parentheses when they are computed, as in FROM (A + 1).
TExpToken* TExpressionParser::ParseFunction(std::uint8_t Flags, std::uint8_t Code) {
  TNestingLevel Level(*this);
  TTokenHolder Node(StartOperatorNode(kTokenFunction, Code));
  // Looked up from Code, because TRIM and EXTRACT replace Node->Operator further down with a code
  // that the keyword table may not contain.
  const char* Name = FunctionName(Code);
  const bool Tight =
      Code == kOpLower || Code == kOpUpper || Code == kOpAbs || Code == kOpRound || Code == kOpIf;
  ExpectToken('(', Tight ? "Left parentheses expectedafter " : "Left parentheses expected after ",
              Name, " keyword, instead found ");
  switch (Code) {
    case kOpLower:
    case kOpUpper:
    case kOpAbs:
      Node->Left = ParseSum(Flags);
      if (Code == kOpAbs) {
        CopyType(Node.get(), Node->Left);
      } else {
        Node->DataType = kFieldString;
      }
      ExpectToken(')', "Right parentheses expected after ", Name,
                  " function argument, instead found ");
      return Node.release();
    case kOpSubstring:
      Node->DataType = kFieldString;
      Node->Left = ParseSum(Flags);
      ExpectKeyword(
          "FROM", "FROM keyword expected after first SUBSTRING function argument, instead found ");
      AppendOperand(Node.get(), ParsePrimary(Flags));
      if (IsKeyword("FOR")) {
        NextToken();
        AppendOperand(Node.get(), ParsePrimary(Flags));
      }
      break;
    case kOpReplace:
      Node->DataType = kFieldString;
      AppendOperand(Node.get(), ParseSum(Flags));
      ExpectKeyword("WITH",
                    "WITH keyword expected after first REPLACE function argument, instead found ");
      // Read as a sum, not as a full expression: there IN would be taken for the predicate, and
      // the IN that introduces the searched text would be lost. POS and OCCURS depend on the same
      // thing.
      AppendOperand(Node.get(), ParseSum(Flags));
      ExpectKeyword("IN",
                    "IN keyword expected after second REPLACE function argument, instead found ");
      Node->Left = ParsePrimary(Flags);
      break;
    case kOpPos:
    case kOpOccurs:
      Node->DataType = kFieldInteger;
      Node->SetDataSize(4);
      Node->Right = ParseSum(Flags);
      ExpectKeyword("IN", "IN keyword expected after first ", Name,
                    " function argument, instead found ");
      Node->Left = ParsePrimary(Flags);
      break;
    case kOpCast:
      // A full expression, so a condition can be cast as well: CAST(A = 1 AS INTEGER) parses.
      Node->Left = ParseExpression(Flags);
      ExpectKeyword("AS", "AS keyword expected after first CAST function argument, instead found ");
      ParseDataType(Node.get(), Flags, false);
      break;
    case kOpTrimLeading:
      Node->DataType = kFieldString;
      // The group's first code gives way to the one for LEADING, TRAILING or BOTH. There is no
      // default, so the word has to be written.
      Node->Operator = TrimOperator(*this);
      if (Node->Operator == 0) {
        RaiseExpected(
            "LEADING, TRAILING, or BOTH keyword expected after TRIM keyword, instead found ");
      }
      NextToken();
      Node->Right = ParsePrimary(Flags);
      ExpectKeyword("FROM",
                    "FROM keyword expected after second TRIM function argument, instead found ");
      Node->Left = ParseSum(Flags);
      break;
    case kOpExtractYear:
      Node->DataType = kFieldInteger;
      Node->SetDataSize(4);
      Node->Operator = ExtractOperator(*this);
      if (Node->Operator == 0) {
        RaiseExpected(
            "YEAR, MONTH, DAY, DAYOFWEEK, HOUR, MINUTE, or SECOND keyword expected after EXTRACT "
            "keyword, instead found ");
      }
      NextToken();
      ExpectKeyword("FROM",
                    "FROM keyword expected after second EXTRACT function argument, instead found ");
      Node->Left = ParsePrimary(Flags);
      break;
    case kOpRound:
      Node->DataType = kFieldFloat;
      Node->SetDataSize(8);
      Node->Left = ParseSum(Flags);
      if (IsKeyword("TO")) {
        NextToken();
        Node->Right = ParseSum(Flags);
      }
      break;
    default:  // IF
      // The condition goes to Left, the THEN value to Right and the ELSE value to Third. ELSE is
      // required, and the result type is left unset here.
      Node->Left = ParseExpression(Flags);
      ExpectKeyword("THEN",
                    "THEN keyword expected after first IF function argument, instead found ");
      Node->Right = ParseSum(Flags);
      ExpectKeyword("ELSE",
                    "ELSE keyword expected after second IF function argument, instead found ");
      Node->Third = ParseSum(Flags);
      break;
  }
  ExpectToken(')', "Right parentheses expected after ", Name,
              " function arguments, instead found ");
  return Node.release();
}

// Function and aggregate names are tried before columns and need not be followed by a parenthesis
// to match, so a column called LOWER has to be written as [LOWER].
TExpToken* TExpressionParser::ParsePrimary(std::uint8_t Flags) {
  if (TokenKind == '(') return ParseParenthesized(Flags);
  if (TokenKind == kTokenWord) {
    if (const std::uint8_t Code = TokenFunctionCode(); Code != 0) return ParseFunction(Flags, Code);
    if (const std::uint8_t Code = TokenAggregateCode(); Code != 0) {
      return ParseAggregate(Flags, Code);
    }
  }
  return ParseLeafOperand(Flags);
}

// Grouping leaves no node behind and survives only in the shape of the tree: (1 + 2) * 3 is a
// product whose left operand is the sum. ParseLogicalChain thus sees (ID = 1) exactly as ID = 1.
TExpToken* TExpressionParser::ParseParenthesized(std::uint8_t Flags) {
  TNestingLevel Level(*this);
  NextToken();
  TTokenHolder Node(ParseExpression(Flags));
  ExpectToken(')', "Right parentheses expected, instead found ");
  return Node.release();
}

std::uint8_t TExpressionParser::TokenFunctionCode() const {
  for (const auto& Keyword : kFunctionKeywords) {
    if (IsKeyword(Keyword.Name)) return Keyword.Code;
  }
  return 0;
}

std::uint8_t TExpressionParser::TokenAggregateCode() const {
  return AggregateCode(TokenText());
}

// Reads constants, columns and parameters, the operands with nothing beneath them. The end of the
// text also arrives here when an operand is missing, and is reported by the default case.
TExpToken* TExpressionParser::ParseLeafOperand(std::uint8_t Flags) {
  switch (TokenKind) {
    case kTokenWord: {
      for (int I = 0; I < 6; ++I) {
        if (IsKeyword(kConstantKeywords[I])) return ParseConstantKeyword(I);
      }
      const std::string Word = TokenText();
      NextToken();
      // Known functions were taken by ParsePrimary before this point, so a word directly before a
      // parenthesis can only be an unknown one.
      if (TokenKind == '(') RaiseSyntaxError("Unknown or unexpected function '" + Word + "' found");
      if (TokenKind == '.') return ParseColumnReference(Flags, Word);
      TExpToken* Node = AcquireToken();
      Node->Kind = kTokenColumn;
      Node->Name = Word;
      Node->Text = Word;
      return Node;
    }
    case kTokenBracketName:
    case kTokenString: {
      const bool IsString = TokenKind == kTokenString;
      const std::string Text = TokenText();
      NextToken();
      // A dot after a quoted text makes it a table name, as in "Orders"."ID"; without the dot it
      // is a string constant, whichever quotes were used.
      if (TokenKind == '.') return ParseColumnReference(Flags, Text);
      TExpToken* Node = AcquireToken();
      Node->Text = Text;
      if (IsString) {
        StoreString(Node, Text);
        // An empty string constant counts as NULL but keeps the string type.
        if (Text.empty()) Node->IsNull = 1;
      } else {
        Node->Kind = kTokenColumn;
        Node->Name = Text;
      }
      return Node;
    }
    case kTokenCharCode: {
      const std::string Digits = TokenText().substr(1);
      std::int32_t Code = -1;
      // The scanner lets only digits follow the #, so there is no lower limit to test. #65 gives
      // the one-character string "A"; #256, a bare # and numbers too long for 32 bits are refused.
      if (Digits.empty() || !TextToInteger(Digits, Code) || Code > 255) {
        RaiseSyntaxError("Character constants (#) must be within the range of 0 to 255");
      }
      TTokenHolder Node(AcquireToken());
      Node->Text = TokenText();
      Node->Kind = kTokenConstant;
      Node->DataType = kFieldString;
      Node->SetDataSize(2);
      Node->Data[0] = static_cast<std::uint8_t>(Code);
      Node->Data[1] = 0;
      NextToken();
      return Node.release();
    }
    case kTokenInteger:
    case kTokenReal:
      return ParseNumber();
    // A * gets this far only where an operand is expected; after an operand ParseTerm has already
    // taken it as multiplication.
    case '*': {
      if ((Flags & kAllowAllColumns) == 0)
        RaiseSyntaxError("* (all columns) symbol is not allowed");
      TTokenHolder Node(AcquireToken());
      Node->Kind = kTokenColumn;
      Node->Name = "*";
      Node->Text = "*";
      NextToken();
      return Node.release();
    }
    case '?': {
      if ((Flags & kAllowParameters) == 0) RaiseSyntaxError("Parameters are not allowed");
      TTokenHolder Node(AcquireToken());
      Node->Kind = kTokenConstant;
      Node->IsParameter = 1;
      Node->Text = "?";
      NextToken();
      // Called after NextToken, so a scanning error there cannot leave the owner with a token that
      // the holder has just freed. The tree keeps ownership of the token.
      if (Owner != nullptr) Owner->AddParameter(Node.get());
      return Node.release();
    }
    default:
      RaiseSyntaxError("Unknown or unexpected symbol " + FoundText() + " found");
  }
}

// DECIMAL(10, 2) appends 10 and 2 as operands of Token in that order. What they contain is not
// checked here: any primary is accepted.
void TExpressionParser::ParseTypeArguments(TExpToken* Token, std::uint8_t Flags,
                                           const std::string& Keyword) {
  // DECIMAL, NUMERIC, FLOAT: optional ( first [ , second ] ).
  if (TokenKind != '(') return;
  NextToken();
  AppendOperand(Token, ParsePrimary(Flags));
  if (TokenKind == ',') {
    NextToken();
    AppendOperand(Token, ParsePrimary(Flags));
    ExpectToken(')', "Right parentheses expected after ", Keyword.c_str(),
                " data type arguments, instead found ");
    return;
  }
  ExpectToken(')', "Comma expected after first ", Keyword.c_str(), " argument, instead found ");
}

// Sets type and subtype and appends the arguments as operands; for CAST they come beside the value
// on Left. The length in CHAR(10) stays such an operand and is not turned into a DataSize here.
// When Optional is set and no type word is found, neither Token nor the current token changes.
void TExpressionParser::ParseDataType(TExpToken* Token, std::uint8_t Flags, bool Optional) {
  const TDataTypeKeyword* Found = nullptr;
  for (const auto& Keyword : kDataTypeKeywords) {
    if (IsKeyword(Keyword.Name)) {
      Found = &Keyword;
      break;
    }
  }
  if (Found == nullptr) {
    if (Optional) return;
    RaiseExpected("SQL data type keyword expected, instead found ");
  }
  Token->DataType = Found->Type;
  Token->SubType = Found->SubType;
  const std::string Keyword(Found->Name);
  NextToken();
  // The number of arguments depends on the type: up to two for DECIMAL, NUMERIC and FLOAT, exactly
  // one for the character types, an optional one for BYTES and exactly two for BLOB. Types without
  // a branch take none, so a parenthesis after them is left to the caller.
  if (Found->Type == kFieldBcd || (Found->Type == kFieldFloat && Found->SubType == 0)) {
    ParseTypeArguments(Token, Flags, Keyword);
  } else if (Found->Type == kFieldString) {
    const char* Names = Keyword == "VARCHAR" ? "VARCHAR" : "CHARACTER or CHAR";
    ExpectToken('(', "Left parentheses expected after ", Names, " data type, instead found ");
    AppendOperand(Token, ParsePrimary(Flags));
    ExpectToken(')', "Right parentheses expected after ", Names,
                " data type arguments, instead found ");
  } else if (Found->Type == kFieldBytes) {
    if (TokenKind == '(') {
      NextToken();
      AppendOperand(Token, ParsePrimary(Flags));
      ExpectToken(')',
                  "Right parentheses expected after BYTES data type arguments, instead found ");
    }
  } else if (Found->Type == kFieldBlob) {
    ExpectToken('(', "Left parentheses expected after BLOB data type, instead found ");
    AppendOperand(Token, ParsePrimary(Flags));
    ExpectToken(',', "Comma expected after first BLOB argument, instead found ");
    AppendOperand(Token, ParsePrimary(Flags));
    ExpectToken(')', "Right parentheses expected after BLOB data type arguments, instead found ");
  }
}

}  // namespace norvik
