/*
 * The fixed texts that the dataset code passes to its error helpers. Those with %s marks are
 * filled in the order of the marks, as in DatabaseErrorFmt(SFieldAccessError, {DisplayName(),
 * typeName}), while plain ones go to DatabaseError. A change to the number or order of the marks
 * has to be matched at the calls that fill them.
 */
#pragma once

// The dataset framework's message texts, exactly as users and callers see them.

namespace norvik {

inline constexpr const char* SDataSetClosed = "Cannot perform this operation on a closed dataset";
inline constexpr const char* SDataSetOpen = "Cannot perform this operation on an open dataset";
inline constexpr const char* SDataSetEmpty = "Cannot perform this operation on an empty dataset";
inline constexpr const char* SDataSetReadOnly = "Cannot modify a read-only dataset";
inline constexpr const char* SNotEditing = "Dataset not in edit or insert mode";
inline constexpr const char* SFieldNotFound = "Field '%s' not found";
inline constexpr const char* SFieldRequired = "Field '%s' must have a value";
inline constexpr const char* SFieldReadOnly = "Field '%s' cannot be modified";
inline constexpr const char* SFieldIndexError = "Field index out of range";
// Takes the field's name first and the requested type second; TField::AccessError raises it for a
// conversion the field's class lacks.
inline constexpr const char* SFieldAccessError = "Cannot access field '%s' as type %s";
inline constexpr const char* SFieldValueError = "Invalid value for field '%s'";
// Four marks: the rejected value, the field, then the lower and upper limit. The value comes
// before the field here, unlike in SFieldAccessError.
inline constexpr const char* SFieldRangeError =
    "%s is not a valid value for field '%s'. The allowed range is %s to %s";
// A typed text that is no number: said in the user's words, naming the
// field by its caption (its display label) where it has one.
inline constexpr const char* SInvalidIntegerValue = "'%s' is not a valid whole number for '%s'";
inline constexpr const char* SInvalidFloatValue = "'%s' is not a valid number for '%s'";
inline constexpr const char* SInvalidBoolValue = "'%s' is not a valid boolean value for field '%s'";
// The expected type precedes the actual one, so swapped arguments still read well but mislead.
inline constexpr const char* SFieldTypeMismatch =
    "Type mismatch for field '%s', expecting: %s actual: %s";
// Raised both when a field is renamed and when it is added to a list.
inline constexpr const char* SDuplicateFieldName = "Duplicate field name '%s'";
inline constexpr const char* SFieldNameMissing = "Field name missing";
inline constexpr const char* SDataSetMissing = "Field '%s' has no dataset";
// Raised when a lookup field is bound with its lookup dataset or one of its three field-name
// settings missing.
inline constexpr const char* SLookupInfoError = "Lookup information for field '%s' is incomplete";
inline constexpr const char* SCircularDataLink = "Circular datalinks are not allowed";
inline constexpr const char* SDataSourceChange = "DataSource cannot be changed";
inline constexpr const char* SRecordNotFound = "Record not found";
inline constexpr const char* SIndexNotFound = "Index '%s' not found";
// The first mark is the thing searched, the second the field list.
inline constexpr const char* SNoIndexForFields = "'%s' has no index for fields '%s'";
inline constexpr const char* SDuplicateIndexName = "Duplicate index name '%s'";
inline constexpr const char* SNotIndexField = "Field '%s' is not indexed and cannot be modified";
inline constexpr const char* SCannotAccessIndexField = "Cannot access index field '%s'";
inline constexpr const char* SParameterNotFound = "Parameter '%s' not found";
inline constexpr const char* SDuplicateComponentName = "A component named %s already exists";
inline constexpr const char* SInvalidComponentName = "'%s' is not a valid component name";

}  // namespace norvik
