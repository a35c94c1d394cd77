/*
 * Implements the shared registration command codecs. Result codes travel as an Integer, and both
 * object lists travel as one uncompressed "List" Bytes parameter.
 */
#include "model/registration/registration_commands.h"

#include <exception>

#include "model/registration/registration_params.h"

namespace ostravix {
namespace {

// Any exception raised while writing the list becomes a false result instead of propagating.
template <class List>
bool SaveList(TCommParams& params, const List& list) {
  try {
    WriteListParam(params, "List", list, false);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

bool TCommCommandRegistrationResult::SaveRegistrationResult(TCommParams& params) const {
  params.CreateIntegerParam("RegistrationError", RegistrationError);
  return true;
}

// LoadEnumParam reads the Integer that SaveRegistrationResult wrote.
bool TCommCommandRegistrationResult::LoadRegistrationResult(TCommParams& params) {
  return LoadEnumParam(params, "RegistrationError", RegistrationError);
}

bool TCommCommandObjectDescriptionList::SaveParams(TCommParams& params) const { return SaveList(params, List); }

// The false flag matches the uncompressed form that SaveList writes.
bool TCommCommandObjectDescriptionList::LoadParams(TCommParams& params) {
  return ReadListParam(params, "List", List, false);
}

bool TCommCommandObjectStatusList::SaveParams(TCommParams& params) const { return SaveList(params, List); }

bool TCommCommandObjectStatusList::LoadParams(TCommParams& params) {
  return ReadListParam(params, "List", List, false);
}

}  // namespace ostravix
