// Expressions at the edges of size: nesting up to and beyond the limit, very
// long flat chains and IN lists, text results that would grow without bound,
// and sizes and stored values at the ends of their ranges.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/storage/engine_error_codes.h"
#include "engine/storage/expr/constant_list.h"
#include "engine/storage/expr/expr_test_support.h"
#include "engine/storage/expr/run_on_stack.h"
#include "engine/storage/expr/expression_eval.h"
#include "engine/storage/expr/expression_parser.h"
#include "engine/storage/expr/expression_values.h"
#include "engine/storage/field_types.h"

namespace norvik {
namespace {

using namespace expr_test;

const std::string F = "10051: Filter error for table 'CUST' - ";

std::string Repeat(std::string_view Part, int Count) {
  std::string Result;
  Result.reserve(Part.size() * static_cast<std::size_t>(Count));
  for (int I = 0; I < Count; ++I) Result += Part;
  return Result;
}

// Terms joined by Operator: First Operator Term(1) Operator ... Term(Count - 1).
std::string Chain(std::string_view First, std::string_view Operator, int Count,
                  const std::function<std::string(int)>& Term) {
  std::string Result(First);
  for (int I = 1; I < Count; ++I) {
    Result += Operator;
    Result += Term(I);
  }
  return Result;
}

class ExpressionLimits : public ::testing::Test {
 protected:
  ExpressionLimits()
      : Row(Table.Record({{"NAME", "SMITH"}, {"QTY", "7"}, {"ACTIVE", "1"}, {"TS", "2001-02-03"}})) {
    Context.Reader = &Table;
    Context.ErrorCode = kFilterError;
    Context.TableName = "CUST";
  }

  TExpToken* Typed(std::string_view Text) {
    TTokenHolder Tree(ParseText(Text, kFilterParseFlags, false));
    ResolveExpression(FilterTyping(&Table), true, nullptr, Tree.get());
    return Tree.release();
  }

  // The value of a typed tree for a record, evaluated directly and through the
  // filter's working copy (both must agree).
  std::string Evaluate(const TExpToken* Tree, const std::vector<std::uint8_t>& Record) {
    TTokenHolder Direct(EvaluateExpression(Tree, Record.data(), Context));
    TTokenHolder Working(BuildFilterTree(Tree, Context, false, false));
    TTokenHolder Filtered(EvaluateExpression(Working.get(), Record.data(), Context));
    const std::string Result = ShowValue(Direct.get());
    EXPECT_EQ(ShowValue(Filtered.get()), Result);
    return Result;
  }

  // The value of a filter text for Row, or the error it raises.
  std::string Filter(std::string_view Text) {
    std::string Result;
    const std::string Error = EngineErrorOf([&] {
      TTokenHolder Tree(Typed(Text));
      Result = Evaluate(Tree.get(), Row);
    });
    return Error == "no error" ? Result : Error;
  }

  TTestTable Table = MakeTestTable();
  std::vector<std::uint8_t> Row;
  TEvaluationContext Context;
};

// ---- Nesting ----------------------------------------------------------------

struct TNestingShape {
  const char* Open;
  const char* Core;
  const char* Close;
  const char* Tail;
  // The value at an even and at an odd depth.
  const char* Even;
  const char* Odd;
};

const TNestingShape kNestingShapes[] = {
    {"(", "QTY", ")", " = 7", "TRUE", "TRUE"},
    {"-(", "QTY", ")", " = 7", "TRUE", "FALSE"},
    {"NOT (", "QTY = 7", ")", "", "TRUE", "FALSE"},
    {"UPPER(", "NAME", ")", " = 'SMITH'", "TRUE", "TRUE"},
    {"QTY - QTY + (", "0", ")", " = 0", "TRUE", "TRUE"},
    {"ABS(-(", "QTY", "))", " = 7", "TRUE", "TRUE"},
};

std::string Nested(const TNestingShape& Shape, int Depth) {
  return Repeat(Shape.Open, Depth) + Shape.Core + Repeat(Shape.Close, Depth) + Shape.Tail;
}

TEST_F(ExpressionLimits, NestingUpToTheLimitWorksAndDeeperIsRefusedAsASyntaxError) {
  const std::string Refused = F + "Expressions nested more than " +
                              std::to_string(kMaxExpressionNesting) +
                              " levels deep (parentheses, functions or sub-selects) are not "
                              "allowed in filter expression";
  for (const auto& Shape : kNestingShapes) {
    // ABS(-( opens two levels per repetition.
    const int PerStep = std::string_view(Shape.Close).size() == 2 ? 2 : 1;
    const int Deepest = kMaxExpressionNesting / PerStep;
    EXPECT_EQ(Filter(Nested(Shape, Deepest)), Deepest % 2 == 0 ? Shape.Even : Shape.Odd)
        << Shape.Open;
    EXPECT_EQ(Filter(Nested(Shape, Deepest + 1)), Refused) << Shape.Open;
    // The depth that overflowed the stack before.
    EXPECT_EQ(Filter(Nested(Shape, 7000)), Refused) << Shape.Open;
  }
}

TEST_F(ExpressionLimits, TheDeepestAcceptedNestingNeedsAFractionOfTheMainStack) {
  // The main thread has 8 MB; everything done with the deepest accepted
  // nesting fits in a quarter of that, sanitizers included.
  RunOnStack(2 * 1024 * 1024, [&] {
    for (const auto& Shape : kNestingShapes) {
      const int PerStep = std::string_view(Shape.Close).size() == 2 ? 2 : 1;
      const std::string Value = Filter(Nested(Shape, kMaxExpressionNesting / PerStep));
      EXPECT_TRUE(Value == "TRUE" || Value == "FALSE") << Shape.Open << ": " << Value;
    }
  });
}

TEST_F(ExpressionLimits, TypingRefusesTreesNestedBeyondItsLimit) {
  // Trees built without the parser: a run of unary minus signs over 1.
  const auto Signs = [](int Count) {
    TExpToken* Tree = AcquireToken();
    Tree->Kind = kTokenConstant;
    Tree->DataType = kFieldInteger;
    WriteValue<std::int32_t>(Tree, 1);
    for (int I = 0; I < Count; ++I) {
      TExpToken* Sign = AcquireToken();
      Sign->Kind = kTokenUnary;
      Sign->Operator = kOpNegate;
      Sign->Text = "-";
      Sign->Left = Tree;
      Tree = Sign;
    }
    return Tree;
  };
  const auto Type = [&](int Count) {
    return EngineErrorOf([&] {
      TTokenHolder Tree(Signs(Count));
      ResolveExpression(FilterTyping(&Table), false, nullptr, Tree.get());
      TTokenHolder Value(EvaluateExpression(Tree.get(), nullptr, Context));
      EXPECT_EQ(ShowValue(Value.get()), Count % 2 == 0 ? "int 1" : "int -1");
    });
  };
  RunOnStack(2 * 1024 * 1024, [&] { EXPECT_EQ(Type(kMaxTypingDepth - 1), "no error"); });
  const std::string Refused = F + "Expression nested more than " +
                              std::to_string(kMaxTypingDepth) +
                              " levels deep in filter expression";
  EXPECT_EQ(Type(kMaxTypingDepth), Refused);
  EXPECT_EQ(Type(200000), Refused);  // and the tree is freed without recursing
}

// Typing recurses per level, evaluation does not: a run of signs is computed
// from its operand outwards, so the deepest typed run evaluates (directly and
// through the filter's working copy) on a stack far too small for a frame per
// sign, and reads its column once.
TEST_F(ExpressionLimits, RunsOfSignsEvaluateWithoutStackPerSign) {
  struct TCase {
    int Signs;
    bool PlusSigns;  // every other sign a plus sign
    const char* Value;
  } const Cases[] = {{kMaxTypingDepth - 1, false, "int -7"},
                     {kMaxTypingDepth - 2, false, "int 7"},
                     {kMaxTypingDepth - 1, true, "int 7"},
                     {1, false, "int -7"}};
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Signs);
    TExpToken* Column = AcquireToken();
    Column->Kind = kTokenColumn;
    Column->Name = Column->Text = "QTY";
    TTokenHolder Tree(Column);
    for (int I = 0; I < Case.Signs; ++I) {
      TExpToken* Sign = AcquireToken();
      const bool Plus = Case.PlusSigns && I % 2 == 1;
      Sign->Kind = kTokenUnary;
      Sign->Operator = Plus ? kOpPlusSign : kOpNegate;
      Sign->Text = Plus ? "+" : "-";
      Sign->Left = Tree.release();
      Tree.reset(Sign);
    }
    ResolveExpression(FilterTyping(&Table), false, nullptr, Tree.get());
    Table.Reads = 0;
    RunOnStack(256 * 1024, [&] { EXPECT_EQ(Evaluate(Tree.get(), Row), Case.Value); });
    EXPECT_EQ(Table.Reads, 2);  // once directly, once through the working copy
  }
}

// ---- Long flat chains -------------------------------------------------------

constexpr int kChainTerms = 30000;

TEST_F(ExpressionLimits, FlatChainsOfThirtyThousandTermsParseTypeEvaluateAndFree) {
  const auto Same = [](std::string Term) { return [Term](int) { return Term; }; };
  const std::string Ys((kChainTerms - 1) / 1000, 'y');
  struct TChainCase {
    std::string Text;
    std::string Expected;
  };
  const TChainCase Cases[] = {
      {Chain("QTY", " + ", kChainTerms, Same("QTY")) + " = " + std::to_string(7 * kChainTerms),
       "TRUE"},
      {Chain("QTY", " - ", kChainTerms, Same("QTY")) + " = " +
           std::to_string(7 - 7 * (kChainTerms - 1)),
       "TRUE"},
      {Chain("QTY = 7", " AND ", kChainTerms, Same("QTY = 7")), "TRUE"},
      {Chain("QTY = 8", " AND ", kChainTerms, Same("QTY = 7")), "FALSE"},
      {Chain("QTY = 7", " OR ", kChainTerms, Same("QTY = 1")), "TRUE"},
      {Chain("QTY = 1", " OR ", kChainTerms, Same("QTY = 1")), "FALSE"},
      // The same walked as comparisons: a run over one column is one IN list.
      {Chain("QTY = 7", " OR ", kChainTerms, [](int I) { return I % 2 ? "SMALL = 1" : "QTY = 1"; }), "TRUE"},
      {Chain("QTY = 1", " OR ", kChainTerms, [](int I) { return I % 2 ? "SMALL = 1" : "QTY = 1"; }), "FALSE"},
      {Chain("NAME", " || ", kChainTerms,
             [](int I) { return I % 1000 == 0 ? std::string("'y'") : std::string("''"); }) +
           " = 'SMITH" + Ys + "'",
       "TRUE"},
  };
  for (const auto& C : Cases) {
    const std::size_t Before = ExpTokenStack().Count();
    {
      TTokenHolder Tree(Typed(C.Text));
      EXPECT_EQ(Evaluate(Tree.get(), Row), C.Expected) << C.Text.substr(0, 60);
      // Copies and questions about whole trees walk the chain too.
      TTokenHolder Copy(CopyExpression(Tree.get()));
      EXPECT_TRUE(ExpressionsEqual(Tree.get(), Copy.get()));
      EXPECT_TRUE(ExpressionUsesField(Copy.get()));
      EXPECT_FALSE(ExpressionHasAggregate(Copy.get()));
    }
    // Every token of the chain and of its values went back to the pool.
    EXPECT_GE(ExpTokenStack().Count(), Before);
  }
}

TEST_F(ExpressionLimits, AndChainsStillEvaluateTheirRightOperandFirst) {
  // A false last term decides the whole chain: no other column is read.
  const std::string Text = Chain("QTY = 7", " AND ", kChainTerms, [](int) { return "QTY = 7"; }) +
                           " AND QTY = 8";
  TTokenHolder Tree(Typed(Text));
  Table.Reads = 0;
  TTokenHolder Value(EvaluateExpression(Tree.get(), Row.data(), Context));
  EXPECT_EQ(ShowValue(Value.get()), "FALSE");
  EXPECT_EQ(Table.Reads, 1);
}

TEST_F(ExpressionLimits, NullComparisonsComeOutOfALongChain) {
  const std::string Mixed = Chain("QTY IS NULL", " AND ", kChainTerms,
                                  [](int I) { return I % 2 ? "QTY = 7" : "QTY IS NULL"; });
  const std::string Expected =
      Chain("QTY = 7", " AND ", kChainTerms / 2, [](int) { return "QTY = 7"; });
  TExpToken* Tree = ParseText(Mixed, kFilterParseFlags, false);
  EXPECT_FALSE(RemoveNullComparisons(Tree));
  TTokenHolder Held(Tree);
  TTokenHolder Wanted(ParseText(Expected, kFilterParseFlags, false));
  EXPECT_TRUE(ExpressionsEqual(Held.get(), Wanted.get()));

  TExpToken* AllNull =
      ParseText(Chain("QTY IS NULL", " OR ", kChainTerms, [](int) { return "QTY IS NOT NULL"; }),
                kFilterParseFlags, false);
  EXPECT_TRUE(RemoveNullComparisons(AllNull));
  EXPECT_EQ(AllNull, nullptr);
}

// Two columns in turn, so that the chain keeps its comparisons (a long run
// over one column would be one IN list).
TEST_F(ExpressionLimits, TreeQueriesFollowLongChains) {
  const auto Term = [](int I) { return I % 2 ? "SMALL = 7" : "QTY = 7"; };
  TTokenHolder Tree(Typed(Chain("QTY = 7", " OR ", kChainTerms, Term)));
  EXPECT_TRUE(TopIsOr(Tree.get()));
  const TExpToken* Bottom = Tree.get();
  while (Bottom->Left != nullptr && Bottom->Left->Kind == kTokenBinary) Bottom = Bottom->Left;
  EXPECT_FALSE(IsUnderNot(Bottom));
  TTokenHolder Negated(Typed("NOT (" + Chain("QTY = 7", " OR ", kChainTerms, Term) + ")"));
  EXPECT_FALSE(TopIsOr(Negated.get()));
  Bottom = Negated->Left;
  while (Bottom->Left != nullptr && Bottom->Left->Kind == kTokenBinary) Bottom = Bottom->Left;
  EXPECT_TRUE(IsUnderNot(Bottom));
}

// ---- IN lists ---------------------------------------------------------------

TEST_F(ExpressionLimits, AnInListOfAHundredThousandValues) {
  constexpr int kValues = 100000;
  const std::string Values =
      Chain("0", ", ", kValues, [](int I) { return std::to_string(I); }) + ")";
  struct TProbe {
    int Qty;
    const char* In;
  };
  const TProbe Probes[] = {{0, "TRUE"}, {kValues / 2, "TRUE"}, {kValues - 1, "TRUE"},
                           {kValues, "FALSE"}, {-1, "FALSE"}};
  TTokenHolder In(Typed("QTY IN (" + Values));
  TTokenHolder NotIn(Typed("QTY NOT IN (" + Values));
  // The filter's working copies convert every value once.
  TTokenHolder InCopy(BuildFilterTree(In.get(), Context, false, false));
  TTokenHolder NotInCopy(BuildFilterTree(NotIn.get(), Context, false, false));
  for (const auto& Probe : Probes) {
    const auto Record = Table.Record({{"QTY", std::to_string(Probe.Qty)}});
    const auto Value = [&](const TTokenHolder& Tree) {
      TTokenHolder Result(EvaluateExpression(Tree.get(), Record.data(), Context));
      return ShowValue(Result.get());
    };
    const std::string Out = std::string(Probe.In) == "TRUE" ? "FALSE" : "TRUE";
    EXPECT_EQ(Value(In), Probe.In) << Probe.Qty;
    EXPECT_EQ(Value(InCopy), Probe.In) << Probe.Qty;
    EXPECT_EQ(Value(NotIn), Out) << Probe.Qty;
    EXPECT_EQ(Value(NotInCopy), Out) << Probe.Qty;
  }
  TTokenHolder Copy(CopyExpression(In.get()));
  EXPECT_TRUE(ExpressionsEqual(In.get(), Copy.get()));
  // The values are kept as one compact list: the copy holds all of them.
  ASSERT_EQ(ListValueCount(Copy.get()), static_cast<std::size_t>(kValues));
  std::string Last;
  ForEachListValue(Copy.get(), [&](const TExpToken& Value) {
    Last = ShowValue(&Value);
    return true;
  });
  EXPECT_EQ(Last, "int " + std::to_string(kValues - 1));
}

// A long list of constants is kept as values, not a token each: the typed
// tree and the filter's converted copy of a hundred thousand values take a
// few dozen bytes a value (with the sorted set the filter tests records
// by), where a token per value took several hundred.
TEST_F(ExpressionLimits, AHundredThousandValueListTakesNoTokenPerValue) {
  constexpr int kValues = 100000;
  const std::string Integers = Chain("0", ", ", kValues, [](int I) { return std::to_string(I); });
  const std::string Texts = Chain("'N0'", ", ", kValues, [](int I) { return "'N" + std::to_string(I) + "'"; });
  for (const std::string& Text : {"QTY IN (" + Integers + ")", "NAME NOT IN (" + Texts + ")",
                                 "F IN (" + Integers + ")"}) {
    SCOPED_TRACE(Text.substr(0, 20));
    const auto Before = GetEngineHeapCounters();
    TTokenHolder Tree(Typed(Text));
    TTokenHolder Working(BuildFilterTree(Tree.get(), Context, false, false));
    const auto After = GetEngineHeapCounters();
    EXPECT_EQ(ListValueCount(Tree.get()), static_cast<std::size_t>(kValues));
    EXPECT_EQ(ListValueCount(Working.get()), static_cast<std::size_t>(kValues));
    EXPECT_LT(After.AllocatedBytes - Before.AllocatedBytes, std::int64_t{200} * kValues);
    EXPECT_LT(After.LiveBlocks - Before.LiveBlocks, 100);
  }
}

// A long list turns back into a token per value where one value is not a
// plain constant (a sign, here), and keeps each value's text for messages:
// a value that does not fit the tested column is named as in a short list.
TEST_F(ExpressionLimits, LongListsKeepEveryValueAndItsText) {
  const std::string Ten = "1, 2, 3, 4, 5, 6, 7, 8, 9, 10";
  struct TCase {
    std::string Text;
    bool Compact;
    std::size_t Values;
    const char* Result;
  } const Cases[] = {
      {"QTY IN (" + Ten + ")", true, 10, "TRUE"},
      {"QTY IN (" + Ten + ", -7)", false, 11, "TRUE"},
      {"QTY IN (-7, " + Ten + ")", false, 11, "TRUE"},
      {"QTY NOT IN (" + Ten + ", NULL)", true, 11, "FALSE"},
      {"TS IN ('2001-02-01', '2001-02-02', '2001-02-03', '2001-02-04', '2001-02-05', '2001-02-06', "
       "'2001-02-07', '2001-02-08')",
       true, 8, "TRUE"},
      {"TS IN ('2001-02-01', '2001-02-02', '2001-02-04', '2001-02-05', '2001-02-06', "
       "'2001-02-07', '2001-02-08', '2001-02-09')",
       true, 8, "FALSE"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Text);
    TTokenHolder Tree(Typed(Case.Text));
    EXPECT_EQ(ListValueCount(Tree.get()), Case.Values);
    EXPECT_EQ(Tree->Right->Kind == kTokenConstantList, Case.Compact);
    EXPECT_EQ(Evaluate(Tree.get(), Row), Case.Result);
  }
  const std::string Mismatch = F + "Type mismatch between IN operator and expression 'x7' in filter expression";
  EXPECT_EQ(Filter("QTY IN ('x7')"), Mismatch);
  EXPECT_EQ(Filter("QTY IN (" + Ten + ", 'x7')"), Mismatch);
  EXPECT_EQ(Filter("TS IN (" + Chain("'2001-02-01'", ", ", 9, [](int) { return "'2001-02-02'"; }) + ", 'x7')"),
            F + "Date, time, or timestamp expression expected, instead found 'x7' in filter expression");
}

// ---- Text results -----------------------------------------------------------

TEST_F(ExpressionLimits, NestedReplaceFailsBeforeItsResultOutgrowsEveryText) {
  const std::string Thousand = "'" + std::string(1000, 'A') + "'";
  const auto Replace = [&](const std::string& In) {
    return "REPLACE('A' WITH " + Thousand + " IN " + In + ")";
  };
  // 4 characters, then 4,000, then 4,000,000 (still a text), then 4 billion.
  const std::string Three = Replace(Replace(Replace("'AAAA'")));
  EXPECT_EQ(Filter(Three + " = 'A'"),
            F + "Result of REPLACE function is longer than " +
                std::to_string(kMaxTextResultSize) + " bytes");
  EXPECT_EQ(Filter(Replace(Replace("'AAAA'")) + " = 'A'"), "FALSE");
  EXPECT_EQ(Filter("REPLACE('A' WITH 'BB' IN REPLACE('A' WITH 'AA' IN 'ABA')) = 'BBBBBBBBB'"),
            "TRUE");
}

TEST_F(ExpressionLimits, ConcatenationSizesAreCheckedWhenTyped) {
  const auto Text = [](std::int32_t Size) {
    TExpToken* Constant = AcquireToken();
    Constant->Kind = kTokenConstant;
    Constant->DataType = kFieldString;
    Constant->IsParameter = 1;  // a bound parameter: never taken for a column name
    Constant->SetDataSize(Size);
    return Constant;
  };
  const auto Concatenation = [&](std::int32_t Left, std::int32_t Right) {
    return EngineErrorOf([&] {
      TTokenHolder Node(AcquireToken());
      Node->Kind = kTokenBinary;
      Node->Operator = kOpAdd;
      Node->Text = "||";
      Node->Left = Text(Left);
      Node->Right = Text(Right);
      ResolveExpression(FilterTyping(&Table), false, nullptr, Node.get());
      EXPECT_EQ(Node->DataSize, Left + Right - 1);
    });
  };
  EXPECT_EQ(Concatenation(kMaxTextResultSize / 2, kMaxTextResultSize / 2), "no error");
  EXPECT_EQ(Concatenation(kMaxTextResultSize, 2),
            F + "Result of concatenation is longer than " + std::to_string(kMaxTextResultSize) +
                " bytes in filter expression");
}

// ---- Ranges -----------------------------------------------------------------

TEST_F(ExpressionLimits, SizesAtTheEndOfTheIntegerRange) {
  const std::string TooLong =
      F + "Length argument must be an integer greater than 0 and less than or equal to 250 in "
          "filter expression";
  EXPECT_EQ(Filter("CAST(NAME AS CHAR(2147483647)) = 'A'"), TooLong);
  EXPECT_EQ(Filter("CAST(NAME AS VARCHAR(2147483647)) = 'A'"), TooLong);
  EXPECT_EQ(Filter("SUBSTRING(NAME FROM 2 FOR 2147483647) = 'MITH'"), "TRUE");
  EXPECT_EQ(Filter("SUBSTRING(NAME FROM 2147483647 FOR 2147483647) IS NULL"), "TRUE");
  EXPECT_EQ(Filter("SUBSTRING(NAME FROM 2147483647) IS NULL"), "TRUE");
  // The typed size of a length beyond the text is that of the longest string.
  TTokenHolder Tree(Typed("SUBSTRING(NAME FROM 2 FOR 2147483647) = 'A'"));
  EXPECT_EQ(Tree->Left->DataSize, 256);
  TTokenHolder Short(Typed("SUBSTRING(NAME FROM 2 FOR 30) = 'A'"));
  EXPECT_EQ(Short->Left->DataSize, 31);
}

// The test table, optionally with a raw stored timestamp that no calendar day
// matches.
class TRawStampTable : public TTestTable {
 public:
  TRawStampTable() : TTestTable(MakeTestTable()) {}
  void ReadColumn(const std::uint8_t* Record, TExpToken& Value) override {
    TTestTable::ReadColumn(Record, Value);
    if (Raw && Value.FieldNo == FieldNumber("TS")) WriteValue<double>(&Value, Stamp);
  }
  bool Raw = false;
  double Stamp = 0;
};

TEST_F(ExpressionLimits, TimestampsBeyondEveryDayHaveNoDifferenceAndNoParts) {
  TRawStampTable Table;
  Context.Reader = &Table;
  const auto Record =
      Table.Record({{"TS", "2001-02-03 01:00:00"}, {"D", "2001-02-01"}, {"T", "01:00:00"}});
  const auto Value = [&](std::string_view Text) {
    TTokenHolder Tree(ParseText(Text, kFilterParseFlags, false));
    ResolveExpression(FilterTyping(&Table), false, nullptr, Tree.get());
    TTokenHolder Result(EvaluateExpression(Tree.get(), Record.data(), Context));
    return ShowValue(Result.get());
  };
  EXPECT_EQ(Value("TS - D"), "int 2");
  EXPECT_EQ(Value("TS - T"), "int 0");
  EXPECT_EQ(Value("EXTRACT(HOUR FROM TS)"), "int 1");

  Table.Raw = true;
  const double Beyond[] = {1e300,
                           -1e300,
                           9.3e18 * 86400000.0,
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()};
  for (const double Stamp : Beyond) {
    Table.Stamp = Stamp;
    EXPECT_EQ(Value("TS - D"), "NULL") << Stamp;
    EXPECT_EQ(Value("TS - T"), "NULL") << Stamp;
    EXPECT_EQ(Value("EXTRACT(YEAR FROM TS)"), "int 0") << Stamp;
    EXPECT_EQ(Value("EXTRACT(SECOND FROM TS)"), "int 0") << Stamp;
  }
  // A day beyond 32 bits but within 64 still has a difference (wrapped to 32
  // bits like every integer result).
  Table.Stamp = 3e9 * 86400000.0;
  EXPECT_NE(Value("TS - D"), "NULL");
  EXPECT_EQ(Value("EXTRACT(YEAR FROM TS)"), "int 0");
}

}  // namespace
}  // namespace norvik
