#include "engine/storage/expr/compiled_condition.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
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
#include "engine/storage/radix_sort.h"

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

// An IN list's constants made ready for the test of each record: numbers
// (integers and floats compare as doubles, which hold both exactly) sorted
// without repeats and searched by halving; texts held once in one block of
// bytes, found through a hash table of their bytes when the collation is
// plain byte order, else sorted by the collation and searched by halving.
// Whether the list holds a NULL is a flag: only a NULL equals it.
class TInListSet : public TEngineObject {
 public:
  bool Texts = false;
  bool HasNull = false;
  // The collation the texts are compared by.
  std::uint16_t LanguageId = 0;
  std::uint16_t SortId = 0;
  std::vector<double, TEngineAllocator<double>> Numbers;

  // Appends a text (as it compares: up to its first zero byte).
  void AddText(std::string_view Text) {
    if (bytes_.size() + Text.size() > std::numeric_limits<std::uint32_t>::max()) {
      throw std::length_error("IN list too long");
    }
    if (spans_.empty()) {
      spans_.reserve(values_);
      bytes_.reserve(byteCount_);
    }
    spans_.push_back({static_cast<std::uint32_t>(bytes_.size()), static_cast<std::uint32_t>(Text.size())});
    bytes_.insert(bytes_.end(), Text.begin(), Text.end());
  }
  // Makes room for Values values (numbers or texts) of Bytes bytes together.
  void Reserve(std::size_t Values, std::size_t Bytes) {
    values_ = Values;
    byteCount_ = Bytes;
  }
  void AddNumber(double Value) {
    if (Numbers.empty()) Numbers.reserve(values_);
    Numbers.push_back(Value);
  }
  // Sorts the numbers and makes the texts' table or order; after the values.
  void Finish();
  bool ContainsNumber(double Value) const {
    return std::binary_search(Numbers.begin(), Numbers.end(), Value);
  }
  bool ContainsText(std::string_view Text) const;

 private:
  struct TSpan {
    std::uint32_t Offset;
    std::uint32_t Size;
  };
  std::string_view TextAt(std::uint32_t Index) const {
    return {bytes_.data() + spans_[Index].Offset, spans_[Index].Size};
  }
  // Byte order: equal texts are equal bytes, found by hashing them.
  bool Hashed() const { return LanguageId == 0; }
  static std::size_t Hash(std::string_view Text) { return std::hash<std::string_view>{}(Text); }

  // The room to make for the values (Reserve).
  std::size_t values_ = 0;
  std::size_t byteCount_ = 0;
  std::vector<char, TEngineAllocator<char>> bytes_;
  std::vector<TSpan, TEngineAllocator<TSpan>> spans_;
  // Hashed: open addressing over a power of two of slots, each a text's
  // index plus one (0 free). Otherwise the texts' indexes in collation order.
  std::vector<std::uint32_t, TEngineAllocator<std::uint32_t>> slots_;
};

void TInListSet::Finish() {
  SortByKey(Numbers.data(), Numbers.size(), DoubleOrderKey);
  Numbers.erase(std::unique(Numbers.begin(), Numbers.end()), Numbers.end());
  if (!Texts) return;
  const auto Count = static_cast<std::uint32_t>(spans_.size());
  if (Hashed()) {
    // At most half the slots taken, so that a search ends within a few.
    std::size_t Size = 16;
    while (Size < std::size_t{2} * Count) Size *= 2;
    slots_.assign(Size, 0);
    const std::size_t Mask = Size - 1;
    for (std::uint32_t I = 0; I < Count; ++I) {
      const std::string_view Text = TextAt(I);
      for (std::size_t Slot = Hash(Text) & Mask;; Slot = (Slot + 1) & Mask) {
        if (slots_[Slot] == 0) {
          slots_[Slot] = I + 1;
          break;
        }
        if (TextAt(slots_[Slot] - 1) == Text) break;  // a repeat
      }
    }
    return;
  }
  slots_.resize(Count);
  for (std::uint32_t I = 0; I < Count; ++I) slots_[I] = I;
  const std::uint16_t Language = LanguageId, Sort = SortId;
  std::sort(slots_.begin(), slots_.end(), [&](std::uint32_t A, std::uint32_t B) {
    return CompareStrLocale(Language, Sort, TextAt(A), false, 0, TextAt(B)) < 0;
  });
}

bool TInListSet::ContainsText(std::string_view Text) const {
  if (slots_.empty()) return false;
  if (Hashed()) {
    const std::size_t Mask = slots_.size() - 1;
    for (std::size_t Slot = Hash(Text) & Mask; slots_[Slot] != 0; Slot = (Slot + 1) & Mask) {
      if (TextAt(slots_[Slot] - 1) == Text) return true;
    }
    return false;
  }
  const std::uint16_t Language = LanguageId, Sort = SortId;
  const auto Found = std::lower_bound(slots_.begin(), slots_.end(), Text,
                                      [&](std::uint32_t Item, std::string_view Key) {
                                        return CompareStrLocale(Language, Sort, TextAt(Item), false, 0, Key) < 0;
                                      });
  return Found != slots_.end() && CompareStrLocale(Language, Sort, Text, false, 0, TextAt(*Found)) == 0;
}

class TCompiledCondition : public TEngineObject {
 public:
  // Declined marks a long chain found not to fit, so that it is not looked
  // at again for every record.
  enum class TForm : std::uint8_t { NumberSet, TextSet, Chain, Arithmetic, Declined };

  TForm Form = TForm::NumberSet;
  // Sets: the values, shared with the list they were made of and its copies.
  std::shared_ptr<const TInListSet> Set;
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

namespace {

// The set of the values ForEach (ForEachListValue or ForEachCompactValue)
// hands over, when they are all constants of one kind (numbers or texts,
// NULL allowed) and there are kCompileFromTerms or more; none otherwise.
// Values and Bytes bound the number of values and their bytes, so that the
// set's arrays are made once at their size.
template <typename TForEach>
std::shared_ptr<const TInListSet> MakeInListSet(TForEach&& ForEach, std::size_t Values, std::size_t Bytes,
                                                std::uint16_t LanguageId, std::uint16_t SortId) {
  auto Set = std::make_shared<TInListSet>();
  Set->LanguageId = LanguageId;
  Set->SortId = SortId;
  Set->Reserve(Values, Bytes);
  std::size_t Count = 0;
  bool Numbers = false, Texts = false;
  const bool Fits = ForEach([&](const TExpToken& Element) {
    if (!IsFixedConstant(&Element)) return false;
    ++Count;
    if (Element.IsNull) {
      Set->HasNull = true;
    } else if (IsPlainNumber(&Element)) {
      const double Value = FloatValue(&Element);
      // NaN equals every number under the walk's order: it is left to the walk.
      if (std::isnan(Value) || Texts) return false;
      Numbers = true;
      Set->AddNumber(Value);
    } else if (IsTextValue(&Element) && !Numbers) {
      Texts = true;
      Set->AddText(Element.AsText());
    } else {
      return false;
    }
    return true;
  });
  if (!Fits || Count < static_cast<std::size_t>(kCompileFromTerms) || Numbers == Texts) return nullptr;
  Set->Texts = Texts;
  Set->Finish();
  return Set;
}

std::shared_ptr<const TInListSet> MakeCompactListSet(const TConstantList& List, std::uint16_t LanguageId,
                                                     std::uint16_t SortId) {
  return MakeInListSet([&](auto&& Visit) { return ForEachCompactValue(List, Visit); }, List.Count(),
                       List.ByteCount(), LanguageId, SortId);
}

}  // namespace

void CompileInList(TExpToken* Predicate, const TEvaluationContext& Context) {
  const TExpToken* Values = Predicate->Right;
  // A list of constants alone is made a set once, shared by the copies of
  // the statement's tree (each filter made from it).
  std::shared_ptr<const TInListSet> Set =
      Values != nullptr && Values->Next == nullptr && Values->Kind == kTokenConstantList
          ? Values->List->SharedSet(Context.LanguageId, Context.SortId, MakeCompactListSet)
          : MakeInListSet([&](auto&& Visit) { return ForEachListValue(Predicate, Visit); },
                          ListValueCount(Predicate), 0, Context.LanguageId, Context.SortId);
  if (Set == nullptr) return;
  auto* Compiled = new TCompiledCondition();
  Compiled->Form = Set->Texts ? TCompiledCondition::TForm::TextSet : TCompiledCondition::TForm::NumberSet;
  Compiled->Set = std::move(Set);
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
  const TCompiledCondition& Compiled = *Predicate->Compiled;
  const auto Truth = [](bool Value) { return Value ? TCompiledTruth::True : TCompiledTruth::False; };
  if (Compiled.Form != TCompiledCondition::TForm::NumberSet &&
      Compiled.Form != TCompiledCondition::TForm::TextSet) {
    return TCompiledTruth::Declined;
  }
  const TInListSet& Set = *Compiled.Set;
  // NULL equals NULL only.
  if (Left->IsNull) return Truth(Set.HasNull);
  if (Compiled.Form == TCompiledCondition::TForm::NumberSet) {
    // A text has no order with a number; other types compare by rules of their own.
    if (IsTextValue(Left)) return TCompiledTruth::False;
    if (!IsPlainNumber(Left)) return TCompiledTruth::Declined;
    const double Value = FloatValue(Left);
    if (std::isnan(Value)) return Truth(!Set.Numbers.empty());
    return Truth(Set.ContainsNumber(Value));
  }
  if (!IsTextValue(Left)) return TCompiledTruth::False;
  if (Context.LanguageId != Set.LanguageId || Context.SortId != Set.SortId) {
    return TCompiledTruth::Declined;
  }
  return Truth(Set.ContainsText(Left->AsText()));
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
