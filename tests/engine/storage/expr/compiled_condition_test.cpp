#include "engine/storage/expr/compiled_condition.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/storage/expr/expr_test_support.h"
#include "engine/storage/expr/expression_eval.h"
#include "engine/storage/expr/expression_parser.h"

namespace norvik {
namespace {

using namespace expr_test;

// Drops every compiled form of a tree, so that it is evaluated node by node.
void DropCompiledForms(TExpToken* Node) {
  for (; Node != nullptr; Node = Node->Left) {
    FreeCompiledCondition(Node->Compiled);
    DropCompiledForms(Node->Third);
    for (TExpToken* Element = Node->Right; Element != nullptr; Element = Element->Next) {
      DropCompiledForms(Element);
    }
  }
}

class CompiledConditions : public ::testing::Test {
 protected:
  CompiledConditions() {
    Context.Reader = &Table;
    const char* Quantities[] = {nullptr, "-5", "0", "3", "7", "100", "32767"};
    const char* Floats[] = {nullptr, "2.5", "3", "-1", "0.1"};
    const char* Names[] = {nullptr, "SMITH", "smith", "JONES", "", "ZZ"};
    for (const char* Qty : Quantities) {
      for (const char* F : Floats) {
        for (const char* Name : Names) {
          std::map<std::string, std::string> Values;
          if (Qty != nullptr) Values["QTY"] = Values["SMALL"] = Qty;
          if (F != nullptr) Values["F"] = F;
          if (Name != nullptr) Values["NAME"] = Name;
          Rows.push_back(Table.Record(Values));
        }
      }
    }
  }

  TExpToken* Typed(std::string_view Text) { return TypedFilter(Text, Table); }

  TTestTable Table = MakeTestTable();
  std::vector<std::vector<std::uint8_t>> Rows;
  TEvaluationContext Context;
};

// The compact forms answer every record as the node-by-node walk does: NULL
// values and NULL in the list, integers against fractions, texts by the
// collation, and a chain's value at the top and as a NOT's operand.
TEST_F(CompiledConditions, AnswerEveryRecordAsTheWalkDoes) {
  const std::string Numbers = "(1, 3, 5, 7, 9, 11, 13, 15, 100, -5)";
  const std::string Fractions = "(2.5, 3, 4.0, 7.5, -1, 0.1, 8, 9, 10)";
  const std::string Texts = "('SMITH', 'JONES', 'A', 'B', 'C', 'D', 'E', 'F', 'zz')";
  const std::vector<std::string> Cases = {
      "QTY IN " + Numbers,
      "QTY NOT IN " + Numbers,
      "SMALL IN " + Numbers,
      "QTY IN " + Fractions,
      "F IN " + Fractions,
      "F NOT IN " + Numbers,
      "NAME IN " + Texts,
      "NAME NOT IN " + Texts,
      "QTY = 1 OR QTY = 3 OR QTY = 5 OR QTY = 7 OR QTY = 9 OR QTY = 11 OR QTY = 13 OR QTY = 100",
      "QTY > -10 AND QTY <> 3 AND QTY <> 5 AND QTY <> 9 AND QTY <> 11 AND QTY <> 13 AND QTY <> 15 AND QTY <= 100",
      "F >= -1 AND F <> 3 AND F <> 2.5 AND F < 1000 AND F <> 4 AND F <> 5 AND F <> 6 AND F <> 7",
      "F = 2.5 OR F = 0.1 OR F > 100 OR F < -100 OR F = 9 OR F = 10 OR F = 11 OR F = 12",
      "SMALL < 0 OR SMALL >= 32767 OR SMALL = 3 OR SMALL = 4 OR SMALL = 5 OR SMALL = 6 OR SMALL = 7 OR SMALL = 8",
  };
  for (const std::string& Case : Cases) {
    for (const std::string& Text : {Case, "NOT (" + Case + ")", "QTY <> 12345 AND (" + Case + ")"}) {
      SCOPED_TRACE(Text);
      TTokenHolder Tree(Typed(Text));
      TTokenHolder Compiled(BuildFilterTree(Tree.get(), Context, false, false));
      TTokenHolder Walked(BuildFilterTree(Tree.get(), Context, false, false));
      DropCompiledForms(Walked.get());
      int Trues = 0;
      for (const auto& Row : Rows) {
        TTokenHolder Expected(EvaluateExpression(Walked.get(), Row.data(), Context));
        TTokenHolder Actual(EvaluateExpression(Compiled.get(), Row.data(), Context));
        ASSERT_EQ(ShowValue(Actual.get()), ShowValue(Expected.get()));
        Trues += ShowValue(Actual.get()) == "TRUE";
      }
      // Neither every record nor none: the cases tell records apart.
      EXPECT_GT(Trues, 0);
      EXPECT_LT(Trues, static_cast<int>(Rows.size()));
    }
  }
}

// Which trees get a compact form: long lists and one-column chains of
// number constants; short ones, chains over two columns, of texts, or mixing
// AND with OR are walked.
TEST_F(CompiledConditions, OnlyLongListsAndOneColumnChainsOfConstantsAreCompiled) {
  struct TCase {
    const char* Text;
    bool Compiled;
  } const Cases[] = {
      {"QTY IN (1, 2, 3, 4, 5, 6, 7, 8)", true},
      {"QTY IN (1, 2, 3, 4, 5, 6, 7)", false},
      {"NAME IN ('a', 'b', 'c', 'd', 'e', 'f', 'g', 'h')", true},
      {"QTY = 1 OR QTY = 2 OR QTY = 3 OR QTY = 4 OR QTY = 5 OR QTY = 6 OR QTY = 7 OR QTY = 8", true},
      {"QTY = 1 OR QTY = 2 OR QTY = 3 OR QTY = 4 OR QTY = 5 OR QTY = 6 OR QTY = 7", false},
      {"QTY = 1 OR QTY = 2 OR QTY = 3 OR QTY = 4 OR QTY = 5 OR QTY = 6 OR QTY = 7 OR SMALL = 8", false},
      {"QTY = 1 OR QTY = 2 OR QTY = 3 OR QTY = 4 OR QTY = 5 OR QTY = 6 OR QTY = 7 AND QTY = 8", false},
      {"NAME = 'a' OR NAME = 'b' OR NAME = 'c' OR NAME = 'd' OR NAME = 'e' OR NAME = 'f' OR NAME = 'g' OR NAME = 'h'",
       false},
  };
  for (const TCase& Case : Cases) {
    TTokenHolder Tree(Typed(Case.Text));
    TTokenHolder Filter(BuildFilterTree(Tree.get(), Context, false, false));
    EXPECT_EQ(Filter->Compiled != nullptr, Case.Compiled) << Case.Text;
  }
}

// A long chain of integer steps (+, - and * with constants, wrapping at 32
// bits) is compiled when first evaluated and gives every record the value
// the step-by-step walk gives: the reference writes one step's constant as
// an expression, which keeps the chain from being compiled. Bottoms of other
// types (a float, a word, NULL) are walked.
TEST_F(CompiledConditions, ArithmeticChainsGiveTheWalksValues) {
  for (const std::string Bottom : {"QTY", "SMALL", "F", "W", "QTY * QTY"}) {
    std::string Text = Bottom, Reference = "(" + Bottom + ")";
    const char* Steps[] = {" + ", " - ", " * "};
    const char* Constants[] = {"123457", "777", "1009"};
    for (int I = 0; I < 20; ++I) {
      Text += Steps[I % 3] + std::string(Constants[I % 3]);
      Reference += Steps[I % 3] + (I == 7 ? "(QTY - QTY + " + std::string(Constants[I % 3]) + ")"
                                          : std::string(Constants[I % 3]));
    }
    SCOPED_TRACE(Text);
    TTokenHolder Compiled(Typed(Text));
    TTokenHolder Walked(Typed(Reference));
    for (int Round = 0; Round < 2; ++Round) {
      for (const auto& Row : Rows) {
        TTokenHolder Expected(EvaluateExpression(Walked.get(), Row.data(), Context));
        TTokenHolder Actual(EvaluateExpression(Compiled.get(), Row.data(), Context));
        // Where QTY is NULL the reference's step is NULL too.
        if (Expected->IsNull && !Actual->IsNull) continue;
        ASSERT_EQ(ShowValue(Actual.get()), ShowValue(Expected.get()));
      }
    }
    EXPECT_NE(Compiled->Compiled, nullptr);
  }
}

}  // namespace
}  // namespace norvik
