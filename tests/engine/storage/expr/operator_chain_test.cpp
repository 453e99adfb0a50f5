// Long chains of + - and || kept as one node: the parser makes the node from
// a run of 64 steps, and every chain gives the type, the value for every
// record and the error that the binary links of its text give (the links
// are made from the node by ExpandOperatorChain, which the tests check
// against the parser's own links).

#include "engine/storage/expr/operator_chain.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/storage/expr/expr_test_support.h"
#include "engine/storage/expr/expression_eval.h"
#include "engine/storage/expr/expression_parser.h"
#include "engine/storage/field_types.h"

namespace norvik {
namespace {

using namespace expr_test;

// First, then Links steps: Step(1) ... Step(Links), each " op operand".
std::string ChainText(const std::string& First, std::size_t Links,
                      const std::function<std::string(std::size_t)>& Step) {
  std::string Text = First;
  for (std::size_t I = 1; I <= Links; ++I) Text += Step(I);
  return Text;
}

std::string Cycle(std::size_t I, const std::vector<std::string>& Steps) {
  return Steps[I % Steps.size()];
}

class OperatorChains : public ::testing::Test {
 protected:
  OperatorChains() {
    Context.Reader = &Table;
    const char* Quantities[] = {nullptr, "-5", "7", "2147483647"};
    const char* Floats[] = {nullptr, "2.5", "-0.1"};
    const char* Names[] = {nullptr, "SMITH", ""};
    for (const char* Qty : Quantities) {
      for (const char* F : Floats) {
        for (const char* Name : Names) {
          std::map<std::string, std::string> Values{{"CITY", "PARIS"}, {"W", "3"}, {"D", "2001-02-03"},
                                                    {"AMOUNT", "1.25"}, {"MONEY", "10.5"}};
          if (Qty != nullptr) Values["QTY"] = Values["SMALL"] = Qty;
          if (F != nullptr) Values["F"] = F;
          if (Name != nullptr) Values["NAME"] = Name;
          Rows.push_back(Table.Record(Values));
        }
      }
    }
  }

  // Text parsed as a filter's expression and typed; with Expand, its chain
  // nodes made binary links first: the tree the parser builds without them.
  TExpToken* Typed(const std::string& Text, bool Expand) {
    TTokenHolder Tree(ParseText(Text, kFilterParseFlags, false));
    if (Expand) ExpandAll(Tree.get());
    ResolveExpression(FilterTyping(&Table), false, nullptr, Tree.get());
    return Tree.release();
  }

  static void ExpandAll(TExpToken* Node) {
    for (; Node != nullptr; Node = Node->Left) {
      if (Node->Kind == kTokenOperatorChain) ExpandOperatorChain(Node);
      ExpandAll(Node->Third);
      for (TExpToken* Element = Node->Right; Element != nullptr; Element = Element->Next) {
        ExpandAll(Element);
      }
    }
  }

  // The value of Tree for Row: its text, type, size and null flag.
  std::string ValueOf(const TExpToken* Tree, const std::vector<std::uint8_t>& Row) {
    TTokenHolder Value(EvaluateExpression(Tree, Row.data(), Context));
    return ShowValue(Value.get()) + " size " + std::to_string(Value->DataSize) +
           (Value->IsNull ? " null" : "");
  }

  static std::string TypeOf(const TExpToken* Tree) {
    return std::to_string(Tree->DataType) + "/" + std::to_string(Tree->SubType) + "/" +
           std::to_string(Tree->DataSize) + "/" + std::to_string(Tree->Scale);
  }

  TTestTable Table = MakeTestTable();
  std::vector<std::vector<std::uint8_t>> Rows;
  TEvaluationContext Context;
};

// From the 64th step of a run on, the steps are one node; its binary links
// are the parser's for the same text. A term that is neither a constant nor
// a column (a function, a product, a parameter) ends the run, and the next
// run starts above it.
TEST_F(OperatorChains, RunsOf64StepsAreOneNodeWhoseLinksAreTheParsersOwn) {
  const std::vector<std::string> Steps = {" + 1", " - QTY", " || 'ab'", " + 2.5", " - X.F", " + ''"};
  const auto Step = [&](std::size_t I) { return Cycle(I, Steps); };
  for (const std::size_t Links : {std::size_t{63}, std::size_t{64}, std::size_t{300}}) {
    SCOPED_TRACE(Links);
    const std::string Text = ChainText("NAME", Links, Step);
    TTokenHolder Parsed(ParseText(Text, kFilterParseFlags, false));
    EXPECT_EQ(Parsed->Kind, Links < kOperatorChainFrom ? kTokenBinary : kTokenOperatorChain);
    // The same links with the first Links - 1 steps in parentheses: a run
    // too short to be a node, and one step above it.
    const std::string Binary = "(" + ChainText("NAME", Links - 1, Step) + ")" + Step(Links);
    TTokenHolder Reference(ParseText(Binary, kFilterParseFlags, false));
    // Beyond 64 steps the parenthesized run is a node too.
    ExpandAll(Reference.get());
    ExpandAll(Parsed.get());
    EXPECT_TRUE(ExpressionsEqual(Parsed.get(), Reference.get()));
  }
  const std::string Long = ChainText("1", 70, Step);
  TTokenHolder Broken(ParseText(Long + " + ABS(QTY) * 2" + ChainText("", 70, Step), kFilterParseFlags, false));
  ASSERT_EQ(Broken->Kind, kTokenOperatorChain);
  EXPECT_EQ(Broken->Chain->Count(), 70u);
  ASSERT_EQ(Broken->Left->Kind, kTokenBinary);
  EXPECT_EQ(Broken->Left->Right->Operator, kOpMultiply);
  EXPECT_EQ(Broken->Left->Left->Kind, kTokenOperatorChain);
}

// Every chain gives the type and, for every record (NULLs among them), the
// value its binary links give, at lengths below and above the node's
// threshold: integers wrapping at 32 bits, mixed + and -, columns among the
// constants, floats, texts with NULL and empty values, and the chains that
// typing turns back into links (a float or a float column after integer
// steps, a word's subtraction, dates, decimals, a memo, a string naming a
// column). (Steps cycle from the second of a case's list.)
TEST_F(OperatorChains, ChainsGiveTheTypesAndValuesOfTheirLinks) {
  struct TCase {
    std::string First;
    std::vector<std::string> Steps;
    bool StaysNode;  // typed as one node when long
  };
  const std::vector<TCase> Cases = {
      {"QTY", {" + 2000000000", " - 7", " + 1"}, true},
      {"QTY", {" + SMALL", " - 3", " - QTY", " + 2147483647"}, true},
      {"7", {" - SMALL", " + 1"}, true},
      {"F", {" + 0.1", " - QTY", " + 1", " - 1e300"}, true},
      {"QTY", {" + 0.5", " - F", " + 3"}, true},
      {"MONEY", {" + 1", " - F"}, true},
      {"'QTY'", {" + 1", " - 2"}, true},
      {"NAME", {" || 'ab'", " || CITY", " + ''", " || NAME"}, true},
      {"'x'", {" || NAME", " || #65"}, true},
      {"QTY", {" + 1", " + 1", " + 2.5"}, false},
      {"QTY", {" - F", " + 1", " + 2"}, false},
      {"W", {" + 1", " - 1"}, false},
      {"D", {" + 1", " - 2"}, false},
      {"AMOUNT", {" + 1", " - 2"}, false},
      {"NAME", {" || 'ab'", " || 'CITY'"}, false},
      {"NAME", {" || MEMO", " || 'a'"}, false},
  };
  for (const TCase& Case : Cases) {
    for (const std::size_t Links : {std::size_t{10}, std::size_t{64}, std::size_t{130}}) {
      const std::string Text = ChainText(Case.First, Links, [&](std::size_t I) { return Cycle(I, Case.Steps); });
      SCOPED_TRACE(Text.substr(0, 80) + " links " + std::to_string(Links));
      TTokenHolder Chain(Typed(Text, false));
      TTokenHolder Links_(Typed(Text, true));
      const bool Node = Links >= kOperatorChainFrom && Case.StaysNode;
      EXPECT_EQ(Chain->Kind, Node ? kTokenOperatorChain : kTokenBinary);
      EXPECT_EQ(TypeOf(Chain.get()), TypeOf(Links_.get()));
      for (const auto& Row : Rows) ASSERT_EQ(ValueOf(Chain.get(), Row), ValueOf(Links_.get(), Row));
      // A filter's working copy shares the chain's terms and gives its values.
      TTokenHolder Working(BuildFilterTree(Chain.get(), Context, false, false));
      if (Node) {
        EXPECT_EQ(Working->Chain, Chain->Chain);
      }
      EXPECT_TRUE(ExpressionsEqual(Working.get(), Chain.get()));
      for (const auto& Row : Rows) ASSERT_EQ(ValueOf(Working.get(), Row), ValueOf(Links_.get(), Row));
    }
  }
}

// A chain that its links would refuse is refused with their message: a type
// mismatch, NULL, an unknown column, and a text beyond the longest that an
// expression computes, which is refused by typing, before any record.
TEST_F(OperatorChains, ChainsAreRefusedAsTheirLinksAre) {
  // 64 steps of 264 KB: just beyond the 16 MB that a text may take.
  const std::string Big(264 * 1024, 'b');
  const std::vector<std::string> Texts = {
      ChainText("QTY", 100, [](std::size_t I) { return I == 80 ? " + 'ab'" : " + 1"; }),
      ChainText("QTY", 100, [](std::size_t I) { return I == 90 ? " - NULL" : " - 1"; }),
      ChainText("QTY", 100, [](std::size_t I) { return I == 70 ? " + NOPE" : " + QTY"; }),
      ChainText("NAME", 64, [&](std::size_t) { return " || '" + Big + "'"; }),
  };
  for (const std::string& Text : Texts) {
    SCOPED_TRACE(Text.substr(0, 60));
    const std::string Error = EngineErrorOf([&] { TTokenHolder Tree(Typed(Text, false)); });
    EXPECT_NE(Error, "no error");
    EXPECT_EQ(Error, EngineErrorOf([&] { TTokenHolder Tree(Typed(Text, true)); }));
    if (&Text == &Texts.back()) {
      EXPECT_NE(Error.find("Result of concatenation is longer than 16777216 bytes"), std::string::npos);
    }
  }
}

// A hundred thousand steps: the text built once and the sum of the
// integers, as the links compute them.
TEST_F(OperatorChains, AHundredThousandStepsGiveTheirValue) {
  constexpr std::size_t kLinks = 99'999;
  const auto Record = Table.Record({{"NAME", "SMITH"}, {"QTY", "7"}});
  TTokenHolder Text(Typed(ChainText("NAME", kLinks, [](std::size_t) { return " || 'ab'"; }), false));
  ASSERT_EQ(Text->Kind, kTokenOperatorChain);
  EXPECT_EQ(Text->DataSize, 21 + 2 * static_cast<std::int32_t>(kLinks));
  TTokenHolder Value(EvaluateExpression(Text.get(), Record.data(), Context));
  std::string Expected = "SMITH";
  for (std::size_t I = 0; I < kLinks; ++I) Expected += "ab";
  EXPECT_EQ(Value->AsText(), Expected);
  EXPECT_EQ(Value->DataSize, Text->DataSize);

  TTokenHolder Sum(Typed(ChainText("QTY", kLinks, [](std::size_t I) { return I % 2 ? " + 3" : " - 1"; }), false));
  ASSERT_EQ(Sum->Kind, kTokenOperatorChain);
  TTokenHolder Total(EvaluateExpression(Sum.get(), Record.data(), Context));
  EXPECT_EQ(ShowValue(Total.get()), "int " + std::to_string(7 + 50'000 * 3 - 49'999));
}

}  // namespace
}  // namespace norvik
