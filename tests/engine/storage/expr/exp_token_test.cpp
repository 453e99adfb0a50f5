/*
 * Checks the pool that expression tokens are taken from and given back to, the data buffer each
 * token carries, and the links and comparisons that expression trees rely on. The pool outlives a
 * single test, so a test either measures the change in its count or clears it first. Several tests
 * release a token and take another straight away, because the pool hands back the token it
 * received last and leftovers would show there. Parsed trees are given back whole with
 * FreeExpressionTree, and single tokens with ReleaseToken.
 */
#include "engine/storage/expr/exp_token.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "engine/storage/engine_heap.h"
#include "engine/storage/expr/expr_test_support.h"
#include "engine/storage/field_types.h"

namespace norvik {
namespace {

using expr_test::ParseText;

TEST(ExpTokenPool, PushClearsTheCallersReferenceAndIgnoresNil) {
  TExpToken* Nothing = nullptr;
  const std::size_t Before = ExpTokenStack().Count();
  ReleaseToken(Nothing);
  EXPECT_EQ(ExpTokenStack().Count(), Before);

  // The pool may hold tokens from earlier tests: count from after the take.
  TExpToken* Token = AcquireToken();
  const std::size_t WhileTaken = ExpTokenStack().Count();
  ReleaseToken(Token);
  EXPECT_EQ(Token, nullptr);
  EXPECT_EQ(ExpTokenStack().Count(), WhileTaken + 1);
}

TEST(ExpTokenPool, APoppedTokenIsResetWithAFreshBuffer) {
  TExpToken* Token = AcquireToken();
  Token->Kind = kTokenConstant;
  Token->DataType = kFieldString;
  Token->Name = "CUSTNO";
  Token->IsNull = 1;
  // The token points at itself, so the reset has to drop the link rather than follow it.
  Token->Left = Token;
  // Capacity grows in steps of 255: 600 bytes need three steps, which gives 765.
  Token->SetDataSize(600);
  std::memset(Token->Data, 'x', 600);
  EXPECT_EQ(Token->DataCapacity, 765);
  TExpToken* Same = Token;
  ReleaseToken(Token);

  TExpToken* Again = AcquireToken();
  ASSERT_EQ(Again, Same);  // the pool hands back its last token
  EXPECT_EQ(Again->DataCapacity, kTokenInlineSize);
  EXPECT_EQ(Again->Kind, 0);
  EXPECT_EQ(Again->DataType, 0);
  EXPECT_EQ(Again->DataSize, 0);
  EXPECT_TRUE(Again->Name.empty());
  EXPECT_EQ(Again->IsNull, 0);
  EXPECT_EQ(Again->Left, nullptr);
  // The whole buffer is checked, since the 600 bytes of x written earlier must not reach the next
  // user of the token.
  for (int I = 0; I < Again->DataCapacity; ++I) ASSERT_EQ(Again->Data[I], 0) << I;
  ReleaseToken(Again);
}

// Evaluating a value needs the type, flags and bytes but not the names, so a value copy leaves the
// three texts empty and the links null, while a full copy keeps the texts.
TEST(ExpTokenPool, AValueCopyTakesFieldsAndBytesButNoTexts) {
  TExpToken* Node = AcquireToken();
  Node->Kind = kTokenColumn;
  Node->DataType = kFieldInteger;
  Node->DataSize = 4;
  Node->FieldNo = 3;
  Node->Name = "A_RATHER_LONG_COLUMN_NAME";
  Node->TableName = "CUSTOMERS";
  Node->Text = "CUSTOMERS.A_RATHER_LONG_COLUMN_NAME";
  Node->Left = Node->Right = Node;
  Node->EnsureCapacity(255);
  Node->Data[0] = 7;
  // Byte 200 lies far past the DataSize of 4. The later memcmp over DataCapacity therefore proves
  // that the copy takes the whole buffer and not only the value's own bytes.
  Node->Data[200] = 9;
  // A pooled token that held texts and other bytes before.
  TExpToken* Used = AcquireCopy(*Node);
  // Byte 100 is zero in Node, so a 5 left over in the reused token would make the memcmp fail.
  Used->Data[100] = 5;
  ReleaseToken(Used);

  TExpToken* Value = AcquireValueCopy(*Node);
  EXPECT_EQ(Value->Kind, kTokenColumn);
  EXPECT_EQ(Value->DataType, kFieldInteger);
  EXPECT_EQ(Value->FieldNo, 3);
  EXPECT_TRUE(Value->Name.empty());
  EXPECT_TRUE(Value->TableName.empty());
  EXPECT_TRUE(Value->Text.empty());
  EXPECT_EQ(Value->Left, nullptr);
  EXPECT_EQ(Value->Right, nullptr);
  ASSERT_EQ(Value->DataCapacity, Node->DataCapacity);
  EXPECT_EQ(std::memcmp(Value->Data, Node->Data, static_cast<std::size_t>(Node->DataCapacity)), 0);
  TExpToken* Full = AcquireCopy(*Node);
  EXPECT_EQ(Full->Name, Node->Name);
  EXPECT_EQ(Full->TableName, Node->TableName);
  EXPECT_EQ(Full->Text, Node->Text);
  ReleaseToken(Full);
  ReleaseToken(Value);
  Node->Left = Node->Right = nullptr;
  ReleaseToken(Node);
}

// Tokens a thread gave back are counted, freed by Clear and, when the thread
// ends, kept by the shared pool: none is lost or freed twice.
TEST(ExpTokenPool, AThreadsSpareTokensGoToTheSharedPoolWhenItEnds) {
  // Starting from an empty pool lets the counts below be exact instead of differences.
  ExpTokenStack().Clear();
  ASSERT_EQ(ExpTokenStack().Count(), 0u);
  for (const int Taken : {3, 150}) {
    std::thread Worker([Taken] {
      std::vector<TExpToken*> Tokens;
      // All tokens are held at once before the first release; releasing inside this loop would
      // reuse one token and leave a count of 1.
      for (int I = 0; I < Taken; ++I) Tokens.push_back(AcquireToken());
      for (TExpToken*& Token : Tokens) ReleaseToken(Token);
      EXPECT_EQ(ExpTokenStack().Count(), static_cast<std::size_t>(Taken));
    });
    Worker.join();
    // The join comes first because the thread's end is what moves its spares to the shared pool,
    // where this thread can count them.
    EXPECT_EQ(ExpTokenStack().Count(), static_cast<std::size_t>(Taken));
    ExpTokenStack().Clear();
  }
  // This thread's own spares are counted and cleared too.
  std::vector<TExpToken*> Tokens;
  for (int I = 0; I < 100; ++I) Tokens.push_back(AcquireToken());
  for (TExpToken*& Token : Tokens) ReleaseToken(Token);
  EXPECT_EQ(ExpTokenStack().Count(), 100u);
  ExpTokenStack().Clear();
  EXPECT_EQ(ExpTokenStack().Count(), 0u);
}

// A token released without a buffer comes back without one, so code that takes a token must set a
// size before it writes to Data.
TEST(ExpTokenPool, SizeZeroFreesTheBufferUntilTheNextSize) {
  TExpToken* Token = AcquireToken();
  Token->SetDataSize(4);
  Token->SetDataSize(0);
  EXPECT_EQ(Token->Data, nullptr);
  EXPECT_EQ(Token->DataCapacity, 0);
  ReleaseToken(Token);
  Token = AcquireToken();
  EXPECT_EQ(Token->DataCapacity, 0);
  Token->SetDataSize(8);
  // Asking for 8 bytes restores the full inline capacity, not a buffer of just 8.
  EXPECT_EQ(Token->DataCapacity, kTokenInlineSize);
  ReleaseToken(Token);
}

// A value held in the token's own bytes keeps them when it grows past them,
// and every byte the grown buffer adds is zero.
TEST(ExpTokenPool, GrowingPastTheTokensOwnBytesKeepsTheValue) {
  TExpToken* Token = AcquireToken();
  Token->SetDataSize(kTokenInlineSize);
  // The bytes run from 1 upwards, so none is zero and a lost or shifted byte cannot pass for a
  // cleared one.
  for (int I = 0; I < kTokenInlineSize; ++I) Token->Data[I] = static_cast<std::uint8_t>(I + 1);
  const std::uint8_t* Own = Token->Data;
  // The first size moves the value out of the token's own bytes, and the second moves it from that
  // buffer to a larger one, so both kinds of growth are covered.
  for (const auto& [Size, Capacity] : {std::pair{kTokenInlineSize + 1, 255}, std::pair{600, 765}}) {
    Token->SetDataSize(Size);
    EXPECT_NE(Token->Data, Own);
    ASSERT_EQ(Token->DataCapacity, Capacity);
    for (int I = 0; I < kTokenInlineSize; ++I) ASSERT_EQ(Token->Data[I], I + 1) << I;
    for (int I = kTokenInlineSize; I < Capacity; ++I) ASSERT_EQ(Token->Data[I], 0) << I;
  }
  ReleaseToken(Token);
}

TEST(ExpToken, SameAsComparesNamesWithoutCaseAndConstantsByNullFlagAndBytes) {
  TExpToken A, B;
  A.Kind = B.Kind = kTokenColumn;
  A.Name = "custno";
  B.Name = "CUSTNO";
  EXPECT_TRUE(A.SameAs(B));

  TExpToken C, D;
  C.Kind = D.Kind = kTokenConstant;
  C.DataType = D.DataType = kFieldInteger;
  C.SetDataSize(4);
  D.SetDataSize(4);
  C.Data[0] = D.Data[0] = 7;
  EXPECT_TRUE(C.SameAs(D));
  D.IsNull = 1;
  EXPECT_FALSE(C.SameAs(D));
  // The flag is put back so that the changed byte is the only difference left.
  D.IsNull = 0;
  D.Data[0] = 8;
  EXPECT_FALSE(C.SameAs(D));
}

TEST(ExpToken, IsUpperOfColumnNeedsUpperOverAColumn) {
  struct Case {
    const char* Text;
    bool Expected;
  } const Cases[] = {{"UPPER(name)", true}, {"UPPER('abc')", false}, {"LOWER(name)", false}};
  for (const auto& C : Cases) {
    TExpToken* Tree = ParseText(C.Text, 4, false);
    EXPECT_EQ(IsUpperOfColumn(Tree), C.Expected) << C.Text;
    FreeExpressionTree(Tree);
  }
}

TEST(ExpToken, ListElementsKeepTheirOwnOperands) {
  for (const char* Text : {"x IN (a + 1, 2)", "x BETWEEN a + 1 AND 9"}) {
    TExpToken* Tree = ParseText(Text, 4, false);
    const TExpToken* First = OperandAt(Tree, 0);
    ASSERT_NE(First, nullptr);
    ASSERT_NE(First->Left, nullptr) << Text;
    ASSERT_NE(First->Right, nullptr) << Text;
    // List elements are chained through Next. The 1 in a + 1 must end its own chain, or the list's
    // second element would also become an operand of the plus.
    EXPECT_EQ(First->Right->Next, nullptr) << Text;
    ASSERT_NE(OperandAt(Tree, 1), nullptr) << Text;
    EXPECT_EQ(OperandAt(Tree, 2), nullptr) << Text;
    FreeExpressionTree(Tree);
    EXPECT_EQ(Tree, nullptr);
  }
}

TEST(ExpTokenPool, ParsingAgainAfterWarmUpTakesNoEngineMemory) {
  const char* Text = "[Order Date] >= '2001-01-01' AND Amount > 100 OR x IN (1, 2, 3)";
  // The warm-up rounds fill the pool with as many tokens as this text needs, so the measured
  // rounds can reuse them.
  for (int I = 0; I < 3; ++I) {
    TExpToken* Tree = ParseText(Text, 4, false);
    FreeExpressionTree(Tree);
  }
  const auto Before = GetEngineHeapCounters();
  for (int I = 0; I < 20; ++I) {
    TExpToken* Tree = ParseText(Text, 4, false);
    FreeExpressionTree(Tree);
  }
  const auto After = GetEngineHeapCounters();
  // Equal live blocks alone would also hold if each round allocated and freed memory, so the
  // running totals are compared too.
  EXPECT_EQ(After.Allocations, Before.Allocations);
  EXPECT_EQ(After.Reallocations, Before.Reallocations);
  EXPECT_EQ(After.LiveBlocks, Before.LiveBlocks);
}

}  // namespace
}  // namespace norvik
