#pragma once

// TFieldSlots: fields of a dataset looked up by name once, then taken by
// position. A loop that reads or writes the same fields of many rows then
// does not search the field list by name for every value.
//
// A dataset makes its fields anew each time it opens, and a new field may sit
// at the address of an old one; so each kept field is checked against the
// dataset's field list as it is now (the same field object at the same place,
// under the name it had when found) before it is handed out, and everything is looked
// up again when one is not.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/data/dataset.h"
#include "platform/data/field.h"

namespace norvik {

template <std::size_t N>
class TFieldSlots {
 public:
  // Names are kept as given: they must outlive the slots (string literals).
  explicit TFieldSlots(const std::array<std::string_view, N>& Names) : names_(Names) {}

  // The fields of Set in the order of the names; raises "field not found"
  // like FieldByName.
  const std::array<TField*, N>& Of(const TDataSet& Set) {
    if (!Stand(Set)) {
      const TFields& list = Set.Fields();
      for (std::size_t i = 0; i < N; ++i) {
        fields_[i] = list.FieldByName(names_[i]);
        positions_[i] = list.IndexOf(fields_[i]);
        found_[i] = fields_[i]->FieldName();
      }
    }
    return fields_;
  }

 private:
  bool Stand(const TDataSet& Set) const {
    const TFields& list = Set.Fields();
    for (std::size_t i = 0; i < N; ++i) {
      const int at = positions_[i];
      // The name as it was found (the lookup ignores case): an exact compare.
      if (fields_[i] == nullptr || at < 0 || at >= list.Count() || list.Fields(at) != fields_[i] ||
          fields_[i]->FieldName() != found_[i]) {
        return false;
      }
    }
    return true;
  }

  std::array<std::string_view, N> names_;
  std::array<TField*, N> fields_{};
  std::array<int, N> positions_{};
  std::array<std::string, N> found_;
};

}  // namespace norvik
