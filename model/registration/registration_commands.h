// The three command bases on which registration commands build: a registration result
// (the outcome code of adding, changing or deleting a registered object), and the lists
// of object descriptions and of object status lines. None of them is registered itself;
// their subclasses are, by their own modules.
#pragma once

#include <exception>

#include "core/protocol/comm_command.h"
#include "model/registration/registration_data.h"

namespace ostravix {

// The default codec is the field list of the runtime class, so a subclass that keeps it
// sends its own public fields first and "RegistrationError" as the value's name (String).
// Subclasses with codecs of their own carry the code through SaveRegistrationResult and
// LoadRegistrationResult, as an Integer.
class TCommCommandRegistrationResult : public TCommCommand {
  QRV_OBJECT(TCommCommandRegistrationResult, TCommCommand,
             QRV_F(RegistrationError));
  TCommCommandRegistrationResult() = default;
  explicit TCommCommandRegistrationResult(TRegistrationError registrationError)
      : RegistrationError(registrationError) {}

  // Appends "RegistrationError" as Integer, the ordinal.
  bool SaveRegistrationResult(TCommParams& params) const;
  // Reads "RegistrationError" as a required Integer and keeps its low byte; false, the
  // field unchanged, when it is absent or of another type.
  bool LoadRegistrationResult(TCommParams& params);

  // For answers that carry one record beside the code: "Data" Bytes (the record by its own
  // codec when it has one, Serialize / Deserialize, else by field list), then
  // "RegistrationError" Integer. Loading reads the code first and "Data" (absent: empty)
  // only when that succeeded, answering the record's load. A save lets an exception pass.
  template <class R>
  bool SaveDataAndResult(TCommParams& params, const R& data) const {
    if constexpr (requires { data.Serialize(); }) {
      params.CreateBytesParam("Data", data.Serialize());
    } else {
      params.CreateBytesParam("Data", SerializeRecord(data));
    }
    return SaveRegistrationResult(params);
  }
  template <class R>
  bool LoadResultAndData(TCommParams& params, R& data) {
    if (!LoadRegistrationResult(params)) return false;
    try {
      const auto bytes = params.ReadBytesView("Data", true);
      if constexpr (requires { data.Deserialize(bytes); }) {
        return data.Deserialize(bytes);
      } else {
        return DeserializeRecord(data, bytes);
      }
    } catch (const std::exception&) {
      return false;
    }
  }

  TRegistrationError RegistrationError = reNone;
};

// "List": Bytes, the serialized list, not compressed (absent or mistyped: an empty list).
// The load answers the list's.
class TCommCommandObjectDescriptionList : public TCommCommand {
  QRV_OBJECT(TCommCommandObjectDescriptionList, TCommCommand,
             QRV_UNSUPPORTED_F(List));

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  TSerializableObjectDescriptionList List;
};

// As TCommCommandObjectDescriptionList, over status lines.
class TCommCommandObjectStatusList : public TCommCommand {
  QRV_OBJECT(TCommCommandObjectStatusList, TCommCommand,
             QRV_UNSUPPORTED_F(List));

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  TSerializableObjectStatusList List;
};

}  // namespace ostravix
