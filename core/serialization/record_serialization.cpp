#include "core/serialization/record_serialization.h"

namespace ostravix::field_detail {

// Gives the name that FieldWireLayout prints for each wire type; ptInvalid and any value outside
// these cases print as "Invalid".
std::string_view WireTypeName(TCommParamType type) {
  switch (type) {
    case ptInteger: return "Integer";
    case ptCardinal: return "Cardinal";
    case ptInt64: return "Int64";
    case ptDouble: return "Double";
    case ptDateTime: return "DateTime";
    case ptBoolean: return "Boolean";
    case ptAnsiString: return "AnsiString";
    case ptString: return "String";
    case ptBytes: return "Bytes";
    case ptSingle: return "Single";
    case ptInvalid: break;
  }
  return "Invalid";
}

}  // namespace ostravix::field_detail
