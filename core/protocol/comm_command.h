// TCommCommand: every message of the command protocol is an object of a class below it,
// travelling under its class name with its data in one parameter block.
//
// A command class declares its public fields with QRV_OBJECT and nothing else: the default
// SaveParams and LoadParams walk the runtime class's field list (own fields first, then each
// ancestor's), and CommandName is the name given to QRV_OBJECT, which must be the class's
// own (checked at compile time), so the wire name cannot drift from the class.
//
//   class TCommCommandAnalyticsLoginResponse : public TCommCommandOK {
//     QRV_OBJECT(TCommCommandAnalyticsLoginResponse, TCommCommandOK,
//                QRV_F(Challenge));
//     String Challenge;
//   };
//
// A class whose protocol gives explicit keys overrides SaveParams and LoadParams. Commands
// are short-lived and belong to one thread at a time.
#pragma once

#include <memory>
#include <string_view>
#include <type_traits>

#include "core/serialization/comm_params.h"
#include "core/serialization/record_serialization.h"

namespace ostravix {

// A command's name travels as at most this many 8-bit characters.
constexpr size_t kMaxCommandNameLength = 255;

class TCommCommand : public TFieldListObject {
  QRV_OBJECT(TCommCommand, TFieldListObject);

public:
  TCommCommand() = default;
  ~TCommCommand() override = default;
  TCommCommand(const TCommCommand&) = delete;
  TCommCommand& operator=(const TCommCommand&) = delete;

  // Writes the command's data into params: by default the fields of the runtime class and
  // its ancestors. False when the walk failed.
  virtual bool SaveParams(TCommParams& params) const;
  // Reads the command's data from params, by default by field list. False when a required
  // value was missing: the fields read before it keep their new values.
  virtual bool LoadParams(TCommParams& params);

  // The block to send: built by SaveParams at the first call while Params is empty, then
  // kept. A command must not change once it has been sent.
  TCommParams& GetParams();

  // The wire name: the runtime class's exact name.
  std::string_view CommandName() const { return GetClassName(); }

  // The command's own block (see GetParams).
  TCommParams Params;
};

// The wire name of a command class, without an instance.
template <class T>
constexpr std::string_view CommandNameOf() {
  static_assert(std::is_base_of_v<TCommCommand, T>, "not a command class");
  return ClassNameOf<T>();
}

// TCommCommandClass: what a class reference is to the original, a registered command class
// by value: its wire name and a virtual constructor.
class TCommCommandClass {
public:
  using TFactory = std::unique_ptr<TCommCommand> (*)();

  // The class reference of T. T declares QRV_OBJECT itself (otherwise it would stand under
  // its ancestor's name) and can be made with no arguments.
  template <class T>
  static constexpr TCommCommandClass Of() {
    static_assert(std::is_base_of_v<TCommCommand, T>, "not a command class");
    static_assert(HasOwnFieldList<T>,
                  "a command class declares QRV_OBJECT itself, or it would travel under its ancestor's name");
    static_assert(std::is_default_constructible_v<T> && !std::is_abstract_v<T>,
                  "the registry creates commands with no arguments");
    static_assert(ClassNameOf<T>().size() <= kMaxCommandNameLength,
                  "a longer class name would be cut on the wire and never found again");
    static_assert(TFieldListChecks<T>::kOk);
    return TCommCommandClass(ClassNameOf<T>(), [] { return std::unique_ptr<TCommCommand>(new T()); });
  }

  std::string_view CommandName() const { return name_; }
  // A new, empty command of this class.
  std::unique_ptr<TCommCommand> Create() const { return factory_(); }

private:
  constexpr TCommCommandClass(std::string_view name, TFactory factory) : name_(name), factory_(factory) {}

  std::string_view name_;
  TFactory factory_;
};

// Base of the success responses: "OK" travels as a String "True" or "False".
class TCommCommandOK : public TCommCommand {
  QRV_OBJECT(TCommCommandOK, TCommCommand,
             QRV_F(OK));

  TCommCommandOK() = default;
  explicit TCommCommandOK(bool ok) : OK(ok) {}

  bool OK = false;
};

}  // namespace ostravix
