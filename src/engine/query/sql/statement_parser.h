#pragma once

// The grammar of the SQL statements: reads one statement from the statement's
// expression parser, token by token, into a TDataQuery. The data statements
// (SELECT, INSERT, UPDATE, DELETE) are in query_parser.cpp, the table
// definition statements in definition_parser.cpp. Every expression of a
// clause is read by a clause reader that names the clause in error messages
// and allows what the clause allows.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/query/sql/statement_model.h"

namespace norvik {

inline constexpr const char* kStatementContext = "SQL statement";

// Sets the parser's context phrase for one clause and puts the statement's
// back when the clause has been read.
class TClauseContext {
 public:
  TClauseContext(TExpressionParser& Parser, const char* Context) : Parser(Parser) {
    Parser.Context = Context;
  }
  ~TClauseContext() { Parser.Context = kStatementContext; }
  TClauseContext(const TClauseContext&) = delete;
  TClauseContext& operator=(const TClauseContext&) = delete;

 private:
  TExpressionParser& Parser;
};

class TStatementReader {
 public:
  TStatementReader(TDataQuery& Query, TQueryNesting Nesting);

  // Picks the statement kind from the first keyword and reads the statement.
  void Read();

 private:
  // --- Tokens ---
  bool Is(std::string_view Word) const { return Parser.IsKeyword(Word); }
  bool IsAny(std::span<const std::string_view> Words) const;
  bool IsAny(std::initializer_list<std::string_view> Words) const {
    return IsAny(std::span<const std::string_view>(Words.begin(), Words.size()));
  }
  bool IsSymbol(char Symbol) const { return Parser.TokenKind == static_cast<std::uint8_t>(Symbol); }
  bool IsWordOrString() const;
  bool IsName() const;  // a word, bracketed name or string
  void Next() { Parser.NextToken(); }
  // Message + "'<token>'" as an SQL error.
  [[noreturn]] void Expected(const std::string& Message) const;
  // Moves past Word, or fails with Message quoting the token found.
  void Require(std::string_view Word, const std::string& Message);
  void RequireSymbol(char Symbol, const std::string& Message);
  // The ";" or the end of the text after a statement that is not nested.
  void EndOfStatement(const char* Kind);

  // --- Clause readers (query_parser.cpp) ---
  void ParseResultColumn(TResultField& Field);
  void ParseCondition(std::uint8_t JoinKind);
  void ParseWhere();  // [ WHERE condition ]
  void ParseHaving();
  void ParseInsertColumn();
  void ParseUpdateColumn();
  void ParseValue();
  // One unary-level expression read as an integer: the integer constant,
  // possibly signed; anything else is 0.
  std::int32_t ParseInteger(const char* Context);
  // The same for a value stored in 16 bits; a value no 16-bit field holds is
  // refused rather than cut.
  std::uint16_t ParseShortInteger(const char* Context);

  // --- Statement readers (query_parser.cpp) ---
  void ParseSelect();
  void ParseInsert();
  void ParseUpdate();
  void ParseDelete();
  void ParseSources();
  std::unique_ptr<TSourceTable> ParseSourceTable(const std::string& MissingName);
  // [ AS ] name: without AS, a word or string that is none of Ends.
  void ParseCorrelationName(TSourceTable& Table, std::span<const std::string_view> Ends);
  template <typename TItem>
  void ParseColumnItems(TOwnedList<TItem>& Items, const std::string& Missing);
  void ParseCommitInterval();
  // [ MEMORY ] name of the one target table of INSERT, UPDATE, DELETE.
  TSourceTable& ParseTargetTable(const std::string& BeforeMemory, const std::string& AfterMemory);

  // --- Shared clauses ---
  void ParseLanguage();
  void ParseEncryption();

  // --- Table definition statements (definition_parser.cpp) ---
  void ParseCreateTable();
  void ParseCreateIndex();
  void ParseAlterTable();
  void ParseDropTable();
  void ParseDropIndex();
  // [ MEMORY ] name of a table definition statement into TargetName.
  void ParseDefinitionTarget(const std::string& BeforeMemory);
  TExpToken* ParseColumnDefinition(bool TypeRequired);
  void ParseColumnAttributes(TCreateField& Field);
  bool AtPrimaryKeyClause() const;
  // [ UNIQUE ] [ ASC | ASCENDING | DESC | DESCENDING ] [ NOCASE ]
  void ParseIndexOptions(TCreateIndex& Index);
  void ParsePrimaryKey(TCreateIndex& Index);
  void ParseIndexColumns(TCreateIndex& Index);
  void ParseCompression(TCreateIndex& Index);
  void ParseTableOptions();
  void ParseIndexName();

  TDataQuery& Query;
  TQueryStatement& Statement;
  TExpressionParser& Parser;
  TQueryNesting Nesting;
};

}  // namespace norvik
