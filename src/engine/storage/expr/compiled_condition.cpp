#include "engine/storage/expr/compiled_condition.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/engine_heap.h"
#include "engine/storage/expr/constant_list.h"
#include "engine/storage/expr/expression_eval.h"
#include "engine/storage/expr/expression_typing.h"
#include "engine/storage/expr/expression_values.h"
#include "engine/storage/field_types.h"
#include "engine/storage/locale_text.h"

namespace norvik {

// The terms of a chain, from its head down: each link's right operand, then
// the last link's left operand. Shared by the links of the chain's left
// spine, each of which tests the terms from its own on.
struct TChainProgram {
  struct TTerm {
    double Value;
    std::uint8_t Operator;
  };
  bool And = false;
  std::vector<TTerm, TEngineAllocator<TTerm>> Terms;
};

// The steps of a chain of integer arithmetic, from its bottom up: each
// applies its operator and constant to the running value.
struct TArithmeticStep {
  std::uint32_t Value;
  std::uint8_t Operator;
};

class TCompiledCondition : public TEngineObject {
 public:
  // Declined marks a long chain found not to fit, so that it is not looked
  // at again for every record.
  enum class TForm : std::uint8_t { NumberSet, TextSet, Chain, Arithmetic, Declined };

  TForm Form = TForm::NumberSet;
  // Sets: the values sorted (numbers also without repeats), and whether the
  // list holds a NULL, which only a NULL equals.
  bool HasNull = false;
  std::vector<double, TEngineAllocator<double>> Numbers;
  std::vector<std::string, TEngineAllocator<std::string>> Texts;
  // The collation the texts are sorted by.
  std::uint16_t LanguageId = 0;
  std::uint16_t SortId = 0;
  // Chains: the program, the first of its terms this link tests, and the
  // column every term reads (as the link's own term names it).
  std::shared_ptr<const TChainProgram> Program;
  std::size_t First = 0;
  const TExpToken* Column = nullptr;
  // Arithmetic: the chain's bottom operand and its steps.
  const TExpToken* Bottom = nullptr;
  std::vector<TArithmeticStep, TEngineAllocator<TArithmeticStep>> Steps;
};

void FreeCompiledCondition(TCompiledCondition*& Compiled) {
  delete Compiled;
  Compiled = nullptr;
}

namespace {

// The values compared as numbers without a scale: both sides compare as
// doubles, which hold every value of these types exactly.
bool IsPlainNumber(const TExpToken* Value) {
  return IsIntegerType(Value->DataType) || Value->DataType == kFieldFloat;
}

int Order(double A, double B) {
  return A < B ? -1 : (B < A ? 1 : 0);
}

bool IsLogicalLink(const TExpToken* Node) {
  return Node != nullptr && Node->Kind == kTokenBinary &&
         (Node->Operator == kOpAnd || Node->Operator == kOpOr);
}

// A constant written in the statement or filter (a parameter's value may
// change between runs of the tree).
bool IsFixedConstant(const TExpToken* Node) {
  return Node != nullptr && Node->Kind == kTokenConstant && !Node->IsParameter;
}

// A comparison of a number column with a non-NULL number constant.
bool IsColumnNumberComparison(const TExpToken* Node) {
  return Node != nullptr && Node->Kind == kTokenBinary && Node->Operator >= kOpEqual &&
         Node->Operator <= kOpLessEqual && Node->Left != nullptr &&
         Node->Left->Kind == kTokenColumn && IsPlainNumber(Node->Left) &&
         IsFixedConstant(Node->Right) && !Node->Right->IsNull && IsPlainNumber(Node->Right) &&
         !std::isnan(FloatValue(Node->Right));
}

bool SameColumn(const TExpToken* A, const TExpToken* B) {
  return A->FieldNo == B->FieldNo && A->SourceTable == B->SourceTable && A->SameAs(*B);
}

}  // namespace

void CompileInList(TExpToken* Predicate, const TEvaluationContext& Context) {
  int Count = 0;
  bool Numbers = false, Texts = false;
  const bool Fits = ForEachListValue(Predicate, [&](const TExpToken& Value) {
    const TExpToken* Element = &Value;
    if (!IsFixedConstant(Element)) return false;
    ++Count;
    if (Element->IsNull) return true;
    if (IsPlainNumber(Element)) {
      // NaN equals every number under the walk's order: it is left to the walk.
      if (std::isnan(FloatValue(Element))) return false;
      Numbers = true;
    } else if (IsTextValue(Element)) {
      Texts = true;
    } else {
      return false;
    }
    return true;
  });
  if (!Fits || Count < kCompileFromTerms || Numbers == Texts) return;
  auto* Compiled = new TCompiledCondition();
  Compiled->Form = Numbers ? TCompiledCondition::TForm::NumberSet : TCompiledCondition::TForm::TextSet;
  Compiled->LanguageId = Context.LanguageId;
  Compiled->SortId = Context.SortId;
  try {
    if (Numbers) {
      Compiled->Numbers.reserve(static_cast<std::size_t>(Count));
    } else {
      Compiled->Texts.reserve(static_cast<std::size_t>(Count));
    }
    ForEachListValue(Predicate, [&](const TExpToken& Element) {
      if (Element.IsNull) {
        Compiled->HasNull = true;
      } else if (Numbers) {
        Compiled->Numbers.push_back(FloatValue(&Element));
      } else {
        Compiled->Texts.emplace_back(Element.AsText());
      }
      return true;
    });
    std::sort(Compiled->Numbers.begin(), Compiled->Numbers.end());
    Compiled->Numbers.erase(std::unique(Compiled->Numbers.begin(), Compiled->Numbers.end()),
                            Compiled->Numbers.end());
    const std::uint16_t Language = Context.LanguageId, Sort = Context.SortId;
    std::sort(Compiled->Texts.begin(), Compiled->Texts.end(),
              [Language, Sort](const std::string& A, const std::string& B) {
                return CompareStrLocale(Language, Sort, A, false, 0, B) < 0;
              });
  } catch (...) {
    delete Compiled;
    throw;
  }
  FreeCompiledCondition(Predicate->Compiled);
  Predicate->Compiled = Compiled;
}

void CompileLogicalChain(TExpToken* Head) {
  if (!IsLogicalLink(Head) || Head->Compiled != nullptr) return;
  const std::uint8_t Operator = Head->Operator;
  const TExpToken* Column = nullptr;
  std::size_t Count = 0;
  // The terms: each link's right operand, and the left operand of the last.
  const auto Accept = [&](const TExpToken* Term) {
    if (!IsColumnNumberComparison(Term)) return false;
    if (Column == nullptr) Column = Term->Left;
    ++Count;
    return SameColumn(Term->Left, Column);
  };
  TExpToken* Link = Head;
  for (; IsLogicalLink(Link) && Link->Operator == Operator; Link = Link->Left) {
    if (!Accept(Link->Right)) return;
  }
  if (!Accept(Link) || Count < static_cast<std::size_t>(kCompileFromTerms)) return;
  auto Program = std::make_shared<TChainProgram>();
  Program->And = Operator == kOpAnd;
  Program->Terms.reserve(Count);
  for (Link = Head; IsLogicalLink(Link) && Link->Operator == Operator; Link = Link->Left) {
    Program->Terms.push_back({FloatValue(Link->Right->Right), Link->Right->Operator});
  }
  Program->Terms.push_back({FloatValue(Link->Right), Link->Operator});
  // The links near the head, which the cursor's index planning may reorder
  // and test apart, each test their part of the program; deeper links are
  // only reached through them.
  std::size_t Depth = 0;
  for (Link = Head; IsLogicalLink(Link) && Link->Operator == Operator && Depth < kCompiledChainLinks;
       Link = Link->Left, ++Depth) {
    if (Count - Depth < static_cast<std::size_t>(kCompileFromTerms)) break;
    auto* Compiled = new TCompiledCondition();
    Compiled->Form = TCompiledCondition::TForm::Chain;
    Compiled->Program = Program;
    Compiled->First = Depth;
    Compiled->Column = Link->Right->Left;
    FreeCompiledCondition(Link->Compiled);
    Link->Compiled = Compiled;
  }
}

TCompiledTruth CompiledInListTruth(const TExpToken* Predicate, const TExpToken* Left,
                                   const TEvaluationContext& Context) {
  const TCompiledCondition& Set = *Predicate->Compiled;
  const auto Truth = [](bool Value) { return Value ? TCompiledTruth::True : TCompiledTruth::False; };
  // NULL equals NULL only.
  if (Left->IsNull) return Truth(Set.HasNull);
  if (Set.Form == TCompiledCondition::TForm::NumberSet) {
    // A text has no order with a number; other types compare by rules of their own.
    if (IsTextValue(Left)) return TCompiledTruth::False;
    if (!IsPlainNumber(Left)) return TCompiledTruth::Declined;
    const double Value = FloatValue(Left);
    if (std::isnan(Value)) return Truth(!Set.Numbers.empty());
    return Truth(std::binary_search(Set.Numbers.begin(), Set.Numbers.end(), Value));
  }
  if (Set.Form != TCompiledCondition::TForm::TextSet) return TCompiledTruth::Declined;
  if (!IsTextValue(Left)) return TCompiledTruth::False;
  if (Context.LanguageId != Set.LanguageId || Context.SortId != Set.SortId) {
    return TCompiledTruth::Declined;
  }
  const std::string_view Text = Left->AsText();
  const std::uint16_t Language = Set.LanguageId, Sort = Set.SortId;
  const auto Found = std::lower_bound(Set.Texts.begin(), Set.Texts.end(), Text,
                                      [Language, Sort](const std::string& Item, std::string_view Key) {
                                        return CompareStrLocale(Language, Sort, Item, false, 0, Key) < 0;
                                      });
  return Truth(Found != Set.Texts.end() && CompareStrLocale(Language, Sort, Text, false, 0, *Found) == 0);
}

TCompiledTruth CompiledChainTruth(const TExpToken* Head, const std::uint8_t* Record,
                                  const TEvaluationContext& Context) {
  const TCompiledCondition& Chain = *Head->Compiled;
  if (Chain.Form != TCompiledCondition::TForm::Chain) return TCompiledTruth::Declined;
  TOperandValue Value(Chain.Column, Record, Context);
  // AND stops at the first false term, OR at the first true one.
  const bool Decides = !Chain.Program->And;
  const TCompiledTruth Decided = Decides ? TCompiledTruth::True : TCompiledTruth::False;
  const TCompiledTruth Otherwise = Decides ? TCompiledTruth::False : TCompiledTruth::True;
  const auto& Terms = Chain.Program->Terms;
  if (Value->IsNull) {
    // NULL against a constant: only <> holds.
    for (std::size_t I = Chain.First; I < Terms.size(); ++I) {
      if ((Terms[I].Operator == kOpNotEqual) == Decides) return Decided;
    }
    return Otherwise;
  }
  if (!IsPlainNumber(Value.get())) return TCompiledTruth::Declined;
  const double X = FloatValue(Value.get());
  for (std::size_t I = Chain.First; I < Terms.size(); ++I) {
    if (ApplyOrder(Terms[I].Operator, Order(X, Terms[I].Value)) == Decides) return Decided;
  }
  return Otherwise;
}

namespace {

// A step of integer arithmetic with a constant: + - or * typed integer, its
// right operand a written integer constant.
bool IsIntegerStep(const TExpToken* Link) {
  return Link->Kind == kTokenBinary && Link->DataType == kFieldInteger &&
         (Link->Operator == kOpAdd || Link->Operator == kOpSubtract || Link->Operator == kOpMultiply) &&
         IsFixedConstant(Link->Right) && !Link->Right->IsNull && IsIntegerType(Link->Right->DataType);
}

}  // namespace

void CompileArithmeticChain(TExpToken* Top) {
  if (Top->Compiled != nullptr) return;
  auto* Compiled = new TCompiledCondition();
  Compiled->Form = TCompiledCondition::TForm::Declined;
  try {
    const TExpToken* Link = Top;
    for (; Link->Kind == kTokenBinary && Link->Left != nullptr && IsIntegerStep(Link); Link = Link->Left) {
      Compiled->Steps.push_back({static_cast<std::uint32_t>(IntegerValue(Link->Right)), Link->Operator});
    }
    // The walk ends at the bottom operand: no other link of the chain may stop it.
    const bool IsLink = Link->Kind == kTokenBinary || Link->Kind == kTokenStringCompare;
    if (!IsLink && Link != Top && Compiled->Steps.size() >= static_cast<std::size_t>(kCompileFromTerms)) {
      std::reverse(Compiled->Steps.begin(), Compiled->Steps.end());
      Compiled->Bottom = Link;
      Compiled->Form = TCompiledCondition::TForm::Arithmetic;
    } else {
      Compiled->Steps.clear();
      Compiled->Steps.shrink_to_fit();
    }
  } catch (...) {
    delete Compiled;
    throw;
  }
  Top->Compiled = Compiled;
}

bool CompiledArithmeticValue(TExpToken* Result, const TExpToken* Top, const std::uint8_t* Record,
                             const TEvaluationContext& Context) {
  const TCompiledCondition& Chain = *Top->Compiled;
  if (Chain.Form != TCompiledCondition::TForm::Arithmetic || Top->DataType != kFieldInteger) return false;
  TOperandValue Bottom(Chain.Bottom, Record, Context);
  if (Bottom->IsNull) {
    // NULL stays NULL through every step.
    SetNullResult(Result);
    return true;
  }
  // Only integers take the steps' 32-bit arithmetic; other types have rules
  // of their own (dates, texts, scaled and float numbers).
  if (!IsIntegerType(Bottom->DataType)) return false;
  auto Value = static_cast<std::uint32_t>(IntegerValue(Bottom.get()));
  for (const TArithmeticStep& Step : Chain.Steps) {
    switch (Step.Operator) {
      case kOpAdd:
        Value += Step.Value;
        break;
      case kOpSubtract:
        Value -= Step.Value;
        break;
      default:
        Value *= Step.Value;
        break;
    }
  }
  Result->DataType = kFieldInteger;
  WriteValue<std::int32_t>(Result, static_cast<std::int32_t>(Value));
  return true;
}

}  // namespace norvik
