/*
 * Renders a parsed statement as plain text, so that a test can compare a whole model with one
 * string. ParseAndDump parses into a fresh statement and passes it to DumpModel, which sends its
 * queries in order through DumpQuery. That function collects the text of columns, sources, fields,
 * indexes and options from small helpers, and drops a part whose text is empty. Expressions go
 * through the recursive DumpTree, wherever they occur. The model is only read, and the order of
 * the output is fixed by the code, so changing it changes the expected strings.
 */
#include "engine/query/sql/sql_model_dump.h"

#include <cstring>
#include <sstream>

#include "engine/storage/engine_exception.h"
#include "engine/storage/field_types.h"

namespace norvik::sql_test {

namespace {

// Indexed by StatementKind, with slot 0 also standing for a kind out of range. A new entry needs
// the bound of 10 in DumpQuery raised with it.
const char* const kKindNames[] = {"?",           "SELECT",     "INSERT",
                                  "UPDATE",      "DELETE",     "CREATE TABLE",
                                  "ALTER TABLE", "DROP TABLE", "CREATE INDEX",
                                  "DROP INDEX"};

const char* TypeName(std::uint8_t Type) {
  switch (Type) {
    case kFieldString:
      return "CHAR";
    case kFieldDate:
      return "DATE";
    case kFieldBlob:
      return "BLOB";
    case kFieldBoolean:
      return "BOOLEAN";
    case kFieldSmallInt:
      return "SMALLINT";
    case kFieldInteger:
      return "INTEGER";
    case kFieldFloat:
      return "FLOAT";
    case kFieldBcd:
      return "DECIMAL";
    case kFieldBytes:
      return "BYTES";
    case kFieldTime:
      return "TIME";
    case kFieldTimeStamp:
      return "TIMESTAMP";
    case kFieldWord:
      return "WORD";
    default:
      return "NOTYPE";
  }
}

// Text is quoted, so the string '5' and the number 5 differ in a dump. Types other than text and
// integer show the token's own Text, without reformatting.
std::string Value(const TExpToken* Node) {
  if (Node->DataType == kFieldString) return "'" + std::string(Node->AsText()) + "'";
  if (Node->DataType == kFieldInteger) {
    std::int32_t Number = 0;
    // The number lies in Data as raw bytes; copying them out avoids a misaligned or wrongly typed
    // read.
    std::memcpy(&Number, Node->Data, sizeof Number);
    return std::to_string(Number);
  }
  return Node->Text;
}

std::string Constant(const TExpToken* Node) {
  // A parameter shows the value it was given, if any.
  if (Node->IsParameter && Node->DataType == 0) return "?";
  // The prefix tells a bound parameter from a literal: an integer 5 bound to a parameter gives
  // "?:5", a typed NULL gives "?:NULL".
  const std::string Prefix = Node->IsParameter ? "?:" : "";
  if (Node->IsNull) return Prefix + "NULL";
  return Prefix + Value(Node);
}

// Holds the stream by reference, so it must not outlive it. Skipping empty values is what keeps
// absent parts out of the dump.
struct TLine {
  std::ostringstream& Out;
  void Add(const std::string& Name, const std::string& Value) {
    if (!Value.empty()) Out << Name << ": " << Value << "\n";
  }
};

std::string Join(const std::vector<std::string>& Items, const char* Separator) {
  std::string Result;
  for (const std::string& Item : Items) {
    // The test is on the text so far, not on the item's position: "a", "", "b" joined by "," gives
    // "a,,b", but an empty first item adds no separator.
    if (!Result.empty()) Result += Separator;
    Result += Item;
  }
  return Result;
}

std::string Flags(const TDataQuery& Q) {
  std::vector<std::string> Set;
  // The order here is the order of the words in the dump, whatever order the statement used.
  const std::pair<std::uint8_t, const char*> Items[] = {
      {Q.Nested, "nested"},           {Q.RequestLive, "live"},
      {Q.Distinct, "distinct"},       {Q.HasJoins, "joins"},
      {Q.HasCondition, "condition"},  {Q.HasGroupBy, "groupby"},
      {Q.HasHaving, "having"},        {Q.HasOrderBy, "orderby"},
      {Q.OrderByNoCase, "ordernocase"}, {Q.WithLocks, "withlocks"},
      {Q.NoJoinOptimize, "nojoinoptimize"}, {Q.IntoMemory, "memory"},
      {Q.InsertFromSelect, "insertselect"}, {Q.NoAutoInc, "noautoinc"},
      {Q.NoBackup, "nobackup"},       {Q.HasAverage, "average"},
      {Q.HasExpressionColumns, "expressions"}, {Q.Encrypted, "encrypted"},
  };
  for (const auto& [Value, Name] : Items) {
    if (Value) Set.push_back(Name);
  }
  return Join(Set, " ");
}

// A column known by number alone shows as "#3"; one with both names shows as "O.K". GROUP BY and
// ORDER BY items share this form, and only the latter pass Descending.
std::string ColumnItem(const TColumnItem& Item, bool Descending = false) {
  std::string Text = Item.ColumnName.empty() && Item.CorrelationName.empty()
                         ? "#" + std::to_string(Item.ColumnNo)
                         : (Item.CorrelationName.empty() ? "" : Item.CorrelationName + ".") +
                               Item.ColumnName;
  return Descending ? Text + " desc" : Text;
}

std::string ResultColumn(const TResultField& F) {
  std::string Text = (F.ResultName.empty() ? "_" : F.ResultName) + "=" +
                     DumpTree(F.Expression.get());
  // Marks a name that is not the default one, which the name itself would not reveal.
  if (!F.DefaultName) Text += " named";
  if (F.Aggregate) Text += " agg" + std::to_string(F.Aggregate);
  if (F.CountAll) Text += " countall";
  if (!F.ColumnName.empty()) {
    Text += " col:" + (F.CorrelationName.empty() ? "" : F.CorrelationName + ".") + F.ColumnName;
  }
  if (F.IsExpression) Text += " expr:\"" + F.ExpressionText + "\"";
  return Text;
}

std::string Source(const TSourceTable& T) {
  std::string Text = (T.InMemory ? "memory:" : "") + T.TableName;
  // The correlation name is left out when it equals the table name: "OUTER@14" against "OUTER
  // O@14".
  if (T.CorrelationName != T.TableName) Text += " " + T.CorrelationName;
  return Text + "@" + std::to_string(T.Position);
}

std::string Field(const TCreateField& F) {
  const TExpToken* Token = F.TypeToken.get();
  std::string Text;
  if (F.AddColumn) Text += "add ";
  if (F.RedefineColumn) Text += "redefine ";
  if (F.DropColumn) Text += "drop ";
  // Without a type token neither a name nor a type is printed, but the marks before and after
  // still are.
  if (Token != nullptr) {
    // A left operand puts another name in front, as in "A->B".
    if (Token->Left != nullptr) Text += Token->Left->Name + "->";
    Text += Token->Name;
    if (Token->DataType != 0) {
      Text += std::string(" ") + TypeName(Token->DataType);
      if (Token->SubType) Text += "/" + std::to_string(Token->SubType);
      // The scale appears only when it is not zero: size 10 and scale 2 give "(10,2)", scale 0
      // gives "(10)".
      Text += "(" + std::to_string(Token->DataSize);
      if (Token->Scale) Text += "," + std::to_string(Token->Scale);
      Text += ")";
    }
  }
  if (F.Position) Text += " at" + std::to_string(F.Position);
  // The Given flags decide, not the values, so a clause given as an empty string still shows, as
  // default=''.
  if (F.DescriptionGiven) Text += " desc='" + F.Description + "'";
  if (F.RequiredGiven) Text += " notnull";
  if (F.DefaultGiven) Text += " default='" + F.DefaultValue + "'";
  if (F.MinGiven) Text += " min='" + F.MinValue + "'";
  if (F.MaxGiven) Text += " max='" + F.MaxValue + "'";
  if (F.CharCaseGiven) Text += " case" + std::to_string(F.CharCase);
  return Text;
}

std::string Index(const TCreateIndex& I) {
  std::string Text;
  if (I.AddPrimary) Text += "add ";
  if (I.RedefinePrimary) Text += "redefine ";
  if (I.DropPrimary) Text += "drop ";
  Text += (I.Name.empty() ? "primary" : I.Name) + "(" + Join(I.FieldNames, ",") + ")";
  if (I.Unique) Text += " unique";
  if (I.Descending) Text += " desc";
  if (I.NoCase) Text += " nocase";
  if (I.Compression) Text += " compress" + std::to_string(I.Compression);
  return Text;
}

// Options with a default are shown when they differ from it or were given: a block size of 512 is
// silent unless the statement set it, and then prints "blob=512". Language, sort, password and
// commit interval depend on their Given flag alone.
std::string Options(const TDataQuery& Q) {
  std::vector<std::string> Set;
  if (Q.DescriptionGiven || !Q.Description.empty()) Set.push_back("desc='" + Q.Description + "'");
  if (Q.BlobBlockSize != 512 || Q.BlobBlockSizeGiven) {
    Set.push_back("blob=" + std::to_string(Q.BlobBlockSize));
  }
  if (Q.LanguageGiven) Set.push_back("lang=" + std::to_string(Q.LanguageId));
  if (Q.SortGiven) Set.push_back("sort=" + std::to_string(Q.SortId));
  if (Q.EncryptionGiven) Set.push_back("password='" + Q.Password + "'");
  if (Q.UserMajorGiven || Q.UserMajorVersion != 1) {
    Set.push_back("major=" + std::to_string(Q.UserMajorVersion));
  }
  if (Q.UserMinorGiven || Q.UserMinorVersion != 0) {
    Set.push_back("minor=" + std::to_string(Q.UserMinorVersion));
  }
  if (Q.LastAutoInc != -1) Set.push_back("lastautoinc=" + std::to_string(Q.LastAutoInc));
  if (Q.CommitIntervalGiven) Set.push_back("commit=" + std::to_string(Q.CommitInterval));
  return Join(Set, " ");
}

// Items are dereferenced before Show gets them, so the lists must hold non-null pointers. An empty
// list gives an empty text, and its line is dropped.
template <typename TList, typename TShow>
std::string List(const TList& Items, TShow Show, const char* Separator = ", ") {
  std::vector<std::string> Texts;
  for (const auto& Item : Items) Texts.push_back(Show(*Item));
  return Join(Texts, Separator);
}

void DumpQuery(std::ostringstream& Out, const TDataQuery& Q) {
  // The bound check keeps an unexpected kind from reading past the name table; it prints "?"
  // instead.
  Out << kKindNames[Q.StatementKind < 10 ? Q.StatementKind : 0];
  if (const std::string Set = Flags(Q); !Set.empty()) Out << " " << Set;
  Out << "\n";
  TLine Line{Out};
  Line.Add("target", Q.TargetName);
  Line.Add("index", Q.IndexName);
  Line.Add("columns", List(Q.ResultFields, ResultColumn, "; "));
  Line.Add("sources", List(Q.SourceTables, Source));
  Line.Add("where", DumpTree(Q.Condition.get()));
  Line.Add("group", List(Q.GroupByFields, [](const TGroupByField& G) { return ColumnItem(G); }));
  Line.Add("having", DumpTree(Q.HavingCondition.get()));
  Line.Add("order", List(Q.OrderByFields, [](const TOrderByField& O) {
             return ColumnItem(O, O.Descending != 0);
           }));
  Line.Add("targets", List(Q.TargetColumns, [](const TUpdateField& F) {
             return (F.CorrelationName.empty() ? "" : F.CorrelationName + ".") + F.ColumnName;
           }));
  // Shows both the parsed tree and the text kept beside it, so a mismatch between the two is
  // visible.
  Line.Add("values", List(Q.Values, [](const TUpdateValue& V) {
             return DumpTree(V.Expression.get()) + " \"" + V.Text + "\"";
           }));
  Line.Add("fields", List(Q.ColumnDefinitions, Field, "; "));
  Line.Add("indexes", List(Q.IndexDefinitions, Index, "; "));
  Line.Add("options", Options(Q));
}

}  // namespace

// A null node gives an empty text, which makes DumpQuery leave out the line of a missing
// condition. Constants, columns and sub-selects return early; other nodes print their text,
// operands and brackets.
std::string DumpTree(const TExpToken* Node) {
  if (Node == nullptr) return "";
  if (Node->Kind == kTokenConstant) return Constant(Node);
  if (Node->Kind == kTokenColumn) return Node->Text;
  if (Node->Kind == kTokenSubSelect) return "(SELECT)";
  std::string Text = "(" + Node->Text;
  if (Node->JoinKind) Text += "/" + std::to_string(Node->JoinKind);
  for (const TExpToken* Operand : {Node->Left, Node->Right}) {
    // Operands are chained through Next, and the parent walks the chain: a and b chained on the
    // left with c on the right give "(f a b c)". The recursive call prints one operand and ignores
    // that operand's own Next.
    for (; Operand != nullptr; Operand = Operand->Next) Text += " " + DumpTree(Operand);
  }
  if (Node->Third != nullptr) Text += " " + DumpTree(Node->Third);
  return Text + ")";
}

std::string DumpModel(const TQueryStatement& Statement) {
  std::ostringstream Out;
  for (std::size_t I = 0; I < Statement.Queries.size(); ++I) {
    // The first query has no heading, so a statement with a single query starts directly with its
    // kind.
    if (I > 0) Out << "query " << I << ": ";
    DumpQuery(Out, *Statement.Queries[I]);
  }
  if (!Statement.Params.empty()) Out << "params: " << Statement.Params.size() << "\n";
  std::string Text = Out.str();
  // Drops the final line break, so expected strings need not end with one.
  if (!Text.empty() && Text.back() == '\n') Text.pop_back();
  return Text;
}

std::string ParseAndDump(std::string_view Text) {
  // Parsing alone needs no directory here, hence the null pointer.
  TQueryStatement Statement(nullptr);
  std::int32_t Position = 0;
  const std::string Error = EngineErrorOf([&] { Statement.ParseStatement(Text, Position); });
  // After a failure the half-filled model is not dumped; the error text is returned in its place.
  return Error == "no error" ? DumpModel(Statement) : Error;
}

}  // namespace norvik::sql_test
